#pragma once

#include <QObject>
#include <atomic>

#include "platform/ScreenSaverGuard.h"

namespace ondrix {

// Holds the desktop's screen saver off through its session-bus inhibit call
// while acquisition runs. Release may come from the timer thread (a failing
// cycle stops acquisition), so both calls are handed to the object's own
// thread and never wait for the bus.
class DesktopScreenSaverGuard : public QObject, public ScreenSaverGuard {
    Q_OBJECT

  public:
    explicit DesktopScreenSaverGuard(QObject* parent = nullptr);
    ~DesktopScreenSaverGuard() override;

    void Engage() override;
    void Release() override;
    bool Engaged() const { return engaged_; }

  private:
    void EngageNow();
    void ReleaseNow();

    std::atomic<bool> engaged_{false};
    uint cookie_ = 0;
    bool haveCookie_ = false;
};

}  // namespace ondrix
