/*
 * Parses a subscription request into an answer. The first line must be "LSL:streamfeed/" followed
 * by a version of at least 100 and an optional uid. A major version above 1, or a uid other than
 * the outlet's own, is refused with a status line. The header lines are then lower-cased, cut at
 * ';', and scanned for the buffer and chunk lengths. A positive buffer length gives Serve,
 * anything else gives NoData, and both carry the same 200 response with the outlet's uid.
 */
#include "lsl/FeedHandshake.h"

#include <charconv>
#include <cmath>
#include <string>

#include "lsl/WireText.h"

namespace ondrix::lsl {

namespace {

// A count of samples as the header carries it; inlets print some numbers in
// exponent form, so it is read as a real number and held to range.
int64_t Samples(std::string_view text) {
    double value = 0;
    // The whole text must parse. "3.6e4" gives 36000, "1e15" is capped at 1e12, and "-5", "nan" or
    // "12x" give 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value <= 0) {
        return 0;
    }
    return value >= 1e12 ? int64_t{1000000000000} : static_cast<int64_t>(value);
}

}  // namespace

FeedHandshake FeedHandshake::Answer(std::string_view request, std::string_view ownUid) {
    FeedHandshake h;
    // Without a newline the whole request counts as the first line, and there are no headers.
    const std::size_t lineEnd = request.find('\n');
    const std::string_view first = Trimmed(request.substr(0, lineEnd));
    constexpr std::string_view kCommand = "LSL:streamfeed/";
    if (first.substr(0, kCommand.size()) != kCommand) return h;
    std::string_view rest = first.substr(kCommand.size());
    // "110 abc" gives version text "110" and uid "abc". With no space the uid is empty, and any
    // outlet is accepted.
    const std::size_t space = rest.find(' ');
    const std::string_view versionText = rest.substr(0, space);
    const std::string_view uid =
        space == std::string_view::npos ? std::string_view() : Trimmed(rest.substr(space));
    int version = 0;
    const auto [end, error] =
        std::from_chars(versionText.data(), versionText.data() + versionText.size(), version);
    // "11x", "99" or an empty version make the request Malformed.
    if (error != std::errc() || end != versionText.data() + versionText.size() || version < 100) {
        return h;
    }
    // 110 / 100 is 1 and is served; 200 gives 2 and is refused with 505.
    if (version / 100 > 1) {
        h.outcome = Outcome::Refuse;
        h.response = "LSL/110 505 Version not supported\r\n";
        return h;
    }
    // Uids are compared without regard to case.
    if (!uid.empty() && Lower(uid) != Lower(ownUid)) {
        h.outcome = Outcome::Refuse;
        h.response = "LSL/110 404 Not found\r\n";
        return h;
    }

    std::string_view headers =
        lineEnd == std::string_view::npos ? std::string_view() : request.substr(lineEnd + 1);
    while (!headers.empty()) {
        const std::size_t next = headers.find('\n');
        std::string line = Lower(headers.substr(0, next));
        headers = next == std::string_view::npos ? std::string_view() : headers.substr(next + 1);
        if (const auto comment = line.find(';'); comment != std::string::npos) line.resize(comment);
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string_view key = Trimmed(std::string_view(line).substr(0, colon));
        const std::string_view value = Trimmed(std::string_view(line).substr(colon + 1));
        // If a key repeats, its last line wins; a missing chunk length stays 0.
        if (key == "max-buffer-length") h.maxBuffer = Samples(value);
        if (key == "max-chunk-length") h.maxChunk = Samples(value);
    }

    h.outcome = h.maxBuffer > 0 ? Outcome::Serve : Outcome::NoData;
    h.response = "LSL/110 200 OK\r\nUID: " + std::string(ownUid) +
                 "\r\nByte-Order: 1234\r\nSuppress-Subnormals: 0\r\n"
                 "Data-Protocol-Version: 110\r\n\r\n";
    return h;
}

}  // namespace ondrix::lsl
