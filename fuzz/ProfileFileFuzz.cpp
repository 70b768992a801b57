// Any bytes as a configuration file: reading must not crash or hang, a
// rewrite must keep what was read, and the settings must come out sound.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "settings/LabelTable.h"
#include "settings/ProfileText.h"
#include "settings/ProgramSettings.h"

namespace {

using ondrix::ProfileText;
using ondrix::ProgramSettings;

// Aborting turns any broken property into a crash that the fuzzer records, whatever the build's
// assertion settings.
void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    // The process id keeps parallel fuzzing jobs from writing the same scratch file; the name is
    // built once and reused for every input.
    static const std::string path = "/tmp/ondrix-fuzz-" + std::to_string(getpid()) + ".cfg";
    return path;
}

void CheckText(std::string_view bytes) {
    const ProfileText file(bytes);
    // These section and key pairs are probed in every input, so each lookup aims at keys that the
    // settings loader reads.
    static constexpr std::string_view kKeys[][2] = {
        {"Colors", "NumColors"}, {"Colors", "Color_0"},  {"General", "Folder"},
        {"ChanNames", "Chan1"},  {"Main", "MapPresent"}, {"AcqAndTrig", "FrameLen"},
    };
    // Serialising and parsing again must give back the same value for each probed key, so the
    // writer may neither lose nor change what was read.
    const ProfileText reparsed(file.Serialise());
    for (const auto& key : kKeys) {
        Check(file.Find(key[0], key[1]) == reparsed.Find(key[0], key[1]));
        (void)file.ReadInt(key[0], key[1], 1);
        // A string read back must fit the text buffer, however long the line in the input was.
        Check(file.ReadString(key[0], key[1], "").size() < ProfileText::kTextBuffer);
    }
    // ReadStruct is given the buffer's size, and these results are discarded: these calls only
    // have to survive any input.
    uint8_t map[640];
    (void)file.ReadStruct("Main", "MapPresent", map, sizeof map);
    (void)file.ReadSection("ChanNames");

    // The edit goes to a copy, so the original stays the reference for the comparisons below.
    ProfileText edited = file;
    Check(edited.WriteString("Colors", "NumColors", "12"));
    Check(edited.ReadInt("Colors", "NumColors", 0) == 12);
    Check(ProfileText(edited.Serialise()).ReadInt("Colors", "NumColors", 0) == 12);
    // Rewriting one key must leave every other probed key exactly as it was.
    for (const auto& key : kKeys) {
        if (key[1] == std::string_view("NumColors")) continue;
        Check(edited.Find(key[0], key[1]) == file.Find(key[0], key[1]));
    }
}

// The settings loader reads from a path, so the bytes go to the scratch file first; the inner
// block closes the stream so the data is flushed before LoadSettings opens it.
void CheckSettings(std::string_view bytes) {
    {
        std::ofstream out(ScratchPath(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ProgramSettings settings;
    settings.ConfigPath = ScratchPath();
    settings.LoadSettings();
    // Whatever the input, the colour list must hold between 1 and kMaxColors entries, and
    // NumColors must fall within it.
    Check(!settings.ColorList.empty());
    Check(settings.ColorList.size() <= static_cast<std::size_t>(ProgramSettings::kMaxColors));
    Check(settings.NumColors >= 1 &&
          static_cast<std::size_t>(settings.NumColors) <= settings.ColorList.size());
    Check(settings.Folder.size() < ProfileText::kTextBuffer);

    ondrix::ChannelStateMap map{};
    std::unique_ptr<ondrix::LabelTable> labels;
    settings.LoadProgramState(map, labels, ProgramSettings::LabelLoad::OnOpen);
    // Every cell of the channel state map must come out as either 0 or 255.
    for (uint8_t cell : map) Check(cell == 0 || cell == 255);
    // A label table must exist exactly when ProgLoad is nonzero, and each of its slots then holds
    // at most 6 characters.
    Check((labels != nullptr) == (settings.ProgLoad != 0));
    if (!labels) return;
    for (int slot = 0; slot < ondrix::LabelTable::kSlots; ++slot) {
        Check(labels->Label(slot).size() <= 6);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckText(bytes);
    CheckSettings(bytes);
    return 0;
}
