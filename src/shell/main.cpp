// The program: one instance per machine drives the amplifier; any further
// instance runs without hardware, for reviewing files.

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/AmplifierDriver.h"
#include "platform/InstanceLock.h"
#include "settings/ProgramSettings.h"
#include "shell/CHardwarePanel.h"
#include "shell/CMainFrame.h"
#include "shell/CNoHardwarePanel.h"
#include "shell/CStatusPanes.h"
#include "shell/CommandId.h"
#include "shell/ShellTexts.h"

namespace {

QString OneLine(QString text) {
    return text.replace('\n', " | ").simplified();
}

// --screenshot FILE: once the amplifier's state is on screen, the window is
// saved as an image, what it shows is printed, and the program closes. Used
// for the README and by the start-up test. With --go, acquisition runs for a
// few seconds first, so the picture shows the live view.
void ScheduleScreenshot(ondrix::CMainFrame& frame, const QString& path, bool go) {
    auto* poll = new QTimer(&frame);
    auto ticks = std::make_shared<int>(0);
    auto settledAt = std::make_shared<int>(-1);
    auto wentAt = std::make_shared<int>(-1);
    QObject::connect(
        poll, &QTimer::timeout, &frame, [&frame, path, poll, ticks, settledAt, go, wentAt] {
            constexpr int kSettleTicks = 15;  // offsets need a few cycles of data
            constexpr int kRunTicks = 50;     // 5 s: most of the 8-s view's first sweep
            constexpr int kGiveUpTicks = 200;
            ++*ticks;
            const bool shown =
                frame.NoHardwarePanel() != nullptr ||
                frame.StatusPanes().Power().text() != ondrix::ShellTexts::kPowerInitial;
            if (shown && *settledAt < 0) *settledAt = *ticks;
            if ((*settledAt < 0 || *ticks - *settledAt < kSettleTicks) && *ticks < kGiveUpTicks)
                return;
            if (go && *wentAt < 0 && *ticks < kGiveUpTicks) {
                if (frame.RunCommand(ondrix::kCmdGo)) *wentAt = *ticks;
                return;
            }
            if (go && *wentAt >= 0 && *ticks - *wentAt < kRunTicks) return;
            poll->stop();
            frame.grab().save(path);
            if (go && *wentAt >= 0) frame.RunCommand(ondrix::kCmdGo);  // stop, so it may close
            std::printf("panel: %s\n", qPrintable(frame.PanelTabs().tabText(0)));
            std::printf("power: %s\n", qPrintable(frame.StatusPanes().Power().text()));
            if (frame.HardwarePanel() != nullptr) {
                std::printf("mode: %s\n", qPrintable(OneLine(frame.HardwarePanel()->ModeText())));
            }
            if (frame.NoHardwarePanel() != nullptr) {
                std::printf("text: %s\n", qPrintable(OneLine(frame.NoHardwarePanel()->Text())));
            }
            std::fflush(stdout);
            frame.close();
        });
    poll->start(100);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(ondrix::ShellTexts::kAppTitle);

    QString screenshot;
    bool go = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
            screenshot = QString::fromLocal8Bit(argv[i + 1]);
        if (std::strcmp(argv[i], "--go") == 0) go = true;
    }

    ondrix::InstanceLock instance;
    const bool first = instance.Acquire();
    ondrix::AmplifierDriver driver;
    // A failed binding is silent: the panel tells why.
    driver.Bind(ondrix::AmplifierDriver::DefaultLibraryPath(), first);

    ondrix::CMainFrame frame(ondrix::ProgramSettings::Instance(), driver, {});
    frame.Create();
    if (!frame.isVisible()) frame.show();
    if (!screenshot.isEmpty()) ScheduleScreenshot(frame, screenshot, go);
    return QApplication::exec();
}
