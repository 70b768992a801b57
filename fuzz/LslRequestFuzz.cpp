#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lsl/DiscoveryResponder.h"
#include "lsl/FeedHandshake.h"
#include "lsl/StreamInfo.h"
#include "lsl/StreamQuery.h"

// What a peer on the network can send an outlet or an inlet as text: a
// discovery query, a datagram, a subscription request, a stream's info
// document. The first byte picks which; the rest is the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    ondrix::lsl::StreamInfo info;
    info.name = "Ondrix";
    info.type = "EEG";
    info.channelCount = 4;
    info.nominalRate = 2048;
    info.sourceId = "ondrix-0123456789abcdef";
    info.uid = "00000000-0000-4000-8000-000000000000";
    info.hostname = "host";
    info.v4DataPort = 16572;
    info.v4ServicePort = 16573;
    switch (data[0] % 4) {
        case 0:
            if (const auto query = ondrix::lsl::StreamQuery::Parse(input)) {
                query->Matches([&](std::string_view path) { return info.Field(path); });
            }
            info.Matches(input);
            break;
        case 1:
            if (const auto reply = ondrix::lsl::DiscoveryResponder::Answer(input, info)) {
                if (reply->port == 0) __builtin_trap();
            }
            break;
        case 2: {
            const auto answer = ondrix::lsl::FeedHandshake::Answer(input, info.uid);
            if (answer.maxBuffer < 0 || answer.maxChunk < 0) __builtin_trap();
            break;
        }
        default:
            if (const auto read = ondrix::lsl::StreamInfo::FromXml(input)) {
                // Whatever was read writes a document that reads back.
                if (!ondrix::lsl::StreamInfo::FromXml(read->FullInfoXml())) __builtin_trap();
            }
            break;
    }
    return 0;
}
