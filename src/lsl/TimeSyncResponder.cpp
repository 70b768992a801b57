/*
 * Answers a clock probe: Answer checks the request's first line and its two words, then builds the
 * reply from the echoed words and the two given clock readings, which Shortest prints. Answer
 * keeps no state between calls.
 */
#include "lsl/TimeSyncResponder.h"

#include <charconv>
#include <cmath>

namespace ondrix::lsl {

namespace {

// Prints `value` in to_chars' shortest form that reads back to the same double, so t1 and t2 lose
// no precision in the reply.
std::string Shortest(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

}  // namespace

std::optional<std::string> TimeSyncResponder::Answer(std::string_view request, double received,
                                                     double sending) {
    const std::size_t lineEnd = request.find('\n');
    if (lineEnd == std::string_view::npos) return std::nullopt;
    std::string_view command = request.substr(0, lineEnd);
    // The probe may end its lines with CRLF or bare LF, so a trailing CR is dropped before the
    // command is compared.
    if (!command.empty() && command.back() == '\r') command.remove_suffix(1);
    if (command != "LSL:timedata") return std::nullopt;
    std::string_view rest = request.substr(lineEnd + 1);
    // Yields the next blank-separated word of `rest` and moves `rest` past it. It yields an empty
    // view once only blanks remain.
    auto word = [&rest]() {
        const auto first = rest.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos) return std::string_view();
        rest = rest.substr(first);
        const auto end = rest.find_first_of(" \t\r\n");
        const std::string_view w = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        return w;
    };
    const std::string_view wave = word();
    const std::string_view t0 = word();
    // Any words after t0 are ignored.
    if (wave.empty() || wave.size() > 20 || t0.empty() || t0.size() > 40) return std::nullopt;
    if (wave.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    double t0Value = 0;
    // t0 must parse whole as a finite number, yet the reply echoes the text as received. For
    // example, "LSL:timedata\n7 12.5\r\n" with received 100.25 and sending 100.3 gives " 7 12.5
    // 100.25 100.3".
    const auto [end, error] = std::from_chars(t0.data(), t0.data() + t0.size(), t0Value);
    if (error != std::errc() || end != t0.data() + t0.size() || !std::isfinite(t0Value)) {
        return std::nullopt;
    }
    std::string reply = " ";
    reply += wave;
    reply += ' ';
    reply += t0;
    reply += ' ';
    reply += Shortest(received);
    reply += ' ';
    reply += Shortest(sending);
    return reply;
}

}  // namespace ondrix::lsl
