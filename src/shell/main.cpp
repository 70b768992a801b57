// The program: one instance per machine drives the amplifier; any further
// instance runs without hardware, for reviewing files.

#include <QApplication>
#include <QDesktopServices>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/ConsolePrompt.h"
#include "platform/InstanceLock.h"
#include "platform/StatvfsFreeSpace.h"
#include "qt/QtUserPrompt.h"
#include "session/Amplifier.h"
#include "settings/ProgramSettings.h"
#include "shell/CMainFrame.h"
#include "shell/CommandId.h"
#include "shell/QtFileDialogs.h"
#include "shell/ScreenshotDriver.h"
#include "shell/ScriptedFileDialogs.h"
#include "shell/ShellTexts.h"
#include "widgets/QtColorChooser.h"
#include "widgets/QtLabelFileDialog.h"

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

    ondrix::ProgramSettings& settings = ondrix::ProgramSettings::Instance();
    // The real boxes and dialogs open over the window once it is made.
    ondrix::QtUserPrompt boxes;
    ondrix::QtFileDialogs fileDialogs(nullptr, settings, boxes);
    ondrix::ScriptedFileDialogs scriptedDialogs(recordPath);
    ondrix::ConsolePrompt acceptingPrompt(ondrix::ConsolePrompt::Policy::Accept, stdout);
    // A picture of a recording is taken unattended: New is answered from the
    // command line and questions are printed and accepted; a picture of a
    // file is taken unattended too.
    const bool unattended = script.record || script.review;
    ondrix::UserPrompt& prompt =
        unattended ? static_cast<ondrix::UserPrompt&>(acceptingPrompt) : boxes;
    ondrix::NewFileDialogs& dialogs =
        script.record ? static_cast<ondrix::NewFileDialogs&>(scriptedDialogs) : fileDialogs;
    // One chooser for every page: its custom colours last the whole run.
    ondrix::QtColorChooser colorChooser;
    ondrix::QtLabelFileDialog labelFiles;
    const ondrix::StatvfsFreeSpace freeSpace;
    ondrix::CMainFrame::Parts parts{
        .prompt = prompt,
        .fileDialogs = dialogs,
        .colorChooser = colorChooser,
        .labelFileDialog = labelFiles,
        .freeSpace = freeSpace,
        .openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); },
        .sheetDialogs = {},
    };
    if (!script.record) {
        // The sheet's boxes and folder browser open over it rather than over
        // the disabled window.
        parts.sheetDialogs = [&settings, &prompt, unattended](QWidget& sheet) {
            ondrix::SheetDialogs made;
            if (!unattended) made.prompt = std::make_unique<ondrix::QtUserPrompt>(&sheet);
            ondrix::UserPrompt& asking = made.prompt != nullptr ? *made.prompt : prompt;
            made.files = std::make_unique<ondrix::QtFileDialogs>(&sheet, settings, asking);
            return made;
        };
    }
    ondrix::CMainFrame frame(settings, driver, std::move(parts));
    boxes.OpenOver(&frame);
    fileDialogs.OpenOver(&frame);
    frame.Create();
    if (!frame.isVisible()) frame.show();
    if (!reviewPath.empty()) {
        // As File Open would, once the window is up; the reader says why it refuses a file.
        QTimer::singleShot(0, &frame, [&frame, reviewPath] { frame.OpenFile(reviewPath); });
    }
    if (!script.path.isEmpty()) ondrix::ScheduleScreenshot(frame, script);
    return QApplication::exec();
}
