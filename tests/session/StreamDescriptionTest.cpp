/*
 * Checks how a stream description turns its channel list and acquisition settings into an XML
 * fragment, how each channel's type follows from its label and index, and that operator text is
 * escaped. It also checks that the source id changes with the amplifier, the speed mode and the
 * channel set but not with the reference. The last test opens real live streams and checks that
 * only their own marker stream counts as a trigger stream.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "bdf/BdfHeader.h"
#include "session/LiveStreams.h"
#include "session/StreamDescription.h"

namespace ondrix {
namespace {

// Shared starting point: one electrode at index 0 and one touchproof input at index 256; tests
// copy it and change one field at a time.
StreamDescription TwoChannels() {
    StreamDescription d;
    d.channels = {{"Fp1", 0}, {"EXG1", 256}};
    d.amplifier = "Simulated";
    d.speedMode = 4;
    d.reference = "CMS/DRL";
    return d;
}

// Channels come out in vector order, each with unit microvolts, and the acquisition block follows
// them; EXG1 at 256 gets MISC because its label names none of the recognised types.
TEST(StreamDescription, DescribesEveryChannelInOrderThenTheAcquisition) {
    EXPECT_EQ(TwoChannels().DescXml(),
              "<channels>"
              "<channel><label>Fp1</label><unit>microvolts</unit><type>EEG</type></channel>"
              "<channel><label>EXG1</label><unit>microvolts</unit><type>MISC</type></channel>"
              "</channels>"
              "<acquisition><model>Simulated</model><speed_mode>4</speed_mode>"
              "<reference>CMS/DRL</reference></acquisition>");
}

struct TypeCase {
    const char* label;
    int channelIndex;
    const char* type;
};

class StreamChannelType : public ::testing::TestWithParam<TypeCase> {};

// The export's rule: electrodes are EEG whatever their label, a touchproof
// input is what its label says.
TEST_P(StreamChannelType, IsTheOneTheBidsExportGives) {
    // Only checks that the expected type tag appears somewhere in the XML, so other parts of the
    // description can change without failing this test.
    const TypeCase& c = GetParam();
    StreamDescription d;
    d.channels = {{c.label, c.channelIndex}};
    const std::string xml = d.DescXml();
    EXPECT_NE(xml.find(std::string("<type>") + c.type + "</type>"), std::string::npos) << xml;
}

// "EOG" at 255 is still EEG while "heog" at 256 is EOG, so the electrode and touchproof ranges
// meet between 255 and 256; "heog", "ECG-L" and "EmgChin" show the label match ignores case and
// extra letters.
INSTANTIATE_TEST_SUITE_P(Table, StreamChannelType,
                         ::testing::Values(TypeCase{"C3", 0, "EEG"}, TypeCase{"EOG", 255, "EEG"},
                                           TypeCase{"heog", 256, "EOG"},
                                           TypeCase{"ECG-L", 257, "ECG"},
                                           TypeCase{"EmgChin", 258, "EMG"},
                                           TypeCase{"Resp", 263, "MISC"}));

// All five XML special characters are replaced by entities, both in channel labels and in the
// amplifier model.
TEST(StreamDescription, EscapesWhatTheOperatorTyped) {
    StreamDescription d;
    d.channels = {{"a<&>\"'", 0}};
    d.amplifier = "x&y";
    const std::string xml = d.DescXml();
    EXPECT_NE(xml.find("<label>a&lt;&amp;&gt;&quot;&apos;</label>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<model>x&amp;y</model>"), std::string::npos) << xml;
}

TEST(StreamDescription, SourceIdFollowsTheAmplifierModeAndChannelSet) {
    const std::string id = TwoChannels().SourceId();
    EXPECT_EQ(id, TwoChannels().SourceId());
    // 7 characters of the "ondrix-" prefix, then 16 lower-case hex digits.
    EXPECT_EQ(id.size(), 7u + 16u);
    EXPECT_EQ(id.rfind("ondrix-", 0), 0u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 7), std::string::npos);

    StreamDescription other = TwoChannels();
    other.speedMode = 5;
    EXPECT_NE(other.SourceId(), id);
    other = TwoChannels();
    other.channels[1].label = "EXG2";
    EXPECT_NE(other.SourceId(), id);
    other = TwoChannels();
    other.channels.pop_back();
    EXPECT_NE(other.SourceId(), id);
    other = TwoChannels();
    other.amplifier = "Other";
    EXPECT_NE(other.SourceId(), id);
    // The reference is what the operator reads, not what identifies the source.
    other = TwoChannels();
    other.reference = "Cz";
    EXPECT_EQ(other.SourceId(), id);
}

// The marker streams followed never include the trigger streams this
// program publishes, which would write every trigger change twice.
TEST(LiveStreams, KnowsTheTriggerStreamsThisProgramPublishes) {
    LiveStreamConfig config;
    // The process id in the name keeps test runs that happen at the same time from seeing each
    // other's streams.
    config.name = "ondrix-description-test-" + std::to_string(getpid());
    config.description = TwoChannels();
    config.rate = 2048;
    // One display scale per channel, two here to match the description.
    config.scales.assign(2, DisplayScaleFor(BdfHeader::DataChannelRange()));
    std::string error;
    const auto streams = LiveStreams::Open(config, error);
    ASSERT_TRUE(streams) << error;
    EXPECT_TRUE(LiveStreams::IsTriggerStream(streams->MarkerInfo()));
    EXPECT_FALSE(LiveStreams::IsTriggerStream(streams->SignalInfo()));

    // None of these ids counts as a trigger stream, not even the bare prefix or the empty one;
    // only the marker info of the opened streams does.
    for (const char* sourceId :
         {"", "ondrix-triggers", "stimulus-triggers", "ondrix-", "triggers"}) {
        lsl::StreamInfo info;
        info.sourceId = sourceId;
        EXPECT_FALSE(LiveStreams::IsTriggerStream(info)) << sourceId;
    }
}

}  // namespace
}  // namespace ondrix
