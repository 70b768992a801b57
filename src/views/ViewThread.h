#pragma once

#include <QThread>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace ondrix {

class OrphanedViewThreads;

// The thread of one view: makes the view's message handler inside itself,
// runs its message loop and destroys the handler when the loop ends.
class ViewThread : public QThread {
    Q_OBJECT

  public:
    using Factory = std::function<std::unique_ptr<QObject>()>;
    static constexpr int kWaitStepMs = 200;
    static constexpr int kWaitSteps = 10;

    explicit ViewThread(Factory factory);
    ~ViewThread() override;

    // Starts the thread; returns the handler once it exists in the thread.
    // The window's thread; waits on mutex_ only until the handler is made.
    QObject* Begin();
    // Ends the loop and waits in 200-ms steps. A loop still busy after the
    // last step is left to end on its own and false is returned: the thread
    // goes to `orphans`, whose owner waits for it before freeing what its
    // handler uses; without them it deletes itself and everything it made
    // when it ends. It is never killed, which could leave the view lock or
    // the data lock held.
    // The window's thread, holding neither the view lock nor the data lock.
    static bool End(std::unique_ptr<ViewThread>& thread, OrphanedViewThreads* orphans = nullptr);

  protected:
    void run() override;

  private:
    Factory factory_;
    // Guards handler_ and started_, set by the view's thread for Begin().
    std::mutex mutex_;
    std::condition_variable made_;
    QObject* handler_ = nullptr;
    bool started_ = false;
};

}  // namespace ondrix
