#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "recording/LowSpaceWarning.h"
#include "session/AcquisitionSession.h"

class QLabel;
class QStatusBar;

namespace ondrix {

// The status bar's power, BAT and CMS panes, followed by the message pane,
// and on the right the live streams' panes while they are on and the
// recording pane while a file is open and the remote control pane while
// scripts may drive the window. Window thread only.
class CStatusPanes : public QObject {
    Q_OBJECT

  public:
    explicit CStatusPanes(QStatusBar& bar);

    void ShowMode(bool valid);
    void ShowFlags(int flags);
    // The message pane tells the records waiting for the disk while there
    // are any, then shows again what it showed before.
    void ShowQueuedRecords(int64_t records);

    // The open file: shown while there is one, coloured while its disk is
    // low on space. True when the low-space warning is due (once per file).
    bool ShowRecording(const RecordingProgress& progress);

    // "Writing N records to the disk…".
    static QString WritingText(int64_t records);

    // The live streams: the signal stream's subscribers while it is
    // published (or why it is not, while running), and the markers of the
    // followed stream while a query is set. Empty text: the pane is hidden.
    struct StreamTexts {
        QString streams, streamsTip;
        QString markers, markersTip;
    };
    static StreamTexts StreamPaneTexts(const AcquisitionSession::LiveStreamState& state,
                                       bool running);
    void ShowStreams(const AcquisitionSession::LiveStreamState& state, bool running);
    // Remote control: where scripts reach the window and their last command,
    // or why it is off. Empty text: the pane is hidden.
    void ShowRemote(const QString& text, const QString& tip);

    QLabel& Power() { return *power_; }
    QLabel& Bat() { return *bat_; }
    QLabel& Cms() { return *cms_; }
    QLabel& MessagePane() { return *message_; }
    QLabel& RecordingPane() { return *recording_; }
    QLabel& StreamsPane() { return *streams_; }
    QLabel& MarkersPane() { return *markers_; }
    QLabel& RemotePane() { return *remote_; }

  private:
    void PaintFlags();

    QLabel* power_ = nullptr;
    QLabel* bat_ = nullptr;
    QLabel* cms_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* recording_ = nullptr;
    QLabel* streams_ = nullptr;
    QLabel* markers_ = nullptr;
    QLabel* remote_ = nullptr;
    LowSpaceWarning lowSpace_;
    QString messageBefore_;
    bool showingQueued_ = false;
    bool connected_ = false;
    int flags_ = 0;
};

}  // namespace ondrix
