#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "dsp/DisplayFilter.h"
#include "views/PointReducer.h"
#include "views/ScrollImage.h"
#include "views/TraceDeriver.h"
#include "views/TraceLayout.h"
#include "views/TraceRenderer.h"
#include "views/TriggerStrip.h"
#include "views/ViewImage.h"
#include "views/ViewTestSupport.h"

namespace ondrix {
namespace {

using test::FakeChannels;

constexpr uint32_t kBackground = 0x00000000;
const std::vector<uint32_t> kColours = {0x0000FF00, 0x00FF0000, 0x000000FF, 0x00FFFF00};

ViewColors Colours() {
    ViewColors c;
    c.background = kBackground;
    c.colorSet = 2;
    c.colorList = kColours;
    c.numColors = 4;
    for (int i = 0; i < 16; ++i) c.trigColors[i] = 0x00000080 + static_cast<uint32_t>(i);
    c.trigAct = 0xFFFC;
    return c;
}

TraceLayout Layout(std::vector<int> displayed, std::vector<int> reference = {},
                   std::vector<BipolarPair> pairs = {}, const uint8_t* states = nullptr) {
    std::array<uint8_t, 640> display{}, ref{};
    for (int p : displayed) display[p] = 255;
    for (int p : reference) ref[p] = 255;
    ChannelSet set;
    set.count = 64;
    set.available = states;
    set.active = states;
    TraceLayout layout;
    layout.Build(display.data(), ref.data(), pairs, !pairs.empty(), set);
    return layout;
}

// A renderer of a 130 x 200 window (plot 100 wide), one layout, known colours.
class RenderFixture : public testing::Test {
  protected:
    void SetUp() override { test::App(); }

    void Start(const TraceLayout& layout, int rate, int length, int width = 130, int height = 200) {
        layout_ = layout;
        renderer_.SetColors(Colours());
        renderer_.SetRate(rate, length);
        renderer_.Resize(width, height);
        renderer_.SetLayout(layout_);
        filter_.Rebuild(layout_.NTraces(), 0, 0, rate);
    }

    // One block: values[c] = previous value then the new ones of channel c.
    bool Draw(FakeChannels& channels, const std::vector<std::vector<int32_t>>& values,
              std::vector<int32_t> status = {}, int64_t runFirst = 0) {
        const int n = static_cast<int>(values.front().size()) - 1;
        if (status.empty()) status.assign(values.front().size(), 0);
        const auto& list = channels.Block(values, status);
        deriver_.Read(list.data(), static_cast<int>(list.size()), n, layout_);
        if (filter_.ResetPending()) renderer_.RequestReset();
        deriver_.Finish(layout_, filter_);
        return renderer_.DrawBlock(deriver_, params_, filter_.HighPass().Active(), runFirst);
    }

    // Rows of the page where trace colour d shows, within the plot above the strip.
    std::set<int> RowsOf(const QImage& page, uint32_t colour, int maxY) {
        std::set<int> rows;
        for (int y = 0; y < std::min(maxY, page.height()); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (page.pixel(x, y) == ToRgb(colour)) rows.insert(y);
            }
        }
        return rows;
    }

    TraceRenderer renderer_;
    TraceLayout layout_;
    DisplayFilter filter_;
    TraceDeriver deriver_;
    DrawParams params_;
};

TEST_F(RenderFixture, TracesStayInsideTheirBands) {
    Start(Layout({0, 1, 2, 3}), 2048, 8);
    FakeChannels channels({0, 1, 2, 3});
    std::vector<std::vector<int32_t>> values(4);
    for (int c = 0; c < 4; ++c) {
        for (int j = 0; j <= 400; ++j) {
            // Swings of 150 counts: the zero line is the first value, so at most
            // 300 counts (under half a band at 640 counts per band) from it.
            values[c].push_back(100000 * c + static_cast<int32_t>(150 * std::sin(j * 0.05 + c)));
        }
    }
    Draw(channels, values);
    const int band = renderer_.Band(params_);
    ASSERT_EQ(band, (200 - 55) / 4);
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        const std::set<int> rows = RowsOf(renderer_.Ring().Write().image, kColours[d], 200 - 55);
        ASSERT_FALSE(rows.empty());
        const int y0 = renderer_.CentreY(d, band);
        EXPECT_GE(*rows.begin(), y0 - band / 2);
        EXPECT_LE(*rows.rbegin(), y0 + band / 2);
    }
}

