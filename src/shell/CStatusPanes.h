#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "recording/LowSpaceWarning.h"

class QLabel;
class QStatusBar;

namespace ondrix {

// The status bar's power, BAT and CMS panes, followed by the message pane,
// and on the right the recording pane while a file is open.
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

    QLabel& Power() { return *power_; }
    QLabel& Bat() { return *bat_; }
    QLabel& Cms() { return *cms_; }
    QLabel& MessagePane() { return *message_; }
    QLabel& RecordingPane() { return *recording_; }

  private:
    void PaintFlags();

    QLabel* power_ = nullptr;
    QLabel* bat_ = nullptr;
    QLabel* cms_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* recording_ = nullptr;
    LowSpaceWarning lowSpace_;
    QString messageBefore_;
    bool showingQueued_ = false;
    bool connected_ = false;
    int flags_ = 0;
};

}  // namespace ondrix
