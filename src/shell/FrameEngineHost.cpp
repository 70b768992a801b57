/*
 * Carries the engine's requests into CMainFrame. The display and state calls are queued with
 * QMetaObject::invokeMethod onto the frame's thread, capturing the frame pointer and the values,
 * and return at once. The two view-opening calls go to the frame directly.
 */
#include "shell/FrameEngineHost.h"

#include <QMetaObject>
#include <QTimer>

#include "shell/CMainFrame.h"

namespace ondrix {

void FrameEngineHost::ShowMode(int modeNumber) {
    QMetaObject::invokeMethod(
        &frame_, [f = &frame_, modeNumber] { f->ShowMode(modeNumber); }, Qt::QueuedConnection);
}

void FrameEngineHost::ShowFlags(int flags) {
    QMetaObject::invokeMethod(
        &frame_, [f = &frame_, flags] { f->ShowFlags(flags); }, Qt::QueuedConnection);
}

void FrameEngineHost::RefreshChannelGrids() {
    QMetaObject::invokeMethod(
        &frame_, [f = &frame_] { f->RefreshChannelGrids(); }, Qt::QueuedConnection);
}

void FrameEngineHost::RefreshCommandStates() {
    QMetaObject::invokeMethod(
        &frame_, [f = &frame_] { f->UpdateCommandStates(); }, Qt::QueuedConnection);
}

void FrameEngineHost::SetHardwarePanelEnabled(bool enabled) {
    QMetaObject::invokeMethod(
        &frame_, [f = &frame_, enabled] { f->SetHardwarePanelEnabled(enabled); },
        Qt::QueuedConnection);
}

// The view windows are not built yet; Go runs every other step.
void FrameEngineHost::OpenSnapshotView() {
    frame_.OpenView(ViewKind::Snapshot);
}
void FrameEngineHost::OpenOscilloscopeView() {
    frame_.OpenView(ViewKind::Oscilloscope);
}

bool FrameEngineHost::ScheduleStopRetry(std::chrono::milliseconds delay) {
    // The delay only starts once the posted call runs on the frame's thread, where a single-shot
    // timer calls RetryStop; true is returned without waiting for either.
    QMetaObject::invokeMethod(
        &frame_, [f = &frame_, delay] { QTimer::singleShot(delay, f, [f] { f->RetryStop(); }); },
        Qt::QueuedConnection);
    return true;
}

}  // namespace ondrix
