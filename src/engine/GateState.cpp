/*
 * Compiles the gate and trigger settings into hi and lo input masks for up to three conditions,
 * then turns each status sample's inputs into the stored word with its markers. Start compiles and
 * resets the running state. Mark serves the operator's request flags first, then evaluates the
 * conditions again only when the watched inputs change, updating paused and freeGateOpen. In gated
 * mode the conditions pause and resume writing. In triggered mode conditions 0 and 1 arm writing,
 * condition 2 is the free gate, and edges on the trigger masks start a trigger that is limited by
 * the idle time.
 */
#include "engine/GateState.h"

#include <algorithm>
#include <limits>

#include "engine/StatusWord.h"

namespace ondrix {

namespace {

// Stands in the hi mask of an empty condition: it meets every sample but
// never has an edge, since edges only look at the 16 inputs.
constexpr uint32_t kAlwaysSatisfied = 0x000F0000;

// Evaluate's result bits: Mark's switch reads the low three, and the free gate reads the upper
// two.
constexpr uint32_t kGateEdge = 1;
constexpr uint32_t kGateUnsatisfied = 2;
constexpr uint32_t kTriggerAccepted = 4;
constexpr uint32_t kFreeGateOpens = 8;
constexpr uint32_t kFreeGateCloses = 16;

// Index of the condition that acts as the free gate in triggered mode.
constexpr int kFreeGate = 2;

}  // namespace

void GateState::Compile(const GateSettings& settings) {
    // Any acqMode other than 1 compiles as gated.
    mode = settings.acqMode == kTriggered ? kTriggered : kGated;
    mask = 0;
    std::fill(std::begin(hi), std::end(hi), 0u);
    std::fill(std::begin(lo), std::end(lo), 0u);
    trigLoHi = settings.trigLoHi;
    trigHiLo = settings.trigHiLo;

    bool used[3] = {false, false, false};
    // Triggered: condition 0 needs and0, condition 1 needs both and0 and and1, and condition 2 is
    // always kept. Gated: condition 0 always, 1 with and1, 2 with and1 and and2; for example and1
    // = 0, and2 = 1 keeps only condition 0.
    if (mode == kTriggered) {
        triggerEnabled = trigLoHi != 0 || trigHiLo != 0;
        mask = trigLoHi | trigHiLo;
        used[0] = settings.and0 != 0;
        used[1] = used[0] && settings.and1 != 0;
        used[2] = true;
    } else {
        triggerEnabled = false;
        used[0] = true;
        used[1] = settings.and1 != 0;
        used[2] = used[1] && settings.and2 != 0;
    }

    for (int k = 0; k < 3; ++k) {
        if (!used[k]) continue;
        hi[k] = settings.gateHi[k];
        lo[k] = settings.gateLo[k];
        // mask gathers every input that a trigger or a used condition looks at; Mark evaluates
        // again only when these bits change.
        mask |= hi[k] | lo[k];
    }

    // The free input gate of triggered mode stays empty: it then never moves.
    const int conditions = mode == kTriggered ? 2 : 3;
    for (int k = 0; k < conditions; ++k)
        if (hi[k] == 0 && lo[k] == 0) hi[k] = kAlwaysSatisfied;
}

void GateState::Start(const GateSettings& settings, uint32_t samplingRate) {
    Compile(settings);
    // Gated recording waits for a resume; triggered recording is armed.
    paused = mode == kGated;
    freeGateOpen = false;
    // Requests left over from the previous run must not act on this one.
    pauseRequest = false;
    resumeRequest = false;
    gateOpenRequest = false;
    gateCloseRequest = false;
    // -1 never equals a masked value, so the first sample is always evaluated. Every trigger input
    // then counts as previously high: inputs already low are falling edges, and none are rising.
    previousMasked = -1;
    statusCount = 0;
    lastTrigger = 0;

    // A negative idle time from a hand-edited file means no idle time, not
    // an endless one.
    const int64_t idle = static_cast<int64_t>(samplingRate) * settings.trigIdleTime / 1000;
    // Example: 1000 samples/s and 250 ms give 250 samples; a negative result clamps to 0 and an
    // oversized one to the uint32 maximum.
    idleSamples =
        static_cast<uint32_t>(std::clamp<int64_t>(idle, 0, std::numeric_limits<uint32_t>::max()));
}

bool GateState::Satisfied(int gate, uint32_t masked) const {
    // ~masked sets the bit of each low input; adding kAlwaysSatisfied lets the placeholder meet
    // either test.
    return (hi[gate] & (masked | kAlwaysSatisfied)) != 0 ||
           (lo[gate] & (~masked | kAlwaysSatisfied)) != 0;
}

bool GateState::HasEdge(int gate, uint32_t rising, uint32_t falling) const {
    return (hi[gate] & rising) != 0 || (lo[gate] & falling) != 0;
}

uint32_t GateState::Evaluate(uint32_t masked) {
    const uint32_t previous = static_cast<uint32_t>(previousMasked) & kTriggerInputs;
    const uint32_t rising = (previous ^ masked) & masked;
    const uint32_t falling = (previous ^ masked) & ~masked & kTriggerInputs;
    previousMasked = static_cast<int32_t>(masked);

    uint32_t result = 0;
    // Gated checks conditions 2, 1, 0; the first unsatisfied one ends the loop with
    // kGateUnsatisfied, replacing any edge found before it.
    static constexpr int kGatedOrder[] = {2, 1, 0};
    static constexpr int kTriggeredOrder[] = {1, 0};
    const int* order = mode == kTriggered ? kTriggeredOrder : kGatedOrder;
    const int count = mode == kTriggered ? 2 : 3;
    for (int i = 0; i < count; ++i) {
        const int gate = order[i];
        if (!Satisfied(gate, masked)) {
            result = kGateUnsatisfied;
            break;
        }
        if (HasEdge(gate, rising, falling)) result = kGateEdge;
    }

    if (!triggerEnabled) return result;

    // A hi input rising or a lo input falling opens the free gate; the reverse closes it, and
    // opening wins when both happen.
    if ((hi[kFreeGate] & rising) != 0 || (lo[kFreeGate] & falling) != 0)
        result |= kFreeGateOpens;
    else if ((lo[kFreeGate] & rising) != 0 || (hi[kFreeGate] & falling) != 0)
        result |= kFreeGateCloses;

    // The unsigned difference stays correct when statusCount wraps. Example, idle 250: a trigger
    // accepted at 1000 blocks the next one until 1250. Because lastTrigger starts at 0, triggers
    // within the first idleSamples samples after Start are refused.
    if (((trigLoHi & rising) != 0 || (trigHiLo & falling) != 0) &&
        statusCount - lastTrigger >= idleSamples) {
        lastTrigger = statusCount;
        result |= kTriggerAccepted;
    }
    return result;
}

uint32_t GateState::Mark(uint32_t inputs) {
    uint32_t word = inputs & kTriggerInputs;
    const bool gated = mode == kGated;

    // Resume is served before pause, so if both are set while paused, one sample carries both
    // markers and ends paused.
    if (resumeRequest && paused) {
        paused = false;
        // Served once: a kept request would undo every later pause of the gate
        // conditions.
        resumeRequest = false;
        if (gated) word |= kResumeMarker;
    }
    if (!paused && pauseRequest) {
        paused = true;
        pauseRequest = false;
        if (gated) word |= kPauseMarker;
    }
    if (!gated) {
        if (gateOpenRequest && !freeGateOpen) {
            freeGateOpen = true;
            gateOpenRequest = false;
            word |= kFreeGateOpenedMarker;
        }
        if (gateCloseRequest && freeGateOpen) {
            freeGateOpen = false;
            gateCloseRequest = false;
            word |= kFreeGateClosedMarker;
        }
    }

    const uint32_t masked = word & mask;
    // Unchanged watched inputs keep the state as it is; a request is the only thing that can move
    // it on such a sample.
    if (static_cast<int32_t>(masked) != previousMasked) {
        const uint32_t result = Evaluate(masked);
        if (!gated) {
            if (result & kFreeGateOpens) {
                word |= kFreeGateOpenedMarker;
                freeGateOpen = true;
            }
            if (result & kFreeGateCloses) {
                word |= kFreeGateClosedMarker;
                freeGateOpen = false;
            }
        }
        switch (result & 7) {
            case kGateEdge:
                if (paused) {
                    paused = false;
                    if (gated) word |= kResumeMarker;
                }
                break;
            case kGateUnsatisfied:
                paused = true;
                if (gated) word |= kPauseMarker;
                break;
            // An edge together with a trigger resumes writing, then falls through so the trigger
            // is marked at once.
            case kGateEdge | kTriggerAccepted:
                paused = false;
                [[fallthrough]];
            case kTriggerAccepted:
                // A trigger is marked only while writing in triggered mode, and it closes the free
                // gate. When paused, Evaluate has still restarted the idle time.
                if (!paused && !gated) {
                    word |= kTriggerMarker;
                    freeGateOpen = false;
                }
                break;
            default:
                break;
        }
    }

    // Counts every status sample, whether or not it was evaluated, and is the clock for the idle
    // time.
    ++statusCount;
    return word;
}

// The kAlwaysSatisfied placeholder has no bits among the 16 inputs, so empty conditions do not
// count.
bool GateState::HasGateConditions() const {
    const int conditions = mode == kTriggered ? 2 : 3;
    for (int k = 0; k < conditions; ++k) {
        if ((hi[k] & kTriggerInputs) != 0 || (lo[k] & kTriggerInputs) != 0) return true;
    }
    return false;
}

// Gated: Pause only asks to stop a running write; resuming comes from ManualWrite or the gate.
// Triggered: it toggles between pause and resume requests.
void GateState::PauseCommand() {
    if (mode == kGated) {
        if (!paused) {
            pauseRequest = true;
            resumeRequest = false;
        }
        return;
    }
    if (paused) {
        resumeRequest = true;
        pauseRequest = false;
    } else {
        pauseRequest = true;
        resumeRequest = false;
    }
}

// Gated: ManualWrite asks to resume a paused write. Triggered: it toggles the free gate open or
// closed.
void GateState::ManualWriteCommand() {
    if (mode == kGated) {
        if (paused) {
            resumeRequest = true;
            pauseRequest = false;
        }
        return;
    }
    if (freeGateOpen) {
        gateCloseRequest = true;
        gateOpenRequest = false;
    } else {
        gateOpenRequest = true;
        gateCloseRequest = false;
    }
}

// Asks to pause if writing and to close an open free gate, and drops resume and open requests, so
// the next Mark stamps the closing markers.
void GateState::StopRequests() {
    if (!paused) pauseRequest = true;
    resumeRequest = false;
    gateOpenRequest = false;
    if (freeGateOpen) gateCloseRequest = true;
}

}  // namespace ondrix
