#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "bdf/FileSummary.h"

namespace ondrix {

// The rows of the record list, one per record. A file's rows are made when
// they are first shown: a BDF+ row reads only its record's annotation, so a
// long file opens at once and costs reading what is looked at; only rows
// shown or given are kept. The list holds at most kMaxRows rows: the view
// keeps a size for each, and a damaged or hostile file can claim billions.
class RecordListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // The texts of BDF+ record k; nothing when it cannot be read.
    using Decoder = std::function<std::optional<FileSummary::RecordRow>(int64_t k)>;

    static constexpr int64_t kMaxRows = int64_t{1} << 22;

    explicit RecordListModel(QObject* parent = nullptr);

    // Rows for the records of a file: BDF+ (columns Type, time, Trig and
    // the annotations put in from outside, read by `decode`) or plain (column time, k *
    // recordSeconds); the first kMaxRows of them.
    void ShowFile(bool bdfPlus, int64_t records, double recordSeconds, Decoder decode);
    // Only the column "Nr", no rows.
    void Clear();
    // A row at index b (at most the row count) with those texts given.
    void AddRow(int64_t b, std::optional<std::string> type, std::optional<std::string> time,
                std::optional<std::string> trigger, std::optional<std::string> notes = {});

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The column widths, in pixels.
    static int ColumnWidth(int column, bool bdfPlus);
    bool BdfPlus() const { return bdfPlus_; }

  private:
    struct Row {
        bool known = false;  // texts filled (decoded, or given)
        std::optional<std::string> texts[4];
    };
    const Row& RowAt(int64_t k) const;

    int columns_ = 1;
    bool bdfPlus_ = false;
    double recordSeconds_ = 0;
    Decoder decode_;
    int rowCount_ = 0;
    mutable std::map<int, Row> rows_;  // rows made so far, by index
};

}  // namespace ondrix