// Pixels of the label strip in exactly this colour.
int LabelPixels(const QImage& strip, uint32_t colour) {
    int n = 0;
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x) n += strip.pixel(x, y) == ToRgb(colour);
    }
    return n;
}

TEST_F(RenderFixture, LabelsTakeTheNewTraceColoursFromTheNextBlock) {
    Start(Layout({0}), 2048, 8);
    FakeChannels channels({0});
    Draw(channels, {{0, 1, 2, 3}});
    ASSERT_GT(LabelPixels(renderer_.LabelStrip(), kColours[0] ^ kBackground), 0);
    ViewColors changed = Colours();
    changed.colorList[0] = 0x00FF00FF;
    renderer_.SetColors(changed);
    Draw(channels, {{3, 4, 5, 6}});
    EXPECT_EQ(LabelPixels(renderer_.LabelStrip(), kColours[0] ^ kBackground), 0);
    EXPECT_GT(LabelPixels(renderer_.LabelStrip(), 0x00FF00FF ^ kBackground), 0);
}

TEST_F(RenderFixture, ValuesFarOutsideAreDrawnTenPixelsInsideTheEdges) {
    Start(Layout({0}), 2048, 8);
    params_.showTrigger = false;
    FakeChannels channels({0});
    Draw(channels, {{0, 0, 50000000, 50000000, -50000000, -50000000, 0}});
    const std::set<int> rows = RowsOf(renderer_.Ring().Write().image, kColours[0], 200);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(*rows.begin(), 10);
    EXPECT_EQ(*rows.rbegin(), 200 - 10);
}

TEST(PointReducer, KeepsAtMostTwoPointsPerColumnFarExtremeFirst) {
    TraceGeometry g;
    g.perScreen = 10;
    g.plotWidth = 5;  // two samples per column
    g.height = 1000;
    g.y0 = 50;
    g.band = 100;
    g.scale = 100;  // one pixel per count
    const int32_t v[] = {0, 10, -10, 20, 0, 0};
    PointReducer reducer;
    const auto points = reducer.Reduce(v, 6, g);
    const std::vector<QPoint> expected = {{0, 50}, {0, 40}, {0, 50}, {1, 30}, {1, 60}, {2, 50}};
    EXPECT_EQ(std::vector<QPoint>(points.begin(), points.end()), expected);

    // The last column's extent is drawn too, ending on the last value.
    const int32_t spike[] = {0, 0, 30, 10};
    const auto last = reducer.Reduce(spike, 4, g);
    const std::vector<QPoint> withSpike = {{0, 50}, {1, 20}, {1, 40}};
    EXPECT_EQ(std::vector<QPoint>(last.begin(), last.end()), withSpike);

    // A long block: bounded by the columns, not the samples.
    g.perScreen = 16384;
    g.plotWidth = 1600;
    std::vector<int32_t> noise(16384);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<int32_t>((i * 7919) % 200) - 100;
    reducer.Reserve(g.plotWidth);
    EXPECT_LE(reducer.Reduce(noise.data(), 16384, g).size(), 2u * 1601 + 2);
}

TEST(PointReducer, BufferFollowsTheWidthOfWidePlots) {
    TraceGeometry g;
    g.perScreen = 20000;
    g.plotWidth = 10000;  // beyond what 8192 points can hold
    g.height = 100;
    g.y0 = 50;
    g.band = 100;
    g.scale = 1;
    std::vector<int32_t> v(20000);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = i % 2 == 0 ? 1 : -1;
    PointReducer reducer;
    reducer.Reserve(g.plotWidth);
    const auto points = reducer.Reduce(v.data(), 20000, g);
    // Both extremes of every column and the starting point: none dropped.
    EXPECT_EQ(points.size(), 2u * 10000 + 1);
    EXPECT_EQ(points.back().x(), g.X(19999));
}

