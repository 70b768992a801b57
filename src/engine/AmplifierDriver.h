#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/DynamicLibrary.h"

namespace ondrix {

// The amplifier's USB driver library and its six entry points. The library
// stays loaded for the life of this object; the program keeps one for the
// whole process.
class AmplifierDriver {
  public:
    static constexpr uint32_t kRingBytes = 0x1000000;
    static constexpr uint32_t kRingWords = 0x400000;
    static constexpr int kPollTries = 10;
    static constexpr std::chrono::milliseconds kPollInterval{10};
    static constexpr std::chrono::milliseconds kCloseDelay{5};

    using OpenFn = int (*)();
    using UsbWriteFn = void (*)(int handle, unsigned char* command);
    using ReadSweepsFn = void (*)(int handle, void* ring, int bytes);
    using ReadPointerFn = void (*)(int handle, unsigned int* bytes);
    using CloseAsyncFn = void (*)(int handle);
    using CloseFn = void (*)(int handle);

    AmplifierDriver() = default;
    ~AmplifierDriver();
    AmplifierDriver(const AmplifierDriver&) = delete;
    AmplifierDriver& operator=(const AmplifierDriver&) = delete;

    // Clears all six slots, loads the library and looks the entry points up in
    // order. Returns "" or the error text ("Drivers are not present",
    // "No OPEN_DRIVER_ASYNC" ... "No CLOSE_DRIVER", "Not first instance"); on
    // any error only the OPEN_DRIVER_ASYNC slot is cleared.
    std::string Bind(const std::string& libraryPath, bool firstInstance);
    bool CanOpen() const { return open_ != nullptr; }
    // A second instance binds USB_WRITE but cannot open; its page says so.
    bool UsbWriteBound() const { return usbWrite_ != nullptr; }

    // Opens the driver, hands it the ring (kRingBytes) and starts the transfer.
    // Throws ErrorText("Driver not opened!").
    void Open(uint32_t* ring);
    bool IsOpen() const { return handle_ != -1; }
    int32_t Handle() const { return handle_; }

    // Reads the write position up to kPollTries times, kPollInterval apart,
    // stopping as soon as it differs from lastPointer. Returns the last reading
    // as a word index.
    uint32_t Poll(uint32_t lastPointer);

    // Stops the transfer, waits kCloseDelay and closes; the handle becomes -1.
    void Close();

    // Replaces the pause between two polls (tests advance a stepped source
    // there instead of sleeping). An empty function restores the sleep.
    void SetPollWait(std::function<void()> wait) { pollWait_ = std::move(wait); }

    // Labview_DLL.so beside the executable.
    static std::string DefaultLibraryPath();

  private:
    void SendCommand(unsigned char command);
    void ClearSlots();

    DynamicLibrary library_;
    OpenFn open_ = nullptr;
    UsbWriteFn usbWrite_ = nullptr;
    ReadSweepsFn readSweeps_ = nullptr;
    ReadPointerFn readPointer_ = nullptr;
    CloseAsyncFn closeAsync_ = nullptr;
    CloseFn close_ = nullptr;
    int32_t handle_ = -1;
    // Only byte 0 has meaning; the driver reads all 64.
    unsigned char command_[64] = {};
    std::function<void()> pollWait_;
};

}  // namespace ondrix
