#pragma once

#include <atomic>
#include <cstdint>

#include "engine/GateSettings.h"

namespace ondrix {

// Gate and trigger conditions compiled at Go, and the marking step that stamps
// pause, resume, trigger and free-gate markers into each status sample.
// Mark and Start run under the acquisition's lock; the operator commands come
// from the window thread and only flip request flags, which Mark serves at
// the next status sample.
class GateState {
  public:
    static constexpr int kGated = 0;
    static constexpr int kTriggered = 1;

    // Go: compiles the conditions and sets the start values.
    void Start(const GateSettings& settings, uint32_t samplingRate);

    // The conditions alone, without touching the running state.
    void Compile(const GateSettings& settings);

    // One status sample (its 16 trigger inputs; higher bits are ignored);
    // returns the word to store, markers included.
    uint32_t Mark(uint32_t inputs);

    // Operator commands and the stop of acquisition.
    void PauseCommand();
    void ManualWriteCommand();
    void StopRequests();

    int Mode() const { return mode; }
    bool Paused() const { return paused.load(std::memory_order_relaxed); }
    bool PauseRequested() const { return pauseRequest.load(std::memory_order_relaxed); }
    bool ResumeRequested() const { return resumeRequest.load(std::memory_order_relaxed); }
    bool FreeGateOpen() const { return freeGateOpen.load(std::memory_order_relaxed); }
    bool GateOpenRequested() const { return gateOpenRequest.load(std::memory_order_relaxed); }
    bool GateCloseRequested() const { return gateCloseRequest.load(std::memory_order_relaxed); }
    // A gate condition is set on some input: the gate itself may resume
    // or pause writing, not only the operator.
    bool HasGateConditions() const;
    uint32_t IdleSamples() const { return idleSamples; }
    uint32_t StatusCount() const { return statusCount; }

  private:
    uint32_t Evaluate(uint32_t masked);
    bool Satisfied(int gate, uint32_t masked) const;
    bool HasEdge(int gate, uint32_t rising, uint32_t falling) const;

    int mode = kGated;
    uint32_t mask = 0;
    uint32_t hi[3] = {0, 0, 0};
    uint32_t lo[3] = {0, 0, 0};
    bool triggerEnabled = false;
    uint32_t trigLoHi = 0;
    uint32_t trigHiLo = 0;
    std::atomic<bool> paused{false};
    std::atomic<bool> pauseRequest{false};
    std::atomic<bool> resumeRequest{false};
    std::atomic<bool> freeGateOpen{false};
    std::atomic<bool> gateOpenRequest{false};
    std::atomic<bool> gateCloseRequest{false};
    int32_t previousMasked = 0;
    uint32_t statusCount = 0;
    uint32_t lastTrigger = 0;
    uint32_t idleSamples = 0;
};

}  // namespace ondrix
