// The live view's reading of the engine's buffers, against the stepped
// simulator: every derived sample is compared with the simulator's values.

#include <gtest/gtest.h>

#include <map>

#include "dsp/DisplayFilter.h"
#include "engine/EngineTestSupport.h"
#include "views/TraceDeriver.h"
#include "views/TraceLayout.h"
#include "views/TraceRenderer.h"
#include "views/ViewTestSupport.h"

namespace ondrix {
namespace {

using test::ExpectedValue;
using test::SimEngine;

TEST(TraceEndToEnd, DerivedTracesEqualTheSimulatorsValuesInEveryCycle) {
    test::App();
    SimEngine e(4);
    e.Settle();
    e.SwitchOn({0, 1, 5, 256});
    e.Go(8, 2);

    // A01, A06 and EXG1 against A02, and the pair A01 - A06.
    std::array<uint8_t, 640> display{}, reference{};
    display[0] = display[5] = display[256] = 255;
    reference[1] = 255;
    BipolarPair pair;
    pair.first = 0;
    pair.second = 5;
    ChannelSet set;
    set.count = 8;
    set.exg = true;
    set.available = set.active = e.engine.ChannelStateMap().data();
    TraceLayout layout;
    layout.Build(display.data(), reference.data(), {pair}, true, set);
    ASSERT_EQ(layout.NTraces(), 4);

    DisplayFilter filter;
    filter.Rebuild(layout.NTraces(), 0, 0, 2048);
    TraceDeriver deriver;
    TraceRenderer renderer;
    renderer.Resize(830, 400);
    renderer.SetLayout(layout);
    std::map<int, int> slotOf;  // position -> frame word
    {
        std::lock_guard lock(e.engine.DataLock());
        const ChannelList& list = e.engine.Channels();
        for (int i = 0; i < list.Count(); ++i) slotOf[list[i].id] = list[i].slot;
    }
    const auto value = [&](int position, int64_t frame) {
        return ExpectedValue(slotOf.at(position), frame);
    };

    int64_t checked = 0;
    int64_t blocks = 0;
    bool first = true;
    // Uneven cycles; one that finds nothing new waits for the driver's next frames.
    for (int64_t frames : {41, 40, 41, 1, 0, 203, 40}) {
        const int64_t from = e.NextFrame();
        e.sim.step(frames);
        e.engine.Cycle();
        const int64_t delivered = e.NextFrame() - from;
        if (delivered == 0) continue;
        {
            std::lock_guard lock(e.engine.DataLock());
            const ChannelList& list = e.engine.Channels();
            deriver.Read(list.Data(), list.Count(), static_cast<int>(delivered), layout);
        }
        deriver.Finish(layout, filter);
        ASSERT_EQ(deriver.DataCount(), delivered + 1);
        ASSERT_EQ(deriver.StatusCount(), delivered + 1);
        for (int64_t j = 0; j <= delivered; ++j) {
            // Value 0 repeats the previous block's last (a copy of the first after Go).
            const int64_t f = j == 0 ? (first ? from : from - 1) : from + j - 1;
            const int32_t ref = value(1, f);
            EXPECT_EQ(deriver.Row(0)[j], value(0, f) - ref) << "frame " << f;
            EXPECT_EQ(deriver.Row(1)[j], value(5, f) - ref) << "frame " << f;
            EXPECT_EQ(deriver.Row(2)[j], value(256, f) - ref) << "frame " << f;
            EXPECT_EQ(deriver.Row(3)[j], value(0, f) - value(5, f)) << "frame " << f;
            EXPECT_EQ(deriver.Status()[j], ExpectedValue(1, f) & 0xFFFF) << "frame " << f;
            ++checked;
        }
        renderer.DrawBlock(deriver, DrawParams{}, false);
        ++blocks;
        first = false;
    }
    EXPECT_GT(checked, 300);
    // Screen positions advance by the new values only.
    EXPECT_EQ(renderer.Pos(), checked - blocks);
}

}  // namespace
}  // namespace ondrix
