#include <gtest/gtest.h>

#include "recording/AcqAndTrigSettings.h"
#include "settings/ProfileText.h"

namespace ondrix {
namespace {

TEST(AcqAndTrigSettingsTest, StartValuesDifferFromTheDefaultsOfMissingKeys) {
    AcqAndTrigSettings settings;
    EXPECT_EQ(settings.FrameLen, 2000);
    EXPECT_EQ(settings.PostTrig, 2000);
    EXPECT_EQ(settings.TrigIdleTime, 250);

    int32_t mainTimer = 77;
    settings.Load(ProfileText(""), mainTimer);
    AcqAndTrigSettings expected;
    expected.FrameLen = 1000;
    expected.PostTrig = 1000;
    expected.TrigIdleTime = 300;
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(mainTimer, 250);
}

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
    ASSERT_TRUE(settings.Save(file, 100));
    EXPECT_EQ(file.Serialise(),
              "[AcqAndTrig]\nMainTimer=100\nFrameLen=500\nPreTrig=200\nPostTrig=300\n"
              "TrigIdleTime=120\nAcqMode=1\nAnd0=1\nAnd1=0\nAnd2=0\nKeyStart=17\nKeyStop=-3\n"
              "TrigLoHi=32769\nTrigHiLo=0\nGate0Hi=0\nGate0Lo=0\nGate1Hi=0\nGate1Lo=0\n"
              "Gate2Hi=0\nGate2Lo=65535\n");
    AcqAndTrigSettings back;
    int32_t mainTimer = 0;
    back.Load(file, mainTimer);
    EXPECT_EQ(back, settings);
    EXPECT_EQ(mainTimer, 100);
}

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
        {AcqField::MainTimer, "501", 500, {}},
        {AcqField::MainTimer, "99999999999999999999", 500, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseAcqField(c.field, c.text, c.recordLength), c.expected)
            << static_cast<int>(c.field) << " '" << c.text << "'";
    }
}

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

TEST(AcqAndTrigSettingsTest, TimerPeriodOutsideItsRangeShowsAs250) {
    const std::pair<int, int> cases[] = {{40, 250},   {49, 250},   {50, 50}, {1000, 1000},
                                         {1001, 250}, {2000, 250}, {-5, 250}};
    for (const auto& [stored, shown] : cases) EXPECT_EQ(ShownMainTimer(stored), shown) << stored;
}

}  // namespace
}  // namespace ondrix
