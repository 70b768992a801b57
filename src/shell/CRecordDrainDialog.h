#pragma once

#include <QProgressDialog>
#include <cstdint>
#include <functional>

class QCloseEvent;
class QTimer;

namespace ondrix {

// The box shown while the records still queued for the disk are written:
// how many are left, with the window's events still served. It cannot be
// cancelled, since the file is complete only once they are all on disk.
class CRecordDrainDialog : public QProgressDialog {
    Q_OBJECT

  public:
    // Returns once `queued` reads 0; at once, and with no box, when it
    // already does.
    static void WaitFor(QWidget* parent, std::function<int64_t()> queued);

  protected:
    void reject() override {}
    void closeEvent(QCloseEvent* event) override;

  private:
    CRecordDrainDialog(QWidget* parent, std::function<int64_t()> queued, int64_t first);
    void Poll();

    std::function<int64_t()> queued_;
    QTimer* timer_ = nullptr;
};

}  // namespace ondrix
