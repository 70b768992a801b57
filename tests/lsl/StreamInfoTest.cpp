/*
 * Pins down how a stream description is written and read. It covers the short document with fixed
 * field order and an empty desc, the full one carrying desc verbatim, escaping and reading back,
 * and refusal of documents an inlet cannot use. It also covers the sixteen-digit number text,
 * fresh uids, and the query subset that Matches evaluates against the fields. Amp builds the one
 * populated description most tests start from, so its values are what the expected strings spell
 * out.
 */
#include <gtest/gtest.h>

#include "lsl/StreamInfo.h"

namespace ondrix::lsl {
namespace {

// Each field gets a distinct value so it is recognisable in the output; the v6 fields stay unset
// and come out as an empty address and zero ports.
StreamInfo Amp() {
    StreamInfo info;
    info.name = "MyAmp";
    info.type = "EEG";
    info.channelCount = 8;
    info.nominalRate = 100;
    info.format = ChannelFormat::Float32;
    info.sourceId = "serial-0001";
    info.uid = "3f1c2a9e-8b7d-4c1e-9a2b-5d6e7f809a1b";
    info.createdAt = 5123.456789012;
    info.hostname = "myhost";
    info.v4DataPort = 16572;
    info.v4ServicePort = 16573;
    info.desc = "<channels><channel><label>C3</label></channel></channels>";
    return info;
}

// Compared whole, so field order, tab indentation and line ends are all fixed; session_id and
// version appear although Amp never sets them.
TEST(StreamInfoXml, ShortInfoIsTheProtocolsDocumentWithAnEmptyDesc) {
    EXPECT_EQ(Amp().ShortInfoXml(),
              "<?xml version=\"1.0\"?>\n<info>\n"
              "\t<name>MyAmp</name>\n"
              "\t<type>EEG</type>\n"
              "\t<channel_count>8</channel_count>\n"
              "\t<channel_format>float32</channel_format>\n"
              "\t<source_id>serial-0001</source_id>\n"
              "\t<nominal_srate>100.0000000000000</nominal_srate>\n"
              "\t<version>1.100000000000000</version>\n"
              "\t<created_at>5123.456789012000</created_at>\n"
              "\t<uid>3f1c2a9e-8b7d-4c1e-9a2b-5d6e7f809a1b</uid>\n"
              "\t<session_id>default</session_id>\n"
              "\t<hostname>myhost</hostname>\n"
              "\t<v4address></v4address>\n"
              "\t<v4data_port>16572</v4data_port>\n"
              "\t<v4service_port>16573</v4service_port>\n"
              "\t<v6address></v6address>\n"
              "\t<v6data_port>0</v6data_port>\n"
              "\t<v6service_port>0</v6service_port>\n"
              "\t<desc />\n"
              "</info>\n");
}

TEST(StreamInfoXml, FullInfoCarriesTheDescAsGiven) {
    // Searched for rather than compared whole, so only the tail is pinned: desc is written
    // unescaped, exactly as given, just before the closing tag.
    const std::string full = Amp().FullInfoXml();
    EXPECT_NE(full.find("\t<desc><channels><channel><label>C3</label></channel></channels></desc>\n"
                        "</info>\n"),
              std::string::npos);
}

TEST(StreamInfoXml, TextIsEscapedAndReadsBack) {
    StreamInfo info = Amp();
    // All five XML special characters appear, so every escape is checked and FromXml must undo
    // each one for the name to compare equal.
    info.name = "a<b>&'c\"";
    const std::string xml = info.ShortInfoXml();
    EXPECT_NE(xml.find("<name>a&lt;b&gt;&amp;&apos;c&quot;</name>"), std::string::npos);
    const auto back = StreamInfo::FromXml(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, info.name);
    EXPECT_EQ(back->uid, info.uid);
    EXPECT_EQ(back->channelCount, 8);
    EXPECT_EQ(back->format, ChannelFormat::Float32);
    EXPECT_EQ(back->v4DataPort, 16572);
    EXPECT_EQ(back->v4ServicePort, 16573);
    EXPECT_EQ(back->sourceId, "serial-0001");
}

TEST(StreamInfoXml, ReadingRefusesDocumentsAnInletCannotUse) {
    const std::string good = Amp().FullInfoXml();
    auto without = [&good](const std::string& from, const std::string& to) {
        std::string x = good;
        x.replace(x.find(from), from.size(), to);
        return x;
    };
    // Each refusal changes one thing: empty name, missing uid, unknown format, zero data port,
    // version 1.0 or 2.0, a non-numeric count; then empty and unclosed text.
    const std::string cases[] = {
        without("<name>MyAmp</name>", "<name></name>"),
        without("<uid>3f1c2a9e-8b7d-4c1e-9a2b-5d6e7f809a1b</uid>", ""),
        without("float32", "double64"),
        without("<v4data_port>16572", "<v4data_port>0"),
        without("<version>1.100000000000000", "<version>1.000000000000000"),
        without("<version>1.100000000000000", "<version>2.000000000000000"),
        without("<channel_count>8", "<channel_count>x"),
        "",
        "<info>",
    };
    for (const auto& xml : cases) EXPECT_FALSE(StreamInfo::FromXml(xml)) << xml;
    // Elements in <desc> never stand in for the stream's own fields.
    EXPECT_EQ(StreamInfo::FromXml(good)->name, "MyAmp");
}

TEST(StreamInfoXml, NumbersHaveSixteenSignificantDigitsWithAPoint) {
    const std::pair<double, const char*> cases[] = {
        {100, "100.0000000000000"},
        {0, "0.000000000000000"},
        {0.5, "0.5000000000000000"},
        {1.1, "1.100000000000000"},
        {5123.456789012, "5123.456789012000"},
        {250000, "250000.0000000000"},
        {1e20, "1.000000000000000e+20"},
        {0.00001, "1.000000000000000e-05"},
    };
    // Sixteen significant digits always show a point: 100 gives three integer digits and thirteen
    // decimals, while 0.5 gives sixteen decimals because its leading zero does not count; very
    // large or small values switch to an exponent.
    for (const auto& [value, text] : cases) EXPECT_EQ(ProtocolNumber(value), text) << value;
}

TEST(StreamInfoXml, UidsAreFreshLowercaseUuids) {
    // A version-4 UUID in text form: 36 characters of lowercase hex and dashes with the version
    // digit '4' at index 14; two calls must differ.
    const std::string a = StreamInfo::NewUid();
    EXPECT_EQ(a.size(), 36u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef-"), std::string::npos);
    EXPECT_EQ(a[14], '4');
    EXPECT_NE(a, StreamInfo::NewUid());
}

// The queries the reference peers send, and the rest of the documented subset.
TEST(StreamInfoQuery, MatchesAsTheReferencePeersExpect) {
    const StreamInfo info = Amp();
    // An empty query matches everything. Quoting decides the comparison: channel_count='8.0'
    // compares text and fails, while unquoted 8.0 compares numerically and succeeds. Value
    // comparison is case-sensitive, and a field the stream lacks fails both = and !=.
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"session_id='default'", true},
        {"session_id='default' and name='MyAmp'", true},
        {"session_id='default' and name='Other'", false},
        {"session_id='lab2' and name='MyAmp'", false},
        {"session_id='default' and type='EEG'", true},
        {"session_id='default' and source_id='serial-0001'", true},
        {"session_id='default' and source_id='serial-0002'", false},
        // the recovery query: no session term, the count compared as text
        {"channel_count='8' and name='MyAmp' and type='EEG' and source_id='serial-0001' and "
         "channel_format='float32'",
         true},
        {"channel_count='8.0' and name='MyAmp'", false},
        {"channel_count=8.0", true},
        {"name=\"MyAmp\"", true},
        {"name!='MyAmp'", false},
        {"name!='X'", true},
        {"channel_count>5 and type='EEG'", true},
        {"channel_count>=9", false},
        {"nominal_srate>=99.5", true},
        {"nominal_srate<100", false},
        {"type='T' or name='MyAmp'", true},
        {"name='X' or name='Y' and type='EEG'", false},
        {"(name='X' or name='MyAmp') and type='EEG'", true},
        {"not(name='X')", true},
        {"starts-with(name,'My')", true},
        {"contains(name, 'Amp')", true},
        {"contains(name,'amp')", false},
        {"count(name)=1", true},
        {"desc/manufacturer='Y'", false},  // <desc> paths select nothing
        {"nosuch='x'", false},
        {"nosuch!='x'", false},
    };
    for (const auto& [query, expected] : cases) EXPECT_EQ(info.Matches(query), expected) << query;
}

TEST(StreamInfoQuery, AnythingOutsideTheSubsetMatchesNothing) {
    const StreamInfo info = Amp();
    // Every malformed or unsupported query returns false rather than raising an error, and so do
    // deep nestings: even 200 balanced parentheses around a valid term are refused.
    const char* cases[] = {
        "name=",         "name='MyAmp",         "name='MyAmp' and", "and name='MyAmp'",
        "(name='MyAmp'", "name='MyAmp')",       "//name='MyAmp'",   "name[1]='MyAmp'",
        "sum(name)=1",   "name='MyAmp' ; drop", "@name='MyAmp'",    "name/='x'",
        "not()",         "name == 'MyAmp'",
    };
    for (const char* query : cases) EXPECT_FALSE(info.Matches(query)) << query;
    EXPECT_FALSE(info.Matches(std::string(5000, '(')));
    EXPECT_FALSE(info.Matches(std::string(200, '(') + "name='MyAmp'" + std::string(200, ')')));
}

}  // namespace
}  // namespace ondrix::lsl
