/*
 * Checks the Outlet against the reference LSL peer, run as a child process. Each test opens an
 * outlet under a per-process name before starting the peer, so the peer's search can find it. It
 * then keeps pushing until Done reports that the peer has ended, and compares the peer's standard
 * output or its binary .values/.times files with what was pushed. SetUp skips the test when the
 * peer binary is absent and gives each test its own temporary directory, which TearDown removes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "LslPeer.h"
#include "lsl/LslClock.h"
#include "lsl/Outlet.h"

namespace ondrix::lsl {
namespace {

using test::LslPeer;
using test::ReadAll;

class OutletPeer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto missing = LslPeer::Missing()) GTEST_SKIP() << *missing;
        // The name joins the process id and the test name, e.g.
        // ondrix-lsl-1234-ListAndInfoSeeTheStream, so concurrent runs and the tests of one run
        // never share output files.
        dir_ = std::filesystem::temp_directory_path() /
               ("ondrix-lsl-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // A name no other run on the machine uses.
    std::string Name(const std::string& what) const {
        // Within one run, names differ only by `what`, so each test passes its own word.
        return "ondrix-test-" + what + "-" + std::to_string(getpid());
    }

    std::filesystem::path dir_;
};

// The listing is matched as one exact substring, so the field order, spelling and JSON number
// formatting must agree with the peer's output.
TEST_F(OutletPeer, ListAndInfoSeeTheStream) {
    StreamInfo info;
    info.name = Name("list");
    info.type = "EEG";
    info.channelCount = 3;
    info.nominalRate = 250;
    info.sourceId = "ondrix-test";
    info.desc = "<channels><channel><label>C3</label></channel></channels>";
    std::string error;
    const auto outlet = Outlet::Open(info, {}, error);
    ASSERT_TRUE(outlet) << error;

    // The peer waits 3 seconds to resolve streams, and timeout(1) bounds the whole run at 20
    // seconds.
    LslPeer list({"list", "--wait", "3"}, 20, dir_ / "list.txt");
    ASSERT_TRUE(list.Started());
    EXPECT_EQ(list.Wait(), 0);
    const std::string listed = list.Output();
    const std::string uid = outlet->Info().uid;
    EXPECT_NE(
        listed.find("\"name\":\"" + info.name +
                    "\",\"type\":\"EEG\",\"channel_count\":3,"
                    "\"nominal_srate\":250,\"channel_format\":1,\"source_id\":\"ondrix-test\","
                    "\"uid\":\"" +
                    uid + "\""),
        std::string::npos)
        << listed;

    // The full info as the peer's inlet has it, <desc> included.
    LslPeer infoPeer({"info", "--name", info.name, "--timeout", "10"}, 20, dir_ / "info.txt");
    EXPECT_EQ(infoPeer.Wait(), 0);
    const std::string full = infoPeer.Output();
    // Each part must appear in the peer's full XML: the uid, the desc label, the data port and the
    // rate printed with thirteen decimals.
    for (const std::string& part :
         {"<uid>" + uid + "</uid>", std::string("<label>C3</label>"),
          "<v4data_port>" + std::to_string(outlet->Info().v4DataPort) + "</v4data_port>",
          std::string("<nominal_srate>250.0000000000000</nominal_srate>")}) {
        EXPECT_NE(full.find(part), std::string::npos) << part << " in\n" << full;
    }
}

// Sample i of the test stream: every channel a different exact function of i.
constexpr int kChannels = 4;
// Taking i modulo 100000 keeps every channel exactly representable as a float, so the checks can
// use exact equality. For example, i=100003 gives 3, -3, 1.5 and 1003 on channels 0 to 3.
float Value(int64_t i, int channel) {
    const float v = static_cast<float>(i % 100000);
    switch (channel) {
        case 0:
            return v;
        case 1:
            return -v;
        case 2:
            return v * 0.5f;
        default:
            return 1000.0f + v;
    }
}

TEST_F(OutletPeer, ReceiveGetsEveryValueAndTimestampAsPushed) {
    StreamInfo info;
    info.name = Name("receive");
    info.type = "EEG";
    info.channelCount = kChannels;
    info.nominalRate = 500;
    info.sourceId = "ondrix-test";
    std::string error;
    const auto outlet = Outlet::Open(info, {}, error);
    ASSERT_TRUE(outlet) << error;

    LslPeer peer({"receive", "--name", info.name, "--seconds", "2", "--out", (dir_ / "rx").string(),
                  "--timeout", "10"},
                 30, dir_ / "receive.txt");
    ASSERT_TRUE(peer.Started());
    // Pushes blocks of 10 samples until the peer has ended: what it gets is
    // the part pushed while it was subscribed.
    const double t0 = LslClock();
    // The stamps vector holds every pushed timestamp in sample order, so row r's expected time is
    // stamps[first + r].
    std::vector<double> stamps;
    int64_t next = 0;
    // Ten samples every 20 ms roughly matches the nominal 500 Hz. Done polls without blocking, so
    // pushing stops soon after the peer exits.
    while (!peer.Done()) {
        std::vector<float> values;
        std::vector<double> times;
        for (int k = 0; k < 10; ++k, ++next) {
            for (int c = 0; c < kChannels; ++c) values.push_back(Value(next, c));
            // Sample i is stamped t0 + i/500; for example, i=250 gets t0 + 0.5.
            times.push_back(t0 + static_cast<double>(next) / 500.0);
        }
        stamps.insert(stamps.end(), times.begin(), times.end());
        ASSERT_TRUE(outlet->Push(values, times));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(peer.Wait(), 0) << peer.Output();
    // The peer's clock probes were answered: it has a correction.
    EXPECT_NE(peer.Output().find("\"time_correction\":"), std::string::npos) << peer.Output();

    const auto times = ReadAll<double>(dir_ / "rx.times");
    const auto values = ReadAll<float>(dir_ / "rx.values");
    ASSERT_FALSE(times.empty());
    ASSERT_EQ(values.size(), times.size() * kChannels);
    // The first sample tells where the peer came in; from there every sample
    // follows without a gap, exactly as pushed.
    const auto first = static_cast<int64_t>(values[0]);
    for (std::size_t r = 0; r < times.size(); ++r) {
        const int64_t i = first + static_cast<int64_t>(r);
        // This check also keeps the stamps index in range.
        ASSERT_LT(i, next);
        // Exact double equality requires the peer to store the pushed times unchanged.
        ASSERT_EQ(times[r], stamps[static_cast<std::size_t>(i)]) << "row " << r;
        for (int c = 0; c < kChannels; ++c) {
            ASSERT_EQ(values[r * kChannels + c], Value(i, c)) << "row " << r << " channel " << c;
        }
    }
    // Dropped counts samples the outlet discarded; a subscriber that keeps reading should cost
    // none.
    EXPECT_EQ(outlet->Dropped(), 0u);
}

// Markers, string and int32: each arrives once, in order, with its timestamp.
TEST_F(OutletPeer, ReceiveGetsStringMarkersAsPushed) {
    StreamInfo info;
    info.name = Name("strings");
    info.type = "Markers";
    info.format = ChannelFormat::String;
    info.sourceId = "ondrix-test";
    std::string error;
    const auto outlet = Outlet::Open(info, {}, error);
    ASSERT_TRUE(outlet) << error;

    LslPeer peer({"receive", "--name", info.name, "--seconds", "1.5", "--timeout", "10"}, 30,
                 dir_ / "receive.txt");
    ASSERT_TRUE(peer.Started());
    int next = 0;
    while (!peer.Done()) {
        // A quote, a line end and a two-byte character travel untouched.
        ASSERT_TRUE(outlet->PushMarker("m\"" + std::to_string(next) + "\n\xc3\xa9", next + 0.25));
        ++next;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(peer.Wait(), 0) << peer.Output();

    std::istringstream lines(peer.Output());
    std::string line;
    int expected = -1;
    int seen = 0;
    std::string summary;
    while (std::getline(lines, line)) {
        // The peer's summary object starts with {"name"; every other line is one sample.
        if (line.rfind("{\"name\"", 0) == 0) {
            summary = line;  // the last line
            continue;
        }
        // The first sample line, e.g. {"t":7.250000000,..., gives 7: stoi reads from after the
        // first ':' and stops at the '.'. The following lines must then count up from there.
        if (expected < 0) expected = std::stoi(line.substr(line.find(':') + 1));
        ASSERT_LT(expected, next);
        const std::string n = std::to_string(expected);
        EXPECT_EQ(line,
                  "{\"t\":" + n + ".250000000,\"values\":[\"m\\\"" + n + "\\u000a\xc3\xa9\"]}");
        ++expected;
        ++seen;
    }
    EXPECT_GT(seen, 0);
    // The summary's sample count must equal the number of sample lines read.
    EXPECT_NE(summary.find("\"samples\":" + std::to_string(seen) + ","), std::string::npos)
        << summary;
}

TEST_F(OutletPeer, ReceiveGetsInt32MarkersAsPushed) {
    StreamInfo info;
    info.name = Name("ints");
    info.type = "Markers";
    info.format = ChannelFormat::Int32;
    info.sourceId = "ondrix-test";
    std::string error;
    const auto outlet = Outlet::Open(info, {}, error);
    ASSERT_TRUE(outlet) << error;

    LslPeer peer({"receive", "--name", info.name, "--seconds", "1.5", "--out",
                  (dir_ / "rx").string(), "--timeout", "10"},
                 30, dir_ / "receive.txt");
    ASSERT_TRUE(peer.Started());
    int32_t next = 0;
    while (!peer.Done()) {
        // Negative and large values keep their two's complement bytes.
        const int32_t value = (next % 2 == 0 ? 1 : -1) * (next * 65536 + 7);
        ASSERT_TRUE(outlet->PushMarker(value, next + 0.125));
        ++next;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(peer.Wait(), 0) << peer.Output();

    const auto times = ReadAll<double>(dir_ / "rx.times");
    const auto values = ReadAll<int32_t>(dir_ / "rx.values");
    ASSERT_FALSE(times.empty());
    ASSERT_EQ(values.size(), times.size());
    // Times are i + 0.125, so truncating the first one gives its marker index.
    const auto first = static_cast<int32_t>(times[0]);
    for (std::size_t r = 0; r < times.size(); ++r) {
        const int32_t i = first + static_cast<int32_t>(r);
        ASSERT_LT(i, next);
        ASSERT_EQ(times[r], i + 0.125);
        ASSERT_EQ(values[r], (i % 2 == 0 ? 1 : -1) * (i * 65536 + 7));
    }
}

// A subscriber that stops reading for a while loses samples (in its own
// buffer or in the outlet's queue for it); the outlet keeps taking pushes, and
// whatever arrives is in order and exactly as pushed.
TEST_F(OutletPeer, AStalledReceiverGetsAnOrderedExactSubset) {
    StreamInfo info;
    info.name = Name("stall");
    info.channelCount = kChannels;
    info.nominalRate = 1000;
    info.sourceId = "ondrix-test";
    std::string error;
    OutletOptions options;
    // The outlet queues at most 100 samples per subscriber, and the peer asks for a buffer of 1
    // and stops reading for 1.5 s. At 50 samples per 10 ms, both overflow, so the checks require
    // only rising indices, not consecutive ones.
    options.maxBufferedSamples = 100;
    const auto outlet = Outlet::Open(info, options, error);
    ASSERT_TRUE(outlet) << error;

    LslPeer peer(
        {"receive", "--name", info.name, "--seconds", "3", "--out", (dir_ / "rx").string(),
         "--timeout", "10", "--stall-after", "0.5", "--stall-for", "1.5", "--max-buflen", "1"},
        30, dir_ / "receive.txt");
    ASSERT_TRUE(peer.Started());
    int64_t next = 0;
    while (!peer.Done()) {
        std::vector<float> values;
        std::vector<double> times;
        for (int k = 0; k < 50; ++k, ++next) {
            for (int c = 0; c < kChannels; ++c) values.push_back(Value(next, c));
            // Sample i is stamped i/1000, the same expression used in the check below, so exact
            // comparison holds.
            times.push_back(static_cast<double>(next) / 1000.0);
        }
        ASSERT_TRUE(outlet->Push(values, times));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(peer.Wait(), 0) << peer.Output();

    const auto times = ReadAll<double>(dir_ / "rx.times");
    const auto values = ReadAll<float>(dir_ / "rx.values");
    ASSERT_FALSE(times.empty());
    ASSERT_EQ(values.size(), times.size() * kChannels);
    int64_t previous = -1;
    for (std::size_t r = 0; r < times.size(); ++r) {
        // The index comes from channel 0, which holds as long as fewer than 100000 samples were
        // pushed.
        const auto i = static_cast<int64_t>(values[r * kChannels]);
        // Strictly rising indices show that no sample was repeated or reordered, even though gaps
        // are allowed.
        ASSERT_GT(i, previous) << "row " << r;
        ASSERT_LT(i, next);
        ASSERT_EQ(times[r], static_cast<double>(i) / 1000.0) << "row " << r;
        for (int c = 0; c < kChannels; ++c) ASSERT_EQ(values[r * kChannels + c], Value(i, c));
        previous = i;
    }
}

}  // namespace
}  // namespace ondrix::lsl
