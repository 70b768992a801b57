/*
 * WaitFor reads the queue count once and builds the modal box only when records remain. The box
 * then polls the same callback every 100 ms, moving the bar and label, and accepts itself when the
 * count reaches zero. There is no cancel button, and close and reject are ignored, so exec returns
 * only through that accept.
 */
#include "shell/CRecordDrainDialog.h"

#include <QCloseEvent>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "shell/CStatusPanes.h"
#include "shell/ShellTexts.h"

namespace ondrix {

namespace {

constexpr int kPollMs = 100;

// Fits an int64 count into QProgressDialog's int range: negatives become 0, and anything above
// INT_MAX becomes INT_MAX.
int Clamped(int64_t records) {
    return static_cast<int>(std::clamp<int64_t>(records, 0, std::numeric_limits<int>::max()));
}

}  // namespace

void CRecordDrainDialog::WaitFor(QWidget* parent, std::function<int64_t()> queued) {
    const int64_t first = queued();
    if (first <= 0) return;
    CRecordDrainDialog dialog(parent, std::move(queued), first);
    dialog.exec();
}

CRecordDrainDialog::CRecordDrainDialog(QWidget* parent, std::function<int64_t()> queued,
                                       int64_t first)
    : QProgressDialog(parent), queued_(std::move(queued)) {
    setObjectName("recordDrainDialog");
    setWindowTitle(ShellTexts::kAppTitle);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setCancelButton(nullptr);
    setAutoClose(false);
    setAutoReset(false);
    // A minimum duration of 0 shows the box at once, without the dialog's usual delay.
    setMinimumDuration(0);
    setRange(0, Clamped(first));
    setValue(0);
    setLabelText(CStatusPanes::WritingText(first));
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_->start(kPollMs);
}

void CRecordDrainDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void CRecordDrainDialog::Poll() {
    const int64_t left = queued_();
    if (left <= 0) {
        timer_->stop();
        setValue(maximum());
        accept();
        return;
    }
    // Records may still join while the last one is cut.
    if (left > maximum()) setMaximum(Clamped(left));
    // The bar shows records done out of the largest count seen. For example, with 10 first and 4
    // left now, the value is 6 of 10.
    setValue(maximum() - Clamped(left));
    setLabelText(CStatusPanes::WritingText(left));
}

}  // namespace ondrix
