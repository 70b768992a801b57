// A driver library for the binding tests. Built several times, each build
// lacking the entry point named by its FAKE_WITHOUT_* definition; every call
// is logged so tests can check the order and the arguments.

#include <cstdio>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string& Log() {
    static std::string log;
    return log;
}
int openResult = 7;
unsigned int pointerBytes = 0;

void Append(const char* format, long a = 0, long b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    Log() += text;
}
}  // namespace

#ifndef FAKE_WITHOUT_OPEN_DRIVER_ASYNC
FAKE_EXPORT int OPEN_DRIVER_ASYNC() {
    Append("open;");
    return openResult;
}
#endif
#ifndef FAKE_WITHOUT_USB_WRITE
FAKE_EXPORT void USB_WRITE(int handle, unsigned char* command) {
    Append("write %ld %ld;", handle, command[0]);
}
#endif
#ifndef FAKE_WITHOUT_READ_MULTIPLE_SWEEPS
FAKE_EXPORT void READ_MULTIPLE_SWEEPS(int handle, void*, int bytes) {
    Append("sweeps %ld %#lx;", handle, bytes);
}
#endif
#ifndef FAKE_WITHOUT_READ_POINTER
FAKE_EXPORT void READ_POINTER(int handle, unsigned int* bytes) {
    Append("pointer %ld;", handle);
    *bytes = pointerBytes;
}
#endif
#ifndef FAKE_WITHOUT_CLOSE_DRIVER_ASYNC
FAKE_EXPORT void CLOSE_DRIVER_ASYNC(int handle) {
    Append("close_async %ld;", handle);
}
#endif
#ifndef FAKE_WITHOUT_CLOSE_DRIVER
FAKE_EXPORT void CLOSE_DRIVER(int handle) {
    Append("close %ld;", handle);
}
#endif

// Test controls.
FAKE_EXPORT const char* FAKE_LOG() {
    return Log().c_str();
}
FAKE_EXPORT void FAKE_RESET(int result) {
    Log().clear();
    openResult = result;
    pointerBytes = 0;
}
FAKE_EXPORT void FAKE_SET_POINTER(unsigned int bytes) {
    pointerBytes = bytes;
}
