#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <thread>

#include "LslPeer.h"
#include "lsl/Inlet.h"
#include "lsl/MarkerDecoder.h"
#include "lsl/Outlet.h"
#include "lsl/SampleEncoder.h"
#include "platform/DecimalText.h"
#include "support/Eventually.h"
#include "support/LoopbackAddress.h"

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

// A string marker stream of `source`.
StreamInfo Markers(const std::string& name, const std::string& source) {
    StreamInfo info;
    info.name = name;
    info.type = "Markers";
    info.format = ChannelFormat::String;
    info.sourceId = source;
    return info;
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

    StreamInfo info = Markers(name, "ondrix-test");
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

// Outlets answering the same query: the inlet follows the newest, keeps to
// its source across a restart even when another source's stream is newer,
// and never follows a stream it was told to ignore.
TEST(InletChoice, FollowsItsSourceElseTheNewestNeverAnIgnoredOne) {
    const std::string name = Name("choice");
    std::string error;
    auto open = [&](const std::string& source) {
        auto outlet = Outlet::Open(Markers(name, source), {}, error);
        EXPECT_TRUE(outlet) << error;
        // Creation times differ, whatever the clock's resolution.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return outlet;
    };
    auto a = open("a");
    auto b = open("b");
    auto ignored = open("own-triggers");
    ASSERT_TRUE(a && b && ignored);

    InletOptions options;
    // Long enough for every outlet's answer on a loaded machine.
    options.gatherAnswers = std::chrono::milliseconds(2000);
    options.ignore = [](const StreamInfo& info) { return info.sourceId == "own-triggers"; };
    const auto inlet = Inlet::Open("name='" + name + "'", options, error);
    ASSERT_TRUE(inlet) << error;
    ASSERT_TRUE(Eventually([&] { return inlet->Connected(); }));
    EXPECT_EQ(inlet->Stream()->uid, b->Info().uid);

    // b restarts while a newer stream of a stands.
    auto b2 = open("b");
    auto a2 = open("a");
    ASSERT_TRUE(b2 && a2);
    b.reset();
    // The outlet counts the subscriber before the inlet has taken its
    // answer: both are waited for.
    ASSERT_TRUE(Eventually([&] {
        const auto stream = inlet->Stream();
        return b2->Subscribers() == 1 && stream && stream->uid == b2->Info().uid;
    })) << (inlet->Stream() ? inlet->Stream()->uid : std::string("no stream"));
    ASSERT_TRUE(b2->PushMarker("after the restart", 1.0));
    const auto got = Collect(*inlet, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "after the restart");
    EXPECT_EQ(ignored->Subscribers(), 0);
    EXPECT_EQ(a->Subscribers() + a2->Subscribers(), 0);
}

// A marker outlet that answers discovery and the handshake, then hangs: its
// connection stays open, but nothing comes and no query is answered, as
// when its process stopped without closing the socket. Plain sockets on
// 127.0.0.1 and a thread of its own, which ends with the object.
class HungOutlet {
  public:
    explicit HungOutlet(StreamInfo info) : info_(std::move(info)) {
        udp_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        tcp_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The inlet queries the range's service ports one by one.
        for (uint16_t port = 16572; port < 16604 && info_.v4ServicePort == 0; ++port) {
            sockaddr_in at = test::LoopbackAddress(port);
            if (::bind(udp_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
                info_.v4ServicePort = port;
            }
        }
        sockaddr_in any = test::LoopbackAddress(0);
        ::bind(tcp_, reinterpret_cast<sockaddr*>(&any), sizeof any);
        ::listen(tcp_, 1);
        socklen_t length = sizeof any;
        ::getsockname(tcp_, reinterpret_cast<sockaddr*>(&any), &length);
        info_.v4DataPort = ntohs(any.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HungOutlet() {
        stop_ = true;
        thread_.join();
        for (int fd : {udp_, tcp_, feed_}) {
            if (fd >= 0) ::close(fd);
        }
    }
    HungOutlet(const HungOutlet&) = delete;
    HungOutlet& operator=(const HungOutlet&) = delete;
    bool Ready() const { return info_.v4ServicePort != 0 && info_.v4DataPort != 0; }
    const StreamInfo& Info() const { return info_; }

  private:
    void Serve() {
        while (!stop_) {
            pollfd fds[2] = {{udp_, POLLIN, 0}, {tcp_, POLLIN, 0}};
            if (::poll(fds, feed_ < 0 ? 2 : 0, 20) <= 0) {
                if (feed_ >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (fds[0].revents & POLLIN) Answer();
            if (fds[1].revents & POLLIN) Subscribe();
        }
    }
    // "LSL:shortinfo\r\n<query>\r\n<port> <id>\r\n": the reply goes to
    // the port named, the id first.
    void Answer() {
        char buf[4096];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            ::recvfrom(udp_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got <= 0) return;
        std::istringstream lines(std::string(buf, static_cast<std::size_t>(got)));
        std::string line;
        std::getline(lines, line);
        std::getline(lines, line);
        int port = 0;
        std::string id;
        lines >> port >> id;
        const std::string reply = id + "\r\n" + info_.ShortInfoXml();
        from.sin_port = htons(static_cast<uint16_t>(port));
        ::sendto(udp_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                 sizeof from);
    }
    void Subscribe() {
        feed_ = ::accept(tcp_, nullptr, nullptr);
        std::string request;
        char c = 0;
        while (request.find("\r\n\r\n") == std::string::npos && ::recv(feed_, &c, 1, 0) == 1) {
            request += c;
        }
        const std::string response = "LSL/110 200 OK\r\nUID: " + info_.uid +
                                     "\r\nByte-Order: 1234\r\nData-Protocol-Version: 110\r\n\r\n" +
                                     SampleEncoder::TestPatterns(ChannelFormat::String, 1);
        ::send(feed_, response.data(), response.size(), MSG_NOSIGNAL);
    }

    StreamInfo info_;
    int udp_ = -1;
    int tcp_ = -1;
    int feed_ = -1;  // once subscribed, the outlet hangs
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The followed outlet hangs and another outlet of its source takes its
// place: after a silence the watchdog finds the new one answering in its
// stead and follows it; the half-open feed would otherwise hold forever.
TEST(InletWatchdog, LeavesAHungOutletForTheOneThatReplacedIt) {
    const std::string name = Name("watchdog");
    StreamInfo info = Markers(name, "ondrix-test-watchdog");
    info.uid = "00000000-0000-4000-8000-" + std::to_string(100000000000 + getpid());
    HungOutlet hung(info);
    ASSERT_TRUE(hung.Ready());

    InletOptions options;
    options.watchdog = std::chrono::milliseconds(300);
    std::string error;
    const auto inlet = Inlet::Open("name='" + name + "'", options, error);
    ASSERT_TRUE(inlet) << error;
    ASSERT_TRUE(Eventually([&] { return inlet->Connected(); }));
    EXPECT_EQ(inlet->Stream()->uid, hung.Info().uid);

    auto outlet = Outlet::Open(info, {}, error);
    ASSERT_TRUE(outlet) << error;
    ASSERT_TRUE(Eventually([&] { return outlet->Subscribers() == 1; }));
    EXPECT_EQ(inlet->Stream()->uid, outlet->Info().uid);
    ASSERT_TRUE(outlet->PushMarker("from the new outlet", 2.0));
    const auto got = Collect(*inlet, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "from the new outlet");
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
