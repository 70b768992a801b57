#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "dsp/DecimationFilter.h"
#include "engine/FilterDecimationStep.h"
#include "engine/GateMarkingStep.h"
#include "engine/GateState.h"
#include "engine/TraceMessage.h"
#include "settings/AcqAndTrigSettings.h"

namespace ondrix {

class AcquisitionEngine;
class EngineHost;
class ProgramSettings;
class RecordingHooks;
class ScreenSaverGuard;
class UserPrompt;

// The "Run" commands: Go (start, or stop once the record being written is
// complete), Test, Pause, Write disable and Manual Write. Owns the gate state
// and the decimation filter and installs them in the engine's cycle.
//
// Go runs on the user-interface thread (or a headless program's own thread).
// It holds the cycle lock while it starts or stops, so no cycle runs meanwhile.
class AcquisitionControl {
  public:
    enum class GoResult {
        Ignored,       // no valid speed mode: nothing happened
        Cancelled,     // no active channels and the operator did not go on
        Started,       // acquisition runs
        Stopped,       // acquisition stopped
        StopPending,   // a record is being written: the stop is retried later
        ModeMismatch,  // the open file was recorded in another mode; still stopped
        NoMemory,      // no memory for the channel buffers or the records; still stopped
    };

    // A pending stop is retried this long after the last attempt.
    static constexpr std::chrono::milliseconds kStopRetryDelay{200};
    static constexpr int kDefaultTimerPeriodMs = 250;
    // The range the configuration and the settings page hold the period to.
    static constexpr int kMinTimerPeriodMs = AcqFieldLimits(AcqField::MainTimer, 0).min;
    static constexpr int kMaxTimerPeriodMs = AcqFieldLimits(AcqField::MainTimer, 0).max;

    using TimerStarter = std::function<void(int periodMs)>;
    using Wait = std::function<void(std::chrono::milliseconds)>;

    // The settings are read at every Go (AcqAndTrig and MainTimer).
    AcquisitionControl(AcquisitionEngine& engine, const ProgramSettings& settings);
    ~AcquisitionControl();
    AcquisitionControl(const AcquisitionControl&) = delete;
    AcquisitionControl& operator=(const AcquisitionControl&) = delete;

    // Collaborators, handed to the engine as well; any may be null.
    void SetHost(EngineHost* host);
    void SetPrompt(UserPrompt* prompt);
    void SetRecordingHooks(RecordingHooks* hooks);
    void SetScreenSaverGuard(ScreenSaverGuard* guard);
    // Replaces how Go starts the periodic cycle (tests tick by hand); an empty
    // function restores the engine's own timer.
    void SetTimerStarter(TimerStarter starter);

    // Command "Go". When a stop has to wait for the record in progress, the
    // host is asked to call RetryStop() after kStopRetryDelay; a host that
    // cannot (ScheduleStopRetry returns false) leaves that to the caller.
    GoResult Go();
    // The retried stop. Only ever stops: when acquisition has ended meanwhile
    // (a failing cycle) it does not start again.
    GoResult RetryStop();
    // For programs without a message loop: stops, waiting kStopRetryDelay
    // through `wait` between attempts until the record in progress is complete.
    // An empty wait sleeps.
    GoResult StopAndWait(const Wait& wait = {});

    // Command "Test": msg::Test to every trace window.
    void Test();
    // Command "Pause".
    void Pause();
    // Command "Write disable": records are still cut but not written.
    void ToggleWriteDisabled();
    // Command "Manual Write".
    void ManualWrite();

    // The acquisition timer period for a configured MainTimer value.
    static int TimerPeriod(int mainTimer);

    bool Running() const;
    bool WriteDisabled() const { return writeDisabled_; }
    // Set while Go tells the snapshot views about the recording: activation
    // messages they cause are to be ignored.
    bool IgnoreViewActivation() const { return ignoreViewActivation_; }
    // The settings copy taken at the last Go.
    const AcqAndTrigSettings& Settings() const { return settings_; }
    const GateState& Gate() const { return gate_; }
    const DecimationFilter& Filter() const { return filter_; }

  private:
    GoResult StopRequest(bool schedule);
    GoResult Common(bool stopping);
    // Runs under the cycle lock; what the operator must be told goes to
    // `notice`, shown by the caller once the locks are released.
    GoResult Start(int mainTimer, std::string& notice);
    void NotifySnapshotViews();
    bool SnapshotViewExists();
    bool OscilloscopeViewExists();
    void PostToTraces(const TraceMessage& message);
    void FreeFilter();
    void RefreshCommands();
    bool FileHoldsRecords() const;

    AcquisitionEngine& engine_;
    const ProgramSettings& programSettings_;
    EngineHost* host_ = nullptr;
    UserPrompt* prompt_ = nullptr;
    RecordingHooks* recording_ = nullptr;
    TimerStarter timerStarter_;

    AcqAndTrigSettings settings_;
    GateState gate_;
    DecimationFilter filter_;
    GateMarkingStep marking_{gate_};
    FilterDecimationStep decimation_{filter_};
    std::atomic<bool> writeDisabled_{false};
    std::atomic<bool> ignoreViewActivation_{false};
};

}  // namespace ondrix
