/*
 * Buffers Matlab level-4 variables in a 1 MiB vector and writes them to the descriptor when the
 * buffer fills or on Flush. Begin writes a five-integer header and the zero-terminated name, then
 * sets pending_ to the number of values the variable owes. Each Put lowers that count, and Flush
 * fails if the last variable got too few or too many. Once ok_ is false, Drain writes nothing more
 * but still empties the buffer, so later calls run on without effect.
 */
#include "exports/MatWriter.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace ondrix {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// Copies the bytes as they are on little-endian hosts and reversed on others, so the file always
// holds the least significant byte first; int32 1 is stored as 01 00 00 00.
template <typename T>
void StoreLittle(T value, uint8_t* out) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &value, sizeof value);
    } else {
        uint8_t bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        for (std::size_t i = 0; i < sizeof value; ++i) out[i] = bytes[sizeof value - 1 - i];
    }
}

}  // namespace

MatWriter::MatWriter(int fd) : fd_(fd), buffer_(kBufferSize) {}

// Loops because write may take only part of what is asked; EINTR retries the same chunk and any
// other error stops the loop. used_ is reset even after a failure, since Append would otherwise
// spin forever on a full buffer that Drain no longer empties.
void MatWriter::Drain() {
    std::size_t done = 0;
    while (ok_ && done < used_) {
        const ssize_t written = ::write(fd_, buffer_.data() + done, used_ - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            ok_ = false;
        } else {
            done += static_cast<std::size_t>(written);
        }
    }
    used_ = 0;
}

// Copies in slices and drains whenever the buffer is full, so a block larger than 1 MiB goes out
// in several writes.
void MatWriter::Append(const uint8_t* data, std::size_t size) {
    while (size > 0) {
        if (used_ == buffer_.size()) Drain();
        const std::size_t n = std::min(size, buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, data, n);
        used_ += n;
        data += n;
        size -= n;
    }
}

void MatWriter::PutInt32(int32_t value) {
    uint8_t bytes[4];
    StoreLittle(value, bytes);
    Append(bytes, sizeof bytes);
}

void MatWriter::Begin(std::string_view name, Kind kind, int32_t rows, int32_t cols) {
    // A Begin while the previous variable still owes values, or one with a negative size, marks
    // the writer failed, but the header is still written.
    if (pending_ != 0 || rows < 0 || cols < 0) ok_ = false;
    PutInt32(static_cast<int32_t>(kind));
    PutInt32(rows);
    PutInt32(cols);
    PutInt32(0);  // no imaginary part
    // The length counts the terminating zero appended below, so "srate" gives 6.
    PutInt32(static_cast<int32_t>(name.size() + 1));
    Append(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    const uint8_t zero = 0;
    Append(&zero, 1);
    // Multiplied in 64 bits because two int32 sizes can overflow int32.
    pending_ = static_cast<int64_t>(rows) * cols;
}

void MatWriter::Put(double value) {
    uint8_t bytes[8];
    StoreLittle(value, bytes);
    Append(bytes, sizeof bytes);
    --pending_;
}

// On little-endian hosts the array is already in file order and goes in as one block; elsewhere
// each value goes through Put to be swapped.
void MatWriter::Put(const double* values, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        Append(reinterpret_cast<const uint8_t*>(values), count * sizeof(double));
        pending_ -= static_cast<int64_t>(count);
    } else {
        for (std::size_t i = 0; i < count; ++i) Put(values[i]);
    }
}

void MatWriter::PutText(std::string_view text) {
    // The signed cast makes bytes above 127 negative: 0xE9 becomes -23.
    for (const char c : text) Put(static_cast<double>(static_cast<signed char>(c)));
}

bool MatWriter::Flush() {
    if (pending_ != 0) ok_ = false;
    Drain();
    return ok_;
}

void MatWriter::Numeric(std::string_view name, double value) {
    Begin(name, Kind::Numeric, 1, 1);
    Put(value);
}

void MatWriter::Text(std::string_view name, std::string_view text) {
    Begin(name, Kind::Text, 1, static_cast<int32_t>(text.size()));
    PutText(text);
}

}  // namespace ondrix