struct ReferenceCase {
    int32_t first, second, shown;
    int32_t expected;
};

TEST(TraceDeriver, ReferenceIsTheTruncatedMeanOfItsPositions) {
    test::App();
    const ReferenceCase cases[] = {{3, 4, 10, 7}, {-3, -4, 10, 13}, {0, 1, 0, 0}, {6, 6, 6, 0}};
    const TraceLayout layout = Layout({2}, {0, 1});
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
        FakeChannels channels({0, 1, 2});
        const auto& list =
            channels.Block({{c.first, c.first}, {c.second, c.second}, {c.shown, c.shown}}, {0, 0});
        TraceDeriver deriver;
        DisplayFilter filter;
        filter.Rebuild(1, 0, 0, 2048);
        deriver.Read(list.data(), 4, 1, layout);
        deriver.Finish(layout, filter);
        EXPECT_EQ(deriver.Row(0)[0], c.expected);
        EXPECT_EQ(deriver.Row(0)[1], c.expected);
    }
}

TEST(TraceDeriver, PairsAreFirstMinusSecondAndKeepTheirPlacesWhenOneCannotBeFormed) {
    std::array<uint8_t, 640> states{};
    states.fill(255);
    states[5] = 0;  // switched off
    BipolarPair missing, good;
    missing.first = 0;
    missing.second = 5;
    missing.SetName("A01 - A06");
    good.first = 1;
    good.second = 0;
    good.SetName("A02 - A01");
    const TraceLayout layout = Layout({0}, {}, {missing, good}, states.data());
    ASSERT_EQ(layout.NTraces(), 3);
    EXPECT_EQ(layout.Labels(), (std::vector<std::string>{"A01", "", "A02 - A01"}));
    EXPECT_FALSE(layout.Drawn(1));
    EXPECT_TRUE(layout.Drawn(2));

    FakeChannels channels({0, 1});
    const auto& list = channels.Block({{100, 100}, {30, 30}}, {0, 0});
    TraceDeriver deriver;
    DisplayFilter filter;
    filter.Rebuild(3, 0, 0, 2048);
    deriver.Read(list.data(), 3, 1, layout);
    deriver.Finish(layout, filter);
    EXPECT_EQ(deriver.Row(0)[1], 100);
    EXPECT_EQ(deriver.Row(1)[1], 0);
    EXPECT_EQ(deriver.Row(2)[1], 30 - 100);
}

TEST_F(RenderFixture, FilterChangesRestartTracesAtTheirFirstValue) {
    Start(Layout({0}), 2048, 8);
    FakeChannels channels({0});
    Draw(channels, {{500, 500, 500}});
    filter_.SetHighPass(3, 2048);
    Draw(channels, {{700, 900, 1100}});
    EXPECT_EQ(deriver_.Row(0)[0], 0);
    // Drawn on the centre line: with the high-pass on the zero line is 0.
    const int y0 = renderer_.CentreY(0, renderer_.Band(params_));
    const int x0 = static_cast<int>(2 * 100 / (2048 * 8));
    EXPECT_EQ(renderer_.Ring().Write().image.pixel(x0, y0), ToRgb(kColours[0]));

    // A low-pass change (the high-pass off again) starts at the input itself.
    filter_.SetLowPass(4, 2048);
    filter_.SetHighPass(0, 2048);
    Draw(channels, {{1234, 1300, 1500}});
    EXPECT_EQ(deriver_.Row(0)[0], 1234);
}

class ZeroLines : public RenderFixture, public testing::WithParamInterface<bool> {};

