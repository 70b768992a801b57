// The snapshot view's drawing of one record: header line, time axis, traces,
// the trigger strip and the offset classes, on records made by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "bdf/AnnotationText.h"
#include "recording/RecordingRig.h"
#include "support/TempFolder.h"
#include "views/CSnapView.h"
#include "views/LiveViewState.h"
#include "views/SnapRenderer.h"
#include "views/TraceScreen.h"
#include "views/TriggerStrip.h"
#include "views/ViewImage.h"
#include "views/ViewTestSupport.h"

namespace ondrix {
namespace {

constexpr uint32_t kBackground = 0x00000000;
constexpr uint32_t kTraceColour = 0x0000FF00;

ViewColors Colours() {
    ViewColors c;
    c.background = kBackground;
    c.colorSet = 0;
    c.colorOne = kTraceColour;
    for (int i = 0; i < 16; ++i) c.trigColors[i] = 0x00000080 + static_cast<uint32_t>(i);
    c.trigAct = 0xFFFC;
    return c;
}

TraceLayout Layout(std::vector<int> displayed) {
    std::array<uint8_t, 640> display{}, ref{}, states{};
    states.fill(255);
    for (int p : displayed) display[static_cast<size_t>(p)] = 255;
    ChannelSet set;
    set.count = 64;
    set.available = states.data();
    set.active = states.data();
    TraceLayout layout;
    layout.Build(display.data(), ref.data(), {}, false, set);
    return layout;
}

void Put24(uint8_t* p, int32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}

// A BDF+ record of 1 s: annotation area (64 samples), two channels at
// positions 0 and 1 of 100 samples, 100 status samples.
class SnapFixture : public testing::Test {
  protected:
    static constexpr int kAnnotation = 64;
    static constexpr int kSpr = 100;

    void SetUp() override {
        file_.samplesPerRecord = kSpr;
        file_.statusSamplesPerRecord = kSpr;
        file_.recordMs = 1000;
        file_.rate = kSpr;
        for (int c = 0; c < 2; ++c) {
            RecordChannel channel;
            channel.channelIndex = static_cast<int16_t>(c);
            channel.samplesPerRecord = kSpr;
            channel.offset = kAnnotation + c * kSpr;
            file_.channels.push_back(channel);
        }
        file_.statusOffset = kAnnotation + 2 * kSpr;
        file_.totalSamples = kAnnotation + 3 * kSpr;
        record_.assign(static_cast<size_t>(file_.totalSamples) * 3, 0);
        r_.SetFile(file_);
        r_.SetColors(Colours());
        r_.SetLayout(Layout({}));
        r_.Resize(130, 200 + SnapRenderer::kStatusHeight);  // plot 100 x 200
    }
    void SetChannel(int c, int32_t value) {
        for (int i = 0; i < kSpr; ++i) {
            Put24(record_.data() + (file_.channels[c].offset + i) * 3, value);
        }
    }
    bool Show(int number, bool annotated) {
        return r_.ShowRecord(record_.data(), record_.size(), number, annotated);
    }
    QRgb Pixel(int x, int y) const { return r_.Window().pixel(x, y); }
    // Columns of the plot's top rows holding the axis' grey.
    std::vector<int> GreyColumns(int y) const {
        std::vector<int> xs;
        for (int x = 0; x < r_.PlotWidth(); ++x) {
            if (Pixel(x, y) == ToRgb(SnapRenderer::kGrey)) xs.push_back(x);
        }
        return xs;
    }

