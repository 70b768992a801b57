#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrix::lsl {

// What travels in a sample; the codes are the protocol's.
enum class ChannelFormat { Float32 = 1, String = 3, Int32 = 4 };

// The protocol's name of a format ("float32", "string", "int32").
std::string_view FormatName(ChannelFormat format);
std::optional<ChannelFormat> FormatFromName(std::string_view name);

// The description of one stream, as discovery replies and the data service
// carry it. A plain value: it is copied into each thread that needs it.
class StreamInfo {
  public:
    std::string name;  // must not be empty
    std::string type;
    int channelCount = 1;
    double nominalRate = 0.0;  // Hz; 0 = irregular (markers)
    ChannelFormat format = ChannelFormat::Float32;
    std::string sourceId;  // stable across restarts: inlets recover by it
    std::string uid;       // lowercase UUID, new for every outlet
    double createdAt = 0.0;
    std::string sessionId = "default";
    std::string hostname;
    uint16_t v4DataPort = 0;
    uint16_t v4ServicePort = 0;
    // Inner XML of <desc>, given by the caller and written as is (it must be
    // well formed); shortinfo leaves it out.
    std::string desc;

    // The document without <desc> content: discovery replies, TCP shortinfo.
    std::string ShortInfoXml() const;
    // The document with <desc>: what an inlet's info() returns.
    std::string FullInfoXml() const;

    // Whether the discovery query (an XPath predicate over <info>) selects
    // this stream. A query outside the supported subset matches nothing, as
    // an invalid one does for the reference peers. Paths into <desc> select
    // nothing.
    bool Matches(std::string_view query) const;

    // The text of a field by its element name ("name", "channel_count", ...),
    // as the XML carries it; empty for an unknown name.
    std::optional<std::string> Field(std::string_view element) const;

    // Reads the fields back from a shortinfo or fullinfo document (the inlet's
    // side). Empty when a required field is missing or out of range.
    static std::optional<StreamInfo> FromXml(std::string_view xml);

    // A fresh random lowercase UUID (version 4).
    static std::string NewUid();
    // This machine's host name.
    static std::string LocalHostname();

  private:
    std::string Xml(bool withDesc) const;
};

// `text` with & < > " ' written as XML entities, for text and attributes.
std::string XmlEscaped(std::string_view text);

// printf "%#.16g" in the C locale: 16 significant digits with a point, as the
// protocol writes its numbers ("100.0000000000000", "0.000000000000000").
std::string ProtocolNumber(double value);

}  // namespace ondrix::lsl
