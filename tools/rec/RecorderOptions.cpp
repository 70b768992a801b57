/*
 * Turns the recorder's command-line words into a RecorderOptions value, or into one error line.
 * Parse walks the arguments once: a word found in the flag table sets its boolean, and a word
 * found in the valued table takes the next argument and hands it to that option's handler. Each
 * handler stores the value into the options and reports whether it is acceptable, sometimes
 * leaving a specific reason in refusal. Numbers go through from_chars-based helpers that refuse
 * empty text, trailing characters and out-of-range values. After the loop, --help returns at once;
 * otherwise --out and --seconds are required unless --control is given.
 */
#include "rec/RecorderOptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "control/ControlServer.h"
#include "dsp/DecimationRates.h"
#include "lsl/Scope.h"
#include "lsl/StreamQuery.h"
#include "recording/RecordingDescription.h"
#include "settings/AcqAndTrigSettings.h"
#include "settings/HardwarePanelSettings.h"

namespace ondrix {

namespace {

// Upper bound for --modules, taken from the hardware panel so both accept the same counts.
constexpr int kMaxModules = HardwarePanelSettings::kMaxModules;
// Gates are numbered 0 to kGates - 1 in both --gate and --and.
constexpr int kGates = 3;
// About four months: far beyond any session, and the frame count stays exact.
constexpr double kMaxSeconds = 1e7;

constexpr const char* kUsage =
    "usage: ondrix-rec --out FILE.bdf --seconds S [--config CFG] [--driver LIB]\n"
    "         [--modules N] [--touchproofs] [--channels LIST] [--decimate HZ]\n"
    "         [--decimate-trigger] [--plain] [--record-ms MS] [--triggered]\n"
    "         [--pretrigger-ms MS] [--trigger-rising MASK] [--trigger-falling MASK]\n"
    "         [--idle-ms MS] [--gate K:HIGH:LOW] [--and K] [--manual-write]\n"
    "         [--patient CODE] [--investigation CODE] [--investigator TEXT]\n"
    "         [--equipment TEXT] [--lsl-outlet NAME] [--lsl-markers QUERY]\n"
    "         [--lsl-scope machine|link|site] [--control [ADDRESS:]PORT]\n"
    "Records from the driver library beside the program: the simulated amplifier\n"
    "unless the vendor's library replaces it, e.g.\n"
    "  ondrix-rec --out run.bdf --seconds 10 --modules 4 --channels A1-A32 --manual-write\n"
    "--lsl-outlet publishes the signal and its trigger changes as network streams\n"
    "on this machine; --lsl-markers follows marker streams (e.g. \"type='Markers'\")\n"
    "and writes each marker into the file at its sample.\n"
    "--control serves scripts over HTTP with JSON (see GET /api/openapi.json) on\n"
    "127.0.0.1 at PORT (0: a free one, printed at start), or at ADDRESS with a\n"
    "token printed at start that every\n"
    "request must carry (Authorization: Bearer TOKEN); --out and --seconds are\n"
    "then optional and the run lasts until POST /api/quit or a signal.\n"
    "Ctrl-C, SIGTERM or SIGHUP stops as Go does and completes the header; output\n"
    "nobody reads any more only stops the printing. An existing file is never\n"
    "replaced. Exit 0: recorded; 1: a cycle or file error (written, reopened or\n"
    "closed) or no record, the file keeps what was written; 2: nothing recorded.\n";

// from_chars must consume the whole text, so "12x", " 12" and "+12" are refused. A value that does
// not fit int64 gives an error code and is refused too.
std::optional<int64_t> ParseInteger(const std::string& text) {
    int64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Both bounds are inclusive. The check runs on the int64 before narrowing, so a huge value is
// refused rather than wrapped into range.
std::optional<int> ParseInRange(const std::string& text, int low, int high) {
    const auto value = ParseInteger(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<int>(*value);
}

// The floating from_chars also reads forms like "2.5" and "1e3", and it can return infinity or
// NaN, which isfinite then refuses. Zero and negative lengths are refused, so a parsed value
// always lies in (0, kMaxSeconds].
std::optional<double> ParseSeconds(const std::string& text) {
    double value = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    if (!std::isfinite(value) || value <= 0.0 || value > kMaxSeconds) return std::nullopt;
    return value;
}

// A record length that would leave records with parts of samples, and the
// whole-sample lengths around it.
std::string WholeSampleRefusal(int recordMs) {
    // The suggestions must themselves be legal record lengths, so they are checked against the
    // field's own limits.
    const AcqFieldRange range = AcqFieldLimits(AcqField::RecordLength, 0);
    // Integer division rounds down: below is the largest multiple of kWholeSampleMs not above
    // recordMs, and above is the next multiple. Only neighbours inside the field limits are named,
    // joined by " or " when both fit.
    const int below = recordMs / kWholeSampleMs * kWholeSampleMs;
    const int above = below + kWholeSampleMs;
    std::string nearest;
    if (below >= range.min) nearest = std::to_string(below);
    if (above <= range.max) nearest += (nearest.empty() ? "" : " or ") + std::to_string(above);
    return "records must hold whole samples at every rate: use a multiple of " +
           std::to_string(kWholeSampleMs) + " ms, such as " + nearest;
}

// The header's texts follow the description dialog's rule.
bool Printable(const std::string& text, bool& textRule) {
    // The outcome is also left in textRule, so that when this handler fails Parse can report the
    // character rule instead of a generic bad value.
    textRule = RecordingDescription::PassesTextRule(text);
    return textRule;
}

bool IsDecimationTarget(int rate) {
    // Only an exact match with one of the decimation choices' target rates passes.
    for (int i = 0; i < HardwarePanelSettings::kDecimationChoices; ++i) {
        if (DecimationRates::TargetRate(i) == rate) return true;
    }
    return false;
}

// K:HIGH:LOW with K 0 ... 2 and two masks.
std::optional<GateOption> ParseGate(const std::string& text) {
    // The text is split at its first two colons: "1:0x0F:0" gives gate 1, high mask 0x0F and low
    // mask 0. A third colon stays in the low text, where ParseMask refuses it.
    const size_t first = text.find(':');
    if (first == std::string::npos) return std::nullopt;
    const size_t second = text.find(':', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const auto gate = ParseInRange(text.substr(0, first), 0, kGates - 1);
    const auto high = RecorderOptionsParser::ParseMask(text.substr(first + 1, second - first - 1));
    const auto low = RecorderOptionsParser::ParseMask(text.substr(second + 1));
    if (!gate || !high || !low) return std::nullopt;
    return GateOption{*gate, *high, *low};
}

}  // namespace

const char* RecorderOptionsParser::Usage() {
    return kUsage;
}

std::optional<uint16_t> RecorderOptionsParser::ParseMask(const std::string& text) {
    uint32_t value = 0;
    // The 0x prefix counts only when at least one character follows. Plain "0x" is read as
    // decimal, stops at 'x' and is refused.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.data() + (hex ? 2 : 0);
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
    // The value is parsed as 32 bits, then limited to 16: "0xFFFF" and "65535" pass, while "65536"
    // is refused. The unsigned parse refuses a minus sign.
    if (begin == end || error != std::errc() || stop != end || value > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::optional<RecorderOptions> RecorderOptionsParser::Parse(const std::vector<std::string>& args,
                                                            std::string& error) {
    RecorderOptions o;
    // Presence of --out and --seconds is tracked apart from validity, for the required-option
    // checks after the loop.
    bool haveOut = false;
    bool haveSeconds = false;
    bool textRule = true;
    std::string refusal;  // why a value was refused, when more than "bad value"

    // Options taking a value: each handler returns false when the value is bad.
    using ValueHandler = std::function<bool(const std::string&)>;
    // Every handler captures the locals by reference and stores its value before validating it. A
    // refused value does not matter, because Parse returns nullopt straight after.
    const std::map<std::string, ValueHandler> valued = {
        {"--out",
         [&](const std::string& v) {
             o.out = v;
             haveOut = true;
             return !v.empty();
         }},
        {"--seconds",
         [&](const std::string& v) {
             const auto s = ParseSeconds(v);
             if (s) o.seconds = *s;
             haveSeconds = true;
             return s.has_value();
         }},
        {"--config",
         [&](const std::string& v) {
             o.config = v;
             return !v.empty();
         }},
        {"--driver",
         [&](const std::string& v) {
             o.driver = v;
             return !v.empty();
         }},
        {"--modules",
         [&](const std::string& v) {
             o.modules = ParseInRange(v, 1, kMaxModules);
             return o.modules.has_value();
         }},
        {"--channels",
         [&](const std::string& v) {
             o.channels = v;
             return !v.empty();
         }},
        {"--decimate",
         [&](const std::string& v) {
             // The number is parsed first and must then equal one of the decimation target rates.
             o.decimate = ParseInRange(v, 0, 1 << 20);
             return o.decimate && IsDecimationTarget(*o.decimate);
         }},
        {"--record-ms",
         [&](const std::string& v) {
             // ParseAcqField applies the record-length field's limits. A length inside them that
             // is not a multiple of kWholeSampleMs gets the specific suggestion message instead of
             // the generic one.
             o.recordMs = ParseAcqField(AcqField::RecordLength, v, 0);
             if (o.recordMs && *o.recordMs % kWholeSampleMs != 0) {
                 refusal = WholeSampleRefusal(*o.recordMs);
                 return false;
             }
             return o.recordMs.has_value();
         }},
        {"--pretrigger-ms",
         [&](const std::string& v) {
             // Bounded by the record length once that is known.
             o.pretriggerMs = ParseInRange(v, 0, AcqFieldLimits(AcqField::RecordLength, 0).max);
             return o.pretriggerMs.has_value();
         }},
        {"--trigger-rising",
         [&](const std::string& v) {
             o.triggerRising = ParseMask(v);
             return o.triggerRising.has_value();
         }},
        {"--trigger-falling",
         [&](const std::string& v) {
             o.triggerFalling = ParseMask(v);
             return o.triggerFalling.has_value();
         }},
        {"--idle-ms",
         [&](const std::string& v) {
             o.idleMs = ParseAcqField(AcqField::TrigIdleTime, v, 0);
             return o.idleMs.has_value();
         }},
        {"--gate",
         [&](const std::string& v) {
             const auto gate = ParseGate(v);
             // --gate may repeat. Each occurrence is appended in command-line order, including
             // repeats for the same gate number.
             if (gate) o.gates.push_back(*gate);
             return gate.has_value();
         }},
        {"--and",
         [&](const std::string& v) {
             const auto k = ParseInRange(v, 0, kGates - 1);
             // --and also accumulates, one gate number per occurrence, in order.
             if (k) o.andGates.push_back(*k);
             return k.has_value();
         }},
        {"--patient",
         [&](const std::string& v) {
             o.patient = v;
             return Printable(v, textRule);
         }},
        {"--investigation",
         [&](const std::string& v) {
             o.investigation = v;
             return Printable(v, textRule);
         }},
        {"--investigator",
         [&](const std::string& v) {
             o.investigator = v;
             return Printable(v, textRule);
         }},
        {"--equipment",
         [&](const std::string& v) {
             o.equipment = v;
             return Printable(v, textRule);
         }},
        {"--lsl-outlet",
         [&](const std::string& v) {
             o.lslOutlet = v;
             // Unlike the header texts, an empty outlet name is refused.
             return Printable(v, textRule) && !v.empty();
         }},
        {"--lsl-markers",
         [&](const std::string& v) {
             o.lslMarkers = v;
             // The query is only checked for syntax here and is kept as its original text.
             if (lsl::StreamQuery::Parse(v)) return true;
             refusal = "not a stream query (e.g. type='Markers' or name='MyStimuli')";
             return false;
         }},
        {"--control",
         [&](const std::string& v) {
             o.control = v;
             std::string why;
             // ControlConfig::Parse explains a failure in why, which becomes the refusal shown
             // after the option and value.
             if (ControlConfig::Parse(v, why)) return true;
             refusal = why;
             return false;
         }},
        {"--lsl-scope",
         [&](const std::string& v) {
             const auto scope = lsl::ScopeFromName(v);
             if (scope) o.lslScope = static_cast<int>(*scope);
             refusal = "one of machine, link, site";
             return scope.has_value();
         }},
    };
    // Flags take no value, and giving one twice just sets it again.
    const std::map<std::string, bool*> flags = {
        {"--touchproofs", &o.touchproofs},
        {"--decimate-trigger", &o.decimateTrigger},
        {"--plain", &o.plain},
        {"--triggered", &o.triggered},
        {"--manual-write", &o.manualWrite},
        {"--help", &o.help},
    };

    // Flags are looked up first. A valued option always consumes the following word, so in "--out
    // --plain" the word "--plain" becomes the file name.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (const auto flag = flags.find(arg); flag != flags.end()) {
            *flag->second = true;
            continue;
        }
        const auto option = valued.find(arg);
        if (option == valued.end()) {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        // A valued option given as the last word has no value to take.
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (!option->second(value)) {
            // The message prefers a recorded refusal. Without one, it reports a bad value when the
            // character rule held, and the US-ASCII rule when the last text check failed.
            if (!refusal.empty()) {
                error = arg + " " + value + ": " + refusal;
            } else if (textRule) {
                error = "bad value for " + arg + ": \"" + value + "\"";
            } else {
                error = arg + ": only US-ASCII printable characters (0x20-0x7E) are allowed";
            }
            return std::nullopt;
        }
    }
    // --help skips the required-option checks, but every other argument has already been parsed
    // and validated.
    if (o.help) return o;
    // With --control the run is driven over HTTP, so no output file or duration is needed on the
    // command line.
    if (!haveOut && !o.control) {
        error = "--out is required";
        return std::nullopt;
    }
    if (!haveSeconds && !o.control) {
        error = "--seconds is required";
        return std::nullopt;
    }
    return o;
}

}  // namespace ondrix
