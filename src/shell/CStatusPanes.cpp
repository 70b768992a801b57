/*
 * Builds the status bar's panes once, then updates them as the frame reports. The three left panes
 * have fixed widths sized to a sample text, and the message pane stretches. The four side panes
 * are permanent widgets, hidden until ShowPane or ShowRecording gives them text. ShowMode and
 * ShowFlags both store their state and repaint BAT and CMS through PaintFlags, so the flag colours
 * appear only while connected. ShowQueuedRecords borrows the message pane and later restores the
 * saved text. ShowRecording also feeds the per-file low-space check.
 */
#include "shell/CStatusPanes.h"

#include <QFontDatabase>
#include <QLabel>
#include <QStatusBar>
#include <QTextDocument>

#include "shell/PaneColors.h"
#include "shell/ShellTexts.h"

namespace ondrix {

namespace {

QLabel* MakePane(QStatusBar& bar, const char* text, const char* widthText) {
    auto* label = new QLabel(text, &bar);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    label->setContentsMargins(1, 1, 1, 1);
    // Width is the advance of widthText, plus 6, plus both frame sides, plus 2, and is fixed so
    // the pane does not resize as its text changes. For example, a 40-pixel sample with a 1-pixel
    // frame gives 50.
    const int width =
        label->fontMetrics().horizontalAdvance(widthText) + 6 + 2 * label->frameWidth() + 2;
    label->setFixedWidth(width);
    return label;
}

// A pane on the right, hidden until it has something to tell.
QLabel* MakeSidePane(QStatusBar& bar, const char* name) {
    auto* label = new QLabel(&bar);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(4, 1, 4, 1);
    // Permanent widgets sit at the right end, in the order added: streams, markers, remote,
    // recording.
    bar.addPermanentWidget(label);
    label->hide();
    return label;
}

void ShowPane(QLabel& pane, const QString& text, const QString& tip) {
    // Empty text hides the pane and clears both text and tooltip, so a later show never carries a
    // stale tip.
    if (text.isEmpty()) {
        pane.hide();
        pane.clear();
        pane.setToolTip({});
        return;
    }
    pane.setText(text);
    // The tip goes through convertFromPlainText so it is not read as rich text. An empty tip
    // leaves no tooltip.
    pane.setToolTip(tip.isEmpty() ? QString() : Qt::convertFromPlainText(tip));
    pane.show();
}

}  // namespace

CStatusPanes::CStatusPanes(QStatusBar& bar) : QObject(&bar) {
    power_ = MakePane(bar, ShellTexts::kPowerInitial, ShellTexts::kPowerWidth);
    power_->setObjectName("powerPane");
    bat_ = MakePane(bar, ShellTexts::kBat, ShellTexts::kBatWidth);
    bat_->setObjectName("batPane");
    cms_ = MakePane(bar, ShellTexts::kCms, ShellTexts::kCmsWidth);
    cms_->setObjectName("cmsPane");
    message_ = new QLabel(ShellTexts::kReady, &bar);
    message_->setObjectName("messagePane");
    message_->setTextFormat(Qt::PlainText);
    bar.addWidget(power_);
    bar.addWidget(bat_);
    bar.addWidget(cms_);
    // Stretch factor 1: the message pane takes whatever width the fixed panes leave.
    bar.addWidget(message_, 1);
    streams_ = MakeSidePane(bar, "streamsPane");
    markers_ = MakeSidePane(bar, "markersPane");
    remote_ = MakeSidePane(bar, "remotePane");
    recording_ = MakeSidePane(bar, "recordingPane");
    bar.setSizeGripEnabled(true);
}

void CStatusPanes::ShowMode(bool valid) {
    connected_ = valid;
    power_->setText(valid ? ShellTexts::kPowerOn : ShellTexts::kPowerOff);
    // Green when the mode is valid, blue when not. BAT and CMS are repainted because connected_
    // may have changed.
    PaneColors::Paint(*power_, valid ? PaneColors::Green() : PaneColors::Blue());
    PaintFlags();
}

void CStatusPanes::ShowFlags(int flags) {
    flags_ = flags;
    PaintFlags();
}

void CStatusPanes::ShowQueuedRecords(int64_t records) {
    if (records > 0) {
        // Only the first call of a run saves the text, so later counts never overwrite it with a
        // writing text. For example, Ready, then 5, 3, 0: Ready is saved once and shown again at
        // 0.
        if (!showingQueued_) messageBefore_ = message_->text();
        showingQueued_ = true;
        message_->setText(WritingText(records));
    } else if (showingQueued_) {
        showingQueued_ = false;
        message_->setText(messageBefore_);
    }
}

bool CStatusPanes::ShowRecording(const RecordingProgress& progress) {
    // No file: the pane is hidden and uncoloured. lowSpace_.Due still sees the progress, but its
    // answer is dropped and false is returned.
    if (!progress.FileOpen()) {
        recording_->hide();
        recording_->clear();
        PaneColors::Unpaint(*recording_);
        lowSpace_.Due(progress);
        return false;
    }
    recording_->setText(QString::fromStdString(progress.PaneText()));
    recording_->setToolTip(Qt::convertFromPlainText(QString::fromStdString(progress.path)));
    if (progress.LowOnSpace()) {
        PaneColors::Paint(*recording_, PaneColors::Orange());
    } else {
        PaneColors::Unpaint(*recording_);
    }
    recording_->show();
    // The pane's colour follows LowOnSpace on every call, while the return value is the warning's
    // own decision.
    return lowSpace_.Due(progress);
}

QString CStatusPanes::WritingText(int64_t records) {
    // Exactly 1 takes the singular text. Any other count, 0 and negatives included, takes the
    // plural with the number.
    return records == 1 ? QString(ShellTexts::kWritingOneRecord)
                        : QString(ShellTexts::kWritingRecords).arg(records);
}

CStatusPanes::StreamTexts CStatusPanes::StreamPaneTexts(
    const AcquisitionSession::LiveStreamState& state, bool running) {
    StreamTexts texts;
    if (state.publishing) {
        texts.streams = state.subscribers == 1
                            ? QString(ShellTexts::kStreamOneSubscriber)
                            : QString(ShellTexts::kStreamSubscribers).arg(state.subscribers);
        if (state.dropped > 0) {
            texts.streams += QString(ShellTexts::kStreamLost).arg(state.dropped);
        }
        texts.streamsTip = QString(ShellTexts::kStreamTip)
                               .arg(QString::fromStdString(state.name))
                               .arg(state.published);
    } else if (running && !state.error.empty()) {
        texts.streams = ShellTexts::kStreamNotOpen;
        texts.streamsTip = QString::fromStdString(state.error);
    }

    // No marker query: the marker texts stay empty, so the markers pane hides.
    if (state.markerQuery.empty()) return texts;
    const QString query = QString::fromStdString(state.markerQuery);
    // An error outranks counts. For example, connected with 3 markers received but an error set
    // still shows not followed.
    if (!state.markerError.empty()) {
        texts.markers = ShellTexts::kMarkersNotFollowed;
        texts.markersTip = QString::fromStdString(state.markerError);
    } else if (state.markersConnected || state.markersReceived > 0) {
        texts.markers =
            QString(ShellTexts::kMarkersCount).arg(state.markersReceived).arg(state.markersWritten);
    } else {
        texts.markers = ShellTexts::kMarkersSearching;
    }
    // The tip is set here only without an error, because the error branch already made the error
    // its tip.
    if (state.markerError.empty()) {
        texts.markersTip = state.markersConnected
                               ? QString(ShellTexts::kMarkersFromTip)
                                     .arg(QString::fromStdString(state.markerStream), query)
                               : QString(ShellTexts::kMarkersSearchTip).arg(query);
    }
    return texts;
}

void CStatusPanes::ShowStreams(const AcquisitionSession::LiveStreamState& state, bool running) {
    const StreamTexts texts = StreamPaneTexts(state, running);
    ShowPane(*streams_, texts.streams, texts.streamsTip);
    ShowPane(*markers_, texts.markers, texts.markersTip);
}

void CStatusPanes::ShowRemote(const QString& text, const QString& tip) {
    ShowPane(*remote_, text, tip);
}

void CStatusPanes::PaintFlags() {
    // Disconnected, the flags mean nothing: both panes in the button face.
    if (!connected_) {
        // Both panes take the Button colour from bat_'s palette.
        const QColor face = bat_->palette().color(QPalette::Button);
        PaneColors::Paint(*bat_, face);
        PaneColors::Paint(*cms_, face);
        return;
    }
    PaneColors::Paint(*bat_, PaneColors::Battery(flags_));
    PaneColors::Paint(*cms_, PaneColors::Cms(flags_));
}

}  // namespace ondrix
