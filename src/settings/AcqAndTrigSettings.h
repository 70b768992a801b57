#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/HeldValue.h"

namespace ondrix {

class ProfileText;

// Everything that shapes a recording. The field order and widths are fixed:
// the record is copied whole to the main frame at Go.
struct AcqAndTrigSettings {
    static constexpr const char* kSection = "AcqAndTrig";

    int32_t FrameLen = 2000;  // ms per data record
    int32_t PreTrig = 0;      // ms before a trigger
    int32_t PostTrig = 2000;  // ms after a trigger
    int32_t AcqMode = 0;      // 0 gated, 1 triggered
    int32_t And0 = 0;
    int32_t And1 = 0;
    int32_t And2 = 0;
    uint16_t TrigLoHi = 0;  // bit k: a rising edge of input k triggers
    uint16_t TrigHiLo = 0;  // bit k: a falling edge of input k triggers
    uint16_t Gate0Hi = 0;
    uint16_t Gate1Hi = 0;
    uint16_t Gate2Hi = 0;
    uint16_t Gate0Lo = 0;
    uint16_t Gate1Lo = 0;
    uint16_t Gate2Lo = 0;
    int32_t KeyStart = 0;  // kept for the file only
    int32_t KeyStop = 0;
    int32_t TrigIdleTime = 250;  // ms after a trigger in which others are ignored

    // An input bit serves in one role only. Roles rank START rising, START
    // falling, gate 0 High, gate 0 Low, gate 1 High, gate 1 Low, gate 2 High,
    // gate 2 Low; a bit set in a role is cleared from every lower one.
    void ApplyRoles();

    // The values as the settings page shows and stores them: an unknown
    // acquisition type becomes gated, pre-trigger = record length -
    // post-trigger (0 with post-trigger = record length when negative), and
    // the roles above.
    void Normalise();

    bool operator==(const AcqAndTrigSettings&) const = default;
};

// The keys of the section AcqAndTrig that depend on others, as the program's
// key table reads them: each gives the value to use and notes what it changed.
// The acquisition timer period is kept as written (the timer itself runs at
// 250 ms outside 50 ... 1000). The record length is held to what the settings
// page accepts and to whole samples (WholeSampleLength); pre- and post-trigger
// to that length, with pre + post = length when the length had to change.
int32_t HeldMainTimer(const ProfileText& file, LoadNotices* notices);
int32_t HeldRecordLength(const ProfileText& file, LoadNotices* notices);
int32_t HeldPreTrigger(const ProfileText& file, LoadNotices* notices);
int32_t HeldPostTrigger(const ProfileText& file, LoadNotices* notices);

// Records hold whole samples at every rate the amplifier and the decimation
// deliver (128 ... 16384 Hz) only when they last a multiple of this.
inline constexpr int kWholeSampleMs = 125;

// The multiple of kWholeSampleMs nearest to a record length of 100 ... 10000
// ms (100 gives 125).
int WholeSampleLength(int recordMs);

// The number fields of the settings page.
enum class AcqField { RecordLength, PreTrigger, PostTrigger, TrigIdleTime, MainTimer };

struct AcqFieldRange {
    int min;
    int max;
};

// The accepted range of a field; pre- and post-trigger are bounded by the
// record length shown on the page.
constexpr AcqFieldRange AcqFieldLimits(AcqField field, int recordLength) {
    switch (field) {
        case AcqField::RecordLength:
            return {100, 10000};
        case AcqField::PreTrigger:
        case AcqField::PostTrigger:
            return {0, recordLength};
        case AcqField::TrigIdleTime:
            return {0, 10000};
        case AcqField::MainTimer:
            // What the acquisition timer takes: the page shows and accepts the same.
            return {50, 1000};
    }
    return {0, 0};
}

// The value typed into a field, or nothing when it is not a number or lies
// outside its range (the page then beeps and keeps the focus there).
std::optional<int> ParseAcqField(AcqField field, std::string_view text, int recordLength);

// The acquisition timer period the page shows: 250 outside its range.
int ShownMainTimer(int mainTimer);

// Record length, pre- and post-trigger as the page keeps them, with
// pre + post = record length after every accepted change.
struct TriggerWindow {
    int recordLength = 2000;
    int preTrigger = 0;
    int postTrigger = 2000;

    void SetRecordLength(int length);
    void SetPreTrigger(int pre);
    void SetPostTrigger(int post);
};

}  // namespace ondrix
