/*
 * Loads the amplifier's USB driver library, binds its six entry points by name and drives the
 * transfer through them. Bind must run first: Open needs the OPEN_DRIVER_ASYNC slot, which Bind
 * clears on any error, so Open then throws. Open hands the driver the caller's ring and starts it;
 * Poll then reads the driver's write position; Close stops the transfer and sets the handle back
 * to -1. SendCommand reuses one 64-byte buffer whose first byte carries the command.
 */
#include "engine/AmplifierDriver.h"

#include <thread>

#include "platform/ErrorText.h"

namespace ondrix {

namespace {

// The order matters: Bind casts slots[i] to the i-th function type, and its error text names the
// entry at that index.
constexpr const char* kEntryPoints[] = {"OPEN_DRIVER_ASYNC",    "USB_WRITE",
                                        "READ_MULTIPLE_SWEEPS", "READ_POINTER",
                                        "CLOSE_DRIVER_ASYNC",   "CLOSE_DRIVER"};

}  // namespace

AmplifierDriver::~AmplifierDriver() {
    // The driver must stop writing before the ring goes away.
    if (IsOpen()) Close();
}

void AmplifierDriver::ClearSlots() {
    open_ = nullptr;
    usbWrite_ = nullptr;
    readSweeps_ = nullptr;
    readPointer_ = nullptr;
    closeAsync_ = nullptr;
    close_ = nullptr;
}

std::string AmplifierDriver::Bind(const std::string& libraryPath, bool firstInstance) {
    if (IsOpen()) Close();
    ClearSlots();
    std::string error;
    if (!library_.Open(libraryPath)) {
        error = "Drivers are not present";
    } else {
        // The loop stops at the first missing symbol, so that slot and all later ones stay null.
        void* slots[6] = {};
        for (int i = 0; i < 6 && error.empty(); ++i) {
            slots[i] = library_.Symbol(kEntryPoints[i]);
            if (!slots[i]) error = std::string("No ") + kEntryPoints[i];
        }
        // The slots found so far stay set, as the no-hardware page reads them.
        open_ = reinterpret_cast<OpenFn>(slots[0]);
        usbWrite_ = reinterpret_cast<UsbWriteFn>(slots[1]);
        readSweeps_ = reinterpret_cast<ReadSweepsFn>(slots[2]);
        readPointer_ = reinterpret_cast<ReadPointerFn>(slots[3]);
        closeAsync_ = reinterpret_cast<CloseAsyncFn>(slots[4]);
        close_ = reinterpret_cast<CloseFn>(slots[5]);
        // Reported only when all six entry points were found; a library error takes precedence.
        if (error.empty() && !firstInstance) error = "Not first instance";
    }
    // Clearing open_ makes CanOpen false, so Open throws instead of starting a half-bound or
    // second-instance driver.
    if (!error.empty()) open_ = nullptr;
    return error;
}

void AmplifierDriver::SendCommand(unsigned char command) {
    // Only byte 0 changes; the other 63 bytes stay zero from the member's initialiser.
    command_[0] = command;
    usbWrite_(handle_, command_);
}

void AmplifierDriver::Open(uint32_t* ring) {
    if (!open_) throw ErrorText("Driver not opened!");
    const int handle = open_();
    if (handle == -1) throw ErrorText("Driver not opened!");
    handle_ = handle;
    // Order: command 0 first, then the ring is handed over, then 0xFF; Close sends the same 0
    // before it closes.
    SendCommand(0);
    readSweeps_(handle_, ring, static_cast<int>(kRingBytes));
    SendCommand(0xFF);
}

uint32_t AmplifierDriver::Poll(uint32_t lastPointer) {
    if (!IsOpen()) return lastPointer;
    // Seeded with the last position in bytes, so a reading that leaves it untouched reports no
    // movement. Example: lastPointer 100 gives 400; if every one of the ten readings is 400, the
    // call returns 100 after nine waits, about 90 ms.
    unsigned int bytes = lastPointer * 4;
    for (int attempt = 0; attempt < kPollTries; ++attempt) {
        if (attempt > 0) {
            if (pollWait_) {
                pollWait_();
            } else {
                std::this_thread::sleep_for(kPollInterval);
            }
        }
        readPointer_(handle_, &bytes);
        if (bytes / 4 != lastPointer) break;
    }
    // The driver reports bytes; dividing by 4 gives the ring word index.
    return bytes / 4;
}

void AmplifierDriver::Close() {
    if (!IsOpen()) return;
    SendCommand(0);
    std::this_thread::sleep_for(kCloseDelay);
    // Closing goes through CLOSE_DRIVER_ASYNC after the 5 ms pause that follows command 0.
    closeAsync_(handle_);
    handle_ = -1;
}

std::string AmplifierDriver::DefaultLibraryPath() {
    return DynamicLibrary::ExecutableFolder() + "Labview_DLL.so";
}

}  // namespace ondrix
