#include "shell/CFileInfoPanel.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "bdf/FileSummary.h"
#include "shell/FileGrid.h"
#include "shell/ShellTexts.h"
#include "widgets/ChannelGrid.h"

namespace ondrix {

CFileInfoPanel::CFileInfoPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("FileInfoPanel");
    auto* layout = new QVBoxLayout(this);
    // The identification fields end in a line break per blank: the text
    // scrolls rather than making the window taller than the screen.
    auto* frame = new QScrollArea(this);
    frame->setFrameShape(QFrame::Box);
    frame->setWidgetResizable(true);
    text_ = new QLabel(ShellTexts::kNoFile, frame);
    text_->setObjectName("fileInfoText");
    // A file's fields are shown as written, never taken for markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    frame->setWidget(text_);
    grid_ = new ChannelGrid(this);
    grid_->setObjectName("fileInfoGrid");
    grid_->setMinimumHeight(120);
    layout->addWidget(frame, 1);
    layout->addWidget(grid_);
    fileGrid_ = std::make_unique<FileGrid>(*grid_);
}

CFileInfoPanel::~CFileInfoPanel() = default;

void CFileInfoPanel::ShowFileInfo(const AcquisitionSession* session) {
    const std::string summary = session != nullptr ? session->ReviewSummary() : std::string();
    if (summary.empty()) {
        text_->setText(ShellTexts::kNoFile);
        return;
    }
    text_->setText(QString::fromStdString(summary));
    fileGrid_->Load(session->FileChannels());
}

QString CFileInfoPanel::Text() const {
    return text_->text();
}

}  // namespace ondrix
