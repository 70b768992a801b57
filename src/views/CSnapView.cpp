/*
 * Keeps a snapshot view's renderer showing one record at a time, in the view thread. A set-up
 * takes the file's record layout and sizes a byte buffer; file records are read into that buffer,
 * while completed records are shown from their own bytes. Every change to the renderer is made
 * under the screen's view lock. A changed set of offset classes is copied out and emitted with
 * OffsetsChanged, and Changed always names the whole window. remembered_ lets a later set-up
 * during writing return to the record last shown.
 */
#include "views/CSnapView.h"

#include <mutex>
#include <variant>

#include "bdf/RecordSlot.h"
#include "bdf/RecordSource.h"
#include "platform/Overloaded.h"
#include "views/LiveViewState.h"
#include "views/SnapFileLayout.h"
#include "views/TraceScreen.h"

namespace ondrix {

CSnapView::CSnapView(std::shared_ptr<TraceScreen> screen, std::shared_ptr<LiveViewState> state,
                     const RecordSource* file, std::array<int, 4> offsetLimits)
    : screen_(std::move(screen)),
      state_(std::move(state)),
      file_(file),
      offsetLimits_(offsetLimits) {
    // The panel's limits are in the renderer before any record is classed.
    std::lock_guard lock(screen_->viewLock);
    screen_->snap.SetOffsetLimits(offsetLimits_);
}

CSnapView::~CSnapView() {
    inbox_.Detach();
}

void CSnapView::Handle(const TraceMessage& message) {
    // Messages meant for the live view are accepted and ignored; every message still ends in
    // Notify.
    std::visit(Overloaded{
                   [this](const msg::Relayout&) {
                       // The limits are applied first, so the redraw colours offsets by the new
                       // classes.
                       ApplyOffsetLimits();
                       Redraw();
                   },
                   [this](const msg::Caption& m) { emit CaptionState(m.active, m.tellFrame); },
                   [this](const msg::DisplayFilterChanged&) { Redraw(); },
                   [this](const msg::ViewSize& m) {
                       width_ = m.width;
                       height_ = m.height;
                       {
                           std::lock_guard lock(screen_->viewLock);
                           screen_->snap.Resize(width_, height_);
                       }
                       Redraw();
                   },
                   [this](const msg::SnapSetup&) { SetUp(); },
                   // Live data, rates and refresh are not a snapshot's.
                   [](const msg::NewData&) {},
                   [](const msg::Rate&) {},
                   [](const msg::RefreshPeriod&) {},
                   [](const msg::Zero&) {},
                   [](const msg::Scroll&) {},
                   [](const msg::StopRefresh&) {},
                   [](const msg::Test&) {},
                   // The snapshot header lists the record's markers itself.
                   [](const msg::Marker&) {},
               },
               message);
    Notify();
}

void CSnapView::SetUp() {
    // Without a file, nothing is laid out.
    if (file_ == nullptr) return;
    TakeLayout();
    const BdfFileState state = file_->State();
    // A file being read opens at its first record. A file being written returns to the record last
    // shown, else to its last record, and shows nothing while it holds no records (a count of 0
    // gives -1). Any other state only takes the layout.
    if (state == BdfFileState::Reading) {
        ShowFileRecord(0);
    } else if (state == BdfFileState::Writing) {
        const int64_t last = remembered_ >= 0 ? remembered_ : file_->RecordCount() - 1;
        if (last >= 0) ShowFileRecord(last);
    }
    Notify();
}

void CSnapView::TakeLayout() {
    const SnapFileLayout layout = SnapFileLayout::From(*file_);
    // Three bytes per sample, zeroed: a layout of 1000 samples gives a 3000-byte buffer. A
    // negative total gives an empty buffer, which ShowFileRecord then refuses.
    buffer_.assign(static_cast<size_t>(std::max(layout.totalSamples, 0)) * 3, 0);
    std::lock_guard lock(screen_->viewLock);
    screen_->snap.SetFile(layout);
    screen_->snap.SetFilters(state_->lowPass, state_->highPass);
}

void CSnapView::ShowFileRecord(int64_t k) {
    // An empty buffer means no set-up yet, or no samples, so there is nothing to read into.
    if (file_ == nullptr || buffer_.empty()) return;
    RecordSlot slot;
    slot.buffer = buffer_.data();
    // A failed read, such as k outside the file, unloads the renderer and leaves remembered_ as it
    // was.
    if (!file_->ReadRecord(k, slot)) {
        std::lock_guard lock(screen_->viewLock);
        screen_->snap.Unload();
        return;
    }
    remembered_ = k;
    Show(buffer_.data(), buffer_.size(), static_cast<int>(k), slot.annotated != 0);
    Notify();
}

void CSnapView::ShowCompleted(const SharedRecord& record, int32_t recordNumber) {
    if (record == nullptr) return;
    // A record of another size was laid out since this view's set-up (by
    // Go, with or without a file).
    if (file_ != nullptr && record->bytes.size() != buffer_.size()) TakeLayout();
    // Only a record with a file number is remembered for a later set-up.
    if (recordNumber >= 0) remembered_ = recordNumber;
    Show(record->bytes.data(), record->bytes.size(), recordNumber, record->annotated != 0);
    Notify();
}

void CSnapView::Show(const uint8_t* bytes, size_t size, int recordNumber, bool annotated) {
    bool changed = false;
    QByteArray offsets;
    {
        std::lock_guard lock(screen_->viewLock);
        SnapRenderer& r = screen_->snap;
        r.SetColors(state_->Colors());
        // ShowRecord reports whether the offset classes changed. The map is copied while the lock
        // is held, and the signal carrying that copy is sent after the lock is released.
        changed = r.ShowRecord(bytes, size, recordNumber, annotated);
        offsets = QByteArray(reinterpret_cast<const char*>(r.OffsetMap().data()),
                             static_cast<int>(r.OffsetMap().size()));
    }
    if (changed) emit OffsetsChanged(offsets);
    Redraw();
}

// The limits come with the colours the panel published before its Relayout:
// the record shown is classed again by the offsets page's new limits.
void CSnapView::ApplyOffsetLimits() {
    // The limits are read from the published colours, not from offsetLimits_, which keeps the
    // constructor's values.
    const std::array<int, 4> limits = state_->Colors().offsetLimits;
    bool changed = false;
    QByteArray offsets;
    {
        std::lock_guard lock(screen_->viewLock);
        SnapRenderer& r = screen_->snap;
        changed = r.SetOffsetLimits(limits);
        offsets = QByteArray(reinterpret_cast<const char*>(r.OffsetMap().data()),
                             static_cast<int>(r.OffsetMap().size()));
    }
    if (changed) emit OffsetsChanged(offsets);
}

void CSnapView::Redraw() {
    // The state is read before the view lock is taken; the layout pointer held here keeps that
    // layout alive for the draw.
    DrawParams params;
    params.scaleCounts = state_->scaleCounts;
    params.bpScaleCounts = state_->bpScaleCounts;
    params.showTrigger = state_->showTrigger;
    const std::shared_ptr<const TraceLayout> layout = state_->Layout();
    std::lock_guard lock(screen_->viewLock);
    SnapRenderer& r = screen_->snap;
    r.SetLayout(*layout);
    r.SetColors(state_->Colors());
    r.SetFilters(state_->lowPass, state_->highPass);
    r.Draw(params);
}

void CSnapView::Notify() {
    // Unlike the live view, the whole window is reported after each message.
    emit Changed(QRect(0, 0, width_, height_));
}

}  // namespace ondrix
