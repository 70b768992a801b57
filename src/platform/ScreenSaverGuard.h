#pragma once

namespace ondrix {

// Keeps the screen awake while acquisition runs: engaged at Go, released at stop.
class ScreenSaverGuard {
  public:
    virtual ~ScreenSaverGuard() = default;
    virtual void Engage() = 0;
    virtual void Release() = 0;
};

// For the headless programs, which have no screen to keep awake.
class NullScreenSaverGuard : public ScreenSaverGuard {
  public:
    void Engage() override {}
    void Release() override {}
};

}  // namespace ondrix
