#pragma once

// The simulated amplifier's signals, header-only so tests can recompute what
// the simulator wrote. Every ring word is a pure function of (word index in the
// frame, frame index, parameters).
//
// Channel c (word 2 + c of a frame: pin channels, then extra channels) carries
//   DC offset + alpha (9-11 Hz, waxing and waning) + 50 Hz hum + noise
//   + blinks (channels c % 32 < 3 of the pin channels only)
// in units of 1/32 uV, as a 24-bit value in bits 31-8.
//
// The DC offset is chosen so that every sample v of channel c has
// v >> 14 == SimOffsetSign(c) * SimOffsetUnits(c) exactly: the offset sits in
// the middle of a 16384-count step and the rest of the signal stays within
// +-kSimMaxSwing < 8192 counts. So the mean of v >> 14 over any batch is
// SimOffsetUnits(c) in magnitude, and its class by the thresholds 30, 80, 150,
// 200 is SimOffsetClass(c) = c % 5.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace ondrix::sim {

struct SimMode {
    int rate = 0, frameWords = 0, pinChannels = 0, extraChannels = 0;
    bool Valid() const { return rate > 0; }
};

// The amplifier's speed modes 0-24; 9-15 name no mode.
inline SimMode SimModeLayout(int mode) {
    static constexpr SimMode kModes[25] = {
        {2048, 258, 256, 0},
        {4096, 130, 128, 0},
        {8192, 66, 64, 0},
        {16384, 34, 32, 0},
        {2048, 258, 232, 8},
        {4096, 130, 104, 8},
        {8192, 66, 40, 8},
        {16384, 34, 8, 8},
        {2048, 290, 256, 32},
        {},
        {},
        {},
        {},
        {},
        {},
        {},
        {2048, 610, 608, 0},
        {2048, 610, 608, 0},
        {2048, 610, 608, 0},
        {2048, 610, 608, 0},
        {2048, 282, 256, 8},
        {4096, 154, 128, 8},
        {8192, 90, 64, 8},
        {16384, 58, 32, 8},
        {2048, 314, 280, 32},
    };
    if (mode < 0 || mode > 24) return {};
    return kModes[mode];
}

inline constexpr uint32_t kSimSyncWord = 0xFFFFFF00u;
// What a frame with an injected sync fault carries instead.
inline constexpr uint32_t kSimBadSyncWord = 0xFFFF0F00u;

// Everything besides (word, frame) that decides a ring word.
struct SimParams {
    int mode = 4;
    bool battery = false;
    bool cms = false;
    uint64_t seed = 1;
    uint32_t triggerBits = 1;  // inputs pulsed once per period
    int64_t triggerPeriodMs = 1000;
    int64_t triggerWidthMs = 10;
    uint32_t gateBits = 4;  // inputs on for the first half of each period
    int64_t gatePeriodMs = 10000;
    int64_t syncErrorAtFrame = -1;
    int64_t modeChangeAtFrame = -1;
    int modeChangeTo = 4;

    int ModeAt(int64_t frame) const {
        return modeChangeAtFrame >= 0 && frame >= modeChangeAtFrame ? modeChangeTo : mode;
    }
};

// The 7-bit status value: speed bits 0-2, CMS, speed bit 3, battery, Mk2.
inline uint32_t SimStatusValue(int mode, bool cms, bool battery) {
    const uint32_t m = static_cast<uint32_t>(mode);
    return (m & 7) | (cms ? 8u : 0u) | ((m & 8) << 1) | (battery ? 32u : 0u) | ((m & 16) << 2);
}

// ---- building blocks -------------------------------------------------------

