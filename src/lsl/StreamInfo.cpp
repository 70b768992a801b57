/*
 * Builds and reads the XML description of a stream that discovery and the data service exchange.
 * Xml writes a fixed sequence of fields, escaping text and formatting numbers with ProtocolNumber.
 * Field returns the same texts one at a time, so StreamQuery can evaluate discovery predicates
 * against them. FromXml goes the other way with a small substring scanner rather than a full XML
 * parser, checking ranges before it fills a StreamInfo. NewUid and LocalHostname supply the
 * identity fields.
 */
#include "lsl/StreamInfo.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>

#include "lsl/StreamQuery.h"

namespace ondrix::lsl {

namespace {

// Reverses XmlEscaped for the five predefined entities only; any other '&' sequence, such as a
// numeric reference, is copied through unchanged. E.g. "a&lt;b&amp;c" becomes "a<b&c".
std::string Unescaped(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, char>, 5> kEntities{
        {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [entity, c] : kEntities) {
                if (text.substr(i, entity.size()) == entity) {
                    out += c;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// The text of the first <element> in `xml`; "" for <element/> or
// <element />; empty when absent. Good for the flat fields of <info>, whose
// own elements come before <desc>.
std::optional<std::string> ElementText(std::string_view xml, std::string_view element) {
    // The search is for the bare "<name" prefix, so a hit may be the start of a longer element
    // name; the loop skips those and tries the next occurrence.
    const std::string open = "<" + std::string(element);
    for (std::size_t at = xml.find(open); at != std::string_view::npos;
         at = xml.find(open, at + 1)) {
        std::size_t after = at + open.size();
        if (after >= xml.size()) return std::nullopt;
        const std::size_t close = xml.find('>', after);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view rest = xml.substr(after, close - after);
        // Only whitespace and '/' may stand between the name and '>': "<name>" and "<name />"
        // pass, while "<name_x>" or "<name a='1'>" are skipped.
        if (rest.find_first_not_of(" \t\r\n/") != std::string_view::npos) continue;  // longer name
        if (!rest.empty() && rest.back() == '/') return std::string();
        const std::string end = "</" + std::string(element) + ">";
        // The text runs to the first matching close tag, so these fields must not nest an element
        // of the same name.
        const std::size_t stop = xml.find(end, close + 1);
        if (stop == std::string_view::npos) return std::nullopt;
        return Unescaped(xml.substr(close + 1, stop - close - 1));
    }
    return std::nullopt;
}

// Accepts only when the whole text is a decimal integer: "12" gives 12, while "12 ", "+12" and ""
// give empty, since from_chars takes no leading plus or whitespace.
std::optional<long long> WholeNumber(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// As WholeNumber, but for reals, and it also rejects infinity and NaN, which from_chars can parse:
// "100.0000000000000" gives 100, "inf" gives empty.
std::optional<double> RealNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Reserves the unescaped size; each special character adds 4 to 6 bytes in place of one.
std::string XmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string_view FormatName(ChannelFormat format) {
    switch (format) {
        case ChannelFormat::Float32:
            return "float32";
        case ChannelFormat::String:
            return "string";
        case ChannelFormat::Int32:
            return "int32";
    }
    // Reached only for a value outside the three enumerators, such as an integer cast to
    // ChannelFormat.
    return "undefined";
}

// The inverse of FormatName by linear search; names are case-sensitive, so "Float32" gives empty.
std::optional<ChannelFormat> FormatFromName(std::string_view name) {
    for (ChannelFormat f : {ChannelFormat::Float32, ChannelFormat::String, ChannelFormat::Int32}) {
        if (FormatName(f) == name) return f;
    }
    return std::nullopt;
}

std::string ProtocolNumber(double value) {
    // Non-finite inputs are written as zero, "0.000000000000000".
    if (!std::isfinite(value)) value = 0.0;
    std::array<char, 64> buf{};
    // The exponent of the value rounded to 16 digits decides the form, as %g does.
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                           std::chars_format::scientific, 15);
    const std::string scientific(buf.data(), r.ptr);
    // The digits after 'e' pick the form: 100 prints as "1.000000000000000e+02", exponent 2, so
    // the fixed form gets 15 - 2 = 13 decimals, "100.0000000000000", 16 significant digits.
    const int exponent = std::stoi(scientific.substr(scientific.find('e') + 1));
    // Like %g, exponents below -4 or from 16 up stay scientific: 1e20 stays
    // "1.000000000000000e+20".
    if (exponent < -4 || exponent >= 16) return scientific;
    r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed,
                      15 - exponent);
    std::string fixed(buf.data(), r.ptr);
    // With exponent 15 the precision is 0 and to_chars prints no point; the '#' flag keeps one, so
    // the result reads "1234567890123456.".
    if (fixed.find('.') == std::string::npos) fixed += '.';
    return fixed;
}

// The field order is fixed. The address fields are written empty and the IPv6 ports as 0, the same
// texts Field returns.
std::string StreamInfo::Xml(bool withDesc) const {
    std::string x = "<?xml version=\"1.0\"?>\n<info>\n";
    auto add = [&x](std::string_view element, std::string_view text) {
        x += "\t<";
        x += element;
        x += '>';
        x += XmlEscaped(text);
        x += "</";
        x += element;
        x += ">\n";
    };
    add("name", name);
    add("type", type);
    add("channel_count", std::to_string(channelCount));
    add("channel_format", FormatName(format));
    add("source_id", sourceId);
    add("nominal_srate", ProtocolNumber(nominalRate));
    add("version", "1.100000000000000");
    add("created_at", ProtocolNumber(createdAt));
    add("uid", uid);
    add("session_id", sessionId);
    add("hostname", hostname);
    add("v4address", "");
    add("v4data_port", std::to_string(v4DataPort));
    add("v4service_port", std::to_string(v4ServicePort));
    add("v6address", "");
    add("v6data_port", "0");
    add("v6service_port", "0");
    // With no desc text, shortinfo and fullinfo both end in the self-closing "<desc />".
    if (withDesc && !desc.empty()) {
        x += "\t<desc>";
        x += desc;
        x += "</desc>\n";
    } else {
        x += "\t<desc />\n";
    }
    x += "</info>\n";
    return x;
}

std::string StreamInfo::ShortInfoXml() const {
    return Xml(false);
}
std::string StreamInfo::FullInfoXml() const {
    return Xml(true);
}

// Must return exactly the text Xml writes for each element, so a query selects what the XML shows;
// an unknown name, including any path with '/', gives empty, which the query treats as an absent
// node.
std::optional<std::string> StreamInfo::Field(std::string_view element) const {
    if (element == "name") return name;
    if (element == "type") return type;
    if (element == "channel_count") return std::to_string(channelCount);
    if (element == "channel_format") return std::string(FormatName(format));
    if (element == "source_id") return sourceId;
    if (element == "nominal_srate") return ProtocolNumber(nominalRate);
    if (element == "version") return std::string("1.100000000000000");
    if (element == "created_at") return ProtocolNumber(createdAt);
    if (element == "uid") return uid;
    if (element == "session_id") return sessionId;
    if (element == "hostname") return hostname;
    if (element == "v4address" || element == "v6address") return std::string();
    if (element == "v4data_port") return std::to_string(v4DataPort);
    if (element == "v4service_port") return std::to_string(v4ServicePort);
    if (element == "v6data_port" || element == "v6service_port") return std::string("0");
    return std::nullopt;
}

bool StreamInfo::Matches(std::string_view query) const {
    // The query is parsed again on each call; a query that fails to parse matches nothing.
    const auto parsed = StreamQuery::Parse(query);
    return parsed && parsed->Matches([this](std::string_view path) { return Field(path); });
}

std::optional<StreamInfo> StreamInfo::FromXml(std::string_view xml) {
    // Only the document's own fields: <desc> may hold elements of any name.
    const std::size_t descAt = xml.find("<desc");
    const std::string_view head = xml.substr(0, descAt);
    StreamInfo info;
    auto text = [head](std::string_view element) { return ElementText(head, element); };
    const auto name = text("name");
    const auto count = text("channel_count");
    const auto format = text("channel_format");
    const auto rate = text("nominal_srate");
    const auto uid = text("uid");
    const auto dataPort = text("v4data_port");
    const auto servicePort = text("v4service_port");
    const auto version = text("version");
    // name and uid must be present and non-empty, and the ports, counts, format, rate and version
    // must be present; type, source_id, created_at, session_id and hostname are optional and get
    // defaults below.
    if (!name || name->empty() || !count || !format || !rate || !uid || uid->empty() || !dataPort ||
        !servicePort || !version) {
        return std::nullopt;
    }
    const auto channels = WholeNumber(*count);
    const auto f = FormatFromName(*format);
    const auto r = RealNumber(*rate);
    const auto dp = WholeNumber(*dataPort);
    const auto sp = WholeNumber(*servicePort);
    const auto v = RealNumber(*version);
    // Ranges: 1 to 65535 channels, a non-negative rate, ports 1 to 65535 and a version in [1.1,
    // 2.0): "1.100000000000000" passes, "2.000000000000000" fails.
    if (!channels || *channels < 1 || *channels > 65535 || !f || !r || *r < 0 || !dp || *dp <= 0 ||
        *dp > 65535 || !sp || *sp <= 0 || *sp > 65535 || !v || *v < 1.1 || *v >= 2.0) {
        return std::nullopt;
    }
    info.name = *name;
    info.type = text("type").value_or("");
    info.channelCount = static_cast<int>(*channels);
    info.format = *f;
    info.sourceId = text("source_id").value_or("");
    info.nominalRate = *r;
    info.uid = *uid;
    // An absent or unreadable created_at becomes 0 instead of rejecting the document.
    info.createdAt = RealNumber(text("created_at").value_or("")).value_or(0.0);
    info.sessionId = text("session_id").value_or("");
    info.hostname = text("hostname").value_or("");
    // The range checks above keep these narrowing casts exact.
    info.v4DataPort = static_cast<uint16_t>(*dp);
    info.v4ServicePort = static_cast<uint16_t>(*sp);
    return info;
}

std::string StreamInfo::NewUid() {
    std::random_device seed;
    // 64 bits of seed from two random_device draws.
    std::mt19937_64 random((static_cast<uint64_t>(seed()) << 32) ^ seed());
    std::array<unsigned char, 16> bytes{};
    // Each draw keeps only its low 8 bits.
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    // Sets the version nibble to 4 and the top variant bits to 10, so the 13th hex digit is always
    // '4' and the 17th is one of 8, 9, a, b.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    std::string out;
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout of 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0f];
    }
    return out;
}

std::string StreamInfo::LocalHostname() {
    std::array<char, 256> buf{};
    // One byte is held back in a zeroed buffer, so the name stays terminated even if gethostname
    // truncates it; on failure "localhost" is used.
    if (gethostname(buf.data(), buf.size() - 1) != 0) return "localhost";
    return std::string(buf.data());
}

}  // namespace ondrix::lsl