TEST_P(ZeroLines, SweepRetakesAtEachScreenScrollKeepsUntilZero) {
    const bool scrolling = GetParam();
    // 10 samples per screen; blocks of five end exactly at the screen's end.
    Start(Layout({0}), 10, 1);
    renderer_.SetScrolling(scrolling);
    FakeChannels channels({0}, 10, 10);
    Draw(channels, {{5, 5, 5, 5, 5, 5}});
    EXPECT_EQ(renderer_.Zero()[0], 5);
    Draw(channels, {{5, 7, 7, 7, 7, 7}});
    EXPECT_EQ(renderer_.Zero()[0], scrolling ? 5 : 7);
    Draw(channels, {{7, 9, 9, 9, 9, 9}});
    EXPECT_EQ(renderer_.Zero()[0], scrolling ? 5 : 7);
    renderer_.RequestZero();
    Draw(channels, {{9, 9, 9}});
    EXPECT_EQ(renderer_.Zero()[0], 9);
}

INSTANTIATE_TEST_SUITE_P(Modes, ZeroLines, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "Scrolling" : "Sweeping";
                         });

TEST_F(RenderFixture, ABlockEndingAtTheScreensEndIsDrawnOnBothPages) {
    Start(Layout({0}), 10, 1);
    params_.scaleCounts = 10;
    FakeChannels channels({0}, 10, 10);
    EXPECT_FALSE(Draw(channels, {{5, 5, 5, 5, 5, 5}}));  // first block: no timer yet
    EXPECT_TRUE(Draw(channels, {{5, 7, 7, 7, 7, 7}}));
    ASSERT_EQ(renderer_.Ring().Count(), 2);
    EXPECT_EQ(renderer_.Pos(), 0);
    const int band = renderer_.Band(params_);
    const int y0 = renderer_.CentreY(0, band);
    const QImage& first = renderer_.Ring().Read().image;
    const QImage& second = renderer_.Ring().AfterRead().image;
    // Page one ends with 7 against the zero line 5; page two starts on its zero line, 7.
    EXPECT_EQ(first.pixel(100, y0 + (5 - 7) * band / 10), ToRgb(kColours[0]));
    EXPECT_EQ(second.pixel(0, y0), ToRgb(kColours[0]));
    EXPECT_EQ(renderer_.Ring().Read().drawnTo, 100);
}

TEST_F(RenderFixture, StatusEndingBeforeTheDataIsSplitFromWhatExists) {
    Start(Layout({0}), 10, 1);
    // Status at the same rate but one value short in the block that ends the screen.
    FakeChannels channels({0}, 10, 10);
    Draw(channels, {{1, 1, 1, 1, 1, 1}}, {0, 0, 0, 0, 0, 0});
    Draw(channels, {{1, 1, 1, 1, 1, 1}}, {0, 0, 0, 0, 0});
    EXPECT_EQ(renderer_.Ring().Count(), 2);
    EXPECT_EQ(renderer_.Ring().Read().drawnTo, 100);  // the page can be shown in full
    Draw(channels, {{1, 1, 1}}, {0, 0, 0, 0});
    EXPECT_EQ(renderer_.Ring().Count(), 2);
}

TEST_F(RenderFixture, RefreshWaitsForDataAndCopiesAtTheClocksPace) {
    Start(Layout({0}), 100, 1);  // one sample per column
    FakeChannels channels({0}, 100, 100);
    std::vector<int32_t> block(21, 0);
    Draw(channels, {block});
    EXPECT_EQ(renderer_.Refresh(1000), TraceRenderer::Refreshed::Nothing);  // clock starts
    EXPECT_EQ(renderer_.Refresh(1500), TraceRenderer::Refreshed::Nothing);  // column 50 not drawn
    EXPECT_EQ(renderer_.ShownX(), 0);
    Draw(channels, {std::vector<int32_t>(41, 0)});
    EXPECT_EQ(renderer_.Refresh(1500), TraceRenderer::Refreshed::Drawn);
    EXPECT_EQ(renderer_.ShownX(), 50);
    const QImage& page = renderer_.Ring().Read().image;
    for (int x : {0, 10, 49}) EXPECT_EQ(renderer_.Screen().pixel(x, 20), page.pixel(x, 20));
    EXPECT_EQ(renderer_.Screen().pixel(50, 20), ToRgb(TraceRenderer::kCursor));
    // The first sample of the page carries a time mark down to half the height.
    EXPECT_EQ(page.pixel(0, 5), ToRgb(TraceRenderer::kGrey));
    EXPECT_NE(page.pixel(0, 150), ToRgb(TraceRenderer::kGrey));
    // The window shows the screen 30 pixels in.
    EXPECT_EQ(renderer_.Window().pixel(30 + 40, 20), renderer_.Screen().pixel(40, 20));
}

