#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "engine/PanelMessage.h"
#include "engine/TraceMessage.h"
#include "qt/QtMailbox.h"
#include "views/CTraceWnd.h"
#include "views/ChannelSet.h"
#include "views/ScaleRules.h"
#include "views/ViewContext.h"
#include "views/ViewSettings.h"
#include "views/ViewSettingsStore.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ondrix {

class CTraceWnd;
class ChannelGrid;
class LiveViewState;
class SpinButtons;

// A view's control panel, one tab of the view area: the two channel grids,
// the pair list, the filter lists, the two scales and the settings dialog.
class CViewBar : public QWidget {
    Q_OBJECT

  public:
    enum ControlId : int {
        kDisplayGrid = 1000,
        kReferenceGrid = 1001,
        kCloseButton = 1008,
        kTriggerBox = 1009,
        kBipolarBox = 1010,
        kPairList = 1011,
        kFilterGroup = 1025,
        kScaleEdit = 1027,
        kScaleSpin = 1028,
        kScaleUnit = 1029,
        kBpScaleEdit = 1030,
        kBpScaleSpin = 1031,
        kLowPassList = 1034,
        kHighPassList = 1035,
        kBpScaleUnit = 1036,
        kSettingsButton = 1051,
        kLengthEdit = 1020,
        kLengthSpin = 1048,
        kScrollingBox = 1032,
        kZeroButton = 1033,
    };

    CViewBar(ViewContext context, ViewSettingsStore::Kind kind, QWidget* parent = nullptr);
    ~CViewBar() override;

    // Reads the view's section (no section: its own or "DEFAULT" by the load
    // rule). False when a full load stopped at a missing struct.
    virtual bool Load(bool full, std::string_view section = {});
    // Writes every key; no section: the view's own. False when not written.
    virtual bool Save(std::string_view section = {});
    // Settings to controls, or controls to settings; -1 for all.
    virtual void Exchange(bool toControls, int controlId = -1);
    // An edit box's Enter. False when the value is refused (beep, focus, and
    // the previous value back in the box).
    virtual bool ApplyEdit(int controlId, const QString& text);
    virtual void OnNavigationKey(int key);

    // The channels the grids show: labels, state map (enable mask and values)
    // and the pin and extra channel counts. All borrowed.
    virtual void SetChannelSet(const LabelTable* labels, const uint8_t* states, int pins,
                               int extras);
    void SetChannelCounts(int pins, int extras);
    void RedrawGrids();
    const LabelTable* ChannelLabels() const { return labels_; }
    const uint8_t* ChannelStates() const { return states_; }

    ViewSettings& Settings() { return settings_; }
    const ViewSettings& Settings() const { return settings_; }
    const std::string& Section() const { return context_.section; }
    PanelMailbox& Inbox() { return inbox_; }
    ViewId Id() const { return context_.id; }
    virtual TraceMailbox* TraceInbox() = 0;
    virtual CTraceWnd* TraceWindow() = 0;
    QWidget* Control(int id) const;
    ChannelGrid* DisplayGrid() const { return displayGrid_; }
    ChannelGrid* ReferenceGrid() const { return referenceGrid_; }
    QTreeWidget* PairList() const { return pairList_; }
    int NDisplay() const { return nDisplay_; }
    int NReference() const { return nReference_; }
    int NBipolar() const { return nBipolar_; }
    // The caption its trace window shows.
    QString TraceCaption() const;

    // Double click on row r of the pair list (0 = "<Add new>").
    void OpenPair(int row);
    // The "S" button.
    void OpenSettings();
    // Applies what the settings dialog returned (also for tests).
    void ApplySettingsOutcome(int outcome, const std::string& name, int timerMs, bool saveOnClose);
    // Colours or trigger settings changed: the trace window takes them.
    void ColorsChanged();

  protected:
    void showEvent(QShowEvent* event) override;
    void OnMessage(const PanelMessage& message);
    void PostTrace(const TraceMessage& message);
    // Recounts, hands the trace window its layout and tells it (msg::Relayout).
    void Relayout();
    void Beep(QLineEdit* edit, const QString& restore);
    // The monopolar or bipolar scale as one value with its unit and counts.
    ScaleValue CurrentScale(bool bipolar) const;
    void StoreScale(bool bipolar, const ScaleValue& v);
    QGridLayout* Extras() const { return extras_; }
    // The visible window of `view`, repainted and captioned as its thread says.
    template <typename View>
    CTraceWnd* MakeTraceWindow(View* view, const std::shared_ptr<TraceScreen>& screen) {
        CTraceWnd::Hooks hooks;
        hooks.frame = context_.frame;
        hooks.id = context_.id;
        hooks.view = &view->Inbox();
        hooks.onKey = [this](int key) { OnNavigationKey(key); };
        hooks.onFloating = context_.onFloating;
        auto* window = new CTraceWnd(screen, context_.dockArea, hooks);
        connect(view, &View::Changed, window, &CTraceWnd::Repaint, Qt::QueuedConnection);
        connect(view, &View::CaptionState, window, &CTraceWnd::ApplyCaptionState,
                Qt::QueuedConnection);
        return window;
    }
    void SetCaption(bool withFile);
    void FillPairList();
    ProfileText ReadFile() const;

    ViewContext context_;
    ViewSettingsStore::Kind kind_;
    ViewSettings settings_;
    std::shared_ptr<LiveViewState> state_;
    QtMailbox<PanelMessage> inbox_{this, [this](const PanelMessage& m) { OnMessage(m); }};
    bool captionWithFile_ = false;

  private:
    void BuildControls();
    void OnScaleSpin(bool bipolar, int step);
    std::string SectionOrRule(std::string_view section) const;

    const LabelTable* labels_ = nullptr;
    const uint8_t* states_ = nullptr;
    int pins_ = 0;
    int extras_count_ = 0;
    int nDisplay_ = 0;
    int nReference_ = 0;
    int nBipolar_ = 0;

    ChannelGrid* displayGrid_ = nullptr;
    ChannelGrid* referenceGrid_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QCheckBox* trigger_ = nullptr;
    QCheckBox* bipolar_ = nullptr;
    QTreeWidget* pairList_ = nullptr;
    QComboBox* lowPass_ = nullptr;
    QComboBox* highPass_ = nullptr;
    QLineEdit* scale_ = nullptr;
    QLineEdit* bpScale_ = nullptr;
    SpinButtons* scaleSpin_ = nullptr;
    SpinButtons* bpScaleSpin_ = nullptr;
    QLabel* scaleUnit_ = nullptr;
    QLabel* bpScaleUnit_ = nullptr;
    QPushButton* settingsButton_ = nullptr;
    QGridLayout* extras_ = nullptr;
};

}  // namespace ondrix
