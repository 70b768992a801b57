#pragma once

#include <QDialog>
#include <functional>

#include "settings/BipolarPair.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ondrix {

class ChannelGrid;
class LabelTable;
class ProgramSettings;

// "Set Bipolar channel": one electrode in each of two single-selection grids
// and a name for the pair.
class BipolarDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kRemove = 1017;
    // Characters of a typed name kept; the stored name also fits its bytes.
    static constexpr int kNameLimit = 19;
    static constexpr const char* kTitle = "Set Bipolar channel";
    static constexpr const char* kBothNeeded = "Both Subtrahend and Minuend must be set!";

    struct Inputs {
        const uint8_t* states = nullptr;  // enable mask and values of both grids
        int count = 0;
        bool exg = true;
        BipolarPair pair;
        bool exists = false;
        const LabelTable* labels = nullptr;
        // Whose colours the grids paint with; null: the defaults.
        const ProgramSettings* settings = nullptr;
        // The message of an incomplete pair; null: a message box.
        std::function<void(const char*)> tell;
    };

    explicit BipolarDialog(const Inputs& inputs, QWidget* parent = nullptr);

    const BipolarPair& Pair() const { return pair_; }
    ChannelGrid* Subtrahend() const { return left_; }
    ChannelGrid* Minuend() const { return right_; }
    QLineEdit* NameEdit() const { return name_; }
    QLabel* TextLine() const { return text_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* RemoveButton() const { return remove_; }

    // A grid's notification.
    void OnGrid(ChannelGrid* from, int slot);
    void Ok();

  private:
    Inputs inputs_;
    BipolarPair pair_;
    ChannelGrid* left_;
    ChannelGrid* right_;
    QLabel* text_;
    QLineEdit* name_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* remove_;
};

}  // namespace ondrix
