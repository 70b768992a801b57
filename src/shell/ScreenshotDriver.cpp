/*
 * Drives a --screenshot run from a 100-ms timer owned by the frame. Counters held through shared
 * pointers in the timer's lambda record the tick on which the amplifier state appeared, when Go
 * was given and when the picture was taken; -1 means not yet. Ticks wait for the panels to settle,
 * optionally run File New and Go, give the after-Go commands once, then wait for the run or for a
 * reviewed file's first record. The window image is then saved and what the panels show is printed
 * to stdout. A running acquisition is stopped with a second Go, and the frame closes once the
 * engine has stopped. Failures print to stderr and exit with status 1.
 */
#include "shell/ScreenshotDriver.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <mutex>

#include "shell/CHardwarePanel.h"
#include "shell/CMainFrame.h"
#include "shell/CNoHardwarePanel.h"
#include "shell/CStatusPanes.h"
#include "shell/CommandId.h"
#include "shell/ShellTexts.h"
#include "views/CSnapBar.h"
#include "views/TraceScreen.h"

namespace ondrix {

namespace {

QString OneLine(QString text) {
    // Line breaks become " | " and simplified collapses runs of whitespace, so "A\nB" prints as "A
    // | B" on one line.
    return text.replace('\n', " | ").simplified();
}

// The snapshot view of a file named on the command line has drawn a record.
bool FirstRecordDrawn(CMainFrame& frame) {
    // Only the first snapshot panel is checked.
    const std::vector<CSnapBar*> panels = frame.SnapshotPanels();
    if (panels.empty()) return false;
    const auto& screen = panels.front()->Screen();
    // The screen's snapshot is read under its viewLock, which the view holds while it draws.
    std::lock_guard lock(screen->viewLock);
    return screen->snap.Loaded() && screen->snap.PlotWidth() > 0;
}

}  // namespace

void ScheduleScreenshot(CMainFrame& frame, const ScreenshotScript& script) {
    auto* poll = new QTimer(&frame);
    // Shared pointers let every call of the copied lambda see and update the same counters.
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
            // 200 ticks is 20 s; each wait below goes on regardless once the tick count reaches
            // it.
            constexpr int kGiveUpTicks = 200;
            constexpr int kCommandTicks = 5;
            ++*ticks;
            // The state is on screen when the no-hardware panel exists or when the power pane has
            // left its initial text.
            const bool shown = frame.NoHardwarePanel() != nullptr ||
                               frame.StatusPanes().Power().text() != ShellTexts::kPowerInitial;
            if (shown && *settledAt < 0) *settledAt = *ticks;
            // Waits 15 ticks (1.5 s) after the state first shows, or until tick 200 if it never
            // shows.
            if ((*settledAt < 0 || *ticks - *settledAt < kSettleTicks) && *ticks < kGiveUpTicks)
                return;
            if (*takenAt >= 0) {
                // The recording ends as an operator ends it: stop, then Close.
                if (frame.Session().Engine().running && *ticks - *takenAt < kGiveUpTicks) return;
                poll->stop();
                // With --record, Close ends the file before the window closes.
                if (script.record) frame.RunCommand(kCmdClose);
                frame.close();
                return;
            }
            if (go && *wentAt < 0 && *ticks < kGiveUpTicks) {
                // New tells the panel the mode again: Go waits a tick for it.
                if (script.record && !frame.Session().File().open) {
                    // New already ran on an earlier tick and the file is still not open, so the
                    // run fails.
                    if (*newTried) {
                        std::fprintf(stderr, "ondrix: File New did not open the file to record\n");
                        poll->stop();
                        frame.close();
                        QCoreApplication::exit(1);
                        return;
                    }
                    *newTried = true;
                    frame.RunCommand(kCmdNew);
                    return;
                }
                if (frame.RunCommand(kCmdGo)) *wentAt = *ticks;
                return;
            }
            // Commands after Go wait for the gate to have seen its first
            // samples, as an operator's would.
            if (go && *wentAt >= 0 && *ticks - *wentAt == kCommandTicks) {
                for (int command : script.afterGo) frame.RunCommand(command);
            }
            if (go && *wentAt >= 0 && *ticks - *wentAt < kRunTicks) return;
            // A review waits until the first record is drawn, or until tick 200.
            if (script.review && !FirstRecordDrawn(frame) && *ticks < kGiveUpTicks) return;
            if (script.review && !frame.Session().File().open) {
                std::fprintf(stderr, "ondrix: the file named was not opened\n");
                poll->stop();
                frame.close();
                QCoreApplication::exit(1);
                return;
            }
            // QPixmap::save picks the image format from the path's suffix.
            frame.grab().save(script.path);
            // The caption of the first panel tab.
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
            // The live streams' panes, while they tell something.
            for (const QLabel* pane :
                 {&frame.StatusPanes().StreamsPane(), &frame.StatusPanes().MarkersPane()}) {
                if (!pane->isHidden()) std::printf("streams: %s\n", qPrintable(pane->text()));
            }
            std::fflush(stdout);
            // With Go given, the picture was taken while running; the second Go stops acquisition,
            // and takenAt starts the wait near the top of the lambda.
            if (go && *wentAt >= 0) {
                frame.RunCommand(kCmdGo);  // stop, so it may close
                *takenAt = *ticks;
                return;
            }
            // Without Go, nothing is running, so the frame closes at once.
            poll->stop();
            frame.close();
        });
    poll->start(100);
}

}  // namespace ondrix
