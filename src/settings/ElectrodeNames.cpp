/*
 * Fills a LabelTable from a settings section: Chan<i> goes to slot i - 1 and Tou<k> to the EXG
 * slots. LoadVendorFile counts the labels a vendor file yields.
 */
#include "settings/ElectrodeNames.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "settings/LabelTable.h"
#include "settings/ProfileFile.h"

namespace ondrix {

void ElectrodeNames::ReadSection(const ProfileText& file, std::string_view section,
                                 LabelTable& table, int channelCount) {
    // A negative count reads no Chan keys and a count above 256 reads 256; Tou1 to Tou8 are read
    // either way.
    const int channels = std::clamp(channelCount, 0, kMaxChannels);
    for (int i = 1; i <= channels; ++i) {
        table.SetLabel(i - 1,
                       file.ReadString(section, "Chan" + std::to_string(i), "", kLabelLength + 1));
    }
    for (int k = 1; k <= kExgInputs; ++k) {
        table.SetLabel(LabelTable::kFirstExgSlot + k - 1,
                       file.ReadString(section, "Tou" + std::to_string(k), "", kLabelLength + 1));
    }
}

int ElectrodeNames::LoadVendorFile(const std::string& path, LabelTable& table, int channelCount) {
    table.Clear();
    ProfileText text;
    std::error_code error;
    // The error_code form keeps a missing path from throwing; either failure returns kUnreadable
    // with the table already cleared.
    if (!std::filesystem::is_regular_file(path, error) || !ProfileFile(path).Read(text)) {
        return kUnreadable;
    }
    ReadSection(text, kVendorSection, table, channelCount);
    int found = 0;
    // Counts every slot, EXG slots included.
    for (int slot = 0; slot < LabelTable::kSlots; ++slot) {
        if (!table.Label(slot).empty()) ++found;
    }
    return found;
}

}  // namespace ondrix
