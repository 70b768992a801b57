#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/SimLibrary.h"

namespace ondrix {
namespace {

using test::SimLibrary;

constexpr int kRingBytes = 0x1000000;
constexpr uint32_t kRingWords = 0x400000;

// A stepped simulator feeding a ring through an open session.
class SimStepTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim_.Reset();
        ring_ = std::make_unique<uint32_t[]>(kRingWords);
        handle_ = sim_.openDriverAsync();
        ASSERT_NE(handle_, -1);
        Command(0);
        sim_.readMultipleSweeps(handle_, ring_.get(), kRingBytes);
        Command(0xFF);
        first_ = sim_.Frame();
    }
    void TearDown() override { sim_.closeDriverAsync(handle_); }

    void Command(unsigned char first) {
        unsigned char command[64] = {first};
        for (int i = 1; i < 64; ++i) command[i] = 0xAA;  // only byte 0 counts
        sim_.usbWrite(handle_, command);
    }
    uint32_t PointerWords() {
        unsigned bytes = 0xDEAD;
        sim_.readPointer(handle_, &bytes);
        EXPECT_EQ(bytes % 4, 0u);
        return bytes / 4;
    }
    // Every word of `count` frames from ring word `at` equals the simulator's
    // own account of it; returns the ring word after them.
    uint32_t ExpectFrames(uint32_t at, int64_t frame, int64_t count, int frameWords) {
        for (int64_t f = frame; f < frame + count; ++f) {
            for (int w = 0; w < frameWords; ++w) {
                const uint32_t got = ring_[(at + w) % kRingWords];
                if (got != sim_.Word(w, f)) {
                    ADD_FAILURE() << "frame " << f << " word " << w;
                    return at;
                }
            }
            at = (at + frameWords) % kRingWords;
        }
        return at;
    }
    static uint32_t ModeBits(uint32_t status) { return (status >> 25) & 0x57; }

    SimLibrary& sim_ = SimLibrary::Instance();
    std::unique_ptr<uint32_t[]> ring_;
    int handle_ = -1;
    int64_t first_ = 0;
};

TEST_F(SimStepTest, StepsWriteFramesThatMatchTheSignalFunction) {
    sim_.step(5);
    EXPECT_EQ(sim_.Frame(), first_ + 5);
    EXPECT_EQ(PointerWords(), 5u * 258);
    ExpectFrames(0, first_, 5, 258);

    sim::SimParams defaults;
    for (int64_t f = first_; f < first_ + 5; ++f) {
        EXPECT_EQ(sim_.Word(0, f), 0xFFFFFF00u);
        EXPECT_EQ(ModeBits(sim_.Word(1, f)), 4u);
        for (int w = 0; w < 258; ++w) ASSERT_EQ(sim_.Word(w, f), sim::SimWord(defaults, w, f));
        // Mode 4 carries 232 + 8 channels; the last 16 words are unused.
        for (int w = 242; w < 258; ++w) EXPECT_EQ(sim_.Word(w, f), 0u);
        for (int w = 2; w < 242; ++w) EXPECT_EQ(sim_.Word(w, f) & 0xFF, 0u);
    }
    // Outside the frame there is nothing.
    EXPECT_EQ(sim_.Word(258, first_), 0u);
    EXPECT_EQ(sim_.Word(-1, first_), 0u);
    EXPECT_EQ(sim_.Word(1, -1), 0u);
}

TEST_F(SimStepTest, PointerWrapsAtTheEndOfTheRing) {
    sim_.Set("Mode", 16);  // 610 words
    const int64_t frames = kRingWords / 610 + 2;
    sim_.step(frames);
    const uint64_t words = static_cast<uint64_t>(frames) * 610;
    ASSERT_GT(words, kRingWords);
    EXPECT_EQ(PointerWords(), words % kRingWords);
    // The frame across the end continues at word 0.
    const int64_t straddling = kRingWords / 610;
    const uint32_t at = static_cast<uint32_t>(straddling * 610);
    EXPECT_EQ(ExpectFrames(at, first_ + straddling, 2, 610), words % kRingWords);
    EXPECT_EQ(ring_[at], 0xFFFFFF00u);
}