// Columns the sweep has not reached show the background from the start,
// never the window's own grey, in the pages too.
TEST_F(RenderFixture, WhatTheSweepHasNotReachedShowsTheBackground) {
    const uint32_t blue = 0x00804020;
    ViewColors colours = Colours();
    colours.background = blue;
    layout_ = Layout({0});
    renderer_.SetColors(colours);
    renderer_.SetRate(100, 1);
    renderer_.Resize(130, 200);
    renderer_.SetLayout(layout_);
    filter_.Rebuild(layout_.NTraces(), 0, 0, 100);
    // Every pixel of the window's column x, for y in the plot.
    const auto column = [&](const QImage& image, int x) {
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); ++y) seen.insert(image.pixel(x, y));
        return seen;
    };
    const std::set<QRgb> background = {ToRgb(blue)};
    EXPECT_EQ(column(renderer_.Window(), 129), background) << "after a resize";

    FakeChannels channels({0}, 100, 100);
    Draw(channels, {std::vector<int32_t>(21, 0)});
    EXPECT_EQ(column(renderer_.Ring().Write().image, 60), background) << "a new page";
    renderer_.Refresh(1000);
    ASSERT_EQ(renderer_.Refresh(1150), TraceRenderer::Refreshed::Drawn);
    EXPECT_EQ(column(renderer_.Window(), 129), background) << "right of the sweep";

    // A new background reaches a window that shows nothing yet.
    colours.background = 0x00000080;
    renderer_.Resize(130, 200);
    renderer_.SetColors(colours);
    EXPECT_EQ(column(renderer_.Window(), 129), std::set<QRgb>{ToRgb(0x00000080)})
        << "new colours before any signal";
}

TEST_F(RenderFixture, ScrollingShiftsTheScreenLeft) {
    Start(Layout({0}), 100, 1);
    renderer_.SetScrolling(true);
    FakeChannels channels({0}, 100, 100);
    Draw(channels, {std::vector<int32_t>(61, 0)});
    renderer_.Refresh(1000);
    ASSERT_EQ(renderer_.Refresh(1300), TraceRenderer::Refreshed::Drawn);
    // Columns 0 ... 29 of the page now sit at the right edge.
    const QImage& page = renderer_.Ring().Read().image;
    EXPECT_EQ(renderer_.Screen().pixel(70, 5), page.pixel(0, 5));  // the time mark
}

// What a scrolling view goes through; the same steps for both renderers.
struct ScrollStep {
    enum Kind { Block, Refresh, Resize, Zero, Reset, Trigger, Stop } kind;
    int a = 0;  // samples, clock in ms, width, trigger strip on
    int b = 0;  // height
};

struct ScrollCase {
    const char* name;
    int rate;  // with 1 s per screen
    std::vector<ScrollStep> steps;
};

// `rounds` blocks of `samples`, each followed by a refresh `ms` later.
std::vector<ScrollStep> Rounds(int rounds, int samples, int ms, int& clock) {
    std::vector<ScrollStep> steps;
    for (int i = 0; i < rounds; ++i) {
        clock += ms;
        steps.push_back({ScrollStep::Block, samples});
        steps.push_back({ScrollStep::Refresh, clock});
    }
    return steps;
}

