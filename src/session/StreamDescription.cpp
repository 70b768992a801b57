/*
 * Turns a StreamDescription into the inner XML of the stream's <desc> and into a source id.
 * SourceId hashes the amplifier, the speed mode and each channel's index and label, in order, with
 * 64-bit FNV-1a, and prints the hash after kSourcePrefix.
 */
#include "session/StreamDescription.h"

#include <cstdio>

#include "exports/BidsChannelType.h"
#include "lsl/StreamInfo.h"

namespace ondrix {

namespace {

// FNV-1a, 64 bits: stable across builds and machines, unlike std::hash.
class Fnv {
  public:
    void Add(const std::string& text) {
        for (unsigned char c : text) Byte(c);
        Byte(0);  // keeps "ab"+"c" apart from "a"+"bc"
    }
    uint64_t Value() const { return value_; }

  private:
    void Byte(unsigned char c) {
        value_ ^= c;
        value_ *= 0x100000001b3ULL;
    }
    uint64_t value_ = 0xcbf29ce484222325ULL;
};

std::string Element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + lsl::XmlEscaped(text) + "</" + name + ">";
}

}  // namespace

std::string StreamDescription::DescXml() const {
    std::string xml = "<channels>";
    for (const Channel& channel : channels) {
        // The type comes from the channel's index and label; the unit is always microvolts.
        const BidsChannelType type = BidsChannelTypeOf(channel.channelIndex, {}, channel.label);
        xml += "<channel>" + Element("label", channel.label) + Element("unit", "microvolts") +
               Element("type", BidsChannelTypeName(type)) + "</channel>";
    }
    xml += "</channels><acquisition>" + Element("model", amplifier) +
           Element("speed_mode", std::to_string(speedMode)) + Element("reference", reference) +
           "</acquisition>";
    return xml;
}

std::string StreamDescription::SourceId() const {
    Fnv hash;
    hash.Add(amplifier);
    hash.Add(std::to_string(speedMode));
    for (const Channel& channel : channels) {
        // Order counts: the same channels in another order give another id.
        hash.Add(std::to_string(channel.channelIndex));
        hash.Add(channel.label);
    }
    // This holds 16 hex digits and the terminating zero; %016llx pads with zeros, so every id has
    // 16 digits.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash.Value()));
    return std::string(kSourcePrefix) + text;
}

}  // namespace ondrix
