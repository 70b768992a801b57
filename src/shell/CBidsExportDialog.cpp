/*
 * A dialog that gathers a BIDS dataset folder and the subject, session, task and run labels.
 * Options() returns the trimmed field texts. accept() checks them with BidsExport::CheckOptions
 * and rewords the command-line messages for the dialog. It shows any problem in a red label below
 * the form and keeps the dialog open. Browse only fills the folder field from a directory picker.
 */
#include "shell/CBidsExportDialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrix {

CBidsExportDialog::CBidsExportDialog(const std::string& fileName, const std::string& root,
                                     QWidget* parent)
    : QDialog(parent),
      root_(new QLineEdit(QString::fromStdString(root), this)),
      subject_(new QLineEdit(this)),
      session_(new QLineEdit(this)),
      task_(new QLineEdit(this)),
      run_(new QLineEdit(this)),
      problem_(new QLabel(this)) {
    setWindowTitle("Export to BIDS");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "Places " + QString::fromStdString(fileName) +
            " into a BIDS dataset. The copy keeps only the subject label of the patient.",
        this);
    // File names and the problems quoting them are shown as written.
    intro->setTextFormat(Qt::PlainText);
    problem_->setTextFormat(Qt::PlainText);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    auto* rootRow = new QHBoxLayout;
    auto* browse = new QPushButton("Browse...", this);
    rootRow->addWidget(root_, 1);
    rootRow->addWidget(browse);
    form->addRow("Dataset folder:", rootRow);
    subject_->setPlaceholderText("letters and digits, e.g. 01");
    session_->setPlaceholderText("optional");
    task_->setPlaceholderText("letters and digits, e.g. rest");
    run_->setPlaceholderText("optional number");
    form->addRow("Subject:", subject_);
    form->addRow("Session:", session_);
    form->addRow("Task:", task_);
    form->addRow("Run:", run_);
    layout->addLayout(form);

    problem_->setStyleSheet("color: #b00000");
    problem_->setWordWrap(true);
    problem_->hide();
    layout->addWidget(problem_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("Export");
    layout->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, &CBidsExportDialog::Browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBidsExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBidsExportDialog::reject);
    resize(520, sizeHint().height());
}

// Every field is trimmed, so a field holding only spaces counts as empty.
BidsExportOptions CBidsExportDialog::Options() const {
    BidsExportOptions options;
    options.root = root_->text().trimmed().toStdString();
    options.subject = subject_->text().trimmed().toStdString();
    options.session = session_->text().trimmed().toStdString();
    options.task = task_->text().trimmed().toStdString();
    options.run = run_->text().trimmed().toStdString();
    return options;
}

QString CBidsExportDialog::Problem() const {
    return problem_->text();
}

void CBidsExportDialog::accept() {
    std::string problem = BidsExport::CheckOptions(Options());
    // Only this exact message is replaced; other root problems are shown as CheckOptions gives
    // them.
    if (problem == "--root is missing") problem = "Choose the dataset folder.";
    // The command line's option names mean nothing here.
    for (const char* option : {"--subject ", "--task "}) {
        // The match includes the trailing space, so only the option name itself matches. Dropping
        // the two dashes turns "--subject ..." into "The subject ...".
        if (problem.starts_with(option)) problem = "The " + problem.substr(2);
    }
    if (!problem.empty()) {
        problem_->setText(QString::fromStdString(problem));
        problem_->show();
        return;
    }
    // Cleared on success so Problem() is empty after an accepted dialog.
    problem_->clear();
    problem_->hide();
    QDialog::accept();
}

void CBidsExportDialog::Browse() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, "BIDS dataset folder", root_->text());
    // A cancelled picker returns an empty string, which keeps the folder already typed.
    if (!folder.isEmpty()) root_->setText(folder);
}

}  // namespace ondrix
