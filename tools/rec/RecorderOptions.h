#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrix {

// One gate row given on the command line: gate K's High and Low input masks.
struct GateOption {
    int gate = 0;
    uint16_t high = 0;
    uint16_t low = 0;
};

// The command line of ondrix-rec. Every optional value left empty keeps what
// the configuration file says; nothing here is ever written back.
struct RecorderOptions {
    std::string out;
    double seconds = 0.0;
    std::optional<std::string> config;
    std::optional<std::string> driver;
    std::optional<int> modules;
    bool touchproofs = false;
    std::optional<std::string> channels;
    std::optional<int> decimate;  // target rate in Hz; 0 keeps the original rate
    bool decimateTrigger = false;
    bool plain = false;
    std::optional<int> recordMs;
    bool triggered = false;
    std::optional<int> pretriggerMs;
    std::optional<uint16_t> triggerRising;
    std::optional<uint16_t> triggerFalling;
    std::optional<int> idleMs;
    std::vector<GateOption> gates;
    std::vector<int> andGates;
    bool manualWrite = false;
    std::optional<std::string> patient;
    std::optional<std::string> investigation;
    std::optional<std::string> investigator;
    std::optional<std::string> equipment;
    std::optional<std::string> lslOutlet;   // the live stream's name: publishes while recording
    std::optional<std::string> lslMarkers;  // the marker streams to follow
    std::optional<int> lslScope;            // 0 this machine, 1 the local link, 2 the site
    // "[ADDRESS:]PORT" of the control server; with it --out and --seconds
    // may be left out (the run then lasts until POST /api/quit or a signal).
    std::optional<std::string> control;
    bool help = false;
};

// Parses argv[1...]; on failure `error` holds a one-line reason.
class RecorderOptionsParser {
  public:
    static std::optional<RecorderOptions> Parse(const std::vector<std::string>& args,
                                                std::string& error);
    static const char* Usage();

    // A 16-bit input mask, decimal or 0x hexadecimal.
    static std::optional<uint16_t> ParseMask(const std::string& text);
};

}  // namespace ondrix