inline uint64_t SimHash(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// sin over a full turn of 2^32, as Q14 (+-16384), from a 4096-entry table.
inline int32_t SimSine(uint32_t phase) {
    static const std::array<int16_t, 4096> table = [] {
        std::array<int16_t, 4096> t{};
        for (int i = 0; i < 4096; ++i) {
            t[i] = static_cast<int16_t>(
                std::lround(16384.0 * std::sin(i * (2.0 * std::numbers::pi / 4096.0))));
        }
        return t;
    }();
    return table[phase >> 20];
}

// Phase step per frame, in 2^32 per turn, for a frequency in mHz.
inline uint32_t SimPhaseStep(int64_t milliHertz, int rate) {
    return static_cast<uint32_t>((static_cast<uint64_t>(milliHertz) << 32) /
                                 (1000ull * static_cast<uint64_t>(rate)));
}

inline int SimOffsetClass(int channel) {
    return channel % 5;
}
inline int SimOffsetSign(int channel) {
    return (channel / 5) % 2 ? -1 : 1;
}
// Offset in steps of 16384 counts (0.5 mV), inside the band of its class.
inline int SimOffsetUnits(int channel) {
    const uint32_t h = static_cast<uint32_t>(channel) * 7u;
    switch (SimOffsetClass(channel)) {
        case 0:
            return 2 + static_cast<int>(h % 25);  // 2 ... 26
        case 1:
            return 35 + static_cast<int>(h % 40);  // 35 ... 74
        case 2:
            return 85 + static_cast<int>(h % 60);  // 85 ... 144
        case 3:
            return 155 + static_cast<int>(h % 40);  // 155 ... 194
        default:
            return 205 + static_cast<int>(h % 50);  // 205 ... 254
    }
}

inline constexpr int kSimAlphaMax = 1300;  // 40 uV
inline constexpr int kSimHumMax = 400;     // 12.5 uV
inline constexpr int kSimNoiseMax = 511;   // 16 uV
inline constexpr int kSimBlinkMax = 4000;  // 125 uV
inline constexpr int kSimMaxSwing = kSimAlphaMax + kSimHumMax + kSimNoiseMax + kSimBlinkMax;
static_assert(kSimMaxSwing < 8192, "the offset class must not depend on the signal");

// Per channel and rate; the writer caches these.
struct SimChannel {
    int32_t dc = 0;
    int32_t alphaAmplitude = 0;
    uint32_t alphaStep = 0, alphaPhase = 0;
    int32_t humAmplitude = 0;
    int32_t blinkAmplitude = 0;
    uint64_t noiseKey = 0;
};

inline SimChannel SimChannelTerms(int channel, int pinChannels, int rate, uint64_t seed) {
    const uint64_t h = SimHash(seed * 0x100000001B3ull ^ static_cast<uint64_t>(channel));
    SimChannel c;
    c.dc = SimOffsetSign(channel) * SimOffsetUnits(channel) * 16384 + 8192;
    c.alphaAmplitude = 600 + static_cast<int32_t>(h % 701);  // 19 ... 41 uV
    c.alphaStep = SimPhaseStep(9000 + static_cast<int64_t>((h >> 10) % 2001), rate);
    c.alphaPhase = static_cast<uint32_t>(h >> 32);
    c.humAmplitude = 150 + static_cast<int32_t>((h >> 21) % 251);
    if (channel < pinChannels && channel % 32 < 3) {
        c.blinkAmplitude = kSimBlinkMax - (channel % 32) * 1000;  // strongest at the front
    }
    c.noiseKey = SimHash(h ^ 0xA5A5A5A5ull);
    return c;
}

// Terms shared by every channel of one frame.
struct SimFrame {
    int64_t frame = 0;
    SimMode layout;
    uint32_t sync = kSimSyncWord;
    uint32_t status = 0;
    int32_t envelope = 0;  // Q8, 51 ... 256
    int32_t hum = 0;       // Q14
    int32_t blink = 0;     // Q14, 0 ... 16384
};

inline uint32_t SimInputs(const SimParams& p, int64_t frame, int rate) {
    uint32_t inputs = 0;
    const int64_t period = std::max<int64_t>(1, p.triggerPeriodMs * rate / 1000);
    const int64_t width = p.triggerWidthMs * rate / 1000;
    if (frame % period < width) inputs |= p.triggerBits;
    const int64_t gatePeriod = std::max<int64_t>(2, p.gatePeriodMs * rate / 1000);
    if (frame % gatePeriod < gatePeriod / 2) inputs |= p.gateBits;
    return inputs & 0xFFFF;
}

inline SimFrame SimFrameTerms(const SimParams& p, int64_t frame) {
    SimFrame f;
    f.frame = frame;
    const int mode = p.ModeAt(frame);
    f.layout = SimModeLayout(mode);
    const int rate = f.layout.rate;
    if (rate <= 0) return f;  // no such mode: an empty frame
    if (frame == p.syncErrorAtFrame) f.sync = kSimBadSyncWord;
    f.status = (SimStatusValue(mode, p.cms, p.battery) << 25) | (SimInputs(p, frame, rate) << 8);

    const uint64_t uframe = static_cast<uint64_t>(frame);
    f.envelope =
        154 + ((SimSine(static_cast<uint32_t>(uframe * SimPhaseStep(150, rate))) * 102) >> 14);
    f.hum = SimSine(static_cast<uint32_t>(uframe * SimPhaseStep(50000, rate)));

    // One blink of 300 ms somewhere in every 4 s, at a place drawn from the seed.
    const int64_t blinkPeriod = 4 * static_cast<int64_t>(rate);
    const int64_t blinkWidth = 3 * static_cast<int64_t>(rate) / 10;
    const int64_t onset = static_cast<int64_t>(SimHash(p.seed ^ ((uframe / blinkPeriod) << 20)) %
                                               static_cast<uint64_t>(blinkPeriod - blinkWidth));
    const int64_t x = frame % blinkPeriod - onset;
    if (x >= 0 && x < blinkWidth) {
        f.blink = SimSine(static_cast<uint32_t>((static_cast<uint64_t>(x) << 31) / blinkWidth));
    }
    return f;
}

// The 24-bit value of one channel in one frame.
inline int32_t SimChannelValue(const SimChannel& c, const SimFrame& f) {
    const uint64_t uframe = static_cast<uint64_t>(f.frame);
    const int32_t alpha = (((c.alphaAmplitude * f.envelope) >> 8) *
                           SimSine(static_cast<uint32_t>(uframe * c.alphaStep) + c.alphaPhase)) >>
                          14;
    const int32_t hum = (c.humAmplitude * f.hum) >> 14;
    const int32_t blink = (c.blinkAmplitude * f.blink) >> 14;
    const uint64_t h = SimHash(c.noiseKey ^ uframe);
    const int32_t noise =
        static_cast<int32_t>(h & 0x1FF) + static_cast<int32_t>((h >> 9) & 0x1FF) - 511;
    return c.dc + alpha + hum + blink + noise;
}

inline uint32_t SimWordOf(int32_t value) {
    return static_cast<uint32_t>(value) << 8;
}

// The ring word `word` of frame f; words past the channels are 0.
inline uint32_t SimWord(const SimParams& p, int word, int64_t frame) {
    const SimFrame f = SimFrameTerms(p, frame);
    if (word < 0 || word >= f.layout.frameWords) return 0;
    if (word == 0) return f.sync;
    if (word == 1) return f.status;
    const int channel = word - 2;
    if (channel >= f.layout.pinChannels + f.layout.extraChannels) return 0;
    return SimWordOf(
        SimChannelValue(SimChannelTerms(channel, f.layout.pinChannels, f.layout.rate, p.seed), f));
}

}  // namespace ondrix::sim
