#include "views/OrphanedViewThreads.h"

#include <algorithm>

#include "views/ViewThread.h"

namespace ondrix {

OrphanedViewThreads::OrphanedViewThreads() = default;

OrphanedViewThreads::~OrphanedViewThreads() {
    JoinAll();
}

void OrphanedViewThreads::Adopt(std::unique_ptr<ViewThread> thread) {
    std::erase_if(threads_, [](const std::unique_ptr<ViewThread>& t) { return t->isFinished(); });
    if (thread) threads_.push_back(std::move(thread));
}

void OrphanedViewThreads::JoinAll() {
    // Each thread's loop was told to quit; its handler goes when the loop ends.
    for (std::unique_ptr<ViewThread>& thread : threads_) thread->wait();
    threads_.clear();
}

}  // namespace ondrix
