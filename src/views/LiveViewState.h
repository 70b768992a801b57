#pragma once

#include <memory>
#include <mutex>

#include "settings/Relaxed.h"
#include "views/TraceLayout.h"
#include "views/ViewColors.h"

namespace ondrix {

// What a control panel (user-interface thread) hands its trace window (view
// thread): scales and flags read at every block, and the layout and colours
// taken whole when the layout message arrives.
class LiveViewState {
  public:
    Relaxed<int> scaleCounts = 640;
    Relaxed<int> bpScaleCounts = 3200;
    Relaxed<bool> showTrigger = true;
    Relaxed<int> lowPass = 0;
    Relaxed<int> highPass = 0;

    void Publish(const TraceLayout& layout, const ViewColors& colors) {
        auto copy = std::make_shared<const TraceLayout>(layout);
        std::lock_guard lock(mutex_);
        layout_ = std::move(copy);
        colors_ = colors;
    }
    void PublishColors(const ViewColors& colors) {
        std::lock_guard lock(mutex_);
        colors_ = colors;
    }
    std::shared_ptr<const TraceLayout> Layout() const {
        std::lock_guard lock(mutex_);
        return layout_;
    }
    ViewColors Colors() const {
        std::lock_guard lock(mutex_);
        return colors_;
    }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const TraceLayout> layout_ = std::make_shared<const TraceLayout>();
    ViewColors colors_;
};

}  // namespace ondrix
