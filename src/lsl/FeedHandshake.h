#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ondrix::lsl {

// The answer to a subscription request ("LSL:streamfeed/<ver> [uid]" and its
// header lines). Version 1.xx is served with the 1.10 data protocol: a
// current inlet asking for 1.00 reads the Data-Protocol-Version header and
// takes 1.10. The bare legacy "LSL:streamfeed" is not served (the caller
// closes). Pure; any thread.
class FeedHandshake {
  public:
    enum class Outcome {
        Serve,      // response, test patterns, then samples
        NoData,     // response and test patterns, then close (no buffer asked)
        Refuse,     // `response` holds an error status; close after it
        Malformed,  // not a request we answer: close without a word
    };

    Outcome outcome = Outcome::Malformed;
    std::string response;   // status line and headers, ending in the blank line
    int64_t maxBuffer = 0;  // samples the subscriber may lag behind
    int64_t maxChunk = 0;   // samples per write at most; 0 = no preference

    // `request` is everything up to and including the blank line.
    static FeedHandshake Answer(std::string_view request, std::string_view ownUid);
};

}  // namespace ondrix::lsl
