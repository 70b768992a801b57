/*
 * Checks the byte-exact output of the sample encoder and the replies of the feed handshake,
 * time-sync and discovery responders. Bytes turns spaced hex into expected strings, and Request
 * builds a feed request whose cases vary only the first line or buffer length. Each responder maps
 * received text to a reply or a refusal, so every test is a table of inputs and answers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lsl/DiscoveryResponder.h"
#include "lsl/FeedHandshake.h"
#include "lsl/SampleEncoder.h"
#include "lsl/TimeSyncResponder.h"

namespace ondrix::lsl {
namespace {

// Bytes from hex text, blanks ignored; "TS" stands for the test patterns'
// timestamp 123456.789.
std::string Bytes(std::string hex) {
    // The timestamp is substituted before parsing, so TS may appear any number of times between
    // other hex bytes.
    for (std::size_t at; (at = hex.find("TS")) != std::string::npos;) {
        hex.replace(at, 2, "c9 76 be 9f 0c 24 fe 40");
    }
    std::string out;
    std::string digits;
    for (char c : hex) {
        // Digits pair up regardless of blanks, so adjacent literals need no separator between
        // bytes; an odd trailing digit is dropped.
        if (c == ' ') continue;
        digits += c;
        if (digits.size() == 2) {
            out += static_cast<char>(std::stoi(digits, nullptr, 16));
            digits.clear();
        }
    }
    return out;
}

TEST(SampleWire, TestPatternsAreTheProtocolsBytes) {
    struct Case {
        ChannelFormat format;
        int channels;
        std::string bytes;
    };
    const Case cases[] = {
        {ChannelFormat::Float32, 3,
         "02 TS 00 00 80 40 00 00 a0 c0 00 00 c0 40"
         "02 TS 00 00 00 40 00 00 40 c0 00 00 80 40"},
        {ChannelFormat::Float32, 8,
         "02 TS 00 00 80 40 00 00 a0 c0 00 00 c0 40 00 00 e0 c0"
         "      00 00 00 41 00 00 10 c1 00 00 20 41 00 00 30 c1"
         "02 TS 00 00 00 40 00 00 40 c0 00 00 80 40 00 00 a0 c0"
         "      00 00 c0 40 00 00 e0 c0 00 00 00 41 00 00 10 c1"},
        {ChannelFormat::Int32, 2, "02 TS 05 00 01 00 fa ff fe ff 02 TS 03 00 01 00 fc ff fe ff"},
        {ChannelFormat::String, 1, "02 TS 01 02 31 30 02 TS 01 02 31 30"},
        {ChannelFormat::String, 2,
         "02 TS 01 02 31 30 01 03 2d 31 31 02 TS 01 02 31 30 01 03 2d 31 31"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SampleEncoder::TestPatterns(c.format, c.channels), Bytes(c.bytes))
            << FormatName(c.format) << " x" << c.channels;
    }
}

TEST(SampleWire, SamplesCarryTagTimestampAndValues) {
    std::string marker;
    const std::string_view test[] = {"Test"};
    // Each sample is one tag byte, the double timestamp as eight little-endian bytes, then the
    // values.
    SampleEncoder::AppendStrings(marker, 1.0, test);
    EXPECT_EQ(marker, Bytes("02 00 00 00 00 00 00 f0 3f 01 04 54 65 73 74"));

    std::string floats;
    const float values[] = {1.0f, -2.5f};
    SampleEncoder::AppendFloat32(floats, 2.0, values);
    EXPECT_EQ(floats, Bytes("02 00 00 00 00 00 00 00 40 00 00 80 3f 00 00 20 c0"));

    std::string ints;
    const int32_t numbers[] = {7, -1};
    SampleEncoder::AppendInt32(ints, 0.5, numbers);
    EXPECT_EQ(ints, Bytes("02 00 00 00 00 00 00 e0 3f 07 00 00 00 ff ff ff ff"));

    // A string longer than 255 bytes takes a 4-byte length.
    std::string longText;
    const std::string text(300, 'x');
    const std::string_view longValues[] = {text};
    SampleEncoder::AppendStrings(longText, 1.0, longValues);
    // The 14-byte head is the tag, eight timestamp bytes, one byte giving the length width and
    // four length bytes; the 300 text bytes follow.
    EXPECT_EQ(longText.substr(0, 14), Bytes("02 00 00 00 00 00 00 f0 3f 04 2c 01 00 00"));
    EXPECT_EQ(longText.size(), 14u + 300u);

    std::string empty;
    const std::string_view none[] = {""};
    SampleEncoder::AppendStrings(empty, 1.0, none);
    // An empty string still writes a one-byte length of zero.
    EXPECT_EQ(empty, Bytes("02 00 00 00 00 00 00 f0 3f 01 00"));
}

constexpr const char* kUid = "3f1c2a9e-8b7d-4c1e-9a2b-5d6e7f809a1b";

// Builds a feed request from the given first line and a fixed header block in which only
// Max-Buffer-Length varies, ending with a blank line.
std::string Request(const std::string& firstLine, const std::string& buffer = "36000") {
    return firstLine +
           "\r\nNative-Byte-Order: 1234\r\nEndian-Performance: 4.71856e+06\r\n"
           "Has-IEEE754-Floats: 1\r\nSupports-Subnormals: 1\r\nValue-Size: 4\r\n"
           "Data-Protocol-Version: 110\r\nMax-Buffer-Length: " +
           buffer +
           "\r\nMax-Chunk-Length: 0\r\nHostname: h\r\nSource-Id: s\r\nSession-Id: default\r\n\r\n";
}

TEST(FeedHandshakeAnswer, ServesProtocolOneTenAndRefusesTheRest) {
    using O = FeedHandshake::Outcome;
    const std::string ok = std::string("LSL/110 200 OK\r\nUID: ") + kUid +
                           "\r\nByte-Order: 1234\r\nSuppress-Subnormals: 0\r\n"
                           "Data-Protocol-Version: 110\r\n\r\n";
    struct Case {
        std::string request;
        O outcome;
        std::string response;
        int64_t buffer;
    };
    const Case cases[] = {
        {Request(std::string("LSL:streamfeed/110 ") + kUid), O::Serve, ok, 36000},
        {Request("LSL:streamfeed/110 3F1C2A9E-8B7D-4C1E-9A2B-5D6E7F809A1B"), O::Serve, ok, 36000},
        {Request("LSL:streamfeed/110"), O::Serve, ok, 36000},
        // an inlet held to 1.00 reads the version header and takes 1.10
        {Request(std::string("LSL:streamfeed/100 ") + kUid), O::Serve, ok, 36000},
        {Request("LSL:streamfeed/110", "1.8e+05"), O::Serve, ok, 180000},
        {Request("LSL:streamfeed/110", "0"), O::NoData, ok, 0},
        {Request("LSL:streamfeed/110", "-5"), O::NoData, ok, 0},
        {Request("LSL:streamfeed/110", "x"), O::NoData, ok, 0},
        {Request("LSL:streamfeed/110 00000000-0000-4000-8000-000000000000"), O::Refuse,
         "LSL/110 404 Not found\r\n", 0},
        {Request("LSL:streamfeed/200"), O::Refuse, "LSL/110 505 Version not supported\r\n", 0},
        {Request("LSL:streamfeed"), O::Malformed, "", 0},
        {Request("LSL:streamfeed/abc"), O::Malformed, "", 0},
        {Request("LSL:streamfeed/99"), O::Malformed, "", 0},
        {Request("GET / HTTP/1.1"), O::Malformed, "", 0},
    };
    for (const auto& c : cases) {
        const auto answer = FeedHandshake::Answer(c.request, kUid);
        EXPECT_EQ(answer.outcome, c.outcome) << c.request;
        EXPECT_EQ(answer.response, c.response) << c.request;
        EXPECT_EQ(answer.maxBuffer, c.buffer) << c.request;
    }
}

TEST(TimeSyncAnswer, EchoesTheProbeWithBothTimes) {
    // The probe's id and time are echoed as received, so 5e-1 stays as written; both given times
    // follow, and a bare newline also ends the command line.
    EXPECT_EQ(TimeSyncResponder::Answer("LSL:timedata\r\n42 1234.5\r\n", 10.25, 10.5),
              " 42 1234.5 10.25 10.5");
    EXPECT_EQ(TimeSyncResponder::Answer("LSL:timedata\n1 0.0", 1, 2), " 1 0.0 1 2");
    EXPECT_EQ(TimeSyncResponder::Answer("LSL:timedata\r\n7 5e-1\r\n", 0.1, 0.2), " 7 5e-1 0.1 0.2");
    const char* refused[] = {"LSL:timedata\r\n",
                             "LSL:timedata\r\n42\r\n",
                             "LSL:timedata\r\n-1 2.0\r\n",
                             "LSL:timedata\r\n1 nan\r\n",
                             "LSL:timedata\r\n1 2.0x\r\n",
                             "LSL:shortinfo\r\n1 2.0\r\n",
                             ""};
    // Refused: missing fields, a negative id, a non-finite or trailing-garbage time, the wrong
    // command, and empty input.
    for (const char* r : refused) EXPECT_FALSE(TimeSyncResponder::Answer(r, 1, 2)) << r;
}

TEST(DiscoveryAnswer, RepliesWithTheIdAndShortInfoToTheReturnPort) {
    StreamInfo info;
    info.name = "Amp";
    info.uid = kUid;
    info.desc = "<secret>x</secret>";
    // The second line is the query matched against info; the third gives the return port and a
    // number echoed ahead of the short info.
    const auto reply = DiscoveryResponder::Answer(
        "LSL:shortinfo\r\nsession_id='default' and name='Amp'\r\n16580 1234567890123\r\n", info);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->port, 16580);
    EXPECT_EQ(reply->datagram, "1234567890123\r\n" + info.ShortInfoXml());
    // The reply carries the short form, so desc content never leaves in a discovery datagram.
    EXPECT_EQ(reply->datagram.find("secret"), std::string::npos);

    // No reply for a failed or malformed query, port 0 or above 65535, a missing echo number or
    // return line, another command, or empty input.
    const char* silent[] = {
        "LSL:shortinfo\r\nname='Other'\r\n16580 1\r\n",
        "LSL:shortinfo\r\nname=\r\n16580 1\r\n",
        "LSL:shortinfo\r\nname='Amp'\r\n0 1\r\n",
        "LSL:shortinfo\r\nname='Amp'\r\n70000 1\r\n",
        "LSL:shortinfo\r\nname='Amp'\r\n16580\r\n",
        "LSL:shortinfo\r\nname='Amp'\r\n",
        "LSL:timedata\r\n1 2.0\r\n",
        "",
    };
    for (const char* s : silent) EXPECT_FALSE(DiscoveryResponder::Answer(s, info)) << s;
}

}  // namespace
}  // namespace ondrix::lsl
