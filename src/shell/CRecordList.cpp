/*
 * The tab pairs a single-selection table over RecordListModel with a ChannelGrid filled through a
 * FileGrid. FillFromFile loads the grid with the session's file channels and gives the model a row
 * reader that decodes each record's annotation through the session on demand; AddRecordRow appends
 * rows one at a time. Clicks reach RecordClicked through an event filter on the viewport.
 * SelectRow raises busy_ around its own selection so that filter stays silent. Column widths are
 * set again after every refill, since they depend on whether the file is BDF+.
 */
#include "shell/CRecordList.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "shell/FileGrid.h"
#include "shell/RecordListModel.h"
#include "widgets/ChannelGrid.h"

namespace ondrix {

CRecordList::CRecordList(QWidget* parent) : QWidget(parent) {
    setObjectName("RecordList");
    auto* layout = new QVBoxLayout(this);
    model_ = new RecordListModel(this);
    list_ = new QTableView(this);
    list_->setObjectName("recordList");
    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 4);
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    list_->horizontalHeader()->setStretchLastSection(false);
    grid_ = new ChannelGrid(this);
    grid_->setObjectName("recordListGrid");
    grid_->setMinimumHeight(120);
    layout->addWidget(list_, 1);
    layout->addWidget(grid_);
    fileGrid_ = std::make_unique<FileGrid>(*grid_);
    SetColumnWidths();
    // A click anywhere in the list, on a row or below the last one, is seen
    // at its release on the viewport: the view never keeps the release to
    // itself, so no release has to be made up for it from the event loop.
    list_->viewport()->installEventFilter(this);
}

CRecordList::~CRecordList() = default;

void CRecordList::SetColumnWidths() {
    // At least as wide as a trigger text in this font, so it is never cut.
    const int trig = list_->fontMetrics().horizontalAdvance("0000 0000 0000") + 12;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int width = RecordListModel::ColumnWidth(c, model_->BdfPlus());
        // Only the BDF+ layout widens column 3. Every other column, and column 3 of a plain file,
        // keeps the model's own width.
        list_->setColumnWidth(c, model_->BdfPlus() && c == 3 ? std::max(width, trig) : width);
    }
}

void CRecordList::FillFromFile(AcquisitionSession* session) {
    // No session, or no open file: the model is emptied and widths reset to that layout. The
    // channel grid is not touched and keeps whatever it last loaded.
    if (session == nullptr || !session->File().open) {
        model_->Clear();
        SetColumnWidths();
        return;
    }
    fileGrid_->Load(session->FileChannels());
    const FileSnapshot file = session->File();
    model_->ShowFile(file.bdfPlus, file.records, file.recordSeconds,
                     [session](int64_t k) -> std::optional<FileSummary::RecordRow> {
                         AnnotationFields fields;
                         std::vector<ExtraAnnotation> extras;
                         if (!session->ReadAnnotation(k, fields, &extras)) return std::nullopt;
                         return FileSummary::RowOf(fields, extras);
                     });
    SetColumnWidths();
    list_->show();
}

void CRecordList::AddRecordRow(int64_t b, std::optional<std::string> type,
                               std::optional<std::string> time, std::optional<std::string> trigger,
                               std::optional<std::string> notes) {
    model_->AddRow(b, std::move(type), std::move(time), std::move(trigger), std::move(notes));
}

void CRecordList::SelectRow(int64_t index) {
    // `index` is 0-based, unlike RecordClicked's numbers. An index outside the model's rows is
    // ignored.
    if (index < 0 || index >= model_->rowCount()) return;
    // While busy_ is set, the event filter ignores button releases, so this selection emits no
    // RecordClicked.
    busy_ = true;
    const QModelIndex at = model_->index(static_cast<int>(index), 0);
    list_->selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(at);
    busy_ = false;
}

bool CRecordList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease && !busy_) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex at = list_->indexAt(mouse->position().toPoint());
            // Row r gives r + 1, so the first row is 1. A release below the last row, where
            // indexAt is invalid, emits 0.
            emit RecordClicked(at.isValid() ? at.row() + 1 : 0);
        }
    }
    // The event is always passed on, so the view still selects the clicked row itself.
    return QWidget::eventFilter(watched, event);
}

}  // namespace ondrix
