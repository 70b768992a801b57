/*
 * Runs the simulated amplifier: driver calls change the session state under mutex_, then
 * SyncThread starts or stops the writer thread Run to match. Both Run and Step produce frames
 * through WriteFramesLocked, which computes each frame from the SimSignal functions and stores it
 * in the caller's ring at writtenWords_, wrapping at the ring's end. Data flows only after Open,
 * then ReadMultipleSweeps to hand over the ring, then a USB_WRITE whose first byte is 0xFF.
 * ReadPointer reports progress, and Close or a first byte of 0 stops the transfer. Settings come
 * from an INI file read once, when the singleton is built.
 */
#include "Simulator.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ondrix::sim {

namespace {

// How much signal the writer thread delivers at a time, as a USB driver does.
constexpr auto kWriterTick = std::chrono::milliseconds(3);

// The environment variable wins; otherwise the INI file sits beside the loaded library, whose path
// dladdr finds from a function inside it. An empty result means no file is read and defaults
// apply.
std::string DefaultIniPath() {
    if (const char* env = std::getenv("ONDRIX_SIM_CONFIG"); env && *env) return env;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DefaultIniPath), &info) == 0 || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    // A library path with no slash leaves just the file name, which then resolves against the
    // working directory.
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path + "Labview_DLL.ini";
}

}  // namespace

Simulator& Simulator::Instance() {
    // A function-local static is built once, on the first call, with thread-safe initialisation,
    // and is destroyed at process exit.
    static Simulator simulator;
    return simulator;
}

Simulator::Simulator() {
    const std::string path = DefaultIniPath();
    // A missing INI file beside the library is normal and stays silent; a failure is reported only
    // for a file named through the environment.
    const bool named = std::getenv("ONDRIX_SIM_CONFIG") != nullptr;
    if (!path.empty() && !settings_.LoadIni(path) && named) {
        std::fprintf(stderr, "Labview_DLL (simulator): cannot read %s, using defaults\n",
                     path.c_str());
    }
}

// The transfer is stopped and the ring dropped under the lock before SyncThread joins the writer,
// so no thread writes during destruction.
Simulator::~Simulator() {
    {
        std::lock_guard lock(mutex_);
        transferring_ = false;
        ring_ = nullptr;
    }
    SyncThread();
}

// Opening ends any running session; handles run from 1 to 0x7FFFFFFF and then wrap to 1, so -1
// always means closed.
int Simulator::Open() {
    {
        std::lock_guard lock(mutex_);
        transferring_ = false;
        ring_ = nullptr;
        handle_ = nextHandle_;
        nextHandle_ = nextHandle_ == 0x7FFFFFFF ? 1 : nextHandle_ + 1;
    }
    // SyncThread runs without mutex_ because it may join the writer, which takes mutex_ itself.
    SyncThread();
    std::lock_guard lock(mutex_);
    return handle_;
}

void Simulator::UsbWrite(int handle, const unsigned char* command) {
    if (!command) return;
    {
        std::lock_guard lock(mutex_);
        if (handle != handle_ || handle == -1) return;
        // A start takes effect only once a ring has been handed over: 0xFF before
        // ReadMultipleSweeps leaves transferring_ false.
        if (command[0] == 0xFF) transferring_ = ring_ != nullptr;
        if (command[0] == 0) transferring_ = false;
    }
    SyncThread();
}

void Simulator::ReadMultipleSweeps(int handle, void* ring, int bytes) {
    std::lock_guard lock(mutex_);
    if (handle != handle_ || handle == -1) return;
    // A ring smaller than one word cannot take anything.
    const bool usable = ring != nullptr && bytes >= 4;
    // Writing restarts at ring word 0 while the frame index goes on; a byte count that is not a
    // multiple of 4 is rounded down, so 10 bytes give 2 words.
    ring_ = usable ? static_cast<uint32_t*>(ring) : nullptr;
    ringWords_ = usable ? static_cast<uint64_t>(bytes) / 4 : 0;
    writtenWords_ = 0;
}

void Simulator::ReadPointer(int handle, unsigned int* bytes) {
    if (!bytes) return;
    std::lock_guard lock(mutex_);
    if (handle != handle_ || handle == -1) return;
    // With no ring the pointer is 0, which also avoids a modulo by zero below.
    if (ringWords_ == 0) {
        *bytes = 0;
        return;
    }
    // The pointer is words written minus the lag, floored at 0, as a byte offset: with 1000
    // written, a lag of 100 and 512 ring words, 900 % 512 = 388 words gives 1552 bytes.
    const uint64_t lag = static_cast<uint64_t>(settings_.pointerLagWords);
    const uint64_t shown = writtenWords_ > lag ? writtenWords_ - lag : 0;
    *bytes = static_cast<unsigned int>((shown % ringWords_) * 4);
}

void Simulator::Close(int handle) {
    {
        std::lock_guard lock(mutex_);
        if (handle != handle_ || handle == -1) return;
        transferring_ = false;
        ring_ = nullptr;
        ringWords_ = 0;
        // After -1, calls with the old handle do nothing until the next Open.
        handle_ = -1;
    }
    SyncThread();
}

// A C-style result: 0 on success, -1 on null or refused input.
int Simulator::Configure(const char* key, const char* value) {
    if (!key || !value) return -1;
    std::lock_guard lock(mutex_);
    return settings_.Set(key, value) ? 0 : -1;
}

void Simulator::SetStepMode(bool on) {
    {
        std::lock_guard lock(mutex_);
        stepMode_ = on;
    }
    SyncThread();
}

void Simulator::Step(int64_t frames) {
    std::lock_guard lock(mutex_);
    // Frames are written on the caller's thread; in step mode there is no writer thread, so only
    // Step advances the frame index.
    if (frames > 0 && CanWriteLocked()) WriteFramesLocked(frames);
}

