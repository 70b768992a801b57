#include "session/AcquisitionSession.h"

#include <mutex>

#include "engine/AmplifierDriver.h"
#include "settings/ProgramSettings.h"

namespace ondrix {

AcquisitionSession::AcquisitionSession(ProgramSettings& settings, AmplifierDriver& driver,
                                       const Ports& ports)
    : driver_(driver), engine_(settings), file_(settings), control_(engine_, settings) {
    engine_.SetDriver(&driver_);
    control_.SetHost(ports.host);
    control_.SetPrompt(ports.enginePrompt);
    control_.SetRecordingHooks(&file_);
    control_.SetScreenSaverGuard(ports.screenSaver);
    if (ports.timerStarter) {
        engine_.EnableManualTicks();
        control_.SetTimerStarter(ports.timerStarter);
    }
    file_.SetPrompt(ports.filePrompt);
    file_.SetFrameMailbox(ports.frameMailbox);
    file_.SetDataLock(&engine_.DataLock());
    engine_.SetRecordingMailbox(&relay_);
}

AcquisitionSession::~AcquisitionSession() {
    EndAcquisition();
}

void AcquisitionSession::StartRecordingThread() {
    file_.StartThread();
}

void AcquisitionSession::EndAcquisition() {
    engine_.StopTimer();
    if (driver_.IsOpen()) driver_.Close();
    file_.EndThread();
}

AcquisitionSession::Finished AcquisitionSession::Finish() {
    EndAcquisition();
    // The last records may still be on their way to the disk, or fail there.
    file_.WaitUntilWritten();
    Finished finished{Records(), FileLost()};
    finished.closed = file_.Close();
    return finished;
}

bool AcquisitionSession::FileLost() {
    std::lock_guard lock(file_.Lock());
    return !file_.IsOpen();
}

int64_t AcquisitionSession::Records() {
    std::lock_guard lock(file_.Lock());
    return file_.RecordCount();
}

}  // namespace ondrix
