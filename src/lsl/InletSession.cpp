/*
 * Runs the inlet's network state machine on the io thread. Resolve sends query waves over UDP and
 * gathers answers, Choose picks one when the gathering window ends, and Subscribe connects over
 * TCP and sends the feed request. CheckResponse verifies the headers and test patterns, then
 * ReadFeed decodes markers into the owning Inlet while ProbeRound estimates the clock offset and
 * Watch looks for silence. attempt_ is a generation counter: each handler captures it and does
 * nothing once Resolve, Subscribe or StartOver has raised it, so timers and sockets of an
 * abandoned attempt never act. Failures call StartOver, which tears the connection down and
 * resolves again after a pause.
 */
#include "lsl/InletSession.h"

#include <algorithm>
#include <asio/connect.hpp>
#include <asio/ip/multicast.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/write.hpp>
#include <charconv>
#include <chrono>
#include <random>

#include "lsl/LslClock.h"
#include "lsl/SampleEncoder.h"
#include "lsl/WireText.h"

namespace ondrix::lsl {

namespace {

using std::chrono::milliseconds;

const asio::ip::address kLoopback = asio::ip::address_v4::loopback();

constexpr milliseconds kWaveInterval{500};
constexpr milliseconds kRetryPause{500};
constexpr milliseconds kHandshakeLimit{10000};
// A round sends 8 probes and uses its result only when at least 6 replies came; rounds start 2 s
// after the previous one ends.
constexpr int kProbes = 8;
constexpr int kMinReplies = 6;
constexpr milliseconds kProbeInterval{64};
constexpr milliseconds kProbeWait{128};
constexpr milliseconds kRoundInterval{2000};
// How long the watchdog's check listens (as long as a multicast resolve
// attempt).
constexpr milliseconds kCheckListen{3000};

uint64_t RandomNumber() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return random() >> 12;  // within what a double prints exactly
}

// The whole text must parse; unlike the handshake's sample count, negative and infinite values
// pass.
std::optional<double> Number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

InletSession::InletSession(asio::io_context& io, Inlet& owner, std::string query,
                           const InletOptions& options)
    : io_(io),
      owner_(owner),
      query_(std::move(query)),
      options_(options),
      resolver_(io),
      waveTimer_(io),
      feed_(io),
      deadline_(io),
      watchdog_(io),
      checker_(io),
      clock_(io),
      probeTimer_(io) {}

void InletSession::Start() {
    Resolve();
}

void InletSession::SendQuery(asio::ip::udp::socket& socket, const std::string& id) {
    asio::error_code error;
    const auto local = socket.local_endpoint(error);
    if (error) return;
    // The local port tells an outlet where to reply, and the id comes back as the answer's first
    // line. Port 50000 and id "7" give "...\r\n50000 7\r\n".
    const std::string datagram =
        "LSL:shortinfo\r\n" + query_ + "\r\n" + std::to_string(local.port()) + " " + id + "\r\n";
    asio::error_code ignored;
    // The scope's addresses at the shared discovery port (in the machine
    // scope 127.0.0.1 alone), then every service port of this machine: the
    // shared port hands a unicast query to one outlet only.
    for (const auto& address : TargetsOf(options_.scope).addresses) {
        socket.send_to(asio::buffer(datagram),
                       asio::ip::udp::endpoint(address, options_.discoveryPort), 0, ignored);
    }
    for (int i = 0; i < options_.portCount; ++i) {
        const int port = options_.basePort + i;
        // basePort 16572 with 32 ports covers 16572 to 16603. The sum is kept in an int, so ports
        // past 65535 stop the loop instead of wrapping.
        if (port > 65535) break;
        socket.send_to(asio::buffer(datagram),
                       asio::ip::udp::endpoint(kLoopback, static_cast<uint16_t>(port)), 0, ignored);
    }
}

std::optional<StreamInfo> InletSession::Answer(std::string_view text, const std::string& id,
                                               const asio::ip::udp::endpoint& from) const {
    if (options_.scope == Scope::Machine && !from.address().is_loopback()) return std::nullopt;
    const std::size_t line = text.find('\n');
    // Replies to an earlier query carry another id and are dropped here.
    if (line == std::string_view::npos || Trimmed(text.substr(0, line)) != id) return std::nullopt;
    auto info = StreamInfo::FromXml(text.substr(line + 1));
    // Only one-channel streams whose format is not Float32 are followed.
    if (!info || info->channelCount != 1 || info->format == ChannelFormat::Float32) {
        return std::nullopt;
    }
    if (options_.ignore && options_.ignore(*info)) return std::nullopt;
    return info;
}

void InletSession::OpenQuerySocket(asio::ip::udp::socket& socket) const {
    asio::error_code ignored;
    // Closing first drops the previous attempt's socket; its pending receive completes with
    // operation_aborted.
    socket.close(ignored);
    socket.open(asio::ip::udp::v4(), ignored);
    if (options_.scope == Scope::Machine) {
        socket.bind(asio::ip::udp::endpoint(kLoopback, 0), ignored);
    } else {
        // Answers come from other hosts; queries go to the scope's groups
        // and to the broadcast address, no further than its time-to-live.
        socket.bind(asio::ip::udp::endpoint(asio::ip::address_v4::any(), 0), ignored);
        socket.set_option(asio::socket_base::broadcast(true), ignored);
        socket.set_option(asio::ip::multicast::hops(TargetsOf(options_.scope).ttl), ignored);
        if (!options_.multicastInterface.is_unspecified()) {
            socket.set_option(asio::ip::multicast::outbound_interface(options_.multicastInterface),
                              ignored);
        }
    }
    // With a non-blocking socket, the synchronous send_to calls return at once; a send that would
    // block reports an error, which is ignored.
    socket.non_blocking(true, ignored);
}

void InletSession::Resolve() {
    // Raising attempt_ makes every handler of the previous attempt ignore its completion.
    ++attempt_;
    OpenQuerySocket(resolver_);
    queryId_ = std::to_string(RandomNumber());
    candidates_.clear();
    ReceiveReply();
    SendWave();
}

void InletSession::SendWave() {
    SendQuery(resolver_, queryId_);
    // Waves repeat every 500 ms without limit until Subscribe or StartOver raises attempt_.
    waveTimer_.expires_after(kWaveInterval);
    waveTimer_.async_wait([self = shared_from_this(), a = attempt_](const asio::error_code& e) {
        if (!e && a == self->attempt_) self->SendWave();
    });
}

void InletSession::ReceiveReply() {
    resolver_.async_receive_from(
        asio::buffer(reply_), replier_,
        [self = shared_from_this(), a = attempt_](const asio::error_code& error, std::size_t size) {
            if (error == asio::error::operation_aborted || a != self->attempt_) return;
            // Any error other than an abort is skipped, and the receive is armed again.
            auto info = error ? std::nullopt
                              : self->Answer(std::string_view(self->reply_.data(), size),
                                             self->queryId_, self->replier_);
            if (info) {
                auto& known = self->candidates_;
                const bool seen = std::any_of(known.begin(), known.end(), [&](const auto& c) {
                    return c.info.uid == info->uid;
                });
                // Repeated waves and several target ports bring the same stream more than once, so
                // candidates are kept unique by uid.
                if (!seen) known.push_back({std::move(*info), self->replier_.address()});
                // The first new candidate starts the gathering window; answers arriving in it join
                // candidates_ before Choose runs.
                if (known.size() == 1 && !seen) {
                    self->deadline_.expires_after(self->options_.gatherAnswers);
                    self->deadline_.async_wait([self, a](const asio::error_code& e) {
                        if (!e && a == self->attempt_) self->Choose();
                    });
                }
            }
            self->ReceiveReply();
        });
}

void InletSession::Choose() {
    // The source followed before (an outlet restarted), else the newest.
    const Found* best = nullptr;
    for (const Found& c : candidates_) {
        const bool sameSource = !followedSource_.empty() && c.info.sourceId == followedSource_;
        const bool bestSame =
            best != nullptr && !followedSource_.empty() && best->info.sourceId == followedSource_;
        // Example: followed source "s1", with A (s1, created 10) and B (s2, created 20). A wins
        // because same source beats newer. Without a followed source, every sameSource is false
        // and B, the newest, wins.
        if (best == nullptr || (sameSource && !bestSame) ||
            (sameSource == bestSame && c.info.createdAt > best->info.createdAt)) {
            best = &c;
        }
    }
    if (best != nullptr) Subscribe(best->info, best->address);
}

void InletSession::Subscribe(StreamInfo info, asio::ip::address address) {
    // This increment invalidates the resolve's wave, receive and gathering handlers.
    const uint64_t a = ++attempt_;
    asio::error_code ignored;
    waveTimer_.cancel();
    resolver_.close(ignored);
    deadline_.cancel();
    followedSource_ = info.sourceId;
    peer_ = address;
    stream_ = std::move(info);
    incoming_.clear();
    // This one deadline covers connect, request, response and test patterns; it is cancelled when
    // the patterns match.
    deadline_.expires_after(kHandshakeLimit);
    deadline_.async_wait([self = shared_from_this(), a](const asio::error_code& e) {
        if (!e && a == self->attempt_) self->StartOver();
    });
    feed_.async_connect(
        asio::ip::tcp::endpoint(peer_, stream_->v4DataPort),
        [self = shared_from_this(), a](const asio::error_code& error) {
            if (a != self->attempt_) return;
            if (error) return self->StartOver();
            asio::error_code ignoredOption;
            self->feed_.set_option(asio::ip::tcp::no_delay(true), ignoredOption);
            // The request lives in a shared_ptr captured by the write handler, so its bytes
            // outlive async_write.
            auto request = std::make_shared<std::string>(
                "LSL:streamfeed/110 " + self->stream_->uid +
                "\r\nNative-Byte-Order: 1234\r\nEndian-Performance: 0\r\n"
                "Has-IEEE754-Floats: 1\r\nSupports-Subnormals: 0\r\nValue-Size: 4\r\n"
                "Data-Protocol-Version: 110\r\nMax-Buffer-Length: 36000\r\n"
                "Max-Chunk-Length: 0\r\n\r\n");
            asio::async_write(self->feed_, asio::buffer(*request),
                              [self, a, request](const asio::error_code& e, std::size_t) {
                                  if (a != self->attempt_) return;
                                  if (e) return self->StartOver();
                                  self->ReadResponse();
                              });
        });
}

void InletSession::ReadResponse() {
    asio::async_read_until(feed_, asio::dynamic_buffer(incoming_, 65536), "\r\n\r\n",
                           [self = shared_from_this(), a = attempt_](const asio::error_code& error,
                                                                     std::size_t length) {
                               if (a != self->attempt_) return;
                               if (error) return self->StartOver();
                               self->CheckResponse(length);
                           });
}

void InletSession::CheckResponse(std::size_t length) {
    std::string_view header(incoming_.data(), length);
    // "LSL/110 200 OK", then the headers that tell how the samples come.
    const std::size_t lineEnd = header.find('\n');
    const std::string status(Trimmed(header.substr(0, lineEnd)));
    // For example, "LSL/110 200 OK" passes, while "LSL/110 404 Not found" or an "HTTP/1.1" line
    // start over.
    if (status.rfind("LSL/1", 0) != 0 || status.find(" 200 ") == std::string::npos) {
        return StartOver();
    }
    bool uidMatches = false;
    bool littleEndian = false;
    bool protocol110 = false;
    std::string_view rest = header.substr(lineEnd + 1);
    while (!rest.empty()) {
        const std::size_t next = rest.find('\n');
        std::string line = Lower(rest.substr(0, next));
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        if (const auto comment = line.find(';'); comment != std::string::npos) line.resize(comment);
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string_view key = Trimmed(std::string_view(line).substr(0, colon));
        const std::string_view value = Trimmed(std::string_view(line).substr(colon + 1));
        if (key == "uid") uidMatches = value == Lower(stream_->uid);
        if (key == "byte-order") littleEndian = value == "1234" || value == "0";
        if (key == "data-protocol-version") protocol110 = value == "110";
    }
    // Without the version header the sender would use the legacy protocol;
    // a big-endian sender converts when asked (Endian-Performance 0).
    if (!uidMatches || !littleEndian || !protocol110) return StartOver();
    // Bytes read past the blank line stay at the front of incoming_, usually the start of the test
    // patterns.
    incoming_.erase(0, length);

    const std::string patterns = SampleEncoder::TestPatterns(stream_->format, 1);
    // Example: 20 bytes of patterns with 8 already buffered means at least 12 more are read; when
    // all are buffered, none are required.
    const std::size_t missing =
        incoming_.size() >= patterns.size() ? 0 : patterns.size() - incoming_.size();
    asio::async_read(
        feed_, asio::dynamic_buffer(incoming_, 65536), asio::transfer_at_least(missing),
        [self = shared_from_this(), a = attempt_, patterns](const asio::error_code& error,
                                                            std::size_t) {
            if (a != self->attempt_) return;
            if (error || self->incoming_.compare(0, patterns.size(), patterns) != 0) {
                return self->StartOver();
            }
            self->deadline_.cancel();
            // A fresh decoder is made for each subscription, and bytes that followed the patterns
            // become its first input.
            self->decoder_.emplace(self->stream_->format, self->stream_->nominalRate);
            std::vector<Marker> markers;
            if (!self->decoder_->Feed(std::string_view(self->incoming_).substr(patterns.size()),
                                      markers)) {
                return self->StartOver();
            }
            self->incoming_.clear();
            // The inlet reports connected only after the patterns match, and before the markers
            // from those leftover bytes are delivered.
            self->owner_.SetConnected(self->stream_);
            for (auto& m : markers) self->owner_.Deliver(std::move(m));
            self->lastReceived_ = std::chrono::steady_clock::now();
            self->ReadFeed();
            // Clock probes and the watchdog start only once the feed is verified.
            self->ProbeRound();
            self->Watch();
        });
}

void InletSession::ReadFeed() {
    feed_.async_read_some(asio::buffer(chunk_), [self = shared_from_this(), a = attempt_](
                                                    const asio::error_code& error, std::size_t n) {
        if (a != self->attempt_) return;
        if (error) return self->StartOver();
        self->lastReceived_ = std::chrono::steady_clock::now();
        std::vector<Marker> markers;
        const bool ok = self->decoder_->Feed(std::string_view(self->chunk_.data(), n), markers);
        // Markers decoded before a failure are still delivered.
        for (auto& m : markers) self->owner_.Deliver(std::move(m));
        if (!ok) return self->StartOver();
        self->ReadFeed();
    });
}

void InletSession::StartOver() {
    // attempt_ is raised before anything is closed, so the aborted completions from these closes
    // are ignored.
    const uint64_t a = ++attempt_;
    owner_.SetConnected(std::nullopt);
    asio::error_code ignored;
    feed_.close(ignored);
    clock_.close(ignored);
    deadline_.cancel();
    probeTimer_.cancel();
    watchdog_.cancel();
    checker_.close(ignored);
    // The wave timer doubles as the 500 ms pause before resolving again.
    waveTimer_.expires_after(kRetryPause);
    waveTimer_.async_wait([self = shared_from_this(), a](const asio::error_code& e) {
        if (!e && a == self->attempt_) self->Resolve();
    });
}

void InletSession::Watch() {
    // Example: with the last byte at 0 s and a 15 s watchdog, it fires at 15 s; if a byte arrived
    // at 10 s, it re-arms for 25 s.
    const auto due = lastReceived_ + options_.watchdog;
    watchdog_.expires_at(due);
    watchdog_.async_wait([self = shared_from_this(), a = attempt_](const asio::error_code& e) {
        if (e || a != self->attempt_) return;
        if (std::chrono::steady_clock::now() < self->lastReceived_ + self->options_.watchdog) {
            return self->Watch();  // bytes came meanwhile
        }
        self->CheckStillAnswering();
    });
}

void InletSession::CheckStillAnswering() {
    // A marker stream may be silent for long; only a resolve can tell
    // whether its outlet still stands or another of its source replaced it
    // while this connection stayed half open.
    OpenQuerySocket(checker_);
    // A fresh checkId_ makes Answer drop replies meant for an earlier check.
    checkId_ = std::to_string(RandomNumber());
    checkAnswers_.clear();
    ReceiveCheckReply();
    SendQuery(checker_, checkId_);
    // The watchdog timer is reused to end the listening window, so no Watch is pending during a
    // check.
    watchdog_.expires_after(kCheckListen);
    watchdog_.async_wait([self = shared_from_this(), a = attempt_](const asio::error_code& e) {
        if (!e && a == self->attempt_) self->EndCheck();
    });
}

void InletSession::ReceiveCheckReply() {
    checker_.async_receive_from(
        asio::buffer(checkReply_), checkReplier_,
        [self = shared_from_this(), a = attempt_](const asio::error_code& error, std::size_t size) {
            if (error == asio::error::operation_aborted || a != self->attempt_) return;
            if (!error) {
                auto info = self->Answer(std::string_view(self->checkReply_.data(), size),
                                         self->checkId_, self->checkReplier_);
                if (info) self->checkAnswers_.push_back(std::move(*info));
            }
            // EndCheck closes checker_, and re-arming happens only while it is open.
            if (self->checker_.is_open()) self->ReceiveCheckReply();
        });
}

void InletSession::EndCheck() {
    asio::error_code ignored;
    checker_.close(ignored);
    const auto& answers = checkAnswers_;
    const bool stillThere = std::any_of(answers.begin(), answers.end(),
                                        [&](const auto& c) { return c.uid == stream_->uid; });
    // Replacement needs an answer with the same non-empty source id and a different uid.
    const bool replaced = !stream_->sourceId.empty() &&
                          std::any_of(answers.begin(), answers.end(), [&](const auto& c) {
                              return c.sourceId == stream_->sourceId && c.uid != stream_->uid;
                          });
    // Gone and replaced: start over. Still answering, or gone with nothing of its source
    // answering: keep the connection.
    if (!stillThere && replaced) return StartOver();
    // Still the one, or nothing better answers: wait another period.
    lastReceived_ = std::chrono::steady_clock::now();
    Watch();
}

void InletSession::ProbeRound() {
    // StartOver closes the clock socket, so it is opened once per subscription with one receive
    // loop serving every round.
    if (!clock_.is_open()) {
        asio::error_code ignored;
        clock_.open(asio::ip::udp::v4(), ignored);
        clock_.bind(asio::ip::udp::endpoint(
                        peer_.is_loopback() ? kLoopback : asio::ip::address_v4::any(), 0),
                    ignored);
        clock_.non_blocking(true, ignored);
        ReceiveProbeReply();
    }
    // A fresh wave number makes replies to an earlier round's probes fail the wave check in
    // ReceiveProbeReply.
    wave_ = RandomNumber();
    probesSent_ = 0;
    probes_.clear();
    SendProbe();
}

void InletSession::SendProbe() {
    // The probe carries the wave and t0, the local LslClock at sending.
    const std::string probe = "LSL:timedata\r\n" + std::to_string(wave_) + " " + [] {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, LslClock());
        return std::string(buf, r.ptr);
    }() + "\r\n";
    asio::error_code ignored;
    clock_.send_to(asio::buffer(probe), asio::ip::udp::endpoint(peer_, stream_->v4ServicePort), 0,
                   ignored);
    ++probesSent_;
    // The first 7 probes are each followed by 64 ms before the next; the 8th is followed by 128 ms
    // for late replies. A round therefore lasts about 7 × 64 + 128 = 576 ms.
    probeTimer_.expires_after(probesSent_ < kProbes ? kProbeInterval : kProbeWait);
    probeTimer_.async_wait([self = shared_from_this(), a = attempt_](const asio::error_code& e) {
        if (e || a != self->attempt_) return;
        if (self->probesSent_ < kProbes) return self->SendProbe();
        self->EndRound();
    });
}