std::vector<ScrollStep> operator+(std::vector<ScrollStep> a, const std::vector<ScrollStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<ScrollCase> ScrollCases() {
    using S = ScrollStep;
    std::vector<ScrollCase> cases;
    int t = 1000;
    // 100 samples per screen, one per column: blocks of 7 run over the page's
    // end at a different column each time, and the ring's pages are reused.
    cases.push_back(
        {"BlocksNotDividingTheWidth", 100, std::vector<S>{{S::Refresh, t}} + Rounds(60, 7, 70, t)});
    t = 1000;
    // Many samples per column.
    cases.push_back(
        {"DenseSamples", 2048, std::vector<S>{{S::Refresh, t}} + Rounds(80, 41, 20, t)});
    t = 1000;
    cases.push_back(
        {"RefreshWithoutNewData", 100,
         std::vector<S>{{S::Refresh, t}} + Rounds(5, 9, 90, t) +
             std::vector<S>{{S::Refresh, t}, {S::Refresh, t + 50}, {S::Refresh, t + 90}} +
             Rounds(5, 9, 90, t)});
    t = 1000;
    // The display falls two and a half pages behind, then catches up at once.
    std::vector<S> lagging{{S::Refresh, t}};
    for (int i = 0; i < 9; ++i) lagging.push_back({S::Block, 30});
    lagging.push_back({S::Refresh, t += 2500});
    cases.push_back({"OneRefreshOverSeveralPages", 100, lagging + Rounds(20, 11, 110, t)});
    t = 1000;
    std::vector<S> resized = std::vector<S>{{S::Refresh, t}} + Rounds(15, 13, 130, t);
    resized.push_back({S::Resize, 171, 150});
    resized = resized + std::vector<S>{{S::Refresh, t += 10}} + Rounds(25, 13, 130, t);
    cases.push_back({"Resize", 100, resized});
    t = 1000;
    cases.push_back({"ZeroAndReset", 100,
                     std::vector<S>{{S::Refresh, t}} + Rounds(12, 8, 80, t) +
                         std::vector<S>{{S::Zero}} + Rounds(6, 8, 80, t) +
                         std::vector<S>{{S::Reset}} + Rounds(12, 8, 80, t)});
    t = 1000;
    // The bands, and with them the labels, move when the strip comes and goes.
    cases.push_back({"TriggerStripOnAndOff", 100,
                     std::vector<S>{{S::Refresh, t}} + Rounds(12, 9, 90, t) +
                         std::vector<S>{{S::Trigger, 0}} + Rounds(12, 9, 90, t) +
                         std::vector<S>{{S::Trigger, 1}} + Rounds(12, 9, 90, t)});
    t = 1000;
    std::vector<S> stopped = std::vector<S>{{S::Refresh, t}} + Rounds(14, 10, 100, t);
    stopped.push_back({S::Stop});
    stopped = stopped + Rounds(3, 0, 100, t);
    cases.push_back(
        {"StopAndGoAgain", 100, stopped + Rounds(1, 10, 100, t) + Rounds(20, 10, 100, t)});
    return cases;
}

// Two renderers of a scrolling view fed the same blocks: the reference moves
// every pixel and composes the whole window at every refresh; the other slides
// over `slack` spare columns.
class ScrollPicture : public RenderFixture, public testing::WithParamInterface<int> {
  protected:
    void Begin(int rate) {
        reference_ = std::make_unique<TraceRenderer>();
        scrolled_ = std::make_unique<TraceRenderer>();
        reference_->SetScrollSlack(0);
        scrolled_->SetScrollSlack(GetParam());
        for (TraceRenderer* r : {reference_.get(), scrolled_.get()}) {
            r->SetColors(Colours());
            r->SetRate(rate, 1);
            r->Resize(130, 200);
            r->SetLayout(layout_);
            r->SetScrolling(true);
        }
        filter_.Rebuild(layout_.NTraces(), 0, 0, rate);
        channels_ = std::make_unique<FakeChannels>(std::vector<int>{0, 1, 2}, rate, rate);
    }

    void Apply(const ScrollStep& step) {
        for (TraceRenderer* r : {reference_.get(), scrolled_.get()}) {
            switch (step.kind) {
                case ScrollStep::Refresh:
                    r->Refresh(step.a);
                    break;
                case ScrollStep::Resize:
                    r->Resize(step.a, step.b);
                    break;
                case ScrollStep::Zero:
                    r->RequestZero();
                    break;
                case ScrollStep::Reset:
                    r->RequestReset();
                    break;
                case ScrollStep::Stop:
                    r->ReleasePages();
                    break;
                default:
                    break;
            }
        }
        if (step.kind == ScrollStep::Trigger) params_.showTrigger = step.a != 0;
        if (step.kind == ScrollStep::Block && step.a > 0) DrawBoth(step.a);
    }

    // A signal of three traces and a status word, each block starting with
    // the value before its new ones.
    void DrawBoth(int samples) {
        std::vector<std::vector<int32_t>> values(3);
        std::vector<int32_t> status;
        for (int64_t i = sample_ - 1; i < sample_ + samples; ++i) {
            for (int c = 0; c < 3; ++c) {
                values[c].push_back(static_cast<int32_t>(250 * std::sin(0.21 * i + c) +
                                                         (i * 37 + c * 11) % 90 + 1000 * c));
            }
            status.push_back(static_cast<int32_t>((i / 13) % 4));
        }
        sample_ += samples;
        const auto& list = channels_->Block(values, status);
        deriver_.Read(list.data(), static_cast<int>(list.size()), samples, layout_);
        deriver_.Finish(layout_, filter_);
        for (TraceRenderer* r : {reference_.get(), scrolled_.get()}) {
            r->DrawBlock(deriver_, params_, filter_.HighPass().Active());
        }
    }

    std::unique_ptr<TraceRenderer> reference_;
    std::unique_ptr<TraceRenderer> scrolled_;
    std::unique_ptr<FakeChannels> channels_;
    int64_t sample_ = 1;
};

TEST_P(ScrollPicture, EqualsAFullRedrawAfterEveryStep) {
    for (const ScrollCase& c : ScrollCases()) {
        SCOPED_TRACE(c.name);
        params_ = DrawParams();
        layout_ = Layout({0, 1, 2});
        Begin(c.rate);
        bool tracesShown = false;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            Apply(c.steps[i]);
            const QImage& want = reference_->Window();
            const QImage& got = scrolled_->Window();
            ASSERT_EQ(got.size(), want.size());
            for (int y = 0; y < want.height(); ++y) {
                for (int x = 0; x < want.width(); ++x) {
                    ASSERT_EQ(got.pixel(x, y), want.pixel(x, y)) << x << "," << y;
                    tracesShown = tracesShown || want.pixel(x, y) == ToRgb(kColours[1]);
                }
            }
            ASSERT_EQ(scrolled_->TakeDirty(), reference_->TakeDirty());
        }
        EXPECT_TRUE(tracesShown);
    }
}

