/*
 * Wraps one handle from dlopen. Open replaces any library already open, Symbol looks names up in
 * the open one, and the destructor closes it. ExecutableFolder is a separate static helper that
 * reads /proc/self/exe.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

namespace ondrix {

DynamicLibrary::~DynamicLibrary() {
    Close();
}

bool DynamicLibrary::Open(const std::string& path) {
    // Closes any library already open first, so a failed Open leaves the object closed with
    // Error() set.
    Close();
    error_.clear();
    // RTLD_NOW resolves every undefined symbol at load, so a broken library fails here. RTLD_LOCAL
    // keeps its symbols from binding libraries loaded later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* text = dlerror();
        error_ = text ? text : "cannot load " + path;
        return false;
    }
    return true;
}

void DynamicLibrary::Close() {
    if (handle_) dlclose(handle_);
    // Resetting the handle lets Close run more than once, as happens when Open or the destructor
    // follows an explicit Close.
    handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return dlsym(handle_, name);
}

std::string DynamicLibrary::ExecutableFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return "./";
        // readlink truncates silently and adds no terminator. A count equal to the buffer size may
        // be truncated, so the buffer doubles and the call repeats.
        if (static_cast<size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(n));
            const size_t slash = path.rfind('/');
            // For example, "/opt/app/bin/tool" gives "/opt/app/bin/". A failed readlink, or a path
            // with no slash, gives "./".
            return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace ondrix
