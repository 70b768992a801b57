#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lsl/Outlet.h"
#include "lsl/SampleEncoder.h"
#include "support/Eventually.h"
#include "support/LoopbackAddress.h"

namespace ondrix::lsl {
namespace {

using test::Eventually;

// A blocking socket to the outlet on the loopback; every read gives up after
// a bound, so a silent outlet fails the test instead of hanging it.
class Client {
  public:
    Client(int type, uint16_t port, int receiveBuffer = 0) : fd_(socket(AF_INET, type, 0)) {
        timeval limit{20, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        if (receiveBuffer > 0) {
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        if (port == 0) return;  // a socket to bind
        sockaddr_in to = Loopback(port);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~Client() { close(fd_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    static sockaddr_in Loopback(uint16_t port) { return test::LoopbackAddress(port); }

    bool Connected() const { return connected_; }
    int Fd() const { return fd_; }

    void Send(const std::string& bytes) {
        ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }

    // Exactly n bytes; fewer when the peer closes or the bound passes.
    std::string Read(std::size_t n) {
        std::string out;
        char buf[65536];
        while (out.size() < n) {
            const ssize_t got = recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0) break;
            out.append(buf, static_cast<std::size_t>(got));
        }
        return out;
    }

    std::string ReadToEnd() { return Read(std::string::npos); }

    std::string ReadUntil(const std::string& end) {
        std::string out;
        while (out.size() < 65536 && (out.size() < end.size() ||
                                      out.compare(out.size() - end.size(), end.size(), end) != 0)) {
            const std::string c = Read(1);
            if (c.empty()) break;
            out += c;
        }
        return out;
    }

  private:
    int fd_;
    bool connected_ = false;
};

std::string FeedRequest(const std::string& uid, int64_t maxBuffer) {
    return "LSL:streamfeed/110 " + uid +
           "\r\nNative-Byte-Order: 1234\r\nEndian-Performance: 0\r\nHas-IEEE754-Floats: 1\r\n"
           "Supports-Subnormals: 1\r\nValue-Size: 4\r\nData-Protocol-Version: 110\r\n"
           "Max-Buffer-Length: " +
           std::to_string(maxBuffer) + "\r\nMax-Chunk-Length: 0\r\n\r\n";
}

constexpr int kChannels = 64;

class OutletService : public ::testing::Test {
  protected:
    void Open(int64_t maxBuffered = 1 << 20) {
        StreamInfo info;
        info.name = "ondrix-service-test-" + std::to_string(getpid());
        info.type = "EEG";
        info.channelCount = kChannels;
        info.nominalRate = 1000;
        info.sourceId = "ondrix-test";
        info.desc = "<acquisition><model>sim</model></acquisition>";
        OutletOptions options;
        options.maxBufferedSamples = maxBuffered;
        std::string error;
        outlet_ = Outlet::Open(info, options, error);
        ASSERT_TRUE(outlet_) << error;
    }

    // Subscribes and checks the response and test patterns.
    std::unique_ptr<Client> Subscribe(int64_t maxBuffer, int receiveBuffer = 0) {
        auto client =
            std::make_unique<Client>(SOCK_STREAM, outlet_->Info().v4DataPort, receiveBuffer);
        EXPECT_TRUE(client->Connected());
        client->Send(FeedRequest(outlet_->Info().uid, maxBuffer));
        EXPECT_EQ(client->ReadUntil("\r\n\r\n"),
                  "LSL/110 200 OK\r\nUID: " + outlet_->Info().uid +
                      "\r\nByte-Order: 1234\r\nSuppress-Subnormals: 0\r\n"
                      "Data-Protocol-Version: 110\r\n\r\n");
        const std::string patterns = SampleEncoder::TestPatterns(ChannelFormat::Float32, kChannels);
        EXPECT_EQ(client->Read(patterns.size()), patterns);
        return client;
    }

    // Pushes samples numbered from next_, `count` at a time.
    void PushBlock(int count) {
        std::vector<float> values;
        std::vector<double> times;
        for (int k = 0; k < count; ++k, ++next_) {
            for (int c = 0; c < kChannels; ++c)
                values.push_back(static_cast<float>(next_ * kChannels + c));
            times.push_back(static_cast<double>(next_));
        }
        ASSERT_TRUE(outlet_->Push(values, times));
    }

    // Reads `count` samples; the index of each (its timestamp), checking
    // that its values belong to it.
    std::vector<int64_t> ReadSamples(Client& client, int64_t count) {
        std::vector<int64_t> indices;
        const std::size_t size = 1 + 8 + 4 * kChannels;
        for (int64_t n = 0; n < count; ++n) {
            const std::string bytes = client.Read(size);
            if (bytes.size() != size || bytes[0] != '\x02') {
                ADD_FAILURE() << "sample " << n << " is short or untagged";
                break;
            }
            double stamp = 0;
            std::memcpy(&stamp, bytes.data() + 1, 8);
            const auto i = static_cast<int64_t>(stamp);
            for (int c = 0; c < kChannels; ++c) {
                float v = 0;
                std::memcpy(&v, bytes.data() + 9 + 4 * c, 4);
                if (v != static_cast<float>(i * kChannels + c)) {
                    ADD_FAILURE() << "sample " << i << " channel " << c << " holds " << v;
                    return indices;
                }
            }
            indices.push_back(i);
        }
        return indices;
    }

    std::unique_ptr<Outlet> outlet_;
    int64_t next_ = 0;
};

TEST_F(OutletService, AnswersEachRequestAndCloses) {
    Open();
    const StreamInfo& info = outlet_->Info();
    const std::pair<std::string, std::string> cases[] = {
        {"LSL:fullinfo\r\n", info.FullInfoXml()},
        {"LSL:shortinfo\r\nname='" + info.name + "'\r\n", info.ShortInfoXml()},
        {"LSL:shortinfo\r\nname='other'\r\n", ""},
        {"LSL:shortinfo\r\nname=\r\n", ""},
        {FeedRequest("00000000-0000-4000-8000-000000000000", 100), "LSL/110 404 Not found\r\n"},
        {"LSL:streamfeed/200 " + info.uid + "\r\n\r\n", "LSL/110 505 Version not supported\r\n"},
        {"LSL:streamfeed\r\n100 0\r\n", ""},
        {"GET / HTTP/1.0\r\n\r\n", ""},
        {FeedRequest(info.uid, 0),
         "LSL/110 200 OK\r\nUID: " + info.uid +
             "\r\nByte-Order: 1234\r\nSuppress-Subnormals: 0\r\nData-Protocol-Version: "
             "110\r\n\r\n" +
             SampleEncoder::TestPatterns(ChannelFormat::Float32, kChannels)},
    };
    for (const auto& [request, reply] : cases) {
        Client client(SOCK_STREAM, info.v4DataPort);
        ASSERT_TRUE(client.Connected());
        client.Send(request);
        EXPECT_EQ(client.ReadToEnd(), reply) << request;
    }
    EXPECT_EQ(outlet_->Subscribers(), 0);
}

// The scope decides who is answered and where the ports listen: this
// machine's 127.0.0.1 alone, or every interface and any host. Another
// loopback address (127.0.0.2) stands in for another host; the link scope
// joins no group here, since a membership report goes to a multicast address.
TEST(OutletScope, MachineAnswersOnlyItselfWiderScopesAnyHost) {
    for (const Scope scope : {Scope::Machine, Scope::Link}) {
        SCOPED_TRACE(std::string(ScopeName(scope)));
        StreamInfo info;
        info.name = "ondrix-scope-test-" + std::to_string(getpid());
        info.format = ChannelFormat::String;
        OutletOptions options;
        options.scope = scope;
        options.joinGroups = false;
        std::string error;
        const auto outlet = Outlet::Open(info, options, error);
        ASSERT_TRUE(outlet) << error;
        const bool wide = scope != Scope::Machine;

        sockaddr_in other = test::LoopbackAddress(0, 0x7F000002);  // 127.0.0.2
        // Replies to either asker come to this one socket, on every address.
        Client replies(SOCK_DGRAM, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        ASSERT_EQ(bind(replies.Fd(), reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
        socklen_t length = sizeof any;
        getsockname(replies.Fd(), reinterpret_cast<sockaddr*>(&any), &length);
        const std::string port = std::to_string(ntohs(any.sin_port));

        // The other host asks first, then this machine: the responder takes
        // them in order, so the first reply tells whether the first was heard.
        Client stranger(SOCK_DGRAM, 0);
        ASSERT_EQ(bind(stranger.Fd(), reinterpret_cast<sockaddr*>(&other), sizeof other), 0);
        const sockaddr_in service = Client::Loopback(outlet->Info().v4ServicePort);
        const std::string fromStranger = "LSL:shortinfo\r\n\r\n" + port + " 2\r\n";
        ASSERT_GT(sendto(stranger.Fd(), fromStranger.data(), fromStranger.size(), 0,
                         reinterpret_cast<const sockaddr*>(&service), sizeof service),
                  0);
        Client self(SOCK_DGRAM, outlet->Info().v4ServicePort);
        self.Send("LSL:shortinfo\r\n\r\n" + port + " 1\r\n");
        char buf[65536];
        const ssize_t got = recv(replies.Fd(), buf, sizeof buf, 0);
        ASSERT_GT(got, 0);
        EXPECT_EQ(std::string(buf, 3), wide ? "2\r\n" : "1\r\n");

        // The data port: bound to 127.0.0.1 alone, or to every interface.
        const int feed = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in data = other;
        data.sin_port = htons(outlet->Info().v4DataPort);
        EXPECT_EQ(connect(feed, reinterpret_cast<sockaddr*>(&data), sizeof data) == 0, wide);
        close(feed);
    }
}

TEST_F(OutletService, TheServicePortAnswersQueriesAndClockProbes) {
    Open();
    const StreamInfo& info = outlet_->Info();
    // The reply goes to the return port named in the query.
    Client replies(SOCK_DGRAM, 0);
    sockaddr_in any = Client::Loopback(0);
    ASSERT_EQ(bind(replies.Fd(), reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    socklen_t length = sizeof any;
    getsockname(replies.Fd(), reinterpret_cast<sockaddr*>(&any), &length);
    const uint16_t returnPort = ntohs(any.sin_port);

    Client asker(SOCK_DGRAM, info.v4ServicePort);
    asker.Send("LSL:shortinfo\r\nname='other'\r\n" + std::to_string(returnPort) + " 7\r\n");
    asker.Send("LSL:shortinfo\r\nsession_id='default' and name='" + info.name + "'\r\n" +
               std::to_string(returnPort) + " 12345\r\n");
    char buf[65536];
    const ssize_t got = recv(replies.Fd(), buf, sizeof buf, 0);
    ASSERT_GT(got, 0);
    // Only the matching query was answered: the first reply is its.
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(got)), "12345\r\n" + info.ShortInfoXml());

    asker.Send("LSL:timedata\r\n99 1.5\r\n");
    const ssize_t probe = recv(asker.Fd(), buf, sizeof buf, 0);
    ASSERT_GT(probe, 0);
    const std::string reply(buf, static_cast<std::size_t>(probe));
    ASSERT_EQ(reply.rfind(" 99 1.5 ", 0), 0u) << reply;
    double t1 = 0, t2 = 0;
    ASSERT_EQ(std::sscanf(reply.c_str() + 8, "%lf %lf", &t1, &t2), 2) << reply;
    EXPECT_LE(t1, t2);
}

// One subscriber stops reading: its queue overflows and loses its oldest
// samples, counted, while the pushes go on and another subscriber, reading,
// gets every sample. When the first reads again it gets the newest samples,
// in order, and the count of what it got and what it lost is what was pushed.
TEST_F(OutletService, AStalledSubscriberLosesItsOldestSamplesAlone) {
    Open();
    auto stalled = Subscribe(50, 4096);
    auto reading = Subscribe(1 << 30);
    ASSERT_TRUE(Eventually([this] { return outlet_->Subscribers() == 2; }));

    std::vector<int64_t> readingGot;
    std::thread reader([&] {
        // Reads until the sample the main thread pushes last (index -1 ends).
        for (;;) {
            const auto got = ReadSamples(*reading, 1);
            if (got.empty() || got[0] < 0) break;
            readingGot.push_back(got[0]);
        }
    });

    // Push until the stalled subscriber has lost some: its socket buffers
    // are finite, so this ends; the bound only guards against a fault.
    while (outlet_->Dropped() == 0 && next_ < 400000) PushBlock(100);
    const int64_t pushed = next_;
    const uint64_t dropped = outlet_->Dropped();
    ASSERT_GT(dropped, 0u);

    // The stalled subscriber reads again: what it gets plus what it lost is
    // everything, ending with the newest sample.
    const auto got = ReadSamples(*stalled, pushed - static_cast<int64_t>(dropped));
    ASSERT_EQ(static_cast<int64_t>(got.size()) + static_cast<int64_t>(dropped), pushed);
    for (std::size_t k = 1; k < got.size(); ++k) ASSERT_LT(got[k - 1], got[k]);
    EXPECT_EQ(got.back(), pushed - 1);

    // The reading subscriber lost nothing.
    std::vector<float> values(kChannels);
    for (int c = 0; c < kChannels; ++c) values[c] = static_cast<float>(-kChannels + c);
    const double end[] = {-1.0};
    ASSERT_TRUE(outlet_->Push(values, end));
    reader.join();
    ASSERT_EQ(static_cast<int64_t>(readingGot.size()), pushed);
    for (int64_t k = 0; k < pushed; ++k) ASSERT_EQ(readingGot[k], k);
    EXPECT_EQ(outlet_->Dropped(), dropped);

    // Leaving is noticed without a write.
    stalled.reset();
    reading.reset();
    EXPECT_TRUE(Eventually([this] { return outlet_->Subscribers() == 0; }));
    EXPECT_EQ(outlet_->Dropped(), dropped);
}

// The end of a run: the outlet goes while its subscribers still have samples
// queued. One that reads on gets every sample, then the end of the stream;
// one that stopped reading does not keep the outlet from going.
TEST_F(OutletService, GoingHandsReadersEverythingPushedFirst) {
    Open();
    auto reading = Subscribe(1 << 30);
    auto stalled = Subscribe(1 << 30, 4096);
    ASSERT_TRUE(Eventually([this] { return outlet_->Subscribers() == 2; }));

    // More than the sockets hold, so most is still queued when it goes.
    for (int block = 0; block < 200; ++block) PushBlock(100);
    const int64_t pushed = next_;
    std::vector<int64_t> got;
    std::string after;
    std::thread reader([&] {
        got = ReadSamples(*reading, pushed);
        after = reading->ReadToEnd();
    });
    outlet_.reset();
    reader.join();

    ASSERT_EQ(static_cast<int64_t>(got.size()), pushed);
    for (int64_t k = 0; k < pushed; ++k) ASSERT_EQ(got[k], k);
    EXPECT_EQ(after, "");
}

TEST(OutletOpen, RefusesUnusableStreams) {
    auto info = [](auto change) {
        StreamInfo i;
        i.name = "x";
        change(i);
        return i;
    };
    const StreamInfo cases[] = {
        info([](StreamInfo& i) { i.name.clear(); }),
        info([](StreamInfo& i) { i.channelCount = 0; }),
        info([](StreamInfo& i) { i.channelCount = 70000; }),
        info([](StreamInfo& i) { i.nominalRate = -1; }),
        info([](StreamInfo& i) { i.nominalRate = std::numeric_limits<double>::infinity(); }),
    };
    for (const auto& i : cases) {
        std::string error;
        EXPECT_FALSE(Outlet::Open(i, {}, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(OutletPush, RefusesWhatDoesNotFitTheStream) {
    StreamInfo info;
    info.name = "ondrix-push-test-" + std::to_string(getpid());
    info.channelCount = 2;
    std::string error;
    const auto outlet = Outlet::Open(info, {}, error);
    ASSERT_TRUE(outlet) << error;
    const float three[] = {1, 2, 3};
    const int32_t two[] = {1, 2};
    const double one[] = {1.0};
    EXPECT_FALSE(outlet->Push(three, one));
    EXPECT_FALSE(outlet->Push(two, one));
    EXPECT_FALSE(outlet->PushMarker("x", 1.0));
    EXPECT_FALSE(outlet->PushMarker(int32_t{1}, 1.0));
    EXPECT_TRUE(outlet->Push(std::span<const float>(three, 2), one));
}

}  // namespace
}  // namespace ondrix::lsl
