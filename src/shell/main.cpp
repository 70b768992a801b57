// The program: one instance per machine drives the amplifier; any further
// instance runs without hardware, for reviewing files.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ConsolePrompt.h"
#include "platform/InstanceLock.h"
#include "session/Amplifier.h"
#include "settings/ProgramSettings.h"
#include "shell/CMainFrame.h"
#include "shell/CommandId.h"
#include "shell/ScreenshotDriver.h"
#include "shell/ScriptedFileDialogs.h"
#include "shell/ShellTexts.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(ondrix::ShellTexts::kAppTitle);

    ondrix::ScreenshotScript script;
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
    if (!script.path.isEmpty()) ondrix::ScheduleScreenshot(frame, script);
    return QApplication::exec();
}
