#include "session/LiveStreams.h"

#include <cmath>

namespace ondrix {

void TriggerChanges::Scan(std::span<const uint32_t> status, int64_t first,
                          std::vector<Change>& out) {
    for (std::size_t i = 0; i < status.size(); ++i) {
        const int32_t state = static_cast<int32_t>(status[i] & 0xFFFFu);
        if (!known_ || state != state_) {
            out.push_back({first + static_cast<int64_t>(i), state});
            state_ = state;
            known_ = true;
        }
    }
}

float LiveStreams::Microvolts(const DisplayScale& scale, int32_t digital) {
    return static_cast<float>(scale.gain * (static_cast<double>(digital) + scale.offset) / 32.0);
}

std::unique_ptr<LiveStreams> LiveStreams::Open(const LiveStreamConfig& config, std::string& error) {
    const int channels = static_cast<int>(config.description.channels.size());
    if (channels < 1 || config.scales.size() != config.description.channels.size()) {
        error = "The live stream needs at least one channel, each with its scale.";
        return nullptr;
    }
    if (!(config.rate > 0) || !std::isfinite(config.rate)) {
        error = "The live stream needs a positive sampling rate.";
        return nullptr;
    }
    const std::string sourceId = config.description.SourceId();

    lsl::StreamInfo signal;
    signal.name = config.name;
    signal.type = "EEG";
    signal.channelCount = channels;
    signal.nominalRate = config.rate;
    signal.format = lsl::ChannelFormat::Float32;
    signal.sourceId = sourceId;
    signal.desc = config.description.DescXml();
    auto signalOutlet = lsl::Outlet::Open(signal, config.options, error);
    if (!signalOutlet) return nullptr;

    lsl::StreamInfo markers;
    markers.name = config.name + "-Triggers";
    markers.type = "Markers";
    markers.channelCount = 1;
    markers.nominalRate = 0.0;
    markers.format = lsl::ChannelFormat::Int32;
    markers.sourceId = sourceId + "-triggers";
    markers.desc =
        "<channels><channel><label>Triggers</label><type>TRIGGER</type></channel>"
        "</channels>";
    auto markerOutlet = lsl::Outlet::Open(markers, config.options, error);
    if (!markerOutlet) return nullptr;

    return std::unique_ptr<LiveStreams>(
        new LiveStreams(config, std::move(signalOutlet), std::move(markerOutlet)));
}

LiveStreams::LiveStreams(const LiveStreamConfig& config, std::unique_ptr<lsl::Outlet> signal,
                         std::unique_ptr<lsl::Outlet> markers)
    : scales_(config.scales),
      clock_(config.rate),
      signal_(std::move(signal)),
      markers_(std::move(markers)) {}

bool LiveStreams::Publish(std::span<const int32_t> digital, std::span<const uint32_t> status,
                          int64_t first, double hostTime) {
    const std::size_t channels = scales_.size();
    const std::size_t count = status.size();
    if (digital.size() != count * channels || first < 0) return false;
    if (count == 0) return true;
    if (first == 0) triggers_.Reset();
    clock_.Observe(first + static_cast<int64_t>(count), hostTime);

    values_.resize(digital.size());
    stamps_.resize(count);
    for (std::size_t s = 0; s < count; ++s) {
        stamps_[s] = clock_.Stamp(first + static_cast<int64_t>(s));
        for (std::size_t c = 0; c < channels; ++c) {
            const std::size_t at = s * channels + c;
            values_[at] = Microvolts(scales_[c], digital[at]);
        }
    }
    bool ok = signal_->Push(values_, stamps_);

    changes_.clear();
    triggers_.Scan(status, first, changes_);
    for (const TriggerChanges::Change& change : changes_) {
        ok = markers_->PushMarker(change.state,
                                  stamps_[static_cast<std::size_t>(change.sample - first)]) &&
             ok;
    }
    return ok;
}

}  // namespace ondrix
