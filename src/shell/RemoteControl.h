#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "control/ControlCommands.h"
#include "control/ControlMailbox.h"

namespace ondrix {

class AcquisitionSession;
class ControlEvents;
class ControlPrompt;
class ControlServer;
class FreeSpaceSource;
class ProgramSettings;

// The control server in the window: started and stopped as the settings of
// section Control say, its commands carried out on the user-interface
// thread between the operator's, and what the window shows of it.
//
// Threads: everything here on the user-interface thread; the server's
// threads only queue commands, which a queued call of this object drains.
class RemoteControl : public QObject {
    Q_OBJECT

  public:
    struct Hooks {
        // After a command opened or closed the file.
        std::function<void()> fileOpened;
        std::function<void()> fileClosed;
        // After commands ran: the window shows their effect.
        std::function<void()> commandsRan;
        // Why the window cannot take a command now (a dialog waits for the
        // operator, an export reads the file); empty when it can.
        std::function<QString()> busy;
        // How a stop waits while a record is half written (empty: sleeps;
        // the cycles run on their own thread).
        std::function<void(std::chrono::milliseconds)> stopWait;
    };

    RemoteControl(AcquisitionSession& session, ProgramSettings& settings, ControlEvents& events,
                  ControlPrompt& prompt, const FreeSpaceSource& freeSpace, Hooks hooks,
                  QObject* parent = nullptr);
    ~RemoteControl() override;

    // Starts, restarts or stops the server as the settings say now. False,
    // with Error() telling why, when it should run but cannot.
    bool Apply();
    void Stop();

    bool On() const { return server_ != nullptr; }
    // "127.0.0.1:8765" while on.
    QString Where() const;
    // Why the server is not on though the settings ask for it; empty else.
    QString Error() const { return error_; }
    // The status scripts see, taken anew (once a second and after commands).
    void Refresh();

    // The status bar's text for remote control and its tooltip: empty while
    // it is off and nothing went wrong.
    struct PaneTexts {
        QString text, tip;
    };
    PaneTexts Pane() const;

    ControlCommands& Commands() { return commands_; }

  private:
    // The commands queued so far, run (or refused while the window is busy).
    void Drain();

    AcquisitionSession& session_;
    ProgramSettings& settings_;
    ControlEvents& events_;
    Hooks hooks_;
    ControlCommands commands_;
    ControlMailbox mailbox_;
    std::unique_ptr<ControlServer> server_;
    QString error_;
    // A command that waits in a loop of its own does not let the next one
    // in: they run once it is over.
    bool draining_ = false;
    bool drainAgain_ = false;
};

}  // namespace ondrix
