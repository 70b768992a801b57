#include "settings/AcqAndTrigSettings.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "settings/ProfileText.h"

namespace ondrix {

namespace {

struct IntKey {
    const char* key;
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

namespace {

constexpr const char* kSection = AcqAndTrigSettings::kSection;

// The record length: the page's range, then whole samples.
int32_t LoadRecordLength(const ProfileText& file, int32_t defaultValue, bool& changed,
                         LoadNotices* notices) {
    changed = false;
    const KeyNumber read = ReadKeyNumber(file, kSection, "FrameLen");
    if (!read.present) return defaultValue;
    changed = true;
    if (!read.number) {
        AddLoadNotice(notices, kSection, "FrameLen", read.text, "not a number", defaultValue, "ms");
        return defaultValue;
    }
    const AcqFieldRange range = AcqFieldLimits(AcqField::RecordLength, 0);
    const auto held = static_cast<int32_t>(std::clamp<int64_t>(*read.number, range.min, range.max));
    const int32_t length = WholeSampleLength(held);
    if (length == *read.number) {
        changed = false;
        return length;
    }
    std::string why;
    if (held != *read.number) why = OutsideText(range.min, range.max);
    if (length != held) {
        why += why.empty() ? "records" : " and records";
        why += " must hold whole samples at every rate";
    }
    AddLoadNotice(notices, kSection, "FrameLen", read.text, why, length, "ms");
    return length;
}

// Pre- and post-trigger within the record length. When the length was
// changed the pre-trigger is kept where it fits, as the page does for a new
// length; otherwise values in range stay as written.
void LoadTriggerWindow(const ProfileText& file, int32_t length, bool lengthChanged,
                       AcqAndTrigSettings& s, LoadNotices* notices) {
    const KeyNumber preKey = ReadKeyNumber(file, kSection, "PreTrig");
    const KeyNumber postKey = ReadKeyNumber(file, kSection, "PostTrig");
    const std::optional<int64_t> pre = preKey.ValueOr(0);
    const std::optional<int64_t> post = postKey.ValueOr(1000);
    const bool preFits = pre && *pre >= 0 && *pre <= length;
    const bool postFits = post && *post >= 0 && *post <= length;
    if (!preFits && !postFits) {
        s.PreTrig = 0;
        s.PostTrig = length;
    } else if (!preFits) {
        s.PostTrig = static_cast<int32_t>(*post);
        s.PreTrig = length - s.PostTrig;
    } else if (!postFits || lengthChanged) {
        s.PreTrig = static_cast<int32_t>(*pre);
        s.PostTrig = length - s.PreTrig;
    } else {
        s.PreTrig = static_cast<int32_t>(*pre);
        s.PostTrig = static_cast<int32_t>(*post);
    }
    const auto note = [&](const KeyNumber& read, const char* key, int32_t used) {
        if (!read.present || read.number == used) return;
        std::string why;
        if (!read.number) {
            why = "not a number";
        } else if (*read.number < 0 || *read.number > length) {
            why = OutsideText(0, length);
        } else {
            why = "pre- and post-trigger must add up to the record length of " +
                  std::to_string(length) + " ms";
        }
        AddLoadNotice(notices, kSection, key, read.text, why, used, "ms");
    };
    note(preKey, "PreTrig", s.PreTrig);
    note(postKey, "PostTrig", s.PostTrig);
}

// A box: 0 or 1. Any other number counts as ticked, as the gate logic
// always took it.
int32_t LoadBox(const ProfileText& file, const char* key, LoadNotices* notices) {
    const KeyNumber read = ReadKeyNumber(file, kSection, key);
    if (!read.present) return 0;
    if (!read.number) {
        AddLoadNotice(notices, kSection, key, read.text, "not a number", 0);
        return 0;
    }
    if (*read.number == 0 || *read.number == 1) return static_cast<int32_t>(*read.number);
    AddLoadNotice(notices, kSection, key, read.text, "not 0 or 1", 1);
    return 1;
}

}  // namespace

int WholeSampleLength(int recordMs) {
    const int multiples = (recordMs + kWholeSampleMs / 2) / kWholeSampleMs;
    return std::max(multiples, 1) * kWholeSampleMs;
}

void AcqAndTrigSettings::Load(const ProfileText& file, int32_t& mainTimer, LoadNotices* notices) {
    // Kept as written, as the page keeps it; the acquisition timer itself
    // runs at 250 ms outside 50 ... 1000.
    mainTimer = file.ReadInt(kSection, kMainTimerKey, kMainTimerDefault);
    const KeyNumber timer = ReadKeyNumber(file, kSection, kMainTimerKey);
    const int usedTimer = ShownMainTimer(mainTimer);
    if (timer.present && timer.number != usedTimer) {
        AddLoadNotice(notices, kSection, kMainTimerKey, timer.text,
                      timer.number ? OutsideText(50, 1000) : "not a number", usedTimer, "ms");
    }

    bool lengthChanged = false;
    FrameLen = LoadRecordLength(file, 1000, lengthChanged, notices);
    LoadTriggerWindow(file, FrameLen, lengthChanged, *this, notices);
    const AcqFieldRange idle = AcqFieldLimits(AcqField::TrigIdleTime, FrameLen);
    TrigIdleTime = ReadHeldInt(file, kSection, "TrigIdleTime", 300, idle.min, idle.max,
                               OutOfRange::Clamp, notices, "ms");
    AcqMode = ReadHeldInt(file, kSection, "AcqMode", 0, 0, 1, OutOfRange::UseDefault, notices);
    And0 = LoadBox(file, "And0", notices);
    And1 = LoadBox(file, "And1", notices);
    And2 = LoadBox(file, "And2", notices);
    // Nothing uses them; they go back to the file unchanged.
    KeyStart = file.ReadInt(kSection, "KeyStart", 0);
    KeyStop = file.ReadInt(kSection, "KeyStop", 0);
    for (const auto& entry : kMaskKeys) {
        this->*entry.field = static_cast<uint16_t>(
            ReadHeldInt(file, kSection, entry.key, 0, 0, 0xFFFF, OutOfRange::UseDefault, notices));
    }
}

bool AcqAndTrigSettings::Save(ProfileText& file, int32_t mainTimer) const {
    bool written = file.WriteInt(kSection, kMainTimerKey, mainTimer);
    for (const auto& entry : kIntKeys) {
        written = file.WriteInt(kSection, entry.key, this->*entry.field) && written;
    }
    for (const auto& entry : kMaskKeys) {
        written = file.WriteInt(kSection, entry.key, this->*entry.field) && written;
    }
    return written;
}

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
    return {0, 0};
}

std::optional<int> ParseAcqField(AcqField field, std::string_view text, int recordLength) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    const AcqFieldRange range = AcqFieldLimits(field, recordLength);
    if (value < range.min || value > range.max) return std::nullopt;
    return value;
}

int ShownMainTimer(int mainTimer) {
    return (mainTimer < 50 || mainTimer > 1000) ? kMainTimerDefault : mainTimer;
}

void TriggerWindow::SetRecordLength(int length) {
    recordLength = length;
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
        recordLength = post;
        preTrigger = 0;
    }
}

void TriggerWindow::SetPreTrigger(int pre) {
    preTrigger = pre;
    postTrigger = recordLength - pre;
    if (postTrigger < 0) {
        postTrigger = 0;
        recordLength = pre;
    }
}

}  // namespace ondrix
