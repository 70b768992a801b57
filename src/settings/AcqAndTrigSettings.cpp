/*
 * Reads the AcqAndTrig keys that depend on one another from a settings file, and keeps the page's
 * rules for typed values. HeldRecordLength clamps FrameLen and rounds it to whole samples.
 * HeldPreTrigger and HeldPostTrigger each rebuild the window against that length and note their
 * own key when the value used differs from the file's. Normalise, ApplyRoles and TriggerWindow
 * keep pre + post = length and one role per input bit.
 */
#include "settings/AcqAndTrigSettings.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "settings/ProfileText.h"

namespace ondrix {

namespace {

constexpr const char* kSection = AcqAndTrigSettings::kSection;
constexpr int32_t kMainTimerDefault = 250;
constexpr int32_t kRecordLengthDefault = 1000;
constexpr int32_t kPreTriggerDefault = 0;
constexpr int32_t kPostTriggerDefault = 1000;

// The masks in the order of the roles.
constexpr uint16_t AcqAndTrigSettings::*kRoles[] = {
    &AcqAndTrigSettings::TrigLoHi, &AcqAndTrigSettings::TrigHiLo, &AcqAndTrigSettings::Gate0Hi,
    &AcqAndTrigSettings::Gate0Lo,  &AcqAndTrigSettings::Gate1Hi,  &AcqAndTrigSettings::Gate1Lo,
    &AcqAndTrigSettings::Gate2Hi,  &AcqAndTrigSettings::Gate2Lo,
};

// Pre- and post-trigger as they are used, and as the file has them.
struct HeldWindow {
    int32_t length = 0;
    // The keys as read, so that a notice can quote the file's text.
    KeyNumber preKey;
    KeyNumber postKey;
    int32_t pre = 0;
    int32_t post = 0;
};

// Within the record length the file gives. When the length was changed the
// pre-trigger is kept where it fits, as the page does for a new length;
// otherwise values in range stay as written.
HeldWindow TriggerWindowOf(const ProfileText& file) {
    HeldWindow w;
    w.length = HeldRecordLength(file, nullptr);
    const KeyNumber lengthKey = ReadKeyNumber(file, kSection, "FrameLen");
    // A FrameLen that is present but not used as written (not a number, out of range, or not whole
    // samples) counts as changed.
    const bool lengthChanged = lengthKey.present && lengthKey.number != w.length;
    w.preKey = ReadKeyNumber(file, kSection, "PreTrig");
    w.postKey = ReadKeyNumber(file, kSection, "PostTrig");
    const std::optional<int64_t> pre = w.preKey.ValueOr(kPreTriggerDefault);
    const std::optional<int64_t> post = w.postKey.ValueOr(kPostTriggerDefault);
    const bool preFits = pre && *pre >= 0 && *pre <= w.length;
    const bool postFits = post && *post >= 0 && *post <= w.length;
    // Worked cases at length 1000: pre 300 with post 900 keeps both; pre 1200 with post 400 gives
    // post 400 and pre 600; pre 300 with post 1200 gives pre 300 and post 700; if neither fits,
    // pre is 0 and post is 1000.
    if (!preFits && !postFits) {
        w.pre = 0;
        w.post = w.length;
    } else if (!preFits) {
        w.post = static_cast<int32_t>(*post);
        w.pre = w.length - w.post;
    } else if (!postFits || lengthChanged) {
        w.pre = static_cast<int32_t>(*pre);
        w.post = w.length - w.pre;
    } else {
        w.pre = static_cast<int32_t>(*pre);
        w.post = static_cast<int32_t>(*post);
    }
    return w;
}

void NoteWindowKey(const KeyNumber& read, const char* key, int32_t used, int32_t length,
                   LoadNotices* notices) {
    // Nothing to note for an absent key or one used as written.
    if (!read.present || read.number == used) return;
    std::string why;
    if (!read.number) {
        why = "not a number";
    } else if (*read.number < 0 || *read.number > length) {
        why = OutsideText(0, length);
    } else {
        // The value is in range yet changed, so only the sum rule can have moved it.
        why = "pre- and post-trigger must add up to the record length of " +
              std::to_string(length) + " ms";
    }
    AddLoadNotice(notices, kSection, key, read.text, why, used, "ms");
}

}  // namespace

int32_t HeldMainTimer(const ProfileText& file, LoadNotices* notices) {
    constexpr AcqFieldRange kTimer = AcqFieldLimits(AcqField::MainTimer, 0);
    // The raw value is what is returned; only the notice compares the file's key with the value
    // the timer shows, so an out-of-range period is kept but reported.
    const int32_t mainTimer = file.ReadInt(kSection, "MainTimer", kMainTimerDefault);
    const KeyNumber timer = ReadKeyNumber(file, kSection, "MainTimer");
    const int usedTimer = ShownMainTimer(mainTimer);
    if (timer.present && timer.number != usedTimer) {
        AddLoadNotice(notices, kSection, "MainTimer", timer.text,
                      timer.number ? OutsideText(kTimer.min, kTimer.max) : "not a number",
                      usedTimer, "ms");
    }
    return mainTimer;
}

// The page's range, then whole samples.
int32_t HeldRecordLength(const ProfileText& file, LoadNotices* notices) {
    const KeyNumber read = ReadKeyNumber(file, kSection, "FrameLen");
    if (!read.present) return kRecordLengthDefault;
    if (!read.number) {
        AddLoadNotice(notices, kSection, "FrameLen", read.text, "not a number",
                      kRecordLengthDefault, "ms");
        return kRecordLengthDefault;
    }
    const AcqFieldRange range = AcqFieldLimits(AcqField::RecordLength, 0);
    // Example: 1010 stays in range and rounds to 1000, with a whole-samples note; 12000 clamps to
    // 10000, which is already whole, with a range note only.
    const auto held = static_cast<int32_t>(std::clamp<int64_t>(*read.number, range.min, range.max));
    const int32_t length = WholeSampleLength(held);
    // Nothing to note when the file's value is used unchanged.
    if (length == *read.number) return length;
    std::string why;
    if (held != *read.number) why = OutsideText(range.min, range.max);
    if (length != held) {
        why += why.empty() ? "records" : " and records";
        why += " must hold whole samples at every rate";
    }
    AddLoadNotice(notices, kSection, "FrameLen", read.text, why, length, "ms");
    return length;
}

int32_t HeldPreTrigger(const ProfileText& file, LoadNotices* notices) {
    const HeldWindow w = TriggerWindowOf(file);
    NoteWindowKey(w.preKey, "PreTrig", w.pre, w.length, notices);
    return w.pre;
}

int32_t HeldPostTrigger(const ProfileText& file, LoadNotices* notices) {
    const HeldWindow w = TriggerWindowOf(file);
    NoteWindowKey(w.postKey, "PostTrig", w.post, w.length, notices);
    return w.post;
}

int WholeSampleLength(int recordMs) {
    // Rounds to the nearest multiple, with the halfway point at 62 ms: 187 gives 125 and 188 gives
    // 250; 50 rounds to 0 and is lifted to 125.
    const int multiples = (recordMs + kWholeSampleMs / 2) / kWholeSampleMs;
    return std::max(multiples, 1) * kWholeSampleMs;
}

void AcqAndTrigSettings::ApplyRoles() {
    uint16_t used = 0;
    for (const auto role : kRoles) {
        uint16_t& mask = this->*role;
        // Bits an earlier role took are cleared, in kRoles order: TrigLoHi 0b011 followed by
        // Gate0Hi 0b110 leaves Gate0Hi at 0b100.
        mask = static_cast<uint16_t>(mask & ~used);
        used = static_cast<uint16_t>(used | mask);
    }
}

void AcqAndTrigSettings::Normalise() {
    if (AcqMode != 0 && AcqMode != 1) AcqMode = 0;
    // Post-trigger leads: length 1000 with post 1500 gives pre -500, so pre becomes 0 and post
    // becomes 1000.
    PreTrig = FrameLen - PostTrig;
    if (PreTrig < 0) {
        PreTrig = 0;
        PostTrig = FrameLen;
    }
    ApplyRoles();
}

std::optional<int> ParseAcqField(AcqField field, std::string_view text, int recordLength) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    // from_chars must consume the whole trimmed text, so "250ms" fails, and an empty text fails
    // whatever its result.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    const AcqFieldRange range = AcqFieldLimits(field, recordLength);
    // The range is checked after parsing: " +300 " for the main timer gives 300, while "20" gives
    // nothing.
    if (value < range.min || value > range.max) return std::nullopt;
    return value;
}

int ShownMainTimer(int mainTimer) {
    const AcqFieldRange range = AcqFieldLimits(AcqField::MainTimer, 0);
    return (mainTimer < range.min || mainTimer > range.max) ? kMainTimerDefault : mainTimer;
}

void TriggerWindow::SetRecordLength(int length) {
    recordLength = length;
    // The pre-trigger is kept: pre 500 with a new length of 300 gives post -200, so post becomes
    // 300 and pre becomes 0.
    postTrigger = length - preTrigger;
    if (postTrigger < 0) {
        postTrigger = length;
        preTrigger = 0;
    }
}

void TriggerWindow::SetPostTrigger(int post) {
    postTrigger = post;
    // A post-trigger longer than the record lengthens it: length 1000 with post 1500 gives length
    // 1500 and pre 0.
    preTrigger = recordLength - post;
    if (preTrigger < 0) {
        recordLength = post;
        preTrigger = 0;
    }
}

void TriggerWindow::SetPreTrigger(int pre) {
    preTrigger = pre;
    // Likewise, a pre-trigger longer than the record becomes its length, with post 0.
    postTrigger = recordLength - pre;
    if (postTrigger < 0) {
        postTrigger = 0;
        recordLength = pre;
    }
}

}  // namespace ondrix
