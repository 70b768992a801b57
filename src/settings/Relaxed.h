#pragma once

#include <atomic>

namespace ondrix {

// A value that one thread writes and another reads without a lock (offset
// thresholds read by the acquisition cycle). Copies like a plain value, so
// the settings record stays copyable as a whole.
template <typename T>
class Relaxed {
  public:
    constexpr Relaxed(T value = T()) : value_(value) {}
    Relaxed(const Relaxed& other) : value_(other.Get()) {}
    Relaxed& operator=(const Relaxed& other) {
        Set(other.Get());
        return *this;
    }
    Relaxed& operator=(T value) {
        Set(value);
        return *this;
    }

    T Get() const { return value_.load(std::memory_order_relaxed); }
    void Set(T value) { value_.store(value, std::memory_order_relaxed); }
    operator T() const { return Get(); }

  private:
    std::atomic<T> value_;
    static_assert(std::atomic<T>::is_always_lock_free);
};

}  // namespace ondrix