    QApplication& app_ = test::App();  // before the renderer, which draws text
    SnapFileLayout file_;
    std::vector<uint8_t> record_;
    SnapRenderer r_;
};

TEST_F(SnapFixture, ARecordWithoutAnnotationsShowsItsNumberAndNoTimeAxis) {
    ASSERT_TRUE(Show(2, false));
    r_.Draw(DrawParams{640, 3200, false});
    EXPECT_EQ(r_.Header().toStdString(), "Record 3 | ");
    EXPECT_FALSE(r_.StartTime().has_value());
    EXPECT_TRUE(GreyColumns(150).empty());
}

TEST_F(SnapFixture, TheTimeAxisMarksEveryWholeSecondOfTheRecord) {
    file_.recordMs = 3000;
    r_.SetFile(file_);
    WriteCntAnnotation(record_.data(), 12.34, 10.0, 0x0003);
    Show(-1, true);
    r_.Draw(DrawParams{640, 3200, false});
    ASSERT_TRUE(r_.StartTime().has_value());
    EXPECT_DOUBLE_EQ(*r_.StartTime(), 12.34);
    const std::string header = r_.Header().toStdString();
    EXPECT_EQ(header.rfind("Current record | +12.34", 0), 0u) << header;
    EXPECT_EQ(header.find('\x14'), std::string::npos);
    EXPECT_EQ(header.find('\x15'), std::string::npos);
    // Start at x 0, then 13 s at 660 ms and 14 s at 1660 ms of 3000 ms.
    EXPECT_EQ(GreyColumns(150),
              (std::vector<int>{0, 660 * 100 / 3000, 1660 * 100 / 3000, 2660 * 100 / 3000}));
}

// Annotations put in from outside follow the record's own list, each with
// its onset and its text as UTF-8.
TEST_F(SnapFixture, TheHeaderShowsAnnotationsFromOutside) {
    file_.annotationSamples = kAnnotation;
    r_.SetFile(file_);
    WriteCntAnnotation(record_.data(), 12.34, 10.0, 0x0003);
    std::string lists = AnnotationList(OnsetOfTicks(125'004'883), "tone");
    lists += AnnotationList("+12.9", "Bl\xC3\xBCte");
    const size_t used = UsedAnnotationBytes(record_.data(), kAnnotationBytes);
    std::copy(lists.begin(), lists.end(), record_.begin() + static_cast<std::ptrdiff_t>(used));
    ASSERT_TRUE(Show(-1, true));
    EXPECT_EQ(r_.Header(), QString::fromUtf8("Current record | +12.340 cnt 2.340 0x0003  | "
                                             "+12.5004883 tone | +12.9 Bl\xC3\xBCte | "));
}

// A record far longer than the plot's pixels (a header may claim two million
// seconds) gets ticks no closer than the spacing, so a redraw stays quick.
TEST_F(SnapFixture, TheTimeAxisOfAVeryLongRecordKeepsItsTicksApart) {
    file_.recordMs = 2'000'000'000;
    r_.SetFile(file_);
    WriteCntAnnotation(record_.data(), 12.34, 10.0, 0x0003);
    Show(-1, true);
    r_.Draw(DrawParams{640, 3200, false});
    const std::vector<int> xs = GreyColumns(150);
    ASSERT_GE(xs.size(), 2u);
    EXPECT_EQ(xs.front(), 0);
    EXPECT_LE(static_cast<int>(xs.size()), r_.PlotWidth() / SnapRenderer::kMinTickSpacing + 1);
    for (size_t i = 1; i < xs.size(); ++i) {
        EXPECT_GE(xs[i] - xs[i - 1], SnapRenderer::kMinTickSpacing - 1) << xs[i];
    }
}

TEST(SnapTimeAxis, TicksStayAtWholeSecondsWhileThereIsRoomAndThinOutBeyond) {
    const struct {
        int64_t recordMs;
        int plotWidth;
        int64_t step;
    } cases[] = {
        {3000, 100, 1},                 // a usual record: every second
        {25000, 100, 1},                // seconds just kMinTickSpacing apart
        {26000, 100, 20},               // closer: room for each label
        {60000, 100, 50},               // 1-2-5 steps
        {2'000'000'000, 100, 1000000},  // two million seconds
        {2'000'000'000, 1600, 100000},  // the same over a wide window
        {1000, 0, 1},                   // no plot yet
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnapRenderer::TickStepSeconds(c.recordMs, c.plotWidth), c.step)
            << c.recordMs << " ms over " << c.plotWidth;
    }
}

TEST_F(SnapFixture, WithTheTriggerAndNoTracesOnlyTheStripIsDrawn) {
    for (int i = 0; i < kSpr; ++i) {
        Put24(record_.data() + (file_.statusOffset + i) * 3, 0x0001);
    }
    SetChannel(0, 100000);
    Show(0, false);
    r_.Draw(DrawParams{640, 3200, true});
    // Inputs 0 and 1 are active low here: 1 is, 0 is not; nothing above the strip.
    EXPECT_EQ(Pixel(50, TriggerStrip::RowY(r_.PlotHeight(), 1)), ToRgb(Colours().trigColors[1]));
    EXPECT_EQ(Pixel(50, TriggerStrip::RowY(r_.PlotHeight(), 0)), ToRgb(TriggerStrip::kInactive));
    for (int yy = 0; yy < r_.PlotHeight() - TriggerStrip::kHeight; ++yy) {
        ASSERT_EQ(Pixel(50, yy), ToRgb(kBackground)) << yy;
    }
}

TEST_F(SnapFixture, ATraceIsDrawnAroundItsBaselineInItsBand) {
    r_.SetLayout(Layout({0}));
    SetChannel(0, 5000);
    Show(0, false);
    r_.Draw(DrawParams{640, 3200, false});
    // One trace fills the plot: its centre is at 200 / 2 + 4, a flat signal on it.
    int green = 0;
    for (int x = 0; x < r_.PlotWidth(); ++x) green += Pixel(x, 104) == ToRgb(kTraceColour);
    EXPECT_GT(green, 90);
}

// Offsets: ((sample * gain) + display offset) >> 14, classed by the limits.
TEST_F(SnapFixture, EachChannelIsClassedByItsOffsetAndAChangeIsTold) {
    r_.SetOffsetLimits({10, 20, 30, 40});
    SetChannel(0, 5 << 14);    // 5 mV: class 0
    SetChannel(1, -35 << 14);  // |-35| mV: class 3
    EXPECT_TRUE(Show(0, false));
    EXPECT_EQ(r_.OffsetMap()[0], 1);
    EXPECT_EQ(r_.OffsetMap()[1], 4);
    EXPECT_EQ(r_.OffsetMap()[2], 0xFF);
    EXPECT_FALSE(Show(1, false)) << "the same classes again are no change";
    SetChannel(1, 45 << 14);
    EXPECT_TRUE(Show(2, false));
    EXPECT_EQ(r_.OffsetMap()[1], 5);
}

TEST_F(SnapFixture, ARecordCutShortIsRefusedAndThePictureStays) {
    Show(0, false);
    r_.Draw(DrawParams{640, 3200, true});
    const QImage before = r_.Window().copy();
    EXPECT_FALSE(r_.ShowRecord(record_.data(), record_.size() - 1, 1, false));
    EXPECT_FALSE(r_.Loaded());
    r_.Draw(DrawParams{640, 3200, true});
    EXPECT_EQ(r_.Window(), before);
}

// A record that goes to no file, as the recording thread hands it over,
// is shown as the current record by a view set up before Go: triggered with
// no file, and with a file while writing is disabled.
TEST(SnapView, ARecordNotInAFileIsShownAsTheCurrentRecord) {
    QApplication& app = test::App();
    (void)app;
    const struct {
        const char* name;
        bool file;
        int acqMode;
    } cases[] = {{"triggered, no file", false, 1}, {"file, writing disabled", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AcqAndTrigSettings acq;
        acq.FrameLen = 250;
        acq.AcqMode = c.acqMode;
        acq.TrigLoHi = 1;  // input 0, pulsed once a second
        acq.TrigIdleTime = 0;
        test::TempFolder folder;
        test::RecordingRig rig(4, acq, {0, 5, 31}, 232, 8, test::RecordingRig::Batches::Direct);
        if (c.file) {
            ASSERT_TRUE(rig.CreateFile(folder / "snap.bdf"));
        }
        auto screen = std::make_shared<TraceScreen>();
        screen->snapshot = true;
        CSnapView view(screen, std::make_shared<LiveViewState>(), &rig.file, {10, 20, 30, 40});
        view.SetUp();
        ASSERT_TRUE(rig.Go());
        if (c.file) {
            rig.session.ManualWrite();
            rig.session.ToggleWriteDisabled();
        }
        for (int j = 0; j < 12; ++j) rig.Cycle(512);
        const std::vector<FrameMessage> done = rig.frame.Take();
        ASSERT_FALSE(done.empty());
        const auto& last = std::get<msg::RecordDone>(done.back());
        EXPECT_EQ(last.recordNumber, -1);
        view.ShowCompleted(last.record, last.recordNumber);
        std::lock_guard lock(screen->viewLock);
        EXPECT_TRUE(screen->snap.Loaded());
        const std::string header = screen->snap.Header().toStdString();
        EXPECT_EQ(header.rfind("Current record | ", 0), 0u) << header;
    }
}

}  // namespace
}  // namespace ondrix
