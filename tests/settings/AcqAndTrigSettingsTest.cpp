/*
 * Tests the AcqAndTrig section of the program settings: start values, the order keys are saved in,
 * how hand-edited values are held to their ranges with one notice per change, whole-sample record
 * lengths, trigger-bit roles, page normalising, field parsing, trigger-window edits and how the
 * timer period is shown. Reads and writes go through ProgramSettings with KeyGroup::ProgramState,
 * so MainTimer, stored in the same section, comes back beside the record. Each load gathers
 * notices, which TakeLoadNotices hands over.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "settings/AcqAndTrigSettings.h"
#include "settings/ProfileText.h"
#include "settings/ProgramSettings.h"

namespace ondrix {
namespace {

// The section as the program state reads it: the record, the acquisition
// timer period stored beside it, and what the read noted.
struct LoadedSection {
    AcqAndTrigSettings acq;
    int32_t mainTimer;
    LoadNotices notices;
};

// A fresh ProgramSettings for every load, so no notices or values from an earlier read carry over.
LoadedSection LoadSection(const ProfileText& file) {
    ProgramSettings settings;
    settings.Load(file, KeyGroup::ProgramState);
    return {settings.AcqAndTrig, settings.MainTimer, settings.TakeLoadNotices()};
}

bool SaveSection(ProfileText& file, const AcqAndTrigSettings& acq, int32_t mainTimer) {
    ProgramSettings settings;
    settings.AcqAndTrig = acq;
    settings.MainTimer = mainTimer;
    return settings.Save(file, KeyGroup::ProgramState);
}

// A default-constructed record starts at 2000/2000/250, but an empty file loads as 1000/1000/300
// with MainTimer 250. Tests that expect defaults must therefore take them from an empty load, not
// from the constructor.
TEST(AcqAndTrigSettingsTest, StartValuesDifferFromTheDefaultsOfMissingKeys) {
    AcqAndTrigSettings settings;
    EXPECT_EQ(settings.FrameLen, 2000);
    EXPECT_EQ(settings.PostTrig, 2000);
    EXPECT_EQ(settings.TrigIdleTime, 250);

    const LoadedSection loaded = LoadSection(ProfileText(""));
    AcqAndTrigSettings expected;
    expected.FrameLen = 1000;
    expected.PostTrig = 1000;
    expected.TrigIdleTime = 300;
    EXPECT_EQ(loaded.acq, expected);
    EXPECT_EQ(loaded.mainTimer, 250);
}

// MainTimer comes first, then the record keys in a fixed order that does not follow the order they
// were set in. Bit masks are written as unsigned decimal (0x8001 is 32769, 0xFFFF is 65535), and
// KeyStop keeps its sign.
TEST(AcqAndTrigSettingsTest, SectionIsWrittenInItsOrderAndReadsBack) {
    AcqAndTrigSettings settings;
    settings.FrameLen = 500;
    settings.PreTrig = 200;
    settings.PostTrig = 300;
    settings.AcqMode = 1;
    settings.And0 = 1;
    settings.KeyStart = 17;
    settings.KeyStop = -3;
    settings.TrigLoHi = 0x8001;
    settings.Gate2Lo = 0xFFFF;
    settings.TrigIdleTime = 120;
    ProfileText file;
    ASSERT_TRUE(SaveSection(file, settings, 100));
    EXPECT_EQ(file.Serialise(),
              "[AcqAndTrig]\nMainTimer=100\nFrameLen=500\nPreTrig=200\nPostTrig=300\n"
              "TrigIdleTime=120\nAcqMode=1\nAnd0=1\nAnd1=0\nAnd2=0\nKeyStart=17\nKeyStop=-3\n"
              "TrigLoHi=32769\nTrigHiLo=0\nGate0Hi=0\nGate0Lo=0\nGate1Hi=0\nGate1Lo=0\n"
              "Gate2Hi=0\nGate2Lo=65535\n");
    const LoadedSection back = LoadSection(file);
    EXPECT_EQ(back.acq, settings);
    EXPECT_EQ(back.mainTimer, 100);
}

// A hand-edited section: every value is held to what the page accepts, the
// record length also to whole samples, and each change is told in one line.
TEST(AcqAndTrigSettingsTest, HandEditedValuesAreHeldToTheirRangesAndEachChangeIsNoted) {
    // One hand-edited section: its keys, a change applied to the empty-load defaults, the exact
    // notices in order, and the MainTimer value stored (250 when the row does not set it).
    struct Case {
        const char* keys;
        std::function<void(AcqAndTrigSettings&)> expected;  // applied to the defaults
        std::vector<std::string> notices;
        int32_t mainTimer = 250;
    };
    // Builds a change that sets record length, pre-trigger and post-trigger together, since these
    // three are checked as one window.
    const auto length = [](int frame, int pre, int post) {
        return [=](AcqAndTrigSettings& s) {
            s.FrameLen = frame;
            s.PreTrig = pre;
            s.PostTrig = post;
        };
    };
    // Traces: FrameLen=300 goes to the nearest whole-sample length, 250; PreTrig 100 still fits,
    // so PostTrig becomes 250-100=150 and is noted. FrameLen=99999999999 is held to 10000, and
    // with PreTrig 200 and no PostTrig key, PostTrig becomes 9800 without a notice. FrameLen=100,
    // PreTrig=200, PostTrig=80: the length becomes 125, and the written post-trigger is kept, so
    // pre becomes 125-80=45. FrameLen=4e3 reads as 4 and goes to 125. A MainTimer out of range is
    // stored as written, and only the notice names 250.
    const Case cases[] = {
        {"FrameLen=1000\nPreTrig=0\nPostTrig=1000\n", length(1000, 0, 1000), {}},
        {"FrameLen=2000\nPreTrig=500\nPostTrig=1500\n", length(2000, 500, 1500), {}},
        {"FrameLen=375\nPreTrig=125\nPostTrig=250\n", length(375, 125, 250), {}},
        {"FrameLen=10000\nPostTrig=10000\n", length(10000, 0, 10000), {}},
        // Written by an older program: the page derives pre from post when shown.
        {"FrameLen=500\nPostTrig=300\n", length(500, 0, 300), {}},
        {"FrameLen=100\nPreTrig=0\nPostTrig=100\n",
         length(125, 0, 125),
         {"AcqAndTrig FrameLen=100: records must hold whole samples at every rate; using 125 ms",
          "AcqAndTrig PostTrig=100: pre- and post-trigger must add up to the record length of "
          "125 ms; using 125 ms"}},
        {"FrameLen=300\nPreTrig=100\nPostTrig=200\n",
         length(250, 100, 150),
         {"AcqAndTrig FrameLen=300: records must hold whole samples at every rate; using 250 ms",
          "AcqAndTrig PostTrig=200: pre- and post-trigger must add up to the record length of "
          "250 ms; using 150 ms"}},
        {"FrameLen=0\nPostTrig=0\n",
         length(125, 0, 125),
         {"AcqAndTrig FrameLen=0: outside 100 ... 10000 and records must hold whole samples at "
          "every rate; using 125 ms",
          "AcqAndTrig PostTrig=0: pre- and post-trigger must add up to the record length of 125 "
          "ms; using 125 ms"}},
        {"FrameLen=-1000\n",
         length(125, 0, 125),
         {"AcqAndTrig FrameLen=-1000: outside 100 ... 10000 and records must hold whole samples "
          "at every rate; using 125 ms"}},
        {"FrameLen=99999999999\nPreTrig=200\n",
         length(10000, 200, 9800),
         {"AcqAndTrig FrameLen=99999999999: outside 100 ... 10000; using 10000 ms"}},
        {"FrameLen=abc\nPreTrig=100\nPostTrig=400\n",
         length(1000, 100, 900),
         {"AcqAndTrig FrameLen=abc: not a number; using 1000 ms",
          "AcqAndTrig PostTrig=400: pre- and post-trigger must add up to the record length of "
          "1000 ms; using 900 ms"}},
        // The pre-trigger no longer fits the shorter record: the post-trigger decides.
        {"FrameLen=100\nPreTrig=200\nPostTrig=80\n",
         length(125, 45, 80),
         {"AcqAndTrig FrameLen=100: records must hold whole samples at every rate; using 125 ms",
          "AcqAndTrig PreTrig=200: outside 0 ... 125; using 45 ms"}},
        {"FrameLen=500\nPreTrig=-1\nPostTrig=abc\n",
         length(500, 0, 500),
         {"AcqAndTrig PreTrig=-1: outside 0 ... 500; using 0 ms",
          "AcqAndTrig PostTrig=abc: not a number; using 500 ms"}},
        {"FrameLen=500\nPreTrig=99999999999\nPostTrig=300\n",
         length(500, 200, 300),
         {"AcqAndTrig PreTrig=99999999999: outside 0 ... 500; using 200 ms"}},
        {"TrigIdleTime=-1\n",
         [](AcqAndTrigSettings& s) { s.TrigIdleTime = 0; },
         {"AcqAndTrig TrigIdleTime=-1: outside 0 ... 10000; using 0 ms"}},
        {"TrigIdleTime=99999999999\n",
         [](AcqAndTrigSettings& s) { s.TrigIdleTime = 10000; },
         {"AcqAndTrig TrigIdleTime=99999999999: outside 0 ... 10000; using 10000 ms"}},
        {"TrigIdleTime=soon\n",
         [](AcqAndTrigSettings&) {},
         {"AcqAndTrig TrigIdleTime=soon: not a number; using 300 ms"}},
        {"AcqMode=1\n", [](AcqAndTrigSettings& s) { s.AcqMode = 1; }, {}},
        {"AcqMode=5\n",
         [](AcqAndTrigSettings&) {},
         {"AcqAndTrig AcqMode=5: outside 0 ... 1; using 0"}},
        // The gate logic always took any other number as a ticked box.
        {"And0=1\nAnd1=5\nAnd2=-1\n",
         [](AcqAndTrigSettings& s) { s.And0 = s.And1 = s.And2 = 1; },
         {"AcqAndTrig And1=5: not 0 or 1; using 1", "AcqAndTrig And2=-1: not 0 or 1; using 1"}},
        {"And0=x\n", [](AcqAndTrigSettings&) {}, {"AcqAndTrig And0=x: not a number; using 0"}},
        {"TrigLoHi=65535\nTrigHiLo=65536\nGate0Hi=-1\nGate2Lo=99999999999\n",
         [](AcqAndTrigSettings& s) { s.TrigLoHi = 0xFFFF; },
         {"AcqAndTrig TrigHiLo=65536: outside 0 ... 65535; using 0",
          "AcqAndTrig Gate0Hi=-1: outside 0 ... 65535; using 0",
          "AcqAndTrig Gate2Lo=99999999999: outside 0 ... 65535; using 0"}},
        // Kept as written; the timer runs at 250 ms outside 50 ... 1000.
        {"MainTimer=40\n",
         [](AcqAndTrigSettings&) {},
         {"AcqAndTrig MainTimer=40: outside 50 ... 1000; using 250 ms"},
         40},
        {"MainTimer=1000\n", [](AcqAndTrigSettings&) {}, {}, 1000},
        {"MainTimer=fast\n",
         [](AcqAndTrigSettings&) {},
         {"AcqAndTrig MainTimer=fast: not a number; using 250 ms"},
         0},
        {"KeyStart=99999999999\nKeyStop=x\n",
         [](AcqAndTrigSettings& s) { s.KeyStart = INT32_MAX; },
         {}},
        // Past 32 bits: held to the end, never wrapped into the range.
        {"MainTimer=4294967346\n",
         [](AcqAndTrigSettings&) {},
         {"AcqAndTrig MainTimer=4294967346: outside 50 ... 1000; using 250 ms"},
         INT32_MAX},
        {"MainTimer=-9999999999999999999\n",
         [](AcqAndTrigSettings&) {},
         {"AcqAndTrig MainTimer=-9999999999999999999: outside 50 ... 1000; using 250 ms"},
         INT32_MIN},
        // Digits up to the first other character, as the platform reads them.
        {"FrameLen=4e3\n",
         length(125, 0, 125),
         {"AcqAndTrig FrameLen=4e3: outside 100 ... 10000 and records must hold whole samples at "
          "every rate; using 125 ms"}},
        {"FrameLen=123456789012345678901234567890\nPreTrig=0\nPostTrig=0\n",
         length(10000, 0, 10000),
         {"AcqAndTrig FrameLen=123456789012345678901234...: outside 100 ... 10000; using 10000 ms",
          "AcqAndTrig PostTrig=0: pre- and post-trigger must add up to the record length of "
          "10000 ms; using 10000 ms"}},
    };
    // Each row is read as a complete section: the header plus that row's keys.
    for (const auto& c : cases) {
        const LoadedSection loaded =
            LoadSection(ProfileText(std::string("[AcqAndTrig]\n") + c.keys));
        // The expected record starts from an empty-file load, so each row only names what differs
        // from the missing-key defaults.
        AcqAndTrigSettings expected = LoadSection(ProfileText("")).acq;
        c.expected(expected);
        EXPECT_EQ(loaded.acq, expected) << c.keys;
        EXPECT_EQ(loaded.mainTimer, c.mainTimer) << c.keys;
        // Notices are compared as a whole vector, so both their wording and their order (FrameLen
        // before PreTrig before PostTrig) must match.
        EXPECT_EQ(loaded.notices, c.notices) << c.keys;
    }
}

// Records of a multiple of 125 ms hold whole samples at every rate the
// amplifier and the decimation deliver; every length that already does is
// kept, every other one goes to the nearest that does.
TEST(AcqAndTrigSettingsTest, RecordLengthsBecomeTheNearestWholeSampleLength) {
    // 125 ms is an eighth of a second, so a multiple of it gives whole samples at any rate that is
    // a multiple of 8 Hz, which covers every rate listed; for example 125 ms at 128 Hz is 16
    // samples.
    const int rates[] = {128, 256, 512, 1024, 2048, 4096, 8192, 16384};
    for (int ms = 100; ms <= 10000; ++ms) {
        const int length = WholeSampleLength(ms);
        // At most half a step from the input, so the length is the nearest valid one.
        ASSERT_LE(std::abs(length - ms), kWholeSampleMs / 2) << ms;
        // 100 rounds up to 125 rather than down to 0, since 125 is the smallest length allowed.
        ASSERT_GE(length, 125) << ms;
        ASSERT_LE(length, 10000) << ms;
        for (const int rate : rates) ASSERT_EQ(rate * length % 1000, 0) << ms << " at " << rate;
        if (ms % kWholeSampleMs == 0) {
            ASSERT_EQ(length, ms);
        }
    }
    EXPECT_EQ(WholeSampleLength(100), 125);
    EXPECT_EQ(WholeSampleLength(1000), 1000);
    EXPECT_EQ(WholeSampleLength(2000), 2000);
    // 187 is 62 above 125 and 63 below 250, so it goes to 125; 188 is 63 and 62 away, so it goes
    // to 250.
    EXPECT_EQ(WholeSampleLength(187), 125);
    EXPECT_EQ(WholeSampleLength(188), 250);
}

// Roles are taken in order TrigLoHi, TrigHiLo, Gate0Hi ... Gate2Lo, and each one loses any bit an
// earlier role already holds, so a bit belongs to one role at most. For example, 0x0003 minus
// 0x0001 leaves 0x0002, and 0x80FF minus the earlier 0x007F leaves 0x8080.
TEST(AcqAndTrigSettingsTest, HigherRolesTakeTheirBitsFromLowerOnes) {
    AcqAndTrigSettings settings;
    settings.TrigLoHi = 0x0001;
    settings.TrigHiLo = 0x0003;
    settings.Gate0Hi = 0x0007;
    settings.Gate0Lo = 0x000F;
    settings.Gate1Hi = 0x001F;
    settings.Gate1Lo = 0x003F;
    settings.Gate2Hi = 0x007F;
    settings.Gate2Lo = 0x80FF;
    settings.ApplyRoles();
    EXPECT_EQ(settings.TrigLoHi, 0x0001);
    EXPECT_EQ(settings.TrigHiLo, 0x0002);
    EXPECT_EQ(settings.Gate0Hi, 0x0004);
    EXPECT_EQ(settings.Gate0Lo, 0x0008);
    EXPECT_EQ(settings.Gate1Hi, 0x0010);
    EXPECT_EQ(settings.Gate1Lo, 0x0020);
    EXPECT_EQ(settings.Gate2Hi, 0x0040);
    EXPECT_EQ(settings.Gate2Lo, 0x8080);
}

// Normalise sets an AcqMode outside 0 ... 1 to 0 and leaves FrameLen alone. The post-trigger is
// capped at the record length and the pre-trigger becomes the remainder: mode 1, 500 with post 300
// gives pre 200, and mode -1 with post 700 gives 0/500. Gate0Hi loses its bit to TrigLoHi, so
// roles are applied as well.
TEST(AcqAndTrigSettingsTest, PageNormalisesTypeTriggerSplitAndRoles) {
    struct Case {
        int acqMode, frameLen, preTrig, postTrig;
        int expectedMode, expectedPre, expectedPost;
    };
    const Case cases[] = {
        {0, 1000, 0, 1000, 0, 0, 1000}, {1, 500, 0, 300, 1, 200, 300},
        {5, 500, 99, 300, 0, 200, 300}, {-1, 500, 0, 700, 0, 0, 500},
        {1, 500, 500, 0, 1, 500, 0},
    };
    for (const auto& c : cases) {
        AcqAndTrigSettings settings;
        settings.AcqMode = c.acqMode;
        settings.FrameLen = c.frameLen;
        settings.PreTrig = c.preTrig;
        settings.PostTrig = c.postTrig;
        settings.TrigLoHi = 1;
        settings.Gate0Hi = 1;
        settings.Normalise();
        EXPECT_EQ(settings.AcqMode, c.expectedMode) << c.acqMode;
        EXPECT_EQ(settings.FrameLen, c.frameLen);
        EXPECT_EQ(settings.PreTrig, c.expectedPre) << c.postTrig;
        EXPECT_EQ(settings.PostTrig, c.expectedPost) << c.postTrig;
        EXPECT_EQ(settings.TrigLoHi, 1);
        EXPECT_EQ(settings.Gate0Hi, 0);
    }
}

// The whole text, allowing blanks around it, must be a decimal number within the field's range;
// "5e2", "abc" and "" are refused, unlike the profile reader, which stops at the first other
// character. Pre- and post-trigger ranges run from 0 to the record length passed in, and a number
// too large for an int is refused rather than held to its end.
TEST(AcqAndTrigSettingsTest, FieldsAcceptOnlyNumbersInTheirRange) {
    struct Case {
        AcqField field;
        const char* text;
        int recordLength;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {AcqField::RecordLength, "100", 500, 100},
        {AcqField::RecordLength, "10000", 500, 10000},
        {AcqField::RecordLength, "99", 500, {}},
        {AcqField::RecordLength, "10001", 500, {}},
        {AcqField::RecordLength, "", 500, {}},
        {AcqField::RecordLength, "5e2", 500, {}},
        {AcqField::RecordLength, " 300 ", 500, 300},
        {AcqField::RecordLength, "abc", 500, {}},
        {AcqField::PreTrigger, "0", 500, 0},
        {AcqField::PreTrigger, "500", 500, 500},
        {AcqField::PreTrigger, "501", 500, {}},
        {AcqField::PreTrigger, "-1", 500, {}},
        {AcqField::PostTrigger, "600", 500, {}},
        {AcqField::PostTrigger, "300", 500, 300},
        {AcqField::TrigIdleTime, "0", 500, 0},
        {AcqField::TrigIdleTime, "10000", 500, 10000},
        {AcqField::TrigIdleTime, "10001", 500, {}},
        {AcqField::MainTimer, "49", 500, {}},
        {AcqField::MainTimer, "50", 500, 50},
        {AcqField::MainTimer, "500", 500, 500},
        {AcqField::MainTimer, "800", 500, 800},
        {AcqField::MainTimer, "1000", 500, 1000},
        {AcqField::MainTimer, "1001", 500, {}},
        {AcqField::MainTimer, "99999999999999999999", 500, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseAcqField(c.field, c.text, c.recordLength), c.expected)
            << static_cast<int>(c.field) << " '" << c.text << "'";
    }
}

// TriggerWindow keeps pre + post equal to the record length. A new length keeps pre if it still
// fits (1000 gives 200/800), otherwise pre becomes 0 (100 gives 0/100). A new post sets pre to the
// remainder (100 gives 400). A post longer than the record stretches the record with pre 0 (600
// gives 600/0/600), and a pre longer than it stretches the record with post 0.
TEST(AcqAndTrigSettingsTest, PreAndPostTriggerAlwaysAddUpToTheRecordLength) {
    enum Edit { Length, Pre, Post };
    struct Case {
        TriggerWindow start;
        Edit edit;
        int value;
        TriggerWindow expected;
    };
    const Case cases[] = {
        {{500, 200, 300}, Length, 1000, {1000, 200, 800}},
        {{500, 200, 300}, Length, 100, {100, 0, 100}},
        {{500, 200, 300}, Post, 100, {500, 400, 100}},
        {{500, 200, 300}, Post, 500, {500, 0, 500}},
        {{500, 200, 300}, Post, 600, {600, 0, 600}},
        {{500, 200, 300}, Pre, 450, {500, 450, 50}},
        {{500, 200, 300}, Pre, 700, {700, 700, 0}},
    };
    for (const auto& c : cases) {
        TriggerWindow window = c.start;
        if (c.edit == Length) window.SetRecordLength(c.value);
        if (c.edit == Pre) window.SetPreTrigger(c.value);
        if (c.edit == Post) window.SetPostTrigger(c.value);
        EXPECT_EQ(window.recordLength, c.expected.recordLength) << c.edit << " " << c.value;
        EXPECT_EQ(window.preTrigger, c.expected.preTrigger) << c.edit << " " << c.value;
        EXPECT_EQ(window.postTrigger, c.expected.postTrigger) << c.edit << " " << c.value;
    }
    // The page refuses post-trigger 600 at record length 500 before any of this.
    EXPECT_FALSE(ParseAcqField(AcqField::PostTrigger, "600", 500));
}

// Stored periods inside 50 ... 1000 show as they are; every other value, negative ones included,
// shows as 250.
TEST(AcqAndTrigSettingsTest, TimerPeriodOutsideItsRangeShowsAs250) {
    const std::pair<int, int> cases[] = {{40, 250},   {49, 250},   {50, 50}, {1000, 1000},
                                         {1001, 250}, {2000, 250}, {-5, 250}};
    for (const auto& [stored, shown] : cases) EXPECT_EQ(ShownMainTimer(stored), shown) << stored;
}

}  // namespace
}  // namespace ondrix
