// The control server against what a careless or hostile client sends:
// every refusal is a 4xx with a JSON error and a line in the log; slow,
// half-open and crowding connections neither block others nor hang it; a
// server that needs a token refuses every request without it. Everything
// here talks to 127.0.0.1 and ends by itself.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/ControlRig.h"
#include "control/ControlTexts.h"
#include "support/TempFolder.h"

namespace ondrix::test {
namespace {

// A connection to the server that sends only what the test says.
class RawConnection {
  public:
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }
    void Send(const std::string& bytes) {
        (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Whether the server ends the connection (after answering, perhaps)
    // within `boundMs`; reads what comes meanwhile.
    bool ClosedWithin(int boundMs, std::string* received = nullptr) {
        char buffer[4096];
        for (int waited = 0; waited < boundMs; waited += 100) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0) return true;
            if (received != nullptr) received->append(buffer, static_cast<size_t>(got));
        }
        return false;
    }

  private:
    int fd_;
    bool connected_ = false;
};

ControlConfig Quick() {
    ControlConfig config;
    config.readTimeout = std::chrono::seconds(1);
    return config;
}

struct Bad {
    const char* name;
    const char* method;
    std::string path;
    std::string body;
    int status;
    std::string error;  // a part of the error's text
};

TEST(ControlServer, BadRequestsAreRefusedWithAReason) {
    TempFolder folder;
    ControlRig c(Quick());
    const std::string file = R"({"folder": ")" + folder.Path().string() + R"(", )";
    const std::vector<Bad> cases = {
        {"unknown endpoint", "GET", "/api/nothing", "", 404, "no such endpoint: /api/nothing"},
        {"outside the API", "POST", "/index.html", "{}", 404, "no such endpoint"},
        {"wrong method", "GET", "/api/go", "", 405, "method not allowed"},
        {"malformed JSON", "POST", "/api/go", "{\"force\": tru", 400, "not JSON"},
        {"wrong type", "POST", "/api/write", R"({"enabled": "no"})", 400, "true or false"},
        {"over 64 kB", "POST", "/api/annotation",
         R"({"text": ")" + std::string(70'000, 'a') + "\"}", 413, "65536"},
        {"traversal in the name", "POST", "/api/file",
         file + R"("name": "../escape", "patient": "P", "investigation": "I"})", 400,
         "single file name"},
        {"traversal in a code", "POST", "/api/file",
         file + R"("patient": "P", "investigation": "I\u0000"})", 400, "charecters"},
        {"control characters", "POST", "/api/annotation", R"({"text": "a\u001bb"})", 400,
         "control characters"},
        {"annotation without a run", "POST", "/api/annotation", R"({"text": "x"})", 409,
         ControlTexts::kNotAnnotated},
        {"stop without a run", "POST", "/api/stop", "", 409, ControlTexts::kNotRunning},
        {"no quit in this program", "POST", "/api/quit", "", 404, "no such endpoint"},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.name);
        const Answer got = c.Send(bad.method, bad.path, bad.body);
        EXPECT_EQ(got.status, bad.status) << got.text;
        EXPECT_EQ(got.contentType, "application/json");
        ASSERT_TRUE(got.body.is_object() && got.body.contains("error")) << got.text;
        EXPECT_NE(got.body["error"].get<std::string>().find(bad.error), std::string::npos)
            << got.body["error"];
    }
    // Nothing was made anywhere, least of all outside the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "escape.bdf"));
    // The server logs a request after its answer has left, on the worker
    // that answered it: the next request's line may come first.
    std::vector<std::string> log = c.Log();
    for (int waited = 0; waited < 20'000 && log.size() < cases.size(); waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log = c.Log();
    }
    ASSERT_EQ(log.size(), cases.size());
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "control: GET /api/nothing 404: no such endpoint: /api/nothing"),
              log.end());
    std::vector<std::string> expected;
    std::vector<std::string> logged;
    for (const Bad& bad : cases) {
        expected.push_back(std::string("control: ") + bad.method + " " + bad.path + " " +
                           std::to_string(bad.status));
    }
    for (const std::string& line : log) logged.push_back(line.substr(0, line.find(':', 8)));
    std::sort(expected.begin(), expected.end());
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, expected);
}

