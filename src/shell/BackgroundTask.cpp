/*
 * Runs one job on a worker thread while a window-modal QProgressDialog stays up, and returns what
 * the job said. Run starts the thread, then spins a local event loop that a 50 ms timer drives.
 * Each tick passes the box's cancel to the shared Progress, maps the reported count onto the bar,
 * and quits once the worker sets `finished`. The thread is joined before the box is reset and
 * hidden. FailureText turns any exception the job throws into the job-stopped text.
 */
#include "shell/BackgroundTask.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <exception>
#include <new>
#include <thread>

#include "shell/ShellTexts.h"

namespace ondrix {

namespace {

constexpr int kPollMs = 50;
// Bar resolution: the bar runs 0..1000, so done 3 of total 4 shows 750.
constexpr int kSteps = 1000;

}  // namespace

// Rethrows to sort the exception. bad_alloc is caught before std::exception because it is one, and
// would otherwise give its what() text.
std::string BackgroundTask::FailureText(const std::exception_ptr& failure) {
    std::string why;
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        why = ShellTexts::kNoMemory;
    } catch (const std::exception& error) {
        why = error.what();
    } catch (...) {
        why = ShellTexts::kUnknownFailure;
    }
    return QString(ShellTexts::kJobStopped).arg(QString::fromStdString(why)).toStdString();
}

BackgroundTask::Outcome BackgroundTask::Run(QWidget* parent, const Box& box,
                                            const std::function<std::string(Progress&)>& job) {
    const bool stepped = box.total > 0;
    // A maximum of 0 makes Qt draw a busy bar without steps.
    QProgressDialog progress(box.label, box.cancelText, 0, stepped ? kSteps : 0, parent);
    if (!box.objectName.isEmpty()) progress.setObjectName(box.objectName);
    if (!box.title.isEmpty()) progress.setWindowTitle(box.title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(box.minimumDurationMs);
    // With auto-close and auto-reset off, reaching the maximum does not close or reset the box;
    // only the end of Run does.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);

    Progress shared;
    std::atomic<bool> finished{false};
    Outcome outcome;
    // The lambda captures locals by reference; this holds only because join() runs before any of
    // them leave scope.
    std::thread worker([&] {
        // Whatever stops the job, the window outlives it.
        try {
            outcome.text = job(shared);
        } catch (...) {
            outcome.text = FailureText(std::current_exception());
            outcome.failed = true;
        }
        finished = true;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (progress.wasCanceled()) shared.cancel_ = true;
        if (stepped) {
            // Computed in int64_t before narrowing, so a large done times 1000 does not overflow
            // int.
            progress.setValue(static_cast<int>(shared.done_.load() * kSteps / box.total));
        }
        if (finished) loop.quit();
    });
    poll.start(kPollMs);
    // Skips the loop when the job ended before it started. A job ending after this check is still
    // caught by the next tick.
    if (!finished) loop.exec();
    // Its next tick would show the box again, over the closing message.
    poll.stop();
    worker.join();
    // reset() also stops the box's own timer, which would show it again.
    progress.reset();
    progress.hide();
    return outcome;
}

}  // namespace ondrix
