/*
 * Runs the HTTP control interface on cpp-httplib and parses its address and token settings. A
 * pre-routing handler checks the bearer token against a stored SHA-256 hash and answers bodiless
 * POSTs. POST handlers parse the body with ControlRequest and send the command through
 * ControlMailbox::Call, so it runs on the session owner's thread; annotations instead go straight
 * to ControlCommands. GETs serve status, the OpenAPI text and a server-sent event stream. Start
 * binds and launches the listening thread. Stop closes the mailbox and events before stopping the
 * server and joining that thread.
 */
#include "control/ControlServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "control/ControlCommands.h"
#include "control/ControlEvents.h"
#include "control/ControlMailbox.h"
#include "control/ControlRequest.h"
#include "control/ControlTaskQueue.h"
#include "control/ControlTexts.h"
#include "control/OpenApiDocument.h"

namespace ondrix {

namespace {

constexpr const char* kJson = "application/json";
// How long one call to ControlEvents::Next may wait before an idle line is sent.
constexpr auto kEventWait = std::chrono::milliseconds(1000);

// Token comparison that takes as long whatever the first difference.
bool SameText(const std::string& a, const std::string& b) {
    // A length difference is folded into the same byte, and the loop always runs over all of `a`,
    // padding `b` with zeros. Both sides are 64-character hashes when called from the pre-routing
    // handler.
    unsigned char differ = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        differ |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    }
    return differ == 0;
}

void Answer(httplib::Response& res, const ControlReply& reply) {
    res.status = reply.status;
    res.set_content(JsonText(reply.body), kJson);
}

bool IsIpv4(const std::string& text) {
    in_addr parsed{};
    return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

// The endpoints and their methods, for telling 405 from 404.
const std::set<std::string>& Posts() {
    // Includes "/api/quit" even where it is not served; the error handler drops it then.
    static const std::set<std::string> paths = {
        "/api/go",   "/api/stop",       "/api/pause",      "/api/manual-write", "/api/write",
        "/api/file", "/api/file/close", "/api/annotation", "/api/quit"};
    return paths;
}

const std::set<std::string>& Gets() {
    static const std::set<std::string> paths = {"/api/status", "/api/events", "/api/openapi.json"};
    return paths;
}

// What a request line looks like in the log: printable whatever was sent.
std::string Printable(const std::string& text) {
    std::string out;
    // Cut to 200 bytes, with every control or non-ASCII byte shown as '?', so a log entry stays
    // one short line.
    for (char c : text.substr(0, 200)) {
        const auto byte = static_cast<unsigned char>(c);
        out += byte < 0x20 || byte >= 0x7F ? '?' : c;
    }
    return out;
}

// A POST with neither a length nor chunks has no body (curl -X POST sends
// such): it is answered here, as the library would otherwise wait for the
// connection to end to find where the body stops.
httplib::Server::HandlerResponse Bodiless(
    const std::map<std::string, httplib::Server::Handler>& posts, const httplib::Request& req,
    httplib::Response& res) {
    if (req.method != "POST" || req.has_header("Content-Length") ||
        req.has_header("Transfer-Encoding")) {
        // Requests with a length or chunked body go on to normal routing.
        return httplib::Server::HandlerResponse::Unhandled;
    }
    const auto handler = posts.find(req.path);
    if (handler == posts.end()) {
        res.status = 404;  // the error handler says why
    } else {
        // Called directly with an empty req.body, which ControlRequest treats as {}.
        handler->second(req, res);
    }
    return httplib::Server::HandlerResponse::Handled;
}

}  // namespace

std::optional<ControlConfig> ControlConfig::Parse(const std::string& text, std::string& error) {
    ControlConfig config;
    std::string port = text;
    if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
        config.address = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    const bool digits = !port.empty() && port.size() <= 5 &&
                        port.find_first_not_of("0123456789") == std::string::npos;
    const int number = digits ? std::stoi(port) : 0;
    // The address must be dotted IPv4; with no colon the config's own address is checked.
    if (!digits || number > 65535 || !IsIpv4(config.address)) {
        error = ControlTexts::kBadAddress;
        return std::nullopt;
    }
    config.port = number;
    return config;
}

bool ControlConfig::IsLoopback(const std::string& address) {
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
    return (ntohl(parsed.s_addr) >> 24) == 127;
}

std::string ControlConfig::NewToken() {
    std::random_device device;
    std::string token;
    // Four random words, each printed as exactly eight hex digits (the buffer cuts anything
    // longer), give a 32-character token.
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        token += part;
    }
    return token;
}

