/*
 * Builds the JSON answer to the status request from three snapshots the session hands out: the
 * engine's, the recording file's progress and the live streams' state. All four top-level keys are
 * always present; "file" and "streams" are null when there is nothing to tell, so a client tests
 * them instead of looking for missing keys. The key names are the ones the Status schema in the
 * OpenAPI description lists, so a key added or renamed here must change there too.
 */
#include "control/ControlStatus.h"

#include "engine/SpeedMode.h"
#include "recording/RecordingProgress.h"
#include "session/ModeTexts.h"

namespace ondrix {

using nlohmann::json;

json ControlStatus::Of(AcquisitionSession& session, const FreeSpaceSource* freeSpace) {
    const EngineSnapshot engine = session.Engine();
    json status;
    // A negative speed mode stands for no amplifier; both "connected" and "power" follow from it.
    const bool connected = engine.speedMode.mode >= 0;
    status["amplifier"] = {
        {"connected", connected},
        {"power", connected ? ModeTexts::kPowerOn : ModeTexts::kPowerOff},
        {"speedMode", engine.speedMode.mode},
        {"rate", engine.dataRate},
        {"battery", (engine.flags & kFlagBattery) != 0 ? "low" : "ok"},
        {"cms", (engine.flags & kFlagCms) != 0 ? "out of range" : "in range"},
    };
    status["acquisition"] = {
        // Go is taken: the amplifier's data has been read once.
        {"ready", engine.dataSeen},          {"running", engine.running},
        {"paused", engine.paused},           {"writeDisabled", engine.writeDisabled},
        {"triggered", engine.triggeredMode}, {"channels", engine.activeChannels},
    };
    const RecordingProgress file = session.Progress(freeSpace);
    if (file.FileOpen()) {
        json entry = {
            {"path", file.path},       {"state", file.StateText()},
            {"records", file.records}, {"seconds", file.RecordedSeconds()},
            {"bytes", file.fileBytes}, {"secondsLeft", nullptr},
        };
        // secondsLeft stays null when no estimate is given, for instance when no free-space source
        // was passed.
        if (const auto left = file.SecondsLeft()) entry["secondsLeft"] = *left;
        status["file"] = entry;
    } else {
        status["file"] = nullptr;
    }
    const AcquisitionSession::LiveStreamState streams = session.Streams();
    // The streams block appears as soon as anything was set up (publishing, a stream name or a
    // marker query); otherwise it is null.
    if (streams.publishing || !streams.name.empty() || !streams.markerQuery.empty()) {
        status["streams"] = {
            {"publishing", streams.publishing},
            {"name", streams.name},
            {"subscribers", streams.subscribers},
            {"published", streams.published},
            {"dropped", streams.dropped},
            {"error", streams.error},
            {"notice", streams.notice},
            {"markerQuery", streams.markerQuery},
            {"markerError", streams.markerError},
            {"markersConnected", streams.markersConnected},
            {"markerStream", streams.markerStream},
            {"markersReceived", streams.markersReceived},
            {"markersWritten", streams.markersWritten},
        };
    } else {
        status["streams"] = nullptr;
    }
    return status;
}

}  // namespace ondrix
