#pragma once

#include <QWidget>
#include <memory>

class QLabel;

namespace ondrix {

class AcquisitionSession;
class ChannelGrid;
class FileGrid;

// The "File Info" tab: the summary of the file open for review and the
// channels it holds.
class CFileInfoPanel : public QWidget {
    Q_OBJECT

  public:
    explicit CFileInfoPanel(QWidget* parent = nullptr);
    ~CFileInfoPanel() override;

    // "No File" without a file or for one not open for review (the grid then
    // keeps what it showed); else the summary, and the grid from the file.
    void ShowFileInfo(const AcquisitionSession* session);
    QString Text() const;
    ChannelGrid& Grid() const { return *grid_; }

  private:
    QLabel* text_ = nullptr;
    ChannelGrid* grid_ = nullptr;
    std::unique_ptr<FileGrid> fileGrid_;
};

}  // namespace ondrix
