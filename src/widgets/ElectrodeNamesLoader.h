#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace ondrix {

class LabelFileDialog;
class LabelTable;
class UserPrompt;

// Loads electrode labels from a vendor configuration file into a label table
// owned elsewhere: the menu command and the names dialog of the hardware
// panel's grid both go through here.
class ElectrodeNamesLoader {
  public:
    static constexpr const char* kCaption = "Load Electrode Names";
    static constexpr const char* kNoLabels =
        "%1\nholds no electrode labels (section \"Labels\").\n"
        "Every electrode shows its position name.";
    static constexpr const char* kUnreadable =
        "%1\ncannot be read.\nEvery electrode shows its position name.";

    // `changed` runs after every load, once the table holds the new labels.
    ElectrodeNamesLoader(LabelFileDialog& files, UserPrompt& prompt,
                         std::unique_ptr<LabelTable>& table, std::function<void()> changed)
        : files_(files), prompt_(prompt), table_(table), changed_(std::move(changed)) {}

    // Asks for the file; on acceptance the table is made if missing, cleared,
    // and given Chan1 ... Chan<channelCount> and Tou1 ... Tou8. A file without
    // labels is told about. False when cancelled: nothing changes.
    bool Load(QWidget* parent, int channelCount);

  private:
    LabelFileDialog& files_;
    UserPrompt& prompt_;
    std::unique_ptr<LabelTable>& table_;
    std::function<void()> changed_;
};

}  // namespace ondrix