TEST_F(SimStepTest, FaultKeys) {
    // A corrupt sync word in one frame, in the ring and in SIM_WORD alike.
    sim_.Set("SyncErrorAtFrame", first_ + 1);
    // From frame +3 on, mode 23 (58 words, Mk2).
    sim_.Set("ModeChangeAtFrame", first_ + 3);
    sim_.Set("ModeChangeTo", 23);
    sim_.step(5);
    EXPECT_EQ(ring_[0], 0xFFFFFF00u);
    EXPECT_NE(ring_[258], 0xFFFFFF00u);
    EXPECT_EQ(ring_[2 * 258], 0xFFFFFF00u);
    EXPECT_EQ(ModeBits(ring_[3 * 258 + 1]), 0x40u | 0x7);
    EXPECT_EQ(PointerWords(), 3u * 258 + 2 * 58);
    const uint32_t at = ExpectFrames(0, first_, 3, 258);
    ExpectFrames(at, first_ + 3, 2, 58);

    // A stalled amplifier writes nothing and the pointer stands still.
    const uint32_t before = PointerWords();
    sim_.Set("Stall", 1);
    sim_.step(10);
    EXPECT_EQ(PointerWords(), before);
    EXPECT_EQ(sim_.Frame(), first_ + 5);
    sim_.Set("Stall", 0);
    sim_.step(1);
    EXPECT_EQ(PointerWords(), before + 58);

    // A lagging pointer reports a position inside a frame, never before 0.
    sim_.Set("PointerLagWords", 20);
    EXPECT_EQ(PointerWords(), before + 58 - 20);
    sim_.Set("PointerLagWords", 100000);
    EXPECT_EQ(PointerWords(), 0u);
    sim_.Set("PointerLagWords", 0);
    EXPECT_EQ(PointerWords(), before + 58);
}

TEST_F(SimStepTest, StatusWordCarriesFlagsAndInputs) {
    struct Case {
        const char* mode;
        const char* cms;
        const char* battery;
        uint32_t status;  // the 7-bit value
    } cases[] = {
        {"4", "0", "0", 0x04},  {"4", "1", "0", 0x0C},  {"4", "0", "1", 0x24},
        {"8", "1", "1", 0x38},  {"20", "0", "0", 0x44}, {"24", "0", "0", 0x50},
        {"19", "1", "1", 0x6B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        sim_.Set("Mode", c.mode);
        sim_.Set("CMS", c.cms);
        sim_.Set("Battery", c.battery);
        EXPECT_EQ(sim_.Word(1, first_) >> 25, c.status);
        EXPECT_EQ(sim_.Word(1, first_) & 0x010000FFu, 0u);  // bit 24 and the low byte unused
    }

    // Mode 4 runs at 2048 Hz: input 0 is high for 20 frames of every 2048,
    // input 2 for the first 10240 of every 20480.
    sim_.Reset();
    const int64_t base = 20480 * 1000;
    int pulses = 0;
    for (int64_t f = base; f < base + 2 * 2048; ++f) {
        const uint32_t inputs = (sim_.Word(1, f) >> 8) & 0xFFFF;
        pulses += inputs & 1;
        EXPECT_EQ(inputs & ~5u, 0u);
        EXPECT_EQ(inputs & 1, (f % 2048) < 20 ? 1u : 0u);
    }
    EXPECT_EQ(pulses, 40);
    EXPECT_EQ((sim_.Word(1, base + 10239) >> 8) & 4, 4u);
    EXPECT_EQ((sim_.Word(1, base + 10240) >> 8) & 4, 0u);
    EXPECT_EQ((sim_.Word(1, base + 20479) >> 8) & 4, 0u);

    sim_.Set("TriggerBits", "0x8001");
    sim_.Set("GateBits", 0);
    sim_.Set("TriggerPeriodMs", 500);
    sim_.Set("TriggerWidthMs", 1);
    EXPECT_EQ((sim_.Word(1, base + 1024) >> 8) & 0xFFFF, 0x8001u);
    EXPECT_EQ((sim_.Word(1, base + 1026) >> 8) & 0xFFFF, 0u);
}

TEST_F(SimStepTest, ConfigureRejectsUnknownKeysAndBadValues) {
    const uint32_t status = sim_.Word(1, first_);
    const uint32_t channel = sim_.Word(2, first_);
    const struct {
        const char* key;
        const char* value;
    } refused[] = {
        {"NoSuchKey", "1"},
        {"Mode", "9"},
        {"Mode", "15"},
        {"Mode", "25"},
        {"Mode", "-1"},
        {"Mode", "abc"},
        {"Mode", "4x"},
        {"Mode", ""},
        {"Battery", "2"},
        {"CMS", "-1"},
        {"Stall", "yes"},
        {"TriggerBits", "0x10000"},
        {"GateBits", "-1"},
        {"TriggerPeriodMs", "0"},
        {"GatePeriodMs", "0"},
        {"TriggerWidthMs", "-5"},
        {"SyncErrorAtFrame", "-2"},
        {"ModeChangeAtFrame", "-2"},
        {"ModeChangeTo", "12"},
        {"PointerLagWords", "-1"},
        {"Seed", "1.5"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r.key) + "=" + r.value);
        EXPECT_EQ(sim_.configure(r.key, r.value), -1);
    }
    EXPECT_EQ(sim_.configure(nullptr, "1"), -1);
    EXPECT_EQ(sim_.configure("Mode", nullptr), -1);
    // Nothing changed.
    EXPECT_EQ(sim_.Word(1, first_), status);
    EXPECT_EQ(sim_.Word(2, first_), channel);

    // Keys are case-insensitive, values may be hex and padded.
    EXPECT_EQ(sim_.configure("mode", " 0x10 "), 0);
    EXPECT_EQ(ModeBits(sim_.Word(1, first_)), 0x40u);
    EXPECT_EQ(sim_.configure("SEED", "12345"), 0);
    EXPECT_NE(sim_.Word(2, first_), channel);
}