std::string ControlConfig::HashOf(const std::string& token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // An empty result stands for a failed digest; IsHash rejects it and the pre-routing check
    // refuses every token against it.
    if (EVP_Digest(token.data(), token.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        return {};
    }
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

bool ControlConfig::IsHash(const std::string& text) {
    // Matches HashOf's output: 64 lowercase hex digits of a SHA-256 digest.
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The library listens with a backlog of a few connections: a crowd of
// scripts connecting at once would wait for their SYNs to be sent again.
class Http : public httplib::Server {
  public:
    void WidenBacklog() {
        const socket_t sock = svr_sock_;
        // Calling listen again on the bound socket only raises its backlog to SOMAXCONN; its
        // return value is ignored.
        if (sock != INVALID_SOCKET) (void)::listen(sock, SOMAXCONN);
    }
};

struct ControlServer::Impl {
    Http http;
    // The POST endpoints, for requests without a body.
    std::map<std::string, httplib::Server::Handler> posts;

    void Post(const std::string& path, httplib::Server::Handler handler) {
        // Kept apart from the router as well, because Bodiless must find the handler without the
        // library's routing.
        posts[path] = handler;
        http.Post(path, std::move(handler));
    }
};

ControlServer::ControlServer(ControlMailbox& mailbox, ControlCommands& commands,
                             ControlEvents& events, ControlConfig config, Log log)
    : impl_(std::make_unique<Impl>()), config_(std::move(config)) {
    Http& http = impl_->http;
    // At least one worker; the queue holds `threads` running plus up to `waiting` queued, e.g. 4
    // and 16 give 20. A negative `waiting` counts as 0.
    const int threads = config_.threads < 1 ? 1 : config_.threads;
    const auto most = static_cast<std::size_t>(threads) +
                      static_cast<std::size_t>(config_.waiting < 0 ? 0 : config_.waiting);
    // A flood of connections waits in the system's queue, not in memory here.
    http.new_task_queue = [threads, most, log, stopping = stopping_] {
        // The stopping flag is shared with Stop, which sets it before stopping the server.
        return new ControlTaskQueue(
            threads, most,
            [log](std::size_t full) {
                if (log) log("control: " + std::to_string(full) + ControlTexts::kQueueFull);
            },
            stopping);
    };
    // An answer goes out at once, not after the client's delayed ACK.
    http.set_tcp_nodelay(true);
    // The idle limit of a kept-alive connection matches the read timeout; a connection serves at
    // most 100 requests.
    http.set_read_timeout(config_.readTimeout.count(), 0);
    http.set_write_timeout(5, 0);
    http.set_keep_alive_timeout(config_.readTimeout.count());
    http.set_keep_alive_max_count(100);
    // Bodies over kMaxBody are refused by the library with 413, which the error handler turns into
    // JSON.
    http.set_payload_max_length(ControlRequest::kMaxBody);

    const ControlConfig& cfg = config_;
    auto& posts = impl_->posts;
    http.set_pre_routing_handler(
        [&cfg, &posts](const httplib::Request& req, httplib::Response& res) {
            // Without a token, only the bodiless-POST check runs.
            if (!cfg.NeedsToken()) return Bodiless(posts, req, res);
            const std::string header = req.get_header_value("Authorization");
            const std::string bearer = "Bearer ";
            if (header.compare(0, bearer.size(), bearer) != 0) {
                res.set_header("WWW-Authenticate", "Bearer");
                Answer(res, ControlReply::Error(401, ControlTexts::kNoToken));
                return httplib::Server::HandlerResponse::Handled;
            }
            // The sent token is hashed and compared with the stored hash, so the plain token is
            // never kept. A missing prefix gets kNoToken; a wrong token gets invalid_token.
            if (cfg.tokenHash.empty() ||
                !SameText(ControlConfig::HashOf(header.substr(bearer.size())), cfg.tokenHash)) {
                res.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
                Answer(res, ControlReply::Error(401, ControlTexts::kBadToken));
                return httplib::Server::HandlerResponse::Handled;
            }
            return Bodiless(posts, req, res);
        });

    // A refusal where the library answered by itself (no route, too large,
    // a bad request line) still gets a JSON body that says why.
    const bool withQuit = commands.CanQuit();
    http.set_error_handler([withQuit](const httplib::Request& req, httplib::Response& res) {
        // A reply that already has a body, such as a handler's own JSON refusal, is left alone.
        if (!res.body.empty()) return;
        std::string text;
        const bool known = Gets().count(req.path) != 0 ||
                           (Posts().count(req.path) != 0 && (withQuit || req.path != "/api/quit"));
        // The library answers 404 for a known path used with the wrong method, so a path that
        // exists becomes 405. "/api/quit" counts as known only when quitting is allowed.
        if (res.status == 404 && known) {
            res.status = 405;
            text = ControlTexts::kWrongMethod + Printable(req.path);
        } else if (res.status == 404) {
            text = ControlTexts::kUnknownEndpoint + Printable(req.path);
        } else if (res.status == 413) {
            text = ControlTexts::kTooLarge;
        } else {
            text = "the request was refused (HTTP " + std::to_string(res.status) + ")";
        }
        Answer(res, ControlReply::Error(res.status, text));
    });
    http.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
            std::string text = "unknown";
            try {
                // Rethrown only to read the message; anything not derived from std::exception
                // stays "unknown".
                if (error) std::rethrow_exception(error);
            } catch (const std::exception& e) {
                text = e.what();
            } catch (...) {
            }
            Answer(res, ControlReply::Error(500, ControlTexts::kInternal + text));
        });
    // Every command answered is noted for the window; refusals are logged.
    http.set_logger([log, &commands](const httplib::Request& req, const httplib::Response& res) {
        std::string why;
        // The reason is read back from the JSON error body; parsing without exceptions yields a
        // non-object on bad JSON, leaving `why` empty.
        if (res.status >= 400 && res.get_header_value("Content-Type") == kJson) {
            const auto body = nlohmann::json::parse(res.body, nullptr, false);
            if (body.is_object() && body.contains("error") && body["error"].is_string()) {
                why = body["error"].get<std::string>();
            }
        }
        // Every POST is noted, whatever its status; only replies of 400 and above are logged.
        if (req.method == "POST") {
            commands.NoteAnswered({Printable(req.path), res.status, Printable(why)});
        }
        if (log && res.status >= 400) {
            log("control: " + Printable(req.method) + " " + Printable(req.path) + " " +
                std::to_string(res.status) + ": " + Printable(why));
        }
    });

    // Commands run on the owner's thread; everything they need is copied
    // into the task, which may outlive this request if it times out.
    const auto bound = config_.commandBound;
    // Blocks the HTTP worker until the owner answers, or until Call's bounds give 503 or 504.
    auto call = [&mailbox, bound](std::function<ControlReply()> task) {
        return mailbox.Call(std::move(task), bound);
    };
    // A body parsed by `parse` (refused as it says), then `command` with it
    // on the owner's thread.
    auto parsedCall = [call, &commands](auto parse, auto command) {
        return [call, &commands, parse, command](const httplib::Request& req,
                                                 httplib::Response& res) {
            const auto parsed = parse(req.body);
            if (const auto* error = std::get_if<RequestError>(&parsed)) {
                return Answer(res, ControlReply::Error(error->status, error->text));
            }
            // The parsed request is copied into the task by value, so the task does not depend on
            // this request's memory after a timeout.
            const auto request = std::get<0>(parsed);
            Answer(res,
                   call([&commands, command, request] { return (commands.*command)(request); }));
        };
    };
    auto options = [parsedCall](ControlReply (ControlCommands::*command)(const OptionsRequest&)) {
        return parsedCall(&ControlRequest::Options, command);
    };
    // For commands without parameters: the body is still held to the Options rules, so a stray
    // field is refused with 400.
    auto plain = [call, &commands](ControlReply (ControlCommands::*command)()) {
        return [call, &commands, command](const httplib::Request& req, httplib::Response& res) {
            const auto parsed = ControlRequest::Options(req.body);
            if (const auto* error = std::get_if<RequestError>(&parsed)) {
                return Answer(res, ControlReply::Error(error->status, error->text));
            }
            Answer(res, call([&commands, command] { return (commands.*command)(); }));
        };
    };

    // Status is answered on the worker thread itself, without the mailbox.
    http.Get("/api/status", [&commands](const httplib::Request&, httplib::Response& res) {
        res.set_content(commands.StatusText(), kJson);
    });
    http.Get("/api/openapi.json", [withQuit](const httplib::Request&, httplib::Response& res) {
        res.set_content(OpenApiDocument::Text(withQuit), kJson);
    });
    http.Get("/api/events", [&events](const httplib::Request&, httplib::Response& res) {
        // An empty listener means ControlEvents has no room, answered 503 before any stream
        // starts.
        auto listener = events.Subscribe();
        if (!listener)
            return Answer(res, ControlReply::Error(503, ControlTexts::kTooManyListeners));
        res.set_header("Cache-Control", "no-cache");
        res.set_chunked_content_provider(
            "text/event-stream",
            [&events, listener](size_t, httplib::DataSink& sink) {
                // No text ends the stream. Empty text means nothing arrived within kEventWait, and
                // an SSE comment line keeps the connection alive. A failed write returns false and
                // ends it too.
                std::optional<std::string> text = events.Next(*listener, kEventWait);
                if (!text) {
                    sink.done();
                    return true;
                }
                if (text->empty()) *text = ": idle\n\n";
                return sink.write(text->data(), text->size());
            },
            [&events, listener](bool) { events.Unsubscribe(listener); });
    });
    impl_->Post("/api/go", options(&ControlCommands::Go));
    impl_->Post("/api/stop", options(&ControlCommands::Stop));
    impl_->Post("/api/file/close", options(&ControlCommands::CloseFile));
    impl_->Post("/api/pause", plain(&ControlCommands::Pause));
    impl_->Post("/api/manual-write", plain(&ControlCommands::ManualWrite));
    if (withQuit) impl_->Post("/api/quit", plain(&ControlCommands::Quit));
    impl_->Post("/api/write", parsedCall(&ControlRequest::Write, &ControlCommands::Write));
    impl_->Post("/api/file", parsedCall(&ControlRequest::File, &ControlCommands::File));
    // Placed here: the sample is the one acquired when the request arrived,
    // not when the owner gets round to it.
    impl_->Post("/api/annotation",
                [&commands](const httplib::Request& req, httplib::Response& res) {
                    // The arrival time is taken before parsing so it reflects receipt. Annotate
                    // then runs on this worker thread, not through the mailbox.
                    const double arrival = commands.ArrivalTime();
                    const auto parsed = ControlRequest::Annotation(req.body);
                    if (const auto* error = std::get_if<RequestError>(&parsed)) {
                        return Answer(res, ControlReply::Error(error->status, error->text));
                    }
                    Answer(res, commands.Annotate(std::get<AnnotationRequest>(parsed), arrival));
                });
    // Kept for Start and Stop, which open and close them.
    mailbox_ = &mailbox;
    events_ = &events;
}

ControlServer::~ControlServer() {
    // Does nothing when no listening thread was started.
    Stop();
}

bool ControlServer::Start(std::string& error) {
    // A server that needs a token refuses to start without a well-formed hash rather than refusing
    // every request.
    if (config_.NeedsToken() && !ControlConfig::IsHash(config_.tokenHash)) {
        error = ControlTexts::kNoToken;
        return false;
    }
    // A program that stopped its server before takes commands again.
    mailbox_->Open();
    // Both are reopened so a server started again after Stop takes commands and listeners.
    events_->Open();
    Http& http = impl_->http;
    const std::string where = config_.address + ":" + std::to_string(config_.port);
    if (config_.port == 0) {
        // Port 0 asks the system for a free port; port_ then holds the one chosen.
        port_ = http.bind_to_any_port(config_.address);
        if (port_ <= 0) {
            error = ControlTexts::kCannotBind + where;
            return false;
        }
    } else {
        if (!http.bind_to_port(config_.address, config_.port)) {
            error = std::string(ControlTexts::kCannotBind) + where + ": " + std::strerror(errno);
            return false;
        }
        port_ = config_.port;
    }
    impl_->http.WidenBacklog();
    listening_ = std::make_shared<std::atomic<bool>>(false);
    // `ended` is a shared flag, so Start can tell a listen that returned at once from one still
    // starting.
    thread_ = std::thread([&http, ended = listening_] {
        http.listen_after_bind();
        ended->store(true);
    });
    // stop() only reaches a server that has begun listening.
    while (!http.is_running() && !listening_->load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!http.is_running()) {
        thread_.join();
        error = ControlTexts::kCannotBind + where;
        return false;
    }
    return true;
}

void ControlServer::Stop() {
    // Not started, or already stopped: nothing to do.
    if (!thread_.joinable()) return;
    // Waiting commands and event streams end first: the pool's threads are
    // joined when the server stops.
    mailbox_->Close();
    events_->Close();
    // Set before stop() so the task queue sees it while the server shuts down.
    stopping_->store(true);
    impl_->http.stop();
    thread_.join();
}

}  // namespace ondrix
