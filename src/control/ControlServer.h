#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace ondrix {

class ControlCommands;
class ControlEvents;
class ControlMailbox;

// Where the control server listens and who may talk to it.
struct ControlConfig {
    std::string address = "127.0.0.1";
    int port = 0;  // 0: any free port (Port() tells which)
    // The SHA-256 of the token (64 lowercase hexadecimal digits) every
    // request must carry when the address is not loopback, or when
    // requireToken says so; a server that needs one and has none is refused.
    // Only the digest is kept, so that a stored configuration gives no
    // token away.
    std::string tokenHash;
    bool requireToken = false;
    // A connection that sends nothing for this long (in a request or
    // between requests) is closed.
    std::chrono::seconds readTimeout{5};
    // How long a command may wait for the owning thread (and again to run).
    std::chrono::milliseconds commandBound{10000};
    // Connections served at once (a keep-alive connection holds its worker
    // while it lasts: enough for a few dozen scripts polling the status);
    // further ones wait to be taken, at most `waiting` of them: beyond, new
    // connections wait in the system's listen queue until one ends.
    int threads = 64;
    int waiting = 64;

    // "[ADDRESS:]PORT": an IPv4 address (default 127.0.0.1) and a port
    // 0 ... 65535 (0: any free one). Nothing, and `error`, when it is not one.
    static std::optional<ControlConfig> Parse(const std::string& text, std::string& error);
    static bool IsLoopback(const std::string& address);
    // Whether requests need the token.
    bool NeedsToken() const { return requireToken || !IsLoopback(address); }
    // 32 random hexadecimal digits.
    static std::string NewToken();
    // The digest tokenHash holds for `token`.
    static std::string HashOf(const std::string& token);
    static bool IsHash(const std::string& text);
};

// A small HTTP server taking JSON commands for a recording from scripts on
// this machine (or, with a token, from the named address). Requests are
// parsed and checked on its threads; commands go through the mailbox to the
// thread that owns the session; the status is served from the last refresh;
// annotations are placed on the server's thread, stamped as they arrive
// (the session allows any thread; the wait for their sample is the cycles').
//
// Threads: Start() and Stop() from the owning thread; the server's own
// thread listens and a pool (ControlTaskQueue) serves the connections.
// `log` is called on the pool's threads, once for each refused request, and
// on the listening thread when connections must wait outside.
class ControlServer {
  public:
    using Log = std::function<void(const std::string&)>;

    ControlServer(ControlMailbox& mailbox, ControlCommands& commands, ControlEvents& events,
                  ControlConfig config, Log log = {});
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Binds and starts listening; false with a reason when it cannot.
    bool Start(std::string& error);
    // Closes the mailbox and the event streams, stops listening and waits
    // for the connections to end.
    void Stop();
    int Port() const { return port_; }
    const ControlConfig& Config() const { return config_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    ControlMailbox* mailbox_ = nullptr;
    ControlEvents* events_ = nullptr;
    ControlConfig config_;
    int port_ = 0;
    std::shared_ptr<std::atomic<bool>> listening_;  // set when the listening thread ends
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    std::thread thread_;
};

}  // namespace ondrix
