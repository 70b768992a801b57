// The simulated amplifier seen the way a driver user sees it: only the six
// entry points and the SIM_ functions, looked up by name in the built library.
// It runs in real time and must fill every frame as the driver contract says
// (its pace against the wall clock is measured by bench/sim_bench).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using OpenFn = int (*)();
using UsbWriteFn = void (*)(int, unsigned char*);
using ReadSweepsFn = void (*)(int, void*, int);
using ReadPointerFn = void (*)(int, unsigned int*);
using CloseFn = void (*)(int);
using ConfigureFn = int (*)(const char*, const char*);
using StepModeFn = void (*)(int);
using WordFn = unsigned int (*)(int, long long);
using FrameFn = long long (*)();

constexpr int kRingBytes = 0x1000000;
constexpr unsigned kSync = 0xFFFFFF00u;

struct Driver {
    Driver() {
        lib = dlopen(ONDRIX_BIN_DIR "/Labview_DLL.so", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        open = reinterpret_cast<OpenFn>(dlsym(lib, "OPEN_DRIVER_ASYNC"));
        usbWrite = reinterpret_cast<UsbWriteFn>(dlsym(lib, "USB_WRITE"));
        readSweeps = reinterpret_cast<ReadSweepsFn>(dlsym(lib, "READ_MULTIPLE_SWEEPS"));
        readPointer = reinterpret_cast<ReadPointerFn>(dlsym(lib, "READ_POINTER"));
        closeAsync = reinterpret_cast<CloseFn>(dlsym(lib, "CLOSE_DRIVER_ASYNC"));
        close = reinterpret_cast<CloseFn>(dlsym(lib, "CLOSE_DRIVER"));
        configure = reinterpret_cast<ConfigureFn>(dlsym(lib, "SIM_CONFIGURE"));
        stepMode = reinterpret_cast<StepModeFn>(dlsym(lib, "SIM_STEP_MODE"));
        word = reinterpret_cast<WordFn>(dlsym(lib, "SIM_WORD"));
        frame = reinterpret_cast<FrameFn>(dlsym(lib, "SIM_FRAME"));
    }
    bool Complete() const {
        return open && usbWrite && readSweeps && readPointer && closeAsync && close && configure &&
               stepMode && word && frame && dlsym(lib, "SIM_STEP");
    }
    void Command(int handle, unsigned char first) {
        unsigned char command[64] = {first};
        usbWrite(handle, command);
    }
    unsigned Pointer(int handle) {
        unsigned bytes = 0;
        readPointer(handle, &bytes);
        return bytes;
    }

    void* lib = nullptr;
    OpenFn open = nullptr;
    UsbWriteFn usbWrite = nullptr;
    ReadSweepsFn readSweeps = nullptr;
    ReadPointerFn readPointer = nullptr;
    CloseFn closeAsync = nullptr;
    CloseFn close = nullptr;
    ConfigureFn configure = nullptr;
    StepModeFn stepMode = nullptr;
    WordFn word = nullptr;
    FrameFn frame = nullptr;
};

struct ModeCase {
    int mode, rate, frameWords;
    bool cms, battery;
};

// The 7-bit status value of a mode and its flags, as the amplifier reports it.
unsigned StatusValue(const ModeCase& c) {
    const unsigned m = static_cast<unsigned>(c.mode);
    return (m & 7) | (c.cms ? 8 : 0) | ((m & 8) << 1) | (c.battery ? 32 : 0) | ((m & 16) << 2);
}

TEST(SimRealTimeLongTest, FillsEveryFrameByTheContractInRealTime) {
    Driver d;
    ASSERT_NE(d.lib, nullptr) << dlerror();
    ASSERT_TRUE(d.Complete());
    const ModeCase cases[] = {
        {4, 2048, 258, false, false},
        {16, 2048, 610, true, false},  // the heaviest: 1.25 M words per second
        {23, 16384, 58, false, true},
    };
    // No fault from a settings file beside the library may interfere.
    for (const char* key : {"Stall", "PointerLagWords"}) ASSERT_EQ(d.configure(key, "0"), 0);
    for (const char* key : {"SyncErrorAtFrame", "ModeChangeAtFrame"}) {
        ASSERT_EQ(d.configure(key, "-1"), 0);
    }
    auto ring = std::make_unique<unsigned[]>(kRingBytes / 4);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        ASSERT_EQ(d.configure("Mode", std::to_string(c.mode).c_str()), 0);
        ASSERT_EQ(d.configure("CMS", c.cms ? "1" : "0"), 0);
        ASSERT_EQ(d.configure("Battery", c.battery ? "1" : "0"), 0);
        d.stepMode(0);
        std::fill_n(ring.get(), kRingBytes / 4, 0u);

        const int handle = d.open();
        ASSERT_NE(handle, -1);
        d.Command(handle, 0);
        d.readSweeps(handle, ring.get(), kRingBytes);
        const long long firstFrame = d.frame();
        d.Command(handle, 0xFF);

        // About half a second of signal in real time; how well the writer
        // keeps the mode's pace is measured by bench/sim_bench, not here.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));

        d.Command(handle, 0);
        const unsigned end = d.Pointer(handle);
        d.closeAsync(handle);
        const long long frames = d.frame() - firstFrame;

        // Less than a ring's worth was written, so the ring holds every frame.
        ASSERT_LT(static_cast<long long>(frames) * c.frameWords * 4, kRingBytes);
        EXPECT_EQ(end, static_cast<unsigned>(frames * c.frameWords * 4));
        ASSERT_GT(frames, 0) << "the writer thread wrote nothing";
        for (long long f = 0; f < frames; ++f) {
            const unsigned* at = ring.get() + f * c.frameWords;
            ASSERT_EQ(at[0], kSync) << "frame " << f;
            ASSERT_EQ((at[1] >> 25) & 0x7F, StatusValue(c)) << "frame " << f;
            for (int w = 0; w < c.frameWords; ++w) {
                ASSERT_EQ(at[w], d.word(w, firstFrame + f)) << "frame " << f << " word " << w;
            }
        }
        // Nothing beyond the last frame.
        EXPECT_EQ(ring[frames * c.frameWords], 0u);
    }
}

}  // namespace
