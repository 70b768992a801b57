/*
 * Reads and writes the acquisition and trigger keys of one profile section through tables of
 * member pointers, so loading and saving share one list of keys and defaults. It keeps each
 * trigger and gate mask clear of bits taken by an earlier role. It also parses typed field values
 * against their limits and keeps record length, pre-trigger and post-trigger consistent.
 */
#include "recording/AcqAndTrigSettings.h"

#include <charconv>

#include "settings/ProfileText.h"

namespace ondrix {

namespace {

struct IntKey {
    const char* key;
    // A pointer to the int member that the key is loaded into and saved from.
    int32_t AcqAndTrigSettings::*field;
    int32_t defaultValue;
};

struct MaskKey {
    const char* key;
    uint16_t AcqAndTrigSettings::*field;
};

// Written in this order after MainTimer.
constexpr IntKey kIntKeys[] = {
    {"FrameLen", &AcqAndTrigSettings::FrameLen, 1000},
    {"PreTrig", &AcqAndTrigSettings::PreTrig, 0},
    {"PostTrig", &AcqAndTrigSettings::PostTrig, 1000},
    {"TrigIdleTime", &AcqAndTrigSettings::TrigIdleTime, 300},
    {"AcqMode", &AcqAndTrigSettings::AcqMode, 0},
    {"And0", &AcqAndTrigSettings::And0, 0},
    {"And1", &AcqAndTrigSettings::And1, 0},
    {"And2", &AcqAndTrigSettings::And2, 0},
    {"KeyStart", &AcqAndTrigSettings::KeyStart, 0},
    {"KeyStop", &AcqAndTrigSettings::KeyStop, 0},
};

// In the order of the roles, which is also the order of writing.
constexpr MaskKey kMaskKeys[] = {
    {"TrigLoHi", &AcqAndTrigSettings::TrigLoHi}, {"TrigHiLo", &AcqAndTrigSettings::TrigHiLo},
    {"Gate0Hi", &AcqAndTrigSettings::Gate0Hi},   {"Gate0Lo", &AcqAndTrigSettings::Gate0Lo},
    {"Gate1Hi", &AcqAndTrigSettings::Gate1Hi},   {"Gate1Lo", &AcqAndTrigSettings::Gate1Lo},
    {"Gate2Hi", &AcqAndTrigSettings::Gate2Hi},   {"Gate2Lo", &AcqAndTrigSettings::Gate2Lo},
};

constexpr const char* kMainTimerKey = "MainTimer";
constexpr int32_t kMainTimerDefault = 250;

}  // namespace

void AcqAndTrigSettings::Load(const ProfileText& file, int32_t& mainTimer) {
    mainTimer = file.ReadInt(kSection, kMainTimerKey, kMainTimerDefault);
    for (const auto& entry : kIntKeys) {
        this->*entry.field = file.ReadInt(kSection, entry.key, entry.defaultValue);
    }
    for (const auto& entry : kMaskKeys) {
        // A stored value wider than 16 bits is truncated by the cast.
        this->*entry.field = static_cast<uint16_t>(file.ReadInt(kSection, entry.key, 0));
    }
}

bool AcqAndTrigSettings::Save(ProfileText& file, int32_t mainTimer) const {
    bool written = file.WriteInt(kSection, kMainTimerKey, mainTimer);
    for (const auto& entry : kIntKeys) {
        // The write comes before && so a failed key does not skip the ones after it; the result is
        // false if any write failed.
        written = file.WriteInt(kSection, entry.key, this->*entry.field) && written;
    }
    for (const auto& entry : kMaskKeys) {
        written = file.WriteInt(kSection, entry.key, this->*entry.field) && written;
    }
    return written;
}

// Gives each bit to the first role that claims it. For example, with TrigLoHi 0b0011 and TrigHiLo
// 0b0110, TrigHiLo keeps only 0b0100.
void AcqAndTrigSettings::ApplyRoles() {
    uint16_t used = 0;
    for (const auto& entry : kMaskKeys) {
        uint16_t& mask = this->*entry.field;
        mask = static_cast<uint16_t>(mask & ~used);
        used = static_cast<uint16_t>(used | mask);
    }
}

void AcqAndTrigSettings::Normalise() {
    if (AcqMode != 0 && AcqMode != 1) AcqMode = 0;
    // The pre-trigger is always derived from the other two. For example, FrameLen 1000 with
    // PostTrig 1200 gives PreTrig -200, which becomes PreTrig 0 and PostTrig 1000.
    PreTrig = FrameLen - PostTrig;
    if (PreTrig < 0) {
        PreTrig = 0;
        PostTrig = FrameLen;
    }
    ApplyRoles();
}

AcqFieldRange AcqFieldLimits(AcqField field, int recordLength) {
    switch (field) {
        case AcqField::RecordLength:
            return {100, 10000};
        case AcqField::PreTrigger:
        case AcqField::PostTrigger:
            return {0, recordLength};
        case AcqField::TrigIdleTime:
            return {0, 10000};
        case AcqField::MainTimer:
            return {50, 500};
    }
    // Reached only for an AcqField value that none of the cases names.
    return {0, 0};
}

std::optional<int> ParseAcqField(AcqField field, std::string_view text, int recordLength) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // One leading '+' is allowed, because from_chars rejects a plus sign. Spaces are trimmed, but
    // other whitespace is not.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number. For MainTimer, " +250 " gives 250, while "25x", an empty
    // text or an int overflow give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    const AcqFieldRange range = AcqFieldLimits(field, recordLength);
    // For example, "600" for MainTimer is out of 50..500 and is rejected.
    if (value < range.min || value > range.max) return std::nullopt;
    return value;
}

int ShownMainTimer(int mainTimer) {
    // Values outside 50..1000 are shown as the default 250.
    return (mainTimer < 50 || mainTimer > 1000) ? kMainTimerDefault : mainTimer;
}

void TriggerWindow::SetRecordLength(int length) {
    recordLength = length;
    // The pre-trigger is kept and the post-trigger fills the rest. For example, length 500 with
    // pre-trigger 800 becomes post-trigger 500 and pre-trigger 0.
    postTrigger = length - preTrigger;
    if (postTrigger < 0) {
        postTrigger = length;
        preTrigger = 0;
    }
}

void TriggerWindow::SetPostTrigger(int post) {
    postTrigger = post;
    preTrigger = recordLength - post;
    if (preTrigger < 0) {
        // The post-trigger does not fit, so the record grows to hold it. For example, length 1000
        // with post-trigger 1200 gives length 1200 and pre-trigger 0.
        recordLength = post;
        preTrigger = 0;
    }
}

void TriggerWindow::SetPreTrigger(int pre) {
    preTrigger = pre;
    postTrigger = recordLength - pre;
    if (postTrigger < 0) {
        postTrigger = 0;
        // As with the post-trigger, a pre-trigger longer than the record becomes the new record
        // length.
        recordLength = pre;
    }
}

}  // namespace ondrix
