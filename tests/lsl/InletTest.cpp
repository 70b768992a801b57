#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include "LslPeer.h"
#include "lsl/Inlet.h"
#include "lsl/MarkerDecoder.h"
#include "lsl/Outlet.h"
#include "lsl/SampleEncoder.h"
#include "platform/DecimalText.h"
#include "support/Eventually.h"

namespace ondrix::lsl {
namespace {

using test::Eventually;

using test::LslPeer;

// Collects markers until `count` have come (or the bound passes).
std::vector<Marker> Collect(Inlet& inlet, std::size_t count) {
    std::vector<Marker> got;
    Eventually([&] {
        for (auto& m : inlet.Take()) got.push_back(std::move(m));
        return got.size() >= count;
    });
    return got;
}

std::string Name(const std::string& what) {
    return "ondrix-inlet-" + what + "-" + std::to_string(getpid());
}

TEST(MarkerDecoding, CutsMarkersHoweverTheBytesAreSplit) {
    std::string feed;
    const std::string_view texts[][1] = {{"a"}, {""}, {std::string_view("x\0y", 3)}};
    for (int k = 0; k < 3; ++k) SampleEncoder::AppendStrings(feed, 1.5 + k, texts[k]);
    feed += std::string("\x01\x01\x02zz", 5);  // deduced timestamp: the previous one
    const std::string text(300, 'q');
    const std::string_view longText[] = {text};
    SampleEncoder::AppendStrings(feed, 9.0, longText);
    for (std::size_t split = 0; split <= feed.size(); ++split) {
        MarkerDecoder decoder(ChannelFormat::String, 0.0);
        std::vector<Marker> got;
        ASSERT_TRUE(decoder.Feed(std::string_view(feed).substr(0, split), got));
        ASSERT_TRUE(decoder.Feed(std::string_view(feed).substr(split), got));
        ASSERT_EQ(got.size(), 5u) << split;
        EXPECT_EQ(got[0].text, "a");
        EXPECT_EQ(got[1].text, "");
        EXPECT_EQ(got[2].text, std::string("x\0y", 3));
        EXPECT_EQ(got[2].timestamp, 3.5);
        EXPECT_EQ(got[3].text, "zz");
        EXPECT_EQ(got[3].timestamp, 3.5);
        EXPECT_EQ(got[4].text, text);
        EXPECT_EQ(got[4].timestamp, 9.0);
    }

    std::string ints;
    const int32_t values[] = {-7};
    SampleEncoder::AppendInt32(ints, 2.0, values);
    ints += std::string("\x01\x05\x00\x00\x00", 5);
    MarkerDecoder regular(ChannelFormat::Int32, 4.0);
    std::vector<Marker> got;
    ASSERT_TRUE(regular.Feed(ints, got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].value, -7);
    EXPECT_EQ(got[0].text, "-7");
    EXPECT_FALSE(got[0].isText);
    EXPECT_EQ(got[1].value, 5);
    EXPECT_EQ(got[1].timestamp, 2.25);

    // A bad length width or an absurd length breaks the feed for good.
    for (const std::string& bad :
         {std::string("\x02\0\0\0\0\0\0\0\0\x03\x01", 11),
          std::string("\x02\0\0\0\0\0\0\0\0\x08\xff\xff\xff\xff\xff\xff\xff\x7f", 18)}) {
        MarkerDecoder decoder(ChannelFormat::String, 0.0);
        std::vector<Marker> none;
        EXPECT_FALSE(decoder.Feed(bad, none));
        EXPECT_FALSE(decoder.Feed("", none));
        EXPECT_TRUE(none.empty());
    }
}

TEST(InletOpen, RefusesQueriesOutletsCannotMatch) {
    for (const char* query : {"name=", "name='x'\r\nLSL:shortinfo", "foo(name)"}) {
        std::string error;
        EXPECT_FALSE(Inlet::Open(query, {}, error)) << query;
        EXPECT_FALSE(error.empty());
    }
}

// Our own outlet and inlet: markers arrive exactly, the clock offset to a
// sender on the same clock is found, and a restarted outlet (new uid, other
// format) is picked up again.
TEST(InletWithOutlet, ReceivesMarkersAndFollowsARestart) {
    const std::string name = Name("own");
    std::string error;
    const auto inlet = Inlet::Open("session_id='default' and name='" + name + "'", {}, error);
    ASSERT_TRUE(inlet) << error;

    StreamInfo info;
    info.name = name;
    info.type = "Markers";
    info.format = ChannelFormat::String;
    info.sourceId = "ondrix-test";
    auto outlet = Outlet::Open(info, {}, error);
    ASSERT_TRUE(outlet) << error;
    ASSERT_TRUE(Eventually([&] { return outlet->Subscribers() == 1; }));
    for (int k = 0; k < 50; ++k) ASSERT_TRUE(outlet->PushMarker("m" + std::to_string(k), k * 0.5));
    auto got = Collect(*inlet, 50);
    ASSERT_EQ(got.size(), 50u);
    for (int k = 0; k < 50; ++k) {
        EXPECT_EQ(got[k].text, "m" + std::to_string(k));
        EXPECT_EQ(got[k].timestamp, k * 0.5);
    }
    EXPECT_EQ(inlet->Stream()->uid, outlet->Info().uid);
    ASSERT_TRUE(Eventually([&] { return inlet->TimeCorrection().has_value(); }));
    // Both ends read the same clock.
    EXPECT_LT(std::fabs(*inlet->TimeCorrection()), 1.0);

    const std::string firstUid = outlet->Info().uid;
    outlet.reset();
    info.format = ChannelFormat::Int32;
    outlet = Outlet::Open(info, {}, error);
    ASSERT_TRUE(outlet) << error;
    ASSERT_TRUE(Eventually([&] { return outlet->Subscribers() == 1; }));
    for (int32_t k = 0; k < 20; ++k) ASSERT_TRUE(outlet->PushMarker(-k, 100.0 + k));
    got = Collect(*inlet, 20);
    ASSERT_EQ(got.size(), 20u);
    for (int32_t k = 0; k < 20; ++k) {
        EXPECT_EQ(got[k].value, -k);
        EXPECT_FALSE(got[k].isText);
        EXPECT_EQ(got[k].timestamp, 100.0 + k);
    }
    EXPECT_TRUE(inlet->Connected());
    EXPECT_NE(inlet->Stream()->uid, firstUid);
    EXPECT_EQ(inlet->Dropped(), 0u);
}

struct Sent {
    std::string value;  // as the peer prints it (a JSON string or number)
    std::string time;
};

// The peer's lines {"i":1,"value":...,"t":123.456789012}.
std::vector<Sent> SentMarkers(const std::string& output) {
    std::vector<Sent> out;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto v = line.find("\"value\":");
        const auto t = line.rfind(",\"t\":");
        if (v == std::string::npos || t == std::string::npos) continue;
        out.push_back({line.substr(v + 8, t - v - 8), line.substr(t + 5, line.size() - t - 6)});
    }
    return out;
}

// The reference peer as the sender: a string stream, then (restarted under
// the same name) an int32 one. The peer waits for our subscription before it
// sends, so every marker is due.
TEST(InletWithPeer, ReceivesTheReferenceMarkersAcrossARestart) {
    if (auto missing = LslPeer::Missing()) GTEST_SKIP() << *missing;
    const auto dir =
        std::filesystem::temp_directory_path() / ("ondrix-inlet-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = Name("peer");
    std::string error;
    const auto inlet = Inlet::Open("session_id='default' and name='" + name + "'", {}, error);
    ASSERT_TRUE(inlet) << error;

    struct Round {
        const char* format;
        bool isText;
    };
    std::string previousUid;
    for (const Round round : {Round{"string", true}, Round{"int32", false}}) {
        LslPeer peer({"send-markers", "--name", name, "--type", "Markers", "--format", round.format,
                      "--source-id", "ondrix-test", "--every-ms", "20", "--count", "25", "--text",
                      "mark ", "--wait-consumer", "30"},
                     60, dir / (std::string(round.format) + ".txt"));
        ASSERT_TRUE(peer.Started());
        ASSERT_EQ(peer.Wait(), 0) << peer.Output();
        const auto sent = SentMarkers(peer.Output());
        ASSERT_EQ(sent.size(), 25u) << peer.Output();
        const auto got = Collect(*inlet, sent.size());
        ASSERT_EQ(got.size(), sent.size()) << round.format;
        for (std::size_t k = 0; k < sent.size(); ++k) {
            EXPECT_EQ(got[k].isText, round.isText);
            EXPECT_EQ(round.isText ? "\"" + got[k].text + "\"" : got[k].text, sent[k].value);
            EXPECT_EQ(DecimalText::Fixed(got[k].timestamp, 9), sent[k].time) << k;
        }
        ASSERT_TRUE(inlet->Stream());
        EXPECT_NE(inlet->Stream()->uid, previousUid);
        previousUid = inlet->Stream()->uid;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace ondrix::lsl
