/*
 * Owns the control server's lifetime and runs its queued commands on the user-interface thread.
 * Apply always stops the running server and then builds a new one from the Control settings.
 * Server threads put requests into the mailbox, whose wake callback posts a queued Drain to this
 * object. Drain then runs the queued commands, or refuses all of them with status 409 while the
 * window reports it is busy. Where and Pane read the live server, and error_ keeps the reason the
 * last Apply did not start it.
 */
#include "shell/RemoteControl.h"

#include <QDateTime>
#include <QMetaObject>
#include <cstdio>

#include "control/ControlServer.h"
#include "settings/ProgramSettings.h"
#include "shell/ShellTexts.h"

namespace ondrix {

RemoteControl::RemoteControl(AcquisitionSession& session, ProgramSettings& settings,
                             ControlEvents& events, ControlPrompt& prompt,
                             const FreeSpaceSource& freeSpace, Hooks hooks, QObject* parent)
    : QObject(parent),
      session_(session),
      settings_(settings),
      events_(events),
      hooks_(std::move(hooks)),
      commands_(session, settings, events,
                ControlCommands::Ports{
                    .prompt = &prompt,
                    .stopWait = hooks_.stopWait,
                    .freeSpace = &freeSpace,
                    .now = {},
                    .quit = {},
                    .fileOpened = [this] { hooks_.fileOpened(); },
                    .fileClosed = [this] { hooks_.fileClosed(); },
                }) {
    setObjectName("remoteControl");
    // Called on the server's threads: only a queued call crosses over.
    mailbox_.SetWake([this] {
        // The lambda is posted to this object's thread, so Drain never runs on a server thread.
        QMetaObject::invokeMethod(
            this, [this] { Drain(); }, Qt::QueuedConnection);
    });
}

RemoteControl::~RemoteControl() {
    // Stops the server first, so its threads are finished before the mailbox and commands go away.
    Stop();
}

bool RemoteControl::Apply() {
    // Because Apply always stops first, a changed address, port or token starts a fresh server. A
    // disabled setting returns true, with nothing running and no error.
    Stop();
    error_.clear();
    // Files keep room for scripts' annotations only while scripts may send them.
    session_.SetAnnotationInput(false);
    if (settings_.ControlEnabled == 0) return true;
    ControlConfig config;
    config.address = settings_.ControlAddress;
    config.port = settings_.ControlPort;
    config.tokenHash = settings_.ControlTokenHash;
    // A configuration that needs a token but holds no valid hash fails with that reason, and no
    // server is made.
    if (config.NeedsToken() && !ControlConfig::IsHash(config.tokenHash)) {
        error_ = ShellTexts::kRemoteNeedsToken;
        return false;
    }
    commands_.Refresh();
    auto server = std::make_unique<ControlServer>(
        mailbox_, commands_, events_, config,
        [](const std::string& line) { std::fprintf(stderr, "ondrix: %s\n", line.c_str()); });
    std::string why;
    // On failure the unstarted server is destroyed at the end of scope. server_ stays null and
    // annotation input stays off.
    if (!server->Start(why)) {
        error_ = QString::fromStdString(why);
        return false;
    }
    // server_ is set only after a successful start, so On() is true only while the server runs.
    server_ = std::move(server);
    session_.SetAnnotationInput(true);
    // Scripts and tests that asked for any free port learn it here.
    std::printf("control server at http://%s/api/\n", Where().toStdString().c_str());
    // Flushing makes the address line visible at once even when stdout is a pipe.
    std::fflush(stdout);
    return true;
}

void RemoteControl::Stop() {
    if (server_ == nullptr) return;
    server_->Stop();
    server_.reset();
}

QString RemoteControl::Where() const {
    if (server_ == nullptr) return {};
    return QString("%1:%2")
        .arg(QString::fromStdString(server_->Config().address))
        .arg(server_->Port());
}

void RemoteControl::Refresh() {
    if (server_ != nullptr) commands_.Refresh();
}

RemoteControl::PaneTexts RemoteControl::Pane() const {
    if (server_ == nullptr) {
        if (error_.isEmpty()) return {};
        // While the server is off with an error, the pane shows kRemoteOff and puts the reason in
        // the tooltip.
        return {ShellTexts::kRemoteOff, error_};
    }
    const ControlCommands::Answered last = commands_.LastAnswered();
    QString text = QString(ShellTexts::kRemoteOn).arg(Where());
    QString tip = QString(ShellTexts::kRemoteTip).arg(Where());
    if (!last.endpoint.empty()) {
        // A status below 400 counts as answered. For example, 404 shows the refused text with the
        // status.
        const QString endpoint = QString::fromStdString(last.endpoint);
        text += last.status < 400
                    ? QString(ShellTexts::kRemoteLast).arg(endpoint)
                    : QString(ShellTexts::kRemoteLastRefused).arg(endpoint).arg(last.status);
        if (!last.error.empty()) tip += "\n" + endpoint + ": " + QString::fromStdString(last.error);
    }
    return {text, tip};
}

void RemoteControl::Drain() {
    // A nested call, such as from a command's own event loop, is posted again instead of running
    // inside the current drain. It then runs after that drain is over.
    if (draining_) {
        QMetaObject::invokeMethod(
            this, [this] { Drain(); }, Qt::QueuedConnection);
        return;
    }
    draining_ = true;
    // A missing busy hook counts as never busy.
    const QString busy = hooks_.busy ? hooks_.busy() : QString();
    const int ran = busy.isEmpty() ? mailbox_.Drain()
                                   : mailbox_.Refuse(ControlReply::Error(409, busy.toStdString()));
    draining_ = false;
    // Refresh and commandsRan run only when at least one command was run or refused.
    if (ran > 0) {
        commands_.Refresh();
        if (hooks_.commandsRan) hooks_.commandsRan();
    }
}

}  // namespace ondrix
