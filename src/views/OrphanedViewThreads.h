#pragma once

#include <memory>
#include <vector>

namespace ondrix {

class ViewThread;

// View threads still busy when their view closed. Their handlers go on using
// the data lock and the channel list, so whoever owns those keeps the threads
// here and waits for them before tearing those down. User-interface thread
// only.
class OrphanedViewThreads {
  public:
    OrphanedViewThreads();
    OrphanedViewThreads(const OrphanedViewThreads&) = delete;
    OrphanedViewThreads& operator=(const OrphanedViewThreads&) = delete;
    ~OrphanedViewThreads();

    // Keeps a thread whose loop was told to quit; frees those that have ended.
    void Adopt(std::unique_ptr<ViewThread> thread);
    // Waits for every kept thread to end and frees it. Call with no lock
    // held: a busy handler may be waiting for one.
    void JoinAll();
    // Threads kept and not yet found ended.
    int Count() const { return static_cast<int>(threads_.size()); }

  private:
    std::vector<std::unique_ptr<ViewThread>> threads_;
};

}  // namespace ondrix
