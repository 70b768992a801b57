/*
 * Runs one view's message handler on a Qt thread of its own. run() makes the handler from the
 * factory inside the thread, publishes it under mutex_ and wakes Begin(), which blocks until then.
 * exec() then serves the loop, and the handler is destroyed on the same thread once the loop ends.
 * End() asks the loop to quit, then deletes the thread, hands it to orphans, or lets it delete
 * itself when it finishes.
 */
#include "views/ViewThread.h"

#include <QObject>

#include "views/OrphanedViewThreads.h"

namespace ondrix {

ViewThread::ViewThread(Factory factory) : factory_(std::move(factory)) {}

ViewThread::~ViewThread() {
    // The loop must be told to quit first, or wait() would block until it ended by itself.
    quit();
    wait();
}

QObject* ViewThread::Begin() {
    start();
    std::unique_lock lock(mutex_);
    made_.wait(lock, [this] { return started_; });
    return handler_;
}

void ViewThread::run() {
    std::unique_ptr<QObject> handler = factory_();
    {
        std::lock_guard lock(mutex_);
        handler_ = handler.get();
        started_ = true;
    }
    made_.notify_all();
    exec();
    // The handler is freed on the thread that made it, before run() returns.
    handler.reset();
}

bool ViewThread::End(std::unique_ptr<ViewThread>& thread, OrphanedViewThreads* orphans) {
    if (!thread) return true;
    thread->quit();
    // Ten steps of 200 ms give at most about two seconds before the thread is given up.
    for (int step = 0; step < kWaitSteps; ++step) {
        if (thread->wait(kWaitStepMs)) {
            thread.reset();
            return true;
        }
    }
    if (orphans != nullptr) {
        orphans->Adopt(std::move(thread));
        return false;
    }
    ViewThread* orphan = thread.release();
    QObject::connect(orphan, &QThread::finished, orphan, &QObject::deleteLater);
    // It may have ended between the last wait and the connection.
    if (orphan->isFinished()) orphan->deleteLater();
    return false;
}

}  // namespace ondrix
