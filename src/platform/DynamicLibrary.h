#pragma once

#include <string>

namespace ondrix {

// A shared library loaded at run time. It stays loaded until this object is
// destroyed (the program keeps its driver library for the whole process).
class DynamicLibrary {
  public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool Open(const std::string& path);  // false with Error() set
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    void* Symbol(const char* name) const;  // nullptr when missing
    const std::string& Error() const { return error_; }

    // The folder of the running executable, with a trailing '/'.
    static std::string ExecutableFolder();

  private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace ondrix