// Spare columns: sliding back at nearly every refresh, now and then, never.
INSTANTIATE_TEST_SUITE_P(Slack, ScrollPicture, testing::Values(1, 13, 97, 4096));

TEST(ScrollImage, ACopyOutlivesTheImageAndScrollingMovesTheColumnsLeft) {
    test::App();
    for (int slack : {0, 2, 5}) {
        SCOPED_TRACE(slack);
        ScrollImage image;
        image.Reset(4, 2, slack, 0);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) image.Row(y)[x] = static_cast<QRgb>(10 * y + x);
        }
        image.ScrollLeft(3);
        // The column that slid into place; the three after it are the caller's to draw.
        EXPECT_EQ(image.Image().pixel(0, 1) & 0xFFFFFF, 13u);
        const QImage kept = image.Image();
        image.Reset(8, 8, slack, 0);
        EXPECT_EQ(kept.pixel(0, 1) & 0xFFFFFF, 13u);
    }
}

TEST_F(RenderFixture, StopReleasesThePagesAndTheNextBlockStartsAgain) {
    Start(Layout({0}), 100, 1);
    FakeChannels channels({0}, 100, 100);
    Draw(channels, {std::vector<int32_t>(21, 0)});
    renderer_.ReleasePages();
    EXPECT_EQ(renderer_.Refresh(1000), TraceRenderer::Refreshed::StopTimer);
    EXPECT_TRUE(renderer_.Ring().Empty());
    EXPECT_FALSE(Draw(channels, {std::vector<int32_t>(21, 0)}));
    EXPECT_EQ(renderer_.Ring().Count(), 1);
}

