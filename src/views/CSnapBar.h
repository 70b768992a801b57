#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>

#include "recording/CompletedRecord.h"
#include "settings/ChannelStateMap.h"
#include "views/CViewBar.h"

class QLineEdit;
class QPushButton;

namespace ondrix {

class RecordSource;
class CSnapView;
class CTraceWnd;
class ViewThread;
struct TraceScreen;

// The control panel of a snapshot view: record navigation instead of length
// and scrolling, and a button that makes the view independent of the
// others. It starts the view's thread, which makes the message handler that
// draws, and the visible trace window that shows the drawing.
class CSnapBar : public CViewBar {
    Q_OBJECT

  public:
    enum SnapControlId : int {
        kRecordEdit = 1301,
        kRecordSpin = 1311,
        kFirstButton = 1033,
        kPreviousButton = 1039,
        kNextButton = 1037,
        kLastButton = 1038,
        kIndependentButton = 1052,
    };
    static constexpr int kPageRecords = 8;

    // `file` lives as long as the main window. The first snapshot view
    // (number 1) is always linked.
    CSnapBar(ViewContext context, const RecordSource* file, int number, QWidget* parent = nullptr);
    ~CSnapBar() override;

    bool ApplyEdit(int controlId, const QString& text) override;
    // Page Up/Down, Home, End, Left, Right: asks the frame for the record.
    void OnNavigationKey(int key) override;

    TraceMailbox* TraceInbox() override;
    CTraceWnd* TraceWindow() override;
    CSnapView* View() const { return view_; }
    const std::shared_ptr<TraceScreen>& Screen() const { return screen_; }

    // The set-up from the file (also at Go).
    void SetUp();
    // 1 <= n <= RecordCount(): record n shown and in the record box.
    bool GoToRecord(int64_t n);
    void SetRecordCount(int64_t count);
    // A completed record during recording: the count follows; a linked view
    // shows it and its number.
    void RecordCompleted(const SharedRecord& record, int32_t recordNumber);

    int64_t RecordCount() const { return recordCount_; }
    int64_t CurrentRecord() const { return currentRecord_; }
    bool Independent() const { return independent_; }
    void SetIndependent(bool independent);
    const ChannelStateMap& OffsetMap() const { return offsetMap_; }
    void SetChannelSet(const LabelTable* labels, const uint8_t* states, int pins,
                       int extras) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void AskFor(int64_t n);
    void ShowNumber();

    const RecordSource* file_;
    int number_;
    std::shared_ptr<TraceScreen> screen_;
    std::unique_ptr<ViewThread> thread_;
    CSnapView* view_ = nullptr;
    QPointer<CTraceWnd> traceWindow_;
    QLineEdit* record_ = nullptr;
    QPushButton* independentButton_ = nullptr;
    int64_t recordCount_ = -1;
    int64_t currentRecord_ = 0;
    bool independent_ = false;
    ChannelStateMap offsetMap_{};
};

}  // namespace ondrix
