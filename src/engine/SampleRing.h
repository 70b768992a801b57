#pragma once

#include <cstdint>
#include <memory>

namespace ondrix {

// The 16 MiB ring the driver fills with frames. Allocated once and never
// copied: the cycle reads new frames in place, wrapping with kMask.
class SampleRing {
  public:
    static constexpr uint32_t kWords = 0x400000;
    static constexpr uint32_t kMask = kWords - 1;
    static constexpr uint32_t kBytes = kWords * 4;

    SampleRing();
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    uint32_t* Data() { return words_.get(); }
    const uint32_t* Data() const { return words_.get(); }
    uint32_t operator[](uint64_t index) const { return words_[index & kMask]; }

    // A ring word's 24-bit value, sign kept.
    static int32_t Value(uint32_t word) { return static_cast<int32_t>(word) >> 8; }

  private:
    std::unique_ptr<uint32_t[]> words_;
};

}  // namespace ondrix