// Recomputes a word from the current settings, independently of the ring, so tests can compare it
// with what was written.
uint32_t Simulator::Word(int word, int64_t frame) {
    if (frame < 0) return 0;
    std::lock_guard lock(mutex_);
    return SimWord(settings_.params, word, frame);
}

int64_t Simulator::NextFrame() {
    std::lock_guard lock(mutex_);
    return nextFrame_;
}

bool Simulator::CanWriteLocked() const {
    return transferring_ && ring_ != nullptr && !settings_.StalledAt(nextFrame_);
}

// Channel terms depend only on the channel, the layout and the seed, so they are rebuilt only when
// the seed, the rate or a channel count changes, for example at a mode change; the returned
// pointer holds until the next rebuild.
const SimChannel* Simulator::ChannelsLocked(const SimMode& layout) {
    const SimParams& p = settings_.params;
    if (channels_.empty() || channelsSeed_ != p.seed || channelsLayout_.rate != layout.rate ||
        channelsLayout_.pinChannels != layout.pinChannels ||
        channelsLayout_.extraChannels != layout.extraChannels) {
        const int count = layout.pinChannels + layout.extraChannels;
        channels_.resize(static_cast<size_t>(count));
        for (int c = 0; c < count; ++c) {
            channels_[c] = SimChannelTerms(c, layout.pinChannels, layout.rate, p.seed);
        }
        channelsSeed_ = p.seed;
        channelsLayout_ = layout;
    }
    return channels_.data();
}

void Simulator::WriteFramesLocked(int64_t count) {
    const SimParams& p = settings_.params;
    for (int64_t n = 0; n < count; ++n) {
        // The stall is checked frame by frame, so a batch stops exactly at stallAtFrame.
        if (settings_.StalledAt(nextFrame_)) break;
        const SimFrame frame = SimFrameTerms(p, nextFrame_);
        const SimMode& layout = frame.layout;
        const SimChannel* channels = ChannelsLocked(layout);
        const int used = layout.pinChannels + layout.extraChannels;
        const uint64_t start = writtenWords_ % ringWords_;
        // Fast path when the whole frame fits before the ring's end; words past the channels are
        // zeroed.
        if (start + static_cast<uint64_t>(layout.frameWords) <= ringWords_) {
            uint32_t* out = ring_ + start;
            out[0] = frame.sync;
            out[1] = frame.status;
            for (int c = 0; c < used; ++c)
                out[2 + c] = SimWordOf(SimChannelValue(channels[c], frame));
            for (int w = 2 + used; w < layout.frameWords; ++w) out[w] = 0;
        } else {
            // The frame straddles the end of the ring.
            for (int w = 0; w < layout.frameWords; ++w) {
                uint32_t value = 0;
                if (w == 0)
                    value = frame.sync;
                else if (w == 1)
                    value = frame.status;
                else if (w - 2 < used)
                    value = SimWordOf(SimChannelValue(channels[w - 2], frame));
                // Each word index is wrapped on its own, so the frame continues at the ring's
                // start.
                ring_[(start + static_cast<uint64_t>(w)) % ringWords_] = value;
            }
        }
        // writtenWords_ counts on without wrapping; ReadPointer and the next start take it modulo
        // the ring size.
        writtenWords_ += static_cast<uint64_t>(layout.frameWords);
        ++nextFrame_;
    }
}

// threadMutex_ keeps two callers from both starting or both joining a thread; threadStop_ changes
// under mutex_ so Run's wait predicate sees it.
void Simulator::SyncThread() {
    std::lock_guard serial(threadMutex_);
    bool want = false;
    {
        std::lock_guard lock(mutex_);
        want = transferring_ && !stepMode_;
        if (!want && thread_.joinable()) threadStop_ = true;
        // A new thread must not inherit the stop flag left by the previous one.
        if (want && !thread_.joinable()) threadStop_ = false;
    }
    if (want && !thread_.joinable()) {
        thread_ = std::thread(&Simulator::Run, this);
    } else if (!want && thread_.joinable()) {
        wake_.notify_all();
        thread_.join();
    }
}

void Simulator::Run() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    Clock::time_point origin = Clock::now();
    int64_t sentSinceOrigin = 0;
    int originRate = 0;
    while (!threadStop_) {
        // Waits up to one tick, or until a stop is asked for; the lock is released while waiting,
        // so driver calls can proceed.
        wake_.wait_for(lock, kWriterTick, [this] { return threadStop_; });
        if (threadStop_) break;
        const Clock::time_point now = Clock::now();
        // The rate comes from the mode at the next frame, so a scheduled mode change also changes
        // the pace.
        const int rate = SimModeLayout(settings_.params.ModeAt(nextFrame_)).rate;
        // A new rate, a stall, or falling behind by more than a second (a
        // suspended machine) starts the count afresh instead of bursting.
        if (rate != originRate || !CanWriteLocked()) {
            origin = now;
            sentSinceOrigin = 0;
            originRate = rate;
            continue;
        }
        // Frames due are elapsed time times rate minus frames already sent: at 2048 Hz, 3000 us
        // gives 6144000/1000000 = 6 frames, and at 6000 us, 12 - 6 = 6 more.
        const int64_t due =
            std::chrono::duration_cast<std::chrono::microseconds>(now - origin).count() * rate /
                1000000 -
            sentSinceOrigin;
        // More than one second of frames due counts as falling behind, so the count restarts at
        // now instead of writing a burst.
        if (due > rate) {
            origin = now;
            sentSinceOrigin = 0;
            continue;
        }
        if (due > 0) {
            WriteFramesLocked(due);
            sentSinceOrigin += due;
        }
    }
}

}  // namespace ondrix::sim