void InletSession::ReceiveProbeReply() {
    clock_.async_receive_from(
        asio::buffer(probeReply_), prober_,
        [self = shared_from_this(), a = attempt_](const asio::error_code& error, std::size_t n) {
            if (error == asio::error::operation_aborted || a != self->attempt_) return;
            // t3 is read on receipt, before any parsing, so parsing time does not enter the round
            // trip.
            const double t3 = LslClock();
            if (!error) {
                // " <wave> <t0> <t1> <t2>"
                std::string_view text(self->probeReply_.data(), n);
                std::vector<std::string_view> words;
                // At most 5 words are taken, so a reply with extra words fails the count of
                // exactly 4.
                while (!(text = Trimmed(text)).empty() && words.size() < 5) {
                    const std::size_t end = text.find_first_of(" \t\r\n");
                    words.push_back(text.substr(0, end));
                    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
                }
                if (words.size() == 4 && words[0] == std::to_string(self->wave_)) {
                    const auto t0 = Number(words[1]);
                    const auto t1 = Number(words[2]);
                    const auto t2 = Number(words[3]);
                    if (t0 && t1 && t2) {
                        // The round trip excludes the remote's holding time. Example: t0 = 100, t1
                        // = 150.01, t2 = 150.02, t3 = 100.03 give rtt 0.02 and offset (50.01 +
                        // 49.99) / 2 = 50, so the correction is -50.
                        self->probes_.push_back(
                            {(t3 - *t0) - (*t2 - *t1), ((*t1 - *t0) + (*t2 - t3)) / 2});
                    }
                }
            }
            self->ReceiveProbeReply();
        });
}

void InletSession::EndRound() {
    // With fewer than 6 replies of 8, the previous correction stands.
    if (static_cast<int>(probes_.size()) >= kMinReplies) {
        // The probe with the shortest round trip is taken, since its offset is least skewed by
        // delay.
        const Probe* best = &probes_.front();
        for (const Probe& p : probes_) {
            if (p.rtt < best->rtt) best = &p;
        }
        owner_.SetTimeCorrection(-best->offset);
    }
    // The next round starts 2 s after this one ends, for as long as the attempt lasts.
    probeTimer_.expires_after(kRoundInterval);
    probeTimer_.async_wait([self = shared_from_this(), a = attempt_](const asio::error_code& e) {
        if (!e && a == self->attempt_) self->ProbeRound();
    });
}

}  // namespace ondrix::lsl
