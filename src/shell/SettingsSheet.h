#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QPushButton;
class QTabWidget;
class SettingsPage;

namespace ondrix {

// "Ondrix Options": the modeless sheet of settings pages, one tab each in the
// order given. A page is built when it is first shown and kept until the
// sheet is destroyed. Closing only hides the sheet; the owner window is
// disabled while it is shown.
class SettingsSheet : public QDialog {
    Q_OBJECT

  public:
    struct PageFactory {
        QString caption;  // the tab's text until the page is built
        std::function<SettingsPage*()> build;
    };
    // The page that edits what the acquisition reads at Go.
    static constexpr int kAcquisitionPage = 1;

    SettingsSheet(QWidget* owner, std::vector<PageFactory> pages);
    ~SettingsSheet() override;

    // The Settings command: the page shown last comes back unchanged, the
    // owner is disabled and the sheet shown.
    void ShowSheet(bool acquisitionRunning);
    // The acquisition page is disabled while acquisition runs.
    void SetAcquisitionRunning(bool running);

    int PageCount() const { return static_cast<int>(factories_.size()); }
    // Null until the page has been shown.
    SettingsPage* Page(int index) const;
    int CurrentIndex() const;
    void SelectPage(int index);
    QPushButton* ApplyButton() const { return apply_; }

    // OK and Apply: every page built so far, in order; false when one
    // refused (it is then the current page).
    bool ApplyPages();

  public slots:
    void accept() override;
    void reject() override;

  private:
    void HideSheet();
    void BuildPage(int index);
    void OnCurrentChanged(int index);
    void MarkChanged(int index, bool changed);
    bool PageUsable(int index) const;

    std::vector<PageFactory> factories_;
    std::vector<SettingsPage*> pages_;
    std::vector<QWidget*> holders_;
    std::vector<bool> changed_;
    QTabWidget* tabs_ = nullptr;
    QPushButton* apply_ = nullptr;
    int shown_ = -1;
    int last_ = 0;
    bool running_ = false;
    bool reverting_ = false;
};

}  // namespace ondrix
