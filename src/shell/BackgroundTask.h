#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace ondrix {

// Runs one long job off the window thread while a window-modal box shows its
// progress; the window stays live meanwhile. Built and run on the window
// thread; the job runs on a thread of its own.
class BackgroundTask {
  public:
    // What the job and the box share. The job calls Report and Cancelled
    // from its thread; the window thread reads `done` and sets the cancel.
    class Progress {
      public:
        void Report(int64_t done) { done_ = done; }
        bool Cancelled() const { return cancel_.load(); }

      private:
        friend class BackgroundTask;
        std::atomic<int64_t> done_{0};
        std::atomic<bool> cancel_{false};
    };

    struct Box {
        QString objectName;
        QString title;
        QString label;
        // Empty: the job cannot be cancelled and the box has no button.
        QString cancelText;
        // Steps the job reports up to; 0: a busy bar without steps.
        int64_t total = 0;
        // The box comes up only when the job lasts longer.
        int minimumDurationMs = 0;
    };

    struct Outcome {
        // What the job returned, or why it stopped when it threw.
        std::string text;
        bool failed = false;
    };

    // Runs `job` to its end; the operator cancels through Progress when the
    // box has a button. Whatever the job throws is caught and said.
    static Outcome Run(QWidget* parent, const Box& box,
                       const std::function<std::string(Progress&)>& job);

    // What a job that ended in an exception says.
    static std::string FailureText(const std::exception_ptr& failure);
};

}  // namespace ondrix
