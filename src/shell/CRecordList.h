#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QTableView;

namespace ondrix {

class AcquisitionSession;
class ChannelGrid;
class FileGrid;
class RecordListModel;

// The "List" tab: one row per record of the file in use, and the channels it
// holds. A click on a row asks for that record (RecordClicked with the row's
// number + 1, 0 below the last row), unless the frame is selecting a row
// itself.
class CRecordList : public QWidget {
    Q_OBJECT

  public:
    explicit CRecordList(QWidget* parent = nullptr);
    ~CRecordList() override;

    // The file's records (rows are read as they are shown), or, without a
    // file, no rows and only the column "Nr".
    void FillFromFile(AcquisitionSession* session);
    void AddRecordRow(int64_t b, std::optional<std::string> type, std::optional<std::string> time,
                      std::optional<std::string> trigger, std::optional<std::string> notes = {});
    // Selects, focuses and shows row `index`; no RecordClicked.
    void SelectRow(int64_t index);

    QTableView& List() const { return *list_; }
    RecordListModel& Model() const { return *model_; }
    ChannelGrid& Grid() const { return *grid_; }

  signals:
    void RecordClicked(int number);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetColumnWidths();

    QTableView* list_ = nullptr;
    RecordListModel* model_ = nullptr;
    ChannelGrid* grid_ = nullptr;
    std::unique_ptr<FileGrid> fileGrid_;
    bool busy_ = false;
};

}  // namespace ondrix