TEST_F(SimStepTest, OnlyAnOpenTransferIsWritten) {
    sim_.step(2);
    Command(0);  // stopped: stepping writes nothing, the count stands
    sim_.step(3);
    EXPECT_EQ(sim_.Frame(), first_ + 2);
    EXPECT_EQ(PointerWords(), 2u * 258);
    Command(0x01);  // not a command
    sim_.step(3);
    EXPECT_EQ(sim_.Frame(), first_ + 2);
    Command(0xFF);
    sim_.step(1);
    EXPECT_EQ(sim_.Frame(), first_ + 3);
    ExpectFrames(0, first_, 3, 258);

    // Opening again ends the old session; its handle no longer works.
    const int old = handle_;
    handle_ = sim_.openDriverAsync();
    EXPECT_NE(handle_, old);
    unsigned bytes = 0x1234;
    sim_.readPointer(old, &bytes);
    EXPECT_EQ(bytes, 0x1234u);
    sim_.step(1);
    EXPECT_EQ(sim_.Frame(), first_ + 3);

    // A fresh ring fills from its start, and the frame count goes on.
    std::vector<uint32_t> second(kRingWords);
    sim_.readMultipleSweeps(handle_, second.data(), kRingBytes);
    Command(0xFF);
    sim_.step(1);
    EXPECT_EQ(PointerWords(), 258u);
    EXPECT_EQ(second[1], sim_.Word(1, first_ + 3));
    EXPECT_EQ(ring_[3 * 258], 0u);
}

TEST_F(SimStepTest, ChannelsHaveKnownOffsetClassesAndEegLikeSignals) {
    sim_.Set("Mode", 16);
    const int rate = 2048, channels = 608;
    // Two seconds, so every frontal channel sees a blink window.
    const int64_t start = first_;
    const int frames = 2 * rate;
    std::vector<double> sum(channels), sumSq(channels);
    for (int64_t f = start; f < start + frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const int32_t v = static_cast<int32_t>(sim_.Word(2 + c, f)) >> 8;
            ASSERT_EQ(v >> 14, sim::SimOffsetSign(c) * sim::SimOffsetUnits(c)) << c;
            sum[c] += v;
            sumSq[c] += double(v) * v;
        }
    }
    int classes[5] = {};
    for (int c = 0; c < channels; ++c) {
        const int units = sim::SimOffsetUnits(c);
        const int cls = units < 30 ? 0 : units < 80 ? 1 : units < 150 ? 2 : units < 200 ? 3 : 4;
        EXPECT_EQ(cls, sim::SimOffsetClass(c));
        ++classes[cls];
        // Standard deviation in uV (32 counts each): EEG-like, tens of uV.
        const double mean = sum[c] / frames;
        const double sd = std::sqrt(sumSq[c] / frames - mean * mean) / 32;
        EXPECT_GT(sd, 8.0) << c;
        EXPECT_LT(sd, 80.0) << c;
    }
    for (int n : classes) EXPECT_GT(n, 100);
}

}  // namespace
}  // namespace ondrix
