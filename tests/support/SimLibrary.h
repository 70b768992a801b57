#pragma once

// The simulated amplifier as tests reach it: the built Labview_DLL.so, loaded
// once per process with dlopen. A process has one simulator, and its frame
// index keeps counting across tests and across opening and closing the driver,
// so a test finds the frame it starts at with Frame().

#include <dlfcn.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "../../sim/SimSignal.h"

namespace ondrix::test {

class SimLibrary {
  public:
    // Driver entry points.
    using OpenFn = int (*)();
    using UsbWriteFn = void (*)(int handle, unsigned char* command);
    using ReadSweepsFn = void (*)(int handle, void* ring, int bytes);
    using ReadPointerFn = void (*)(int handle, unsigned int* bytes);
    using CloseFn = void (*)(int handle);
    // Test API.
    using ConfigureFn = int (*)(const char* key, const char* value);
    using StepModeFn = void (*)(int on);
    using StepFn = void (*)(long long frames);
    using WordFn = unsigned int (*)(int word, long long frame);
    using FrameFn = long long (*)();

    static std::string Path() { return ONDRIX_BIN_DIR "/Labview_DLL.so"; }

    static SimLibrary& Instance() {
        static SimLibrary library;
        return library;
    }

    OpenFn openDriverAsync = nullptr;
    UsbWriteFn usbWrite = nullptr;
    ReadSweepsFn readMultipleSweeps = nullptr;
    ReadPointerFn readPointer = nullptr;
    CloseFn closeDriverAsync = nullptr;
    CloseFn closeDriver = nullptr;

    ConfigureFn configure = nullptr;
    StepModeFn stepMode = nullptr;
    StepFn step = nullptr;
    WordFn word = nullptr;
    FrameFn frame = nullptr;

    // Ends any open session (opening again ends the previous one), restores the
    // built-in defaults of every key and chooses step or real-time mode.
    void Reset(bool stepped = true) {
        const int handle = openDriverAsync();
        if (handle != -1) closeDriverAsync(handle);
        stepMode(stepped ? 1 : 0);
        static const char* const kDefaults[][2] = {
            {"Mode", "4"},
            {"Battery", "0"},
            {"CMS", "0"},
            {"Seed", "1"},
            {"TriggerBits", "1"},
            {"TriggerPeriodMs", "1000"},
            {"TriggerWidthMs", "10"},
            {"GateBits", "4"},
            {"GatePeriodMs", "10000"},
            {"Stall", "0"},
            {"StallAtFrame", "-1"},
            {"SyncErrorAtFrame", "-1"},
            {"ModeChangeAtFrame", "-1"},
            {"ModeChangeTo", "4"},
            {"PointerLagWords", "0"},
        };
        for (const auto& kv : kDefaults) Set(kv[0], kv[1]);
    }

    // SIM_CONFIGURE that throws on a refusal, for set-up code.
    void Set(const std::string& key, const std::string& value) {
        if (configure(key.c_str(), value.c_str()) != 0) {
            throw std::runtime_error("simulator refused " + key + "=" + value);
        }
    }
    void Set(const std::string& key, long long value) { Set(key, std::to_string(value)); }

    // Word `word` of frame `f` as the simulator writes it.
    uint32_t Word(int w, int64_t f) const { return word(w, f); }
    int64_t Frame() const { return frame(); }

  private:
    SimLibrary() {
        handle_ = dlopen(Path().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) throw std::runtime_error(std::string("cannot load simulator: ") + dlerror());
        Bind(openDriverAsync, "OPEN_DRIVER_ASYNC");
        Bind(usbWrite, "USB_WRITE");
        Bind(readMultipleSweeps, "READ_MULTIPLE_SWEEPS");
        Bind(readPointer, "READ_POINTER");
        Bind(closeDriverAsync, "CLOSE_DRIVER_ASYNC");
        Bind(closeDriver, "CLOSE_DRIVER");
        Bind(configure, "SIM_CONFIGURE");
        Bind(stepMode, "SIM_STEP_MODE");
        Bind(step, "SIM_STEP");
        Bind(word, "SIM_WORD");
        Bind(frame, "SIM_FRAME");
    }

    template <typename Fn>
    void Bind(Fn& slot, const char* name) {
        slot = reinterpret_cast<Fn>(dlsym(handle_, name));
        if (!slot) throw std::runtime_error(std::string("simulator lacks ") + name);
    }

    void* handle_ = nullptr;  // kept for the life of the process
};

}  // namespace ondrix::test