// A client that sends half a request and waits, and a crowd that connects
// and sends nothing: the others are still answered, and the server ends
// the silent ones itself.
TEST(ControlServer, SilentConnectionsDoNotHoldOthers) {
    ControlRig c(Quick());
    RawConnection halfOpen(c.server.Port());
    ASSERT_TRUE(halfOpen.Connected());
    halfOpen.Send("POST /api/go HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"for");
    EXPECT_EQ(c.Send("GET", "/api/status").status, 200);

    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (int i = 0; i < 2 * c.server.Config().threads; ++i) {
        crowd.push_back(std::make_unique<RawConnection>(c.server.Port()));
    }
    EXPECT_EQ(c.Send("GET", "/api/status").status, 200);
    for (auto& silent : crowd) EXPECT_TRUE(silent->ClosedWithin(30'000));
    EXPECT_TRUE(halfOpen.ClosedWithin(30'000));
    // The half sent command was never carried out.
    EXPECT_EQ(c.Send("GET", "/api/status").body["acquisition"]["running"], false);
}

// Connections beyond those served and the few allowed to wait stay in the
// system's listen queue: the server says so once, and takes them as the
// crowd leaves.
TEST(ControlServer, AFloodWaitsOutsideTheServer) {
    ControlConfig config;
    config.threads = 2;
    config.waiting = 2;
    config.readTimeout = std::chrono::seconds(30);  // the crowd stays till it leaves
    ControlRig c(config);
    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (int i = 0; i < 5; ++i) crowd.push_back(std::make_unique<RawConnection>(c.server.Port()));
    // The fifth is accepted, then held until one of the first four ends.
    const std::string full = "control: 4" + std::string(ControlTexts::kQueueFull);
    std::vector<std::string> log;
    for (int waited = 0; waited < 20'000 && log.empty(); waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log = c.Log();
    }
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), full);
    crowd.clear();
    EXPECT_EQ(c.Send("GET", "/api/status").status, 200);
}

TEST(ControlServer, TokenIsRequiredWhenConfigured) {
    ControlConfig config = Quick();
    config.requireToken = true;
    const std::string token = "0123456789abcdef0123456789abcdef";
    config.tokenHash = ControlConfig::HashOf(token);
    ControlRig c(config);
    const struct {
        const char* name;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"none", {}, 401},
        {"another scheme", {{"Authorization", "Basic " + token}}, 401},
        {"wrong token", {{"Authorization", "Bearer 0123456789abcdef0123456789abcdeX"}}, 401},
        {"a prefix of it", {{"Authorization", "Bearer 0123456789abcdef"}}, 401},
        {"the token", {{"Authorization", "Bearer " + token}}, 200},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        for (const char* path : {"/api/status", "/api/openapi.json", "/api/nothing"}) {
            const Answer got = c.Send("GET", path, "", t.headers);
            if (t.status == 401) {
                EXPECT_EQ(got.status, 401) << path;
                EXPECT_TRUE(got.body.contains("error")) << got.text;
            } else {
                EXPECT_NE(got.status, 401) << path;
            }
        }
        // A command without the token is not carried out.
        const Answer write = c.Send("POST", "/api/write", R"({"enabled": false})", t.headers);
        EXPECT_EQ(write.status, t.status == 401 ? 401 : 200);
    }
    EXPECT_TRUE(c.rig.session.Engine().writeDisabled);  // only the last one
}

TEST(ControlServer, ServerNeedingATokenWithoutOneIsRefused) {
    ControlConfig config;
    config.requireToken = true;
    EXPECT_THROW(ControlRig c(config), std::runtime_error);
}

TEST(ControlServer, TokensAreKeptAsTheirDigest) {
    EXPECT_EQ(ControlConfig::HashOf("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string token = ControlConfig::NewToken();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(token, ControlConfig::NewToken());
    EXPECT_TRUE(ControlConfig::IsHash(ControlConfig::HashOf(token)));
    for (const char* text :
         {"", "abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",
          "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015a"}) {
        EXPECT_FALSE(ControlConfig::IsHash(text)) << text;
    }
}

TEST(ControlServer, AddressesAreHeldToForm) {
    const struct {
        const char* text;
        bool valid;
        const char* address;
        int port;
    } cases[] = {
        {"8080", true, "127.0.0.1", 8080},
        {"127.0.0.1:1", true, "127.0.0.1", 1},
        {"10.1.2.3:65535", true, "10.1.2.3", 65535},
        {"0", true, "127.0.0.1", 0},
        {"65536", false, "", 0},
        {"-1", false, "", 0},
        {"localhost:80", false, "", 0},
        {"1.2.3:80", false, "", 0},
        {"::1:80", false, "", 0},
        {":80", false, "", 0},
        {"80x", false, "", 0},
        {"", false, "", 0},
        {"99999999999999999999", false, "", 0},
    };
    for (const auto& t : cases) {
        std::string error;
        const auto config = ControlConfig::Parse(t.text, error);
        EXPECT_EQ(config.has_value(), t.valid) << t.text;
        if (!config) {
            EXPECT_EQ(error, ControlTexts::kBadAddress);
            continue;
        }
        EXPECT_EQ(config->address, t.address);
        EXPECT_EQ(config->port, t.port);
    }
    std::string error;
    EXPECT_FALSE(ControlConfig::Parse("8080", error)->NeedsToken());
    EXPECT_TRUE(ControlConfig::Parse("10.0.0.1:8080", error)->NeedsToken());
    EXPECT_FALSE(ControlConfig::Parse("127.1.2.3:8080", error)->NeedsToken());
    EXPECT_EQ(ControlConfig::NewToken().size(), 32u);
    EXPECT_NE(ControlConfig::NewToken(), ControlConfig::NewToken());
}

// The amplifier as the window's status bar shows it: power, battery and CMS,
// the mode and its rate.
TEST(ControlServer, StatusShowsTheAmplifierAsTheStatusBarDoes) {
    const struct {
        const char* what;
        int battery;
        int cms;
        int stall;
        nlohmann::json amplifier;
    } cases[] = {
        {"on",
         0,
         0,
         0,
         {{"connected", true},
          {"power", "Power ON"},
          {"speedMode", kMode},
          {"rate", 2048},
          {"battery", "ok"},
          {"cms", "in range"}}},
        {"battery low",
         1,
         0,
         0,
         {{"connected", true},
          {"power", "Power ON"},
          {"speedMode", kMode},
          {"rate", 2048},
          {"battery", "low"},
          {"cms", "in range"}}},
        {"CMS out of range",
         0,
         1,
         0,
         {{"connected", true},
          {"power", "Power ON"},
          {"speedMode", kMode},
          {"rate", 2048},
          {"battery", "ok"},
          {"cms", "out of range"}}},
        {"no cord",
         0,
         0,
         1,
         {{"connected", false},
          {"power", "Power OFF/disconnected"},
          {"speedMode", -1},
          {"rate", 2048},
          {"battery", "ok"},
          {"cms", "in range"}}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        ControlRig c(Quick());
        c.rig.sim.Set("Battery", t.battery);
        c.rig.sim.Set("CMS", t.cms);
        c.rig.sim.Set("Stall", t.stall);
        c.rig.session.RunCycle();
        c.commands.Refresh();
        const Answer status = c.Send("GET", "/api/status");
        ASSERT_EQ(status.status, 200);
        EXPECT_EQ(status.body["amplifier"], t.amplifier);
        EXPECT_EQ(status.body["acquisition"]["running"], false);
        EXPECT_EQ(status.body["acquisition"]["paused"], false);
        EXPECT_TRUE(status.body["file"].is_null());
        EXPECT_TRUE(status.body["streams"].is_null());
    }
}

// A listener hears the file opened, and the document describes the API.
TEST(ControlServer, EventsAndDescription) {
    TempFolder folder;
    ControlRig c(Quick());
    const Answer document = c.Send("GET", "/api/openapi.json");
    ASSERT_EQ(document.status, 200);
    EXPECT_EQ(document.body["openapi"], "3.0.3");
    EXPECT_TRUE(document.body["paths"].contains("/api/annotation"));
    EXPECT_FALSE(document.body["paths"].contains("/api/quit"));

    std::promise<void> listening;
    auto heard = std::async(std::launch::async, [&] {
        httplib::Client client("127.0.0.1", c.server.Port());
        client.set_read_timeout(20);
        std::string text;
        client.Get(
            "/api/events",
            [&](const httplib::Response&) {
                listening.set_value();
                return true;
            },
            [&](const char* data, size_t length) {
                text.append(data, length);
                return text.find("event: file-opened") == std::string::npos;
            });
        return text;
    });
    listening.get_future().wait();
    const std::string body = R"({"folder": ")" + folder.Path().string() +
                             R"(", "name": "e", "patient": "P", "investigation": "I"})";
    ASSERT_EQ(c.Send("POST", "/api/file", body).status, 200);
    const std::string text = heard.get();
    EXPECT_NE(text.find("event: file-opened\ndata: {\"path\":\"" + folder / "e.bdf" + "\"}\n\n"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace ondrix::test
