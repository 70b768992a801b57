/*
 * Stands in for a view: the engine calls the overrides, and the test reads what arrived through
 * the accessors. Redraws, channel counts and live channel sets are kept under one mutex, and each
 * accessor copies them out under it. The two yes/no answers are fixed when the view is made.
 */
#pragma once

// A view as the engine sees it, keeping what it was sent: its trace and panel
// messages in mailboxes, its grid redraws and channel counts in lists.

#include <mutex>
#include <utility>
#include <vector>

#include "engine/ViewSubscriber.h"
#include "support/TestDoubles.h"

namespace ondrix::test {

class FakeView : public ViewSubscriber {
  public:
    enum class Shows { Live, File };

    // By default a live view with its trace window open; a test wanting a file view or a closed
    // window makes another.
    explicit FakeView(Shows shows = Shows::Live, bool windowOpen = true)
        : live_(shows == Shows::Live), windowOpen_(windowOpen) {}

    bool ShowsLiveSignal() const override { return live_; }
    bool TraceWindowOpen() const override { return windowOpen_; }
    void PostTrace(const TraceMessage& message) override { trace.Post(message); }
    void PostPanel(const PanelMessage& message) override { panel.Post(message); }
    void RedrawGrids() override {
        std::lock_guard lock(mutex_);
        ++redraws_;
    }
    // Each call appends its pair in order, repeats kept, so a test can check the sequence.
    void SetChannelCounts(int pins, int extras) override {
        std::lock_guard lock(mutex_);
        counts_.emplace_back(pins, extras);
    }
    void TakeLiveChannelSet(int pins, int extras) override {
        std::lock_guard lock(mutex_);
        liveSets_.emplace_back(pins, extras);
    }

    int Redraws() {
        std::lock_guard lock(mutex_);
        return redraws_;
    }
    // A copy taken under the lock, which later calls leave unchanged.
    std::vector<std::pair<int, int>> Counts() {
        std::lock_guard lock(mutex_);
        return counts_;
    }
    std::vector<std::pair<int, int>> LiveSets() {
        std::lock_guard lock(mutex_);
        return liveSets_;
    }

    CollectingMailbox<TraceMessage> trace;
    CollectingMailbox<PanelMessage> panel;

  private:
    const bool live_;
    const bool windowOpen_;
    // Guards redraws_, counts_ and liveSets_; the mailboxes are not under it.
    std::mutex mutex_;
    int redraws_ = 0;
    std::vector<std::pair<int, int>> counts_;
    std::vector<std::pair<int, int>> liveSets_;
};

}  // namespace ondrix::test
