#pragma once

namespace ondrix {

// What the session tells the operator and its peers, in one place.
inline constexpr const char* kTextAmplifierName = "ZezUror ActiveTwo";
// The amplifier measures every channel against its CMS electrode; the
// stream carries that signal as the file does.
inline constexpr const char* kTextStreamReference = "CMS";
inline constexpr const char* kCaptionStreams = "Live streams";
inline constexpr const char* kTextStreamNotOpened =
    "The live stream could not be opened; acquisition goes on without it. ";

inline constexpr const char* kTextMarkerQueryRefused =
    "The marker streams to follow are not a query Ondrix understands. ";

}  // namespace ondrix
