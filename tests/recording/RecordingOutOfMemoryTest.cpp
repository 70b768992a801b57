// Go when the records of a recording cannot be allocated: it stops and says
// so, as when the channel buffers cannot be allocated, instead of ending the
// program with an exception.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "recording/RecordingRig.h"
#include "support/TempFolder.h"

// While set, the next array allocation of at least this many bytes fails
// (0 = none). The engine's sample block is allocated without exceptions and
// is not affected.
static std::atomic<std::size_t> gFailArrayFrom{0};

// Every array form is replaced over malloc and free, so what one allocates
// another releases (a sanitizer checks that they match).
void* operator new[](std::size_t size) {
    std::size_t limit = gFailArrayFrom.load();
    if (limit != 0 && size >= limit && gFailArrayFrom.compare_exchange_strong(limit, 0)) {
        throw std::bad_alloc();
    }
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size != 0 ? size : 1);
}

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace ondrix::test {
namespace {

constexpr int kMode = 4;  // 2048 Hz
constexpr int kCycle = 512;
// Four slots of a 10-s record of two electrodes, a touchproof and the status
// signal take about 1 MB; nothing else Go allocates comes near.
constexpr std::size_t kRecordSlotsAtLeast = 512 * 1024;

TEST(RecordingOutOfMemory, GoStopsAndSaysSoThenRecordsOnceThereIsMemory) {
    AcqAndTrigSettings acq;
    acq.FrameLen = 10000;
    acq.PostTrig = 10000;
    TempFolder folder;
    const std::string path = folder / "memory.bdf";
    RecordingRig rig(kMode, acq, {0, 5, 256}, 232, 8, RecordingRig::Batches::Direct);
    ASSERT_TRUE(rig.CreateFile(path));

    gFailArrayFrom = kRecordSlotsAtLeast;
    EXPECT_EQ(rig.session.Go(), AcquisitionSession::GoResult::NoMemory);
    EXPECT_EQ(gFailArrayFrom.exchange(0), 0u) << "no allocation of the records was tried";
    EXPECT_EQ(Texts(rig.enginePrompt.Shown()),
              std::vector<std::string>{"No memory for channel buffer"});
    EXPECT_FALSE(rig.control.Running());
    EXPECT_TRUE(rig.host.panelEnabled) << "the layout must stay changeable";
    EXPECT_FALSE(rig.file.IsSetUp());
    EXPECT_EQ(rig.file.RecordCount(), 0);

    // Go again with memory: set up afresh, one whole record is written.
    rig.enginePrompt.Clear();
    ASSERT_TRUE(rig.Go());
    rig.session.ManualWrite();
    for (int j = 0; j < 50 && rig.file.RecordCount() < 1; ++j) rig.Cycle(kCycle);
    ASSERT_EQ(rig.file.RecordCount(), 1);
    rig.Stop(kCycle);
    const int64_t records = rig.file.RecordCount();
    rig.file.Close();
    const WrittenFile written(path);
    EXPECT_EQ(std::atoll(written.RecordCountField().c_str()), records);
    // Annotations, three channels and the status signal, 20480 samples each.
    EXPECT_EQ(written.DataBytes(), records * (64 + 4 * 20480) * 3);
    EXPECT_TRUE(rig.enginePrompt.Shown().empty());
}

}  // namespace
}  // namespace ondrix::test
