#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ondrix {

// Writes Matlab level-4 variables (little-endian doubles, column order) to a
// descriptor through a buffer. A failed write makes Ok() false for good.
class MatWriter {
  public:
    enum class Kind : int32_t { Numeric = 0, Text = 1 };

    explicit MatWriter(int fd);

    // Starts a variable; exactly rows * cols values must follow.
    void Begin(std::string_view name, Kind kind, int32_t rows, int32_t cols);
    void Put(double value);
    void Put(const double* values, std::size_t count);
    // One element per byte, the byte taken as a signed value.
    void PutText(std::string_view text);

    // Writes what is buffered; false when anything failed or a variable got
    // a different number of values than announced.
    bool Flush();
    bool Ok() const { return ok_; }

    // Whole variables.
    void Numeric(std::string_view name, double value);
    void Text(std::string_view name, std::string_view text);

  private:
    void PutInt32(int32_t value);
    void Append(const uint8_t* data, std::size_t size);
    void Drain();

    int fd_;
    std::vector<uint8_t> buffer_;
    std::size_t used_ = 0;
    int64_t pending_ = 0;  // values still owed to the current variable
    bool ok_ = true;
};

}  // namespace ondrix
