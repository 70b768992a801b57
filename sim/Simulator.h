#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "SimSettings.h"
#include "SimSignal.h"

namespace ondrix::sim {

// One simulated amplifier per process. It writes frames into the caller's
// ring while a transfer runs: from its own thread at the mode's rate, or, in
// step mode, only when asked. The frame index counts every frame written since
// the library was loaded and goes on across sessions.
class Simulator {
  public:
    static Simulator& Instance();
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Driver entry points. Opening while a session is open ends that session.
    int Open();
    void UsbWrite(int handle, const unsigned char* command);
    void ReadMultipleSweeps(int handle, void* ring, int bytes);
    void ReadPointer(int handle, unsigned int* bytes);
    void Close(int handle);

    // Test API.
    int Configure(const char* key, const char* value);
    void SetStepMode(bool on);
    void Step(int64_t frames);
    uint32_t Word(int word, int64_t frame);
    int64_t NextFrame();

  private:
    Simulator();
    void WriteFramesLocked(int64_t count);
    const SimChannel* ChannelsLocked(const SimMode& layout);
    bool CanWriteLocked() const;
    // Starts or ends the writer thread to match the state; never called
    // with mutex_ held, because ending it joins.
    void SyncThread();
    void Run();

    std::mutex threadMutex_;  // serialises SyncThread
    std::mutex mutex_;        // everything below
    std::condition_variable wake_;
    SimSettings settings_;
    int handle_ = -1;
    int nextHandle_ = 1;
    uint32_t* ring_ = nullptr;
    uint64_t ringWords_ = 0;
    bool transferring_ = false;
    bool stepMode_ = false;
    uint64_t writtenWords_ = 0;  // since the ring was handed over
    int64_t nextFrame_ = 0;      // since the library was loaded
    std::thread thread_;
    bool threadStop_ = false;

    std::vector<SimChannel> channels_;
    uint64_t channelsSeed_ = 0;
    SimMode channelsLayout_;
};

}  // namespace ondrix::sim
