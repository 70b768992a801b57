/*
 * Tests binding, opening, polling and closing of the amplifier driver against fake driver
 * libraries and against the simulator library. Each fake variant lacks one entry point and logs
 * every call it receives. Bind resolves the entry points in a fixed order and reports the first
 * one that is missing. Open, Poll and Close are checked through the fake's call log, and a run
 * through the simulator checks the words written into the caller's ring.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/AmplifierDriver.h"
#include "platform/ErrorText.h"
#include "support/SimLibrary.h"

namespace ondrix {
namespace {

// Each variant is its own shared library, named after the entry point it lacks, or "full" when it
// has them all.
std::string Fake(const std::string& variant) {
    return ONDRIX_BIN_DIR "/FakeDriver_" + variant + ".so";
}

// The test controls of a fake driver library, reached through its own handle.
struct FakeControls {
    // Opening the path the driver also binds gives the library that is already loaded, so the log
    // and pointer set here are the ones the driver's calls see. RTLD_LOCAL keeps its symbols out
    // of the global namespace.
    explicit FakeControls(const std::string& path) {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        log = reinterpret_cast<const char* (*)()>(dlsym(handle, "FAKE_LOG"));
        reset = reinterpret_cast<void (*)(int)>(dlsym(handle, "FAKE_RESET"));
        setPointer = reinterpret_cast<void (*)(unsigned)>(dlsym(handle, "FAKE_SET_POINTER"));
    }
    ~FakeControls() { dlclose(handle); }
    void* handle;
    const char* (*log)();
    void (*reset)(int);
    void (*setPointer)(unsigned);
};

// The source file is readable but is no library, so it fails like a missing path. USB_WRITE counts
// as bound whenever binding got past it, even if a later entry point is missing. The variant
// lacking both USB_WRITE and CLOSE_DRIVER names USB_WRITE, the earlier one. With first false
// everything binds, yet opening is refused.
TEST(AmplifierDriverTest, BindReportsTheFirstMissingPieceInOrder) {
    const struct {
        std::string path;
        bool first;
        const char* error;
        bool usbWriteBound;
    } cases[] = {
        {"/nonexistent/Labview_DLL.so", true, "Drivers are not present", false},
        {ONDRIX_TEST_DATA "/../AmplifierDriverTest.cpp", true, "Drivers are not present", false},
        {Fake("OPEN_DRIVER_ASYNC"), true, "No OPEN_DRIVER_ASYNC", false},
        {Fake("USB_WRITE"), true, "No USB_WRITE", false},
        {Fake("READ_MULTIPLE_SWEEPS"), true, "No READ_MULTIPLE_SWEEPS", true},
        {Fake("READ_POINTER"), true, "No READ_POINTER", true},
        {Fake("CLOSE_DRIVER_ASYNC"), true, "No CLOSE_DRIVER_ASYNC", true},
        // Never called, yet required.
        {Fake("CLOSE_DRIVER"), true, "No CLOSE_DRIVER", true},
        {Fake("USB_WRITE_CLOSE_DRIVER"), true, "No USB_WRITE", false},
        // A second instance binds everything but may not open.
        {Fake("full"), false, "Not first instance", true},
        {test::SimLibrary::Path(), false, "Not first instance", true},
        {Fake("full"), true, "", true},
        {test::SimLibrary::Path(), true, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        AmplifierDriver driver;
        EXPECT_EQ(driver.Bind(c.path, c.first), c.error);
        EXPECT_EQ(driver.CanOpen(), std::string(c.error).empty());
        EXPECT_EQ(driver.UsbWriteBound(), c.usbWriteBound);
        EXPECT_FALSE(driver.IsOpen());
    }
}

// The second Bind fails at loading, and the slots filled by the first must not survive it, or
// CanOpen would stay true.
TEST(AmplifierDriverTest, RebindingAfterAFailureClearsTheOldSlots) {
    AmplifierDriver driver;
    ASSERT_EQ(driver.Bind(Fake("full"), true), "");
    EXPECT_EQ(driver.Bind("/nonexistent/Labview_DLL.so", true), "Drivers are not present");
    EXPECT_FALSE(driver.CanOpen());
    EXPECT_FALSE(driver.UsbWriteBound());
}

TEST(AmplifierDriverTest, OpenPollCloseTalkToTheDriverInOrder) {
    FakeControls fake(Fake("full"));
    AmplifierDriver driver;
    ASSERT_EQ(driver.Bind(Fake("full"), true), "");
    fake.reset(7);
    std::vector<uint32_t> ring(AmplifierDriver::kRingWords);
    driver.Open(ring.data());
    EXPECT_TRUE(driver.IsOpen());
    EXPECT_EQ(driver.Handle(), 7);
    // Opening writes command byte 0, starts reading sweeps into the ring with a byte count of
    // 0x1000000, then writes 255, all with the handle 7 that open returned.
    EXPECT_STREQ(fake.log(), "open;write 7 0;sweeps 7 0x1000000;write 7 255;");

    // The pointer moves at once: one read.
    fake.reset(7);
    fake.setPointer(0x1000);
    // The driver reports bytes and Poll returns words. 0x1000 bytes over 4 is 0x400 words, which
    // differs from the 0 passed in, so one read is enough.
    EXPECT_EQ(driver.Poll(0), 0x400u);
    EXPECT_STREQ(fake.log(), "pointer 7;");

    // It never moves: ten reads, waits only between them.
    fake.reset(7);
    fake.setPointer(0x1000);
    int waits = 0;
    driver.SetPollWait([&] { ++waits; });
    // The pointer equals the 0x400 passed in on every try, so Poll gives up and returns that same
    // value.
    EXPECT_EQ(driver.Poll(0x400), 0x400u);
    EXPECT_EQ(waits, AmplifierDriver::kPollTries - 1);
    std::string tenReads;
    for (int i = 0; i < AmplifierDriver::kPollTries; ++i) tenReads += "pointer 7;";
    EXPECT_EQ(fake.log(), tenReads);

    // It moves on the third read.
    fake.reset(7);
    waits = 0;
    // The wait runs after the first and the second read. The second wait moves the pointer to
    // 0x2000 bytes, so the third read returns 0x800 words.
    driver.SetPollWait([&] {
        if (++waits == 2) fake.setPointer(0x2000);
    });
    EXPECT_EQ(driver.Poll(0), 0x800u);
    EXPECT_STREQ(fake.log(), "pointer 7;pointer 7;pointer 7;");

    fake.reset(7);
    driver.Close();
    EXPECT_FALSE(driver.IsOpen());
    EXPECT_EQ(driver.Handle(), -1);
    // Closing writes command byte 0 before the asynchronous close, the plain close entry point is
    // not called, and the handle goes back to -1.
    EXPECT_STREQ(fake.log(), "write 7 0;close_async 7;");
    driver.Close();  // already closed: nothing more
    EXPECT_STREQ(fake.log(), "write 7 0;close_async 7;");
}

TEST(AmplifierDriverTest, FailedOpenThrowsAndStaysClosed) {
    FakeControls fake(Fake("full"));
    AmplifierDriver driver;
    ASSERT_EQ(driver.Bind(Fake("full"), true), "");
    fake.reset(-1);
    std::vector<uint32_t> ring(AmplifierDriver::kRingWords);
    try {
        driver.Open(ring.data());
        FAIL() << "no error";
    } catch (const ErrorText& e) {
        EXPECT_STREQ(e.what(), "Driver not opened!");
    }
    EXPECT_FALSE(driver.IsOpen());
    // After an open result of -1, nothing is written and no sweep read is started.
    EXPECT_STREQ(fake.log(), "open;");

    AmplifierDriver unbound;
    EXPECT_THROW(unbound.Open(ring.data()), ErrorText);
}

TEST(AmplifierDriverTest, ReadsFramesFromTheSimulator) {
    test::SimLibrary& sim = test::SimLibrary::Instance();
    sim.Reset();
    AmplifierDriver driver;
    ASSERT_EQ(driver.Bind(test::SimLibrary::Path(), true), "");
    auto ring = std::make_unique<uint32_t[]>(AmplifierDriver::kRingWords);
    driver.Open(ring.get());
    const int64_t first = sim.Frame();
    driver.SetPollWait([&] { sim.step(3); });
    const uint32_t p = driver.Poll(0);
    ASSERT_EQ(p, 3u * 258);  // mode 4: 258 words per frame
    for (int f = 0; f < 3; ++f) {
        for (int w = 0; w < 258; ++w) {
            ASSERT_EQ(ring[f * 258 + w], sim.Word(w, first + f)) << "frame " << f << " word " << w;
        }
    }
    EXPECT_EQ(ring[0], 0xFFFFFF00u);

    driver.Close();
    // Closed: the simulator stops writing into the ring.
    sim.step(5);
    // While closed, stepping does not advance the simulator's frame count. The ring, zeroed by
    // make_unique, stays zero past the three frames read.
    EXPECT_EQ(sim.Frame(), first + 3);
    EXPECT_EQ(ring[3 * 258], 0u);

    // Reopened, it writes from the start of the ring again and the frame count goes on.
    driver.Open(ring.get());
    sim.step(1);
    EXPECT_EQ(driver.Poll(0), 258u);
    // Word 1 of ring frame 0 now comes from frame first + 3, since the five steps taken while
    // closed produced no frames.
    EXPECT_EQ(ring[1], sim.Word(1, first + 3));
    driver.Close();
}

}  // namespace
}  // namespace ondrix
