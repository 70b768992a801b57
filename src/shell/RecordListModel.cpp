/*
 * Serves the record list as a table whose rows are made lazily. ShowFile and Clear reset the model
 * and drop every cached row. RowAt fills a row when it is first read, using the decoder for BDF+
 * files or the record duration for plain files. AddRow inserts a given row and shifts later cached
 * rows down by one. A row's texts are stored in the order type, time, trigger, notes. Column 0
 * always shows the record number, which is computed rather than stored.
 */
#include "shell/RecordListModel.h"

#include <algorithm>

#include "shell/ShellTexts.h"

namespace ondrix {

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordListModel::ShowFile(bool bdfPlus, int64_t records, double recordSeconds,
                               Decoder decode) {
    beginResetModel();
    bdfPlus_ = bdfPlus;
    columns_ = bdfPlus ? 5 : 2;
    recordSeconds_ = recordSeconds;
    decode_ = std::move(decode);
    rows_.clear();
    // The claimed count is clamped to 0 ... kMaxRows. For example, -5 becomes 0 and ten billion
    // becomes 4194304.
    rowCount_ = static_cast<int>(std::clamp<int64_t>(records, 0, kMaxRows));
    endResetModel();
}

void RecordListModel::Clear() {
    beginResetModel();
    // One column leaves only "Nr", and RowAt then fills no texts.
    columns_ = 1;
    bdfPlus_ = false;
    decode_ = {};
    rows_.clear();
    rowCount_ = 0;
    endResetModel();
}

void RecordListModel::AddRow(int64_t b, std::optional<std::string> type,
                             std::optional<std::string> time, std::optional<std::string> trigger,
                             std::optional<std::string> notes) {
    // Once the list is full, a new row is dropped without notice.
    if (rowCount_ >= kMaxRows) return;
    // A b past the end appends the row, and a negative b inserts at the front.
    const int at = static_cast<int>(std::clamp<int64_t>(b, 0, rowCount_));
    Row row;
    row.known = true;
    row.texts[0] = std::move(type);
    row.texts[1] = std::move(time);
    row.texts[2] = std::move(trigger);
    row.texts[3] = std::move(notes);
    beginInsertRows({}, at, at);
    // Rows after it move down by one; a recording adds at the end.
    if (rows_.lower_bound(at) != rows_.end()) {
        // Example: with cached rows 2 and 5, inserting at 3 keeps row 2 and moves row 5 to 6. The
        // rebuild happens only when a cached key is at or after the insertion point.
        std::map<int, Row> shifted;
        for (auto& [k, kept] : rows_) shifted.emplace(k < at ? k : k + 1, std::move(kept));
        rows_ = std::move(shifted);
    }
    rows_[at] = std::move(row);
    ++rowCount_;
    endInsertRows();
}

const RecordListModel::Row& RecordListModel::RowAt(int64_t k) const {
    // operator[] creates an empty entry on first access, which is why rows_ is mutable. The row is
    // marked known before decoding, so a failed decode is never retried and the row stays blank.
    Row& row = rows_[static_cast<int>(k)];
    if (row.known) return row;
    row.known = true;
    if (bdfPlus_ && decode_) {
        if (const auto texts = decode_(k)) {
            row.texts[0] = texts->type;
            row.texts[1] = texts->time;
            row.texts[2] = texts->trigger;
            row.texts[3] = texts->notes;
        }
    } else if (!bdfPlus_ && columns_ > 1) {
        // A plain file gets its time from k and the record duration, computed once and then
        // cached.
        row.texts[1] = FileSummary::PlainTimeText(k, recordSeconds_);
    }
    return row;
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rowCount_;
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    // A row or column past the current shape yields an empty variant for every role.
    if (!index.isValid() || index.row() >= rowCount_ || index.column() >= columns_) {
        return {};
    }
    // Free text reads from the left; the panel is narrow, so a row's
    // annotations are also its tooltip.
    if (role == Qt::TextAlignmentRole) {
        // Only the BDF+ notes column, column 4, is left-aligned; every other cell is
        // right-aligned.
        return int((bdfPlus_ && index.column() == 4 ? Qt::AlignLeft : Qt::AlignRight) |
                   Qt::AlignVCenter);
    }
    if (role == Qt::ToolTipRole) {
        if (!bdfPlus_) return {};
        const auto& notes = RowAt(index.row()).texts[3];
        return notes && !notes->empty() ? QString::fromStdString(*notes) : QVariant();
    }
    if (role != Qt::DisplayRole) return {};
    if (index.column() == 0) return QString::fromStdString(FileSummary::NumberText(index.row()));
    // BDF+ column c shows texts[c - 1], so columns 1 ... 4 map to type, time, trigger and notes. A
    // plain file's column 1 shows texts[1], the time.
    const Row& row = RowAt(index.row());
    // Plain files show only the time.
    const auto& text = row.texts[bdfPlus_ ? index.column() - 1 : 1];
    return text ? QString::fromStdString(*text) : QString();
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    if (section == 0) return ShellTexts::kNrColumn;
    // A plain file has headers only for "Nr" and the time.
    if (!bdfPlus_) return section == 1 ? ShellTexts::kTimeColumn : QVariant();
    switch (section) {
        case 1:
            return ShellTexts::kTypeColumn;
        case 2:
            return ShellTexts::kTimeColumn;
        case 3:
            return ShellTexts::kTrigColumn;
        case 4:
            return ShellTexts::kNotesColumn;
        default:
            return {};
    }
}

int RecordListModel::ColumnWidth(int column, bool bdfPlus) {
    if (column == 0) return 30;
    if (!bdfPlus) return 60;
    // Widths for BDF+ columns 1 ... 4 are 40, 60, 70 and 240. Any larger column also gets 240.
    return column == 1 ? 40 : column == 2 ? 60 : column == 3 ? 70 : 240;
}

}  // namespace ondrix
