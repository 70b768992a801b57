#pragma once

#include <QString>
#include <vector>

namespace ondrix {

class CMainFrame;

// What --screenshot does before it takes the picture.
struct ScreenshotScript {
    QString path;
    bool go = false;
    bool record = false;       // File New first (answered by --record FILE)
    std::vector<int> afterGo;  // commands given once acquisition runs
    bool review = false;       // a file named on the command line is shown
};

// --screenshot FILE: once the amplifier's state is on screen, the window is
// saved as an image, what it shows is printed, and the program closes. Used
// for the README, the help pages and by the start-up test. With --go,
// acquisition runs for a few seconds first, so the picture shows the live
// view; with --record, the file is written meanwhile and closed after.
void ScheduleScreenshot(CMainFrame& frame, const ScreenshotScript& script);

}  // namespace ondrix
