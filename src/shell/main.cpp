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
#include <mutex>
#include <string>
#include <vector>

#include "platform/ConsolePrompt.h"
#include "platform/InstanceLock.h"
#include "session/Amplifier.h"
#include "settings/ProgramSettings.h"
#include "shell/CHardwarePanel.h"
#include "shell/CMainFrame.h"
#include "shell/CNoHardwarePanel.h"
#include "shell/CStatusPanes.h"
#include "shell/CommandId.h"
#include "shell/ScriptedFileDialogs.h"
#include "shell/ShellTexts.h"
#include "views/CSnapBar.h"
#include "views/TraceScreen.h"

namespace {

QString OneLine(QString text) {
    return text.replace('\n', " | ").simplified();
}

// The snapshot view of a file named on the command line has drawn a record.
bool FirstRecordDrawn(ondrix::CMainFrame& frame) {
    const std::vector<ondrix::CSnapBar*> panels = frame.SnapshotPanels();
    if (panels.empty()) return false;
    const auto& screen = panels.front()->Screen();
    std::lock_guard lock(screen->viewLock);
    return screen->snap.Loaded() && screen->snap.PlotWidth() > 0;
}

// What --screenshot does before it takes the picture.
struct ScreenshotScript {
    QString path;
    bool go = false;
    bool record = false;       // File New first (answered by --record FILE)
    std::vector<int> afterGo;  // commands given once acquisition runs
    bool review = false;       // a file named on the command line is shown
};

// --screenshot FILE: once the amplifier's state is on screen, the window is
// saved as an image, what it shows is printed, and the program closes. Used
// for the README, the help pages and by the start-up test. With --go,
// acquisition runs for a few seconds first, so the picture shows the live
// view; with --record, the file is written meanwhile and closed after.
void ScheduleScreenshot(ondrix::CMainFrame& frame, const ScreenshotScript& script) {
    auto* poll = new QTimer(&frame);
    auto ticks = std::make_shared<int>(0);
    auto settledAt = std::make_shared<int>(-1);
    auto wentAt = std::make_shared<int>(-1);
    auto takenAt = std::make_shared<int>(-1);
    auto newTried = std::make_shared<bool>(false);
    QObject::connect(
        poll, &QTimer::timeout, &frame,
        [&frame, script, poll, ticks, settledAt, wentAt, takenAt, newTried] {
            const bool go = script.go;
            constexpr int kSettleTicks = 15;  // offsets need a few cycles of data
            constexpr int kRunTicks = 50;     // 5 s: most of the 8-s view's first sweep
            constexpr int kGiveUpTicks = 200;
            constexpr int kCommandTicks = 5;
            ++*ticks;
            const bool shown =
                frame.NoHardwarePanel() != nullptr ||
                frame.StatusPanes().Power().text() != ondrix::ShellTexts::kPowerInitial;
            if (shown && *settledAt < 0) *settledAt = *ticks;
            if ((*settledAt < 0 || *ticks - *settledAt < kSettleTicks) && *ticks < kGiveUpTicks)
                return;
            if (*takenAt >= 0) {
                // The recording ends as an operator ends it: stop, then Close.
                if (frame.Session().Engine().running && *ticks - *takenAt < kGiveUpTicks) return;
                poll->stop();
                if (script.record) frame.RunCommand(ondrix::kCmdClose);
                frame.close();
                return;
            }
            if (go && *wentAt < 0 && *ticks < kGiveUpTicks) {
                // New tells the panel the mode again: Go waits a tick for it.
                if (script.record && !frame.Session().File().open) {
                    if (*newTried) {
                        std::fprintf(stderr, "ondrix: File New did not open the file to record\n");
                        poll->stop();
                        frame.close();
                        QCoreApplication::exit(1);
                        return;
                    }
                    *newTried = true;
                    frame.RunCommand(ondrix::kCmdNew);
                    return;
                }
                if (frame.RunCommand(ondrix::kCmdGo)) *wentAt = *ticks;
                return;
            }
            // Commands after Go wait for the gate to have seen its first
            // samples, as an operator's would.
            if (go && *wentAt >= 0 && *ticks - *wentAt == kCommandTicks) {
                for (int command : script.afterGo) frame.RunCommand(command);
            }
            if (go && *wentAt >= 0 && *ticks - *wentAt < kRunTicks) return;
            if (script.review && !FirstRecordDrawn(frame) && *ticks < kGiveUpTicks) return;
            if (script.review && !frame.Session().File().open) {
                std::fprintf(stderr, "ondrix: the file named was not opened\n");
                poll->stop();
                frame.close();
                QCoreApplication::exit(1);
                return;
            }
            frame.grab().save(script.path);
            std::printf("panel: %s\n", qPrintable(frame.PanelTabs().tabText(0)));
            std::printf("power: %s\n", qPrintable(frame.StatusPanes().Power().text()));
            if (frame.HardwarePanel() != nullptr) {
                std::printf("mode: %s\n", qPrintable(OneLine(frame.HardwarePanel()->ModeText())));
            }
            if (frame.NoHardwarePanel() != nullptr) {
                std::printf("text: %s\n", qPrintable(OneLine(frame.NoHardwarePanel()->Text())));
            }
            if (script.review) {
                std::printf("file: %s\n", frame.Session().File().title.c_str());
                std::printf("records: %lld\n",
                            static_cast<long long>(frame.Session().File().records));
                std::printf("views: %d\n", frame.Views().Size());
            }
            if (script.record) {
                std::printf("recording: %s\n",
                            qPrintable(frame.StatusPanes().RecordingPane().text()));
            }
            std::fflush(stdout);
            if (go && *wentAt >= 0) {
                frame.RunCommand(ondrix::kCmdGo);  // stop, so it may close
                *takenAt = *ticks;
                return;
            }
            poll->stop();
            frame.close();
        });
    poll->start(100);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(ondrix::ShellTexts::kAppTitle);

    ScreenshotScript script;
    std::string recordPath;
    std::string reviewPath;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--screenshot") == 0 && hasValue) {
            script.path = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--record") == 0 && hasValue) {
            recordPath = argv[++i];
        } else if (std::strcmp(argv[i], "--go") == 0) {
            script.go = true;
        } else if (std::strcmp(argv[i], "--manual-write") == 0) {
            script.afterGo.push_back(ondrix::kCmdManualWrite);
        } else if (std::strcmp(argv[i], "--write-disable") == 0) {
            script.afterGo.push_back(ondrix::kCmdWriteDisable);
        } else if (argv[i][0] != '-' && reviewPath.empty()) {
            reviewPath = argv[i];
        } else {
            std::fprintf(stderr,
                         "ondrix: unknown option %s\n"
                         "usage: ondrix [FILE.bdf] [--screenshot OUT.png [--go [--record FILE]]]\n",
                         argv[i]);
            return 2;
        }
    }
    if (!reviewPath.empty() && script.go) {
        std::fprintf(stderr, "ondrix: a file opened for review cannot be recorded into (--go)\n");
        return 2;
    }
    script.review = !reviewPath.empty() && !script.path.isEmpty();
    // A picture of a recording is taken unattended: New is answered from
    // the command line and questions are printed and accepted.
    script.record = !script.path.isEmpty() && script.go && !recordPath.empty();
    if (!recordPath.empty() && !script.record) {
        std::fprintf(stderr, "ondrix: --record FILE needs --screenshot OUT.png and --go\n");
        return 2;
    }

    ondrix::InstanceLock instance;
    const bool first = instance.Acquire();
    ondrix::AmplifierDriver driver;
    // A failed binding is silent: the panel tells why.
    driver.Bind(ondrix::AmplifierDriver::DefaultLibraryPath(), first);

    ondrix::ScriptedFileDialogs scriptedDialogs(recordPath);
    ondrix::ConsolePrompt acceptingPrompt(ondrix::ConsolePrompt::Policy::Accept, stdout);
    ondrix::CMainFrame::Options options;
    if (script.record) {
        options.fileDialogs = &scriptedDialogs;
        options.prompt = &acceptingPrompt;
    }
    // A picture of a file is taken unattended too.
    if (script.review) options.prompt = &acceptingPrompt;
    ondrix::CMainFrame frame(ondrix::ProgramSettings::Instance(), driver, options);
    frame.Create();
    if (!frame.isVisible()) frame.show();
    if (!reviewPath.empty()) {
        // As File Open would, once the window is up; the reader says why it refuses a file.
        QTimer::singleShot(0, &frame, [&frame, reviewPath] { frame.OpenFile(reviewPath); });
    }
    if (!script.path.isEmpty()) ScheduleScreenshot(frame, script);
    return QApplication::exec();
}