// A marker is a tick through the trigger strip where its sample is drawn;
// one whose sample was drawn before it came is ticked where drawing goes on;
// one still ahead waits; a stop lets the waiting ones go.
TEST_F(RenderFixture, MarkersAreTickedWhereTheirSamplesAreDrawn) {
    Start(Layout({0}), 100, 1);  // one sample per column
    FakeChannels channels({0}, 100, 100);
    const auto ticks = [&] {
        std::vector<int> columns;
        const QImage& page = renderer_.Ring().Write().image;
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixel(x, page.height() - 1) == ToRgb(TraceRenderer::kMarker)) {
                columns.push_back(x);
            }
        }
        return columns;
    };
    const std::vector<int32_t> block(21, 0);  // the value before, then 20 new ones

    renderer_.AddMarker(10, "stimulus 1");
    renderer_.AddMarker(30, "ahead");
    Draw(channels, {block}, {}, 0);  // samples 0 ... 19 at columns 1 ... 20
    EXPECT_EQ(ticks(), (std::vector<int>{11}));

    renderer_.AddMarker(5, "late");
    Draw(channels, {block}, {}, 20);  // samples 20 ... 39 at columns 21 ... 40
    EXPECT_EQ(ticks(), (std::vector<int>{11, 20, 31}));

    renderer_.AddMarker(60, "never drawn");
    renderer_.ReleasePages();
    Draw(channels, {std::vector<int32_t>(61, 0)}, {}, 0);
    EXPECT_TRUE(ticks().empty());
}

TEST_F(RenderFixture, WithoutTracesOnlyBackgroundMarksAndTriggerStrip) {
    Start(Layout({}), 100, 1);
    FakeChannels channels({}, 100, 100);
    const auto& list = channels.Block({}, std::vector<int32_t>(41, 0x0003));
    deriver_.Read(list.data(), 1, 40, layout_);
    deriver_.Finish(layout_, filter_);
    renderer_.DrawBlock(deriver_, params_, false);
    std::set<QRgb> seen;
    const QImage& page = renderer_.Ring().Write().image;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x <= 40; ++x) seen.insert(page.pixel(x, y));
    }
    std::set<QRgb> allowed = {ToRgb(kBackground), ToRgb(TraceRenderer::kGrey),
                              ToRgb(TriggerStrip::kInactive)};
    for (uint32_t c : Colours().trigColors) allowed.insert(ToRgb(c));
    for (QRgb c : seen) EXPECT_TRUE(allowed.count(c)) << std::hex << c;
}

TEST(TriggerStrip, RowsColoursAndRunsWithTheDefaultActiveLevels) {
    test::App();
    QImage image(60, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::array<uint32_t, 16> colours{};
    for (int i = 0; i < 16; ++i) colours[i] = 0x00000080 + static_cast<uint32_t>(i);
    std::vector<uint16_t> s(20, 0x0000);
    std::fill(s.begin() + 10, s.end(), 0xFFFF);
    TriggerStrip::Params p;
    p.bottom = 100;
    p.perScreen = 100;
    p.plotWidth = 50;  // two samples per column
    p.trigAct = 0xFFFC;
    p.colors = &colours;
    TriggerStrip::Draw(image, s.data(), static_cast<int>(s.size()), p);
    const QRgb grey = ToRgb(TriggerStrip::kInactive);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const int y = 100 - 52 + 3 * i + 2 * (i / 8);
        EXPECT_EQ(TriggerStrip::RowY(100, i), y);
        // Lines at 0: inputs 0 and 1 are active low; at 1: inputs 2 ... 15 active high.
        const QRgb low = i < 2 ? ToRgb(colours[i]) : grey;
        const QRgb high = i < 2 ? grey : ToRgb(colours[i]);
        for (int row : {y, y + 1}) {
            EXPECT_EQ(image.pixel(1, row), low);
            EXPECT_EQ(image.pixel(7, row), high);
            // The last sample is in the column right after the last filled: nothing.
            EXPECT_EQ(image.pixel(9, row), qRgb(255, 255, 255));
        }
        EXPECT_EQ(image.pixel(1, y + 2), qRgb(255, 255, 255));
    }
}

}  // namespace
}  // namespace ondrix
