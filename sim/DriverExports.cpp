// The driver library's C interface: the six entry points the program binds,
// and the SIM_ functions tests use to drive and inspect the simulator.

#include "Simulator.h"

#define ONDRIX_SIM_EXPORT extern "C" __attribute__((visibility("default")))

using ondrix::sim::Simulator;

ONDRIX_SIM_EXPORT int OPEN_DRIVER_ASYNC() {
    return Simulator::Instance().Open();
}

ONDRIX_SIM_EXPORT void USB_WRITE(int handle, unsigned char* command) {
    Simulator::Instance().UsbWrite(handle, command);
}

ONDRIX_SIM_EXPORT void READ_MULTIPLE_SWEEPS(int handle, void* ring, int bytes) {
    Simulator::Instance().ReadMultipleSweeps(handle, ring, bytes);
}

ONDRIX_SIM_EXPORT void READ_POINTER(int handle, unsigned int* bytes) {
    Simulator::Instance().ReadPointer(handle, bytes);
}

ONDRIX_SIM_EXPORT void CLOSE_DRIVER_ASYNC(int handle) {
    Simulator::Instance().Close(handle);
}

ONDRIX_SIM_EXPORT void CLOSE_DRIVER(int handle) {
    Simulator::Instance().Close(handle);
}

ONDRIX_SIM_EXPORT int SIM_CONFIGURE(const char* key, const char* value) {
    return Simulator::Instance().Configure(key, value);
}

ONDRIX_SIM_EXPORT void SIM_STEP_MODE(int on) {
    Simulator::Instance().SetStepMode(on != 0);
}

ONDRIX_SIM_EXPORT void SIM_STEP(long long frames) {
    Simulator::Instance().Step(frames);
}

ONDRIX_SIM_EXPORT unsigned int SIM_WORD(int word, long long frame) {
    return Simulator::Instance().Word(word, frame);
}

ONDRIX_SIM_EXPORT long long SIM_FRAME(void) {
    return Simulator::Instance().NextFrame();
}

namespace {
// Read the settings file when the library is loaded, not at the first call.
[[maybe_unused]] const bool loaded = (Simulator::Instance(), true);
}  // namespace
