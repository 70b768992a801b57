#pragma once

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/TraceMessage.h"
#include "qt/QtMailbox.h"
#include "recording/CompletedRecord.h"
#include "settings/ChannelStateMap.h"

namespace ondrix {

class RecordSource;
class LiveViewState;
struct TraceScreen;

// The snapshot trace window's message handling, in its view thread: set-up
// from the record source, one record at a time (read from the file
// or handed over as the recording thread completed it), layout, filters and
// size. It draws through the snapshot renderer under the view lock; the
// visible window only copies the result.
class CSnapView : public QObject {
    Q_OBJECT

  public:
    // `file` lives as long as the main window; this view thread reads it
    // holding no lock (see RecordSource).
    CSnapView(std::shared_ptr<TraceScreen> screen, std::shared_ptr<LiveViewState> state,
              const RecordSource* file, std::array<int, 4> offsetLimits);
    ~CSnapView() override;

    TraceMailbox& Inbox() { return inbox_; }
    void Handle(const TraceMessage& message);

    // Set-up from the file (WM_USER+30).
    void SetUp();
    // Record k (0-based) of the file; outside the file only clears loaded.
    void ShowFileRecord(int64_t k);
    // A record the recording thread completed (number -1: not in a file,
    // shown as the current record).
    void ShowCompleted(const SharedRecord& record, int32_t recordNumber);

  signals:
    void Changed(QRect area);
    void CaptionState(bool active, bool tellFrame);
    // The record's offset classes differ from the previous record's.
    // One byte per channel position: 0xFF no value, else offset class + 1.
    void OffsetsChanged(QByteArray offsets);

  private:
    // The file's record layout into the renderer; nothing loaded.
    void TakeLayout();
    void Show(const uint8_t* bytes, size_t size, int recordNumber, bool annotated);
    void ApplyOffsetLimits();
    void Redraw();
    void Notify();

    std::shared_ptr<TraceScreen> screen_;
    std::shared_ptr<LiveViewState> state_;
    const RecordSource* file_;
    std::array<int, 4> offsetLimits_;
    QtMailbox<TraceMessage> inbox_{this, [this](const TraceMessage& m) { Handle(m); }};
    std::vector<uint8_t> buffer_;
    int64_t remembered_ = -1;  // last record shown, for a set-up while writing
    int width_ = 0;
    int height_ = 0;
};

}  // namespace ondrix
