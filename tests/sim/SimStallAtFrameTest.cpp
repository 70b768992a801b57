// A cord pulled at a given frame: a process that cannot call the simulator
// (a recorder run as a child process) gets its stall from the settings file.

#include <gtest/gtest.h>

#include <memory>

#include "support/SimLibrary.h"

namespace ondrix {
namespace {

using test::SimLibrary;

constexpr int kRingBytes = 0x1000000;
constexpr int kFrameWords = 258;  // mode 4

TEST(SimStallAtFrame, WritingStopsAtTheFrameAndThePointerStandsStill) {
    SimLibrary& sim = SimLibrary::Instance();
    sim.Reset();
    auto ring = std::make_unique<uint32_t[]>(kRingBytes / 4);
    const int handle = sim.openDriverAsync();
    ASSERT_NE(handle, -1);
    unsigned char command[64] = {0};
    sim.usbWrite(handle, command);
    sim.readMultipleSweeps(handle, ring.get(), kRingBytes);
    command[0] = 0xFF;
    sim.usbWrite(handle, command);
    auto pointerFrames = [&] {
        unsigned bytes = 0;
        sim.readPointer(handle, &bytes);
        return bytes / 4 / kFrameWords;
    };

    const int64_t first = sim.Frame();
    sim.Set("StallAtFrame", first + 7);
    // A step across the frame writes up to it and no further.
    sim.step(10);
    EXPECT_EQ(sim.Frame(), first + 7);
    EXPECT_EQ(pointerFrames(), 7u);
    sim.step(5);
    EXPECT_EQ(sim.Frame(), first + 7);
    EXPECT_EQ(pointerFrames(), 7u);
    // The frames written before the stall are the signal's.
    for (int w = 0; w < kFrameWords; ++w) {
        ASSERT_EQ(ring[static_cast<size_t>(6 * kFrameWords + w)], sim.Word(w, first + 6));
    }

    // -1 plugs the cord in again; bad values change nothing.
    EXPECT_EQ(sim.configure("StallAtFrame", "-2"), -1);
    sim.Set("StallAtFrame", -1);
    sim.step(3);
    EXPECT_EQ(sim.Frame(), first + 10);
    EXPECT_EQ(pointerFrames(), 10u);
    sim.closeDriverAsync(handle);
}

}  // namespace
}  // namespace ondrix
