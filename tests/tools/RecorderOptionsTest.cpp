/*
 * Table-driven tests of the recorder's command-line parser and its channel-list parser. Each
 * accepted command line goes through RecorderOptionsParser::Parse, and a per-case check then
 * inspects the parsed options. Each refused command line must give no options and an error that
 * holds a given phrase on a single line. Channel lists go through ChannelSelection::Parse, and the
 * resulting map is compared with one built from inclusive ranges of positions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rec/ChannelSelection.h"
#include "rec/RecorderOptions.h"

namespace ondrix {
namespace {

using Args = std::vector<std::string>;

// Puts --out and --seconds first so a case lists only what it tests; a later --seconds in `more`
// wins, as the fractions case shows (0.25 read, not 60), which is how the refused cases get their
// bad --seconds values checked.
Args WithRequired(Args more) {
    Args args = {"--out", "run.bdf", "--seconds", "60"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Each case has a name for the trace, a full command line and a check run on the parsed options.
TEST(RecorderOptions, AcceptedCommandLines) {
    const struct {
        const char* name;
        Args args;
        std::function<void(const RecorderOptions&)> check;
    } cases[] = {
        {"only the required options", WithRequired({}),
         [](const RecorderOptions& o) {
             EXPECT_EQ(o.out, "run.bdf");
             EXPECT_EQ(o.seconds, 60.0);
             // With only the required options, every optional setting must test false.
             EXPECT_FALSE(o.config || o.driver || o.modules || o.channels || o.decimate ||
                          o.recordMs || o.pretriggerMs || o.triggerRising || o.triggerFalling ||
                          o.idleMs || o.patient);
             EXPECT_FALSE(o.touchproofs || o.decimateTrigger || o.plain || o.triggered ||
                          o.manualWrite);
             // Neither --gate nor --and given, so both lists stay empty.
             EXPECT_TRUE(o.gates.empty() && o.andGates.empty());
         }},
        {"every option",
         WithRequired({"--config",
                       "c.cfg",
                       "--driver",
                       "d.so",
                       "--modules",
                       "76",
                       "--touchproofs",
                       "--channels",
                       "A1-A32",
                       "--decimate",
                       "512",
                       "--decimate-trigger",
                       "--plain",
                       "--record-ms",
                       "500",
                       "--triggered",
                       "--pretrigger-ms",
                       "200",
                       "--trigger-rising",
                       "0x8001",
                       "--trigger-falling",
                       "3",
                       "--idle-ms",
                       "0",
                       "--gate",
                       "1:0x10:2",
                       "--gate",
                       "2:0:0xFFFF",
                       "--and",
                       "1",
                       "--manual-write",
                       "--patient",
                       "P 001",
                       "--investigation",
                       "VEP",
                       "--investigator",
                       "A. Berg",
                       "--equipment",
                       "AMP2",
                       "--lsl-outlet",
                       "Lab 3 EEG",
                       "--lsl-markers",
                       "type='Markers' and name='Stimuli'",
                       "--lsl-scope",
                       "machine"}),
         [](const RecorderOptions& o) {
             EXPECT_EQ(o.config, "c.cfg");
             EXPECT_EQ(o.driver, "d.so");
             EXPECT_EQ(o.modules, 76);
             EXPECT_EQ(o.channels, "A1-A32");
             EXPECT_EQ(o.decimate, 512);
             EXPECT_EQ(o.recordMs, 500);
             EXPECT_EQ(o.pretriggerMs, 200);
             // Masks are read in hex with a 0x prefix or in decimal; the refused cases cap them at
             // 16 bits (0x10000 and 65536 both fail).
             EXPECT_EQ(o.triggerRising, 0x8001);
             EXPECT_EQ(o.triggerFalling, 3);
             EXPECT_EQ(o.idleMs, 0);
             // Each --gate adds one entry in command-line order, read as gate:high:low with hex or
             // decimal fields.
             ASSERT_EQ(o.gates.size(), 2u);
             EXPECT_EQ(o.gates[0].gate, 1);
             EXPECT_EQ(o.gates[0].high, 0x10);
             EXPECT_EQ(o.gates[0].low, 2);
             EXPECT_EQ(o.gates[1].low, 0xFFFF);
             EXPECT_EQ(o.andGates, std::vector<int>{1});
             EXPECT_TRUE(o.touchproofs && o.decimateTrigger && o.plain && o.triggered &&
                         o.manualWrite);
             EXPECT_EQ(o.patient, "P 001");
             EXPECT_EQ(o.investigation, "VEP");
             EXPECT_EQ(o.investigator, "A. Berg");
             EXPECT_EQ(o.equipment, "AMP2");
             EXPECT_EQ(o.lslOutlet, "Lab 3 EEG");
             EXPECT_EQ(o.lslMarkers, "type='Markers' and name='Stimuli'");
             // The scope name "machine" is stored as 0; the refused cases allow only machine, link
             // or site.
             EXPECT_EQ(o.lslScope, 0);
         }},
        {"fractions of a second and keeping the original rate",
         WithRequired({"--seconds", "0.25", "--decimate", "0"}),
         [](const RecorderOptions& o) {
             EXPECT_EQ(o.seconds, 0.25);
             EXPECT_EQ(o.decimate, 0);
         }},
        {"help alone", {"--help"}, [](const RecorderOptions& o) { EXPECT_TRUE(o.help); }},
        {"a control server without a file or a length",
         {"--control", "10.0.0.2:8080"},
         [](const RecorderOptions& o) {
             // With --control, neither --out nor --seconds is required: out stays empty and
             // seconds stays 0.0, as it does with --help alone.
             EXPECT_EQ(o.control, "10.0.0.2:8080");
             EXPECT_TRUE(o.out.empty());
             EXPECT_EQ(o.seconds, 0.0);
         }},
        {"a control server beside a file", WithRequired({"--control", "0"}),
         [](const RecorderOptions& o) {
             // "0" is taken as a bare PORT, the address being optional in the [ADDRESS:]PORT form.
             EXPECT_EQ(o.control, "0");
             EXPECT_EQ(o.out, "run.bdf");
         }},
    };
    // ASSERT_TRUE returns from the whole test, so a case that fails to parse hides the cases after
    // it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto options = RecorderOptionsParser::Parse(c.args, error);
        ASSERT_TRUE(options.has_value()) << error;
        c.check(*options);
    }
}

// Each case pairs a command line with a phrase that must appear in the error.
TEST(RecorderOptions, RefusedCommandLinesSayWhy) {
    const struct {
        Args args;
        const char* reason;
    } cases[] = {
        {{"--seconds", "60"}, "--out is required"},
        {{"--out", "run.bdf"}, "--seconds is required"},
        {{"--out", "run.bdf", "--seconds"}, "--seconds needs a value"},
        {WithRequired({"--seconds", "0"}), "--seconds"},
        {WithRequired({"--seconds", "-1"}), "--seconds"},
        {WithRequired({"--seconds", "inf"}), "--seconds"},
        {WithRequired({"--seconds", "nan"}), "--seconds"},
        {WithRequired({"--seconds", "10s"}), "--seconds"},
        {WithRequired({"--modules", "0"}), "--modules"},
        {WithRequired({"--modules", "77"}), "--modules"},
        {WithRequired({"--decimate", "500"}), "--decimate"},
        {WithRequired({"--record-ms", "99"}), "--record-ms"},
        {WithRequired({"--record-ms", "10001"}), "--record-ms"},
        {WithRequired({"--record-ms", "100"}),
         "--record-ms 100: records must hold whole samples at every rate: use a multiple of 125 "
         "ms, such as 125"},
        {WithRequired({"--record-ms", "1100"}), "use a multiple of 125 ms, such as 1000 or 1125"},
        {WithRequired({"--record-ms", "9990"}), "use a multiple of 125 ms, such as 9875 or 10000"},
        {WithRequired({"--pretrigger-ms", "-1"}), "--pretrigger-ms"},
        {WithRequired({"--idle-ms", "10001"}), "--idle-ms"},
        {WithRequired({"--trigger-rising", "0x10000"}), "--trigger-rising"},
        {WithRequired({"--trigger-rising", "65536"}), "--trigger-rising"},
        {WithRequired({"--trigger-falling", "0x"}), "--trigger-falling"},
        {WithRequired({"--trigger-falling", "-1"}), "--trigger-falling"},
        {WithRequired({"--gate", "3:1:1"}), "--gate"},
        {WithRequired({"--gate", "1:1"}), "--gate"},
        {WithRequired({"--gate", "1:x:2"}), "--gate"},
        {WithRequired({"--and", "3"}), "--and"},
        {WithRequired({"--patient", "P\xC3\xA9"}), "only US-ASCII printable characters"},
        {WithRequired({"--equipment", "tab\there"}), "only US-ASCII printable characters"},
        {WithRequired({"--loud"}), "unknown option --loud"},
        {WithRequired({"--lsl-outlet", ""}), "--lsl-outlet"},
        {WithRequired({"--lsl-outlet", "EEG\x01"}), "only US-ASCII printable characters"},
        {WithRequired({"--lsl-markers", "name='x"}), "not a stream query"},
        {WithRequired({"--lsl-markers", "count(//info)>0"}), "not a stream query"},
        {WithRequired({"--lsl-scope", "world"}), "one of machine, link, site"},
        {{"--control", "localhost:8080"}, "--control localhost:8080: the control address must be"},
        {{"--control", "65536"}, "[ADDRESS:]PORT with an IPv4 address"},
        {{"--control", "1.2.3.4:"}, "[ADDRESS:]PORT with an IPv4 address"},
        {{"--control"}, "--control needs a value"},
    };
    for (const auto& c : cases) {
        std::string line;
        // Joins the arguments with spaces so the trace shows the refused line.
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        std::string error;
        EXPECT_FALSE(RecorderOptionsParser::Parse(c.args, error).has_value());
        // Only a substring is matched. For --record-ms the suggestions are the multiples of 125
        // around the value: 1100 gives 1000 or 1125, 9990 gives 9875 or 10000 (10001 is refused),
        // and 100 gives only 125.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Every error must fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// Positions run A1=0 to H32=255 in banks of 32, so B2 is 33, and the extra channels start at 256
// (EXG1 and Ext1 both 256, EXT384 639). Bank letters and prefixes ignore case, spaces around items
// and leading zeros are accepted, and repeats or a trailing comma are tolerated.
TEST(RecorderOptions, ChannelListsNamePositions) {
    const struct {
        const char* list;
        std::vector<std::pair<int, int>> on;  // inclusive ranges of positions
    } cases[] = {
        {"A1", {{0, 0}}},
        {"h32", {{255, 255}}},
        {"A01-A03", {{0, 2}}},
        {"A30-B2", {{29, 33}}},
        {"A1-A32,EXG1-EXG8", {{0, 31}, {256, 263}}},
        {" B1 , Ext2 ", {{32, 32}, {257, 257}}},
        {"A1-H32,EXG1-EXG352", {{0, 607}}},
        {"EXT384", {{639, 639}}},
        {"A1,A1-A2,", {{0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        std::string error;
        const auto map = ChannelSelection::Parse(c.list, error);
        ASSERT_TRUE(map.has_value()) << error;
        // A value-initialised map, so each position not in a range is expected to hold its zero
        // value.
        ChannelStateMap want{};
        for (const auto& [first, last] : c.on) {
            // Each listed position is expected as kChannelOnNoData.
            for (int p = first; p <= last; ++p) want[static_cast<size_t>(p)] = kChannelOnNoData;
        }
        EXPECT_EQ(*map, want);
    }
    // Refused lists: empty, a lone comma, no bank I, numbers outside 1..32 or 1..384, a range
    // running backwards, an unfinished range, trailing text and a bare number.
    for (const char* bad :
         {"", ",", "I1", "A0", "A33", "EXG0", "EXG385", "A5-A1", "A1-", "A1-B", "A1x", "1"}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(ChannelSelection::Parse(bad, error).has_value());
        // A refusal must always say why.
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace ondrix
