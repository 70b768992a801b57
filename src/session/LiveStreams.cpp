/*
 * Publishes a run over LSL as two outlets that Open creates together: a float EEG stream of every
 * channel in microvolts, and an int32 marker stream of trigger changes whose source id is the
 * signal's id plus a suffix. Observe feeds the sample clock with (delivered, hostTime) pairs.
 * Publish stamps each data sample from that clock, converts and pushes the block, then scans the
 * status words and pushes each change as a marker. TriggerChanges remembers the last state across
 * calls and is reset when a block starts at sample 0.
 */
#include "session/LiveStreams.h"

#include <cmath>
#include <string_view>

namespace ondrix {

namespace {
constexpr std::string_view kTriggerSourceSuffix = "-triggers";
}  // namespace

void TriggerChanges::Scan(std::span<const uint32_t> status, int64_t first,
                          std::vector<Change>& out) {
    for (std::size_t i = 0; i < status.size(); ++i) {
        // Only the low 16 bits, the trigger inputs, take part, so changes in the upper bits of a
        // status word never produce a marker.
        const int32_t state = static_cast<int32_t>(status[i] & 0xFFFFu);
        // The first word after a Reset always counts as a change, so the starting state is
        // reported.
        if (!known_ || state != state_) {
            out.push_back({first + static_cast<int64_t>(i), state});
            state_ = state;
            known_ = true;
        }
    }
}

float LiveStreams::Microvolts(const DisplayScale& scale, int32_t digital) {
    return static_cast<float>(scale.Microvolts(digital));
}

bool LiveStreams::IsTriggerStream(const lsl::StreamInfo& info) {
    const std::string_view id = info.sourceId;
    const std::string_view prefix = StreamDescription::kSourcePrefix;
    const std::string_view suffix = kTriggerSourceSuffix;
    // The length check keeps the prefix and the suffix from overlapping within a short id.
    return id.size() >= prefix.size() + suffix.size() && id.starts_with(prefix) &&
           id.ends_with(suffix);
}

std::unique_ptr<LiveStreams> LiveStreams::Open(const LiveStreamConfig& config, std::string& error) {
    const int channels = static_cast<int>(config.description.channels.size());
    // Each channel needs exactly one scale, because Publish indexes scales_ by channel.
    if (channels < 1 || config.scales.size() != config.description.channels.size()) {
        error = "The live stream needs at least one channel, each with its scale.";
        return nullptr;
    }
    // Written negated so that a NaN rate fails too; isfinite rejects infinity.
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
    // A nominal rate of 0 makes this an irregular stream: a marker goes out only when a trigger
    // changes.
    markers.nominalRate = 0.0;
    markers.format = lsl::ChannelFormat::Int32;
    markers.sourceId = sourceId + std::string(kTriggerSourceSuffix);
    markers.desc =
        "<channels><channel><label>Triggers</label><type>TRIGGER</type></channel>"
        "</channels>";
    auto markerOutlet = lsl::Outlet::Open(markers, config.options, error);
    // On this failure the signal outlet that is already open is released with its unique_ptr on
    // return.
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

void LiveStreams::Observe(int64_t delivered, double hostTime) {
    // Points from before any sample has been handed out are ignored.
    if (delivered > 0) clock_.Observe(delivered, hostTime);
}

bool LiveStreams::Publish(std::span<const int32_t> digital, std::span<const uint32_t> status,
                          int64_t first) {
    const std::size_t channels = scales_.size();
    // `digital` must hold whole samples of every channel: 10 values for 3 channels is refused.
    if (digital.size() % channels != 0 || first < 0) return false;
    const std::size_t count = digital.size() / channels;
    // An empty block is accepted only when it has no status words either.
    if (count == 0) return status.empty();
    if (status.size() % count != 0) return false;
    // Status words per data sample: 8 words for 2 samples gives 2.
    const std::size_t perSample = status.size() / count;
    // A block starting at sample 0 begins a run, so its first trigger state is reported even when
    // it matches the last run's.
    if (first == 0) triggers_.Reset();

    values_.resize(digital.size());
    stamps_.resize(count);
    for (std::size_t s = 0; s < count; ++s) {
        // Each stamp comes from the clock's mapping of the sample's index in the run.
        stamps_[s] = clock_.Stamp(first + static_cast<int64_t>(s));
        for (std::size_t c = 0; c < channels; ++c) {
            const std::size_t at = s * channels + c;
            values_[at] = Microvolts(scales_[c], digital[at]);
        }
    }
    // The markers are still pushed when the signal push fails; ok carries the result of both.
    bool ok = signal_->Push(values_, stamps_);
    if (perSample == 0) return ok;

    // A faster status channel: a change between data samples is stamped at
    // its own fraction of the sample period.
    changes_.clear();
    // Indices are scaled by perSample, so changes are numbered in status words across the run.
    triggers_.Scan(status, first * static_cast<int64_t>(perSample), changes_);
    // Time between status words: at 512 Hz with 4 words per sample it is about 0.49 ms.
    const double step = 1.0 / (clock_.Rate() * static_cast<double>(perSample));
    for (const TriggerChanges::Change& change : changes_) {
        // Example: with first 100, perSample 4 and a change at status index 406, at is 6, sample
        // is 1 and within is 2, so the stamp is stamps_[1] + 2 × step.
        const int64_t at = change.sample - first * static_cast<int64_t>(perSample);
        const auto sample = static_cast<std::size_t>(at) / perSample;
        const auto within = static_cast<double>(static_cast<std::size_t>(at) % perSample);
        // The push is evaluated before ok, so every marker is still pushed after an earlier
        // failure.
        ok = markers_->PushMarker(change.state, stamps_[sample] + within * step) && ok;
    }
    return ok;
}

}  // namespace ondrix
