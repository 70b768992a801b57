#pragma once

// The main window against the simulated amplifier in step mode, built on
// stand-ins for everything it asks through. A window test derives from
// FrameFixture, points the stand-ins it cares about at its own, then calls
// OpenFrame().

#include <gtest/gtest.h>
// clang-format off
// Before Qt, whose "signals" it would otherwise meet as a keyword.
#include "support/SessionInternals.h"
// clang-format on

#include <QCoreApplication>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AmplifierDriver.h"
#include "platform/FreeSpaceSource.h"
#include "recording/NewFileDialogs.h"
#include "settings/ProgramSettings.h"
#include "shell/CMainFrame.h"
#include "shell/CommandId.h"
#include "support/AnsweredFileDialogs.h"
#include "support/ScopedHome.h"
#include "support/SimLibrary.h"
#include "support/TestDoubles.h"
#include "support/WaitUntil.h"
#include "views/COscBar.h"
#include "widgets/ColorChooser.h"
#include "widgets/LabelFileDialog.h"

namespace ondrix::test {

class CancelledLabelFile : public LabelFileDialog {
  public:
    std::optional<std::string> OpenLabelFile(QWidget*) override { return std::nullopt; }
};
class CancelledColor : public ColorChooser {
  public:
    std::optional<uint32_t> Choose(QWidget*, uint32_t) override { return std::nullopt; }
};

// The disk's free space as a test sets it; a terabyte unless told.
class FakeFreeSpace : public FreeSpaceSource {
  public:
    std::optional<int64_t> FreeBytes(const std::string& path) const override {
        asked = path;
        return bytes;
    }
    std::optional<int64_t> bytes = int64_t{1} << 40;
    mutable std::string asked;
};

class FrameFixture : public ::testing::Test {
  protected:
    // Frames the simulator writes while the driver waits between two polls.
    static constexpr int kFramesPerCycle = 512;

    void TearDown() override { frame.reset(); }

    // The simulator from its start, in `mode` when given, bound as the
    // amplifier.
    void BindSimulator(std::optional<int> mode = std::nullopt) {
        sim.Reset(true);
        if (mode) sim.Set("Mode", *mode);
        ASSERT_EQ(driver.Bind(SimLibrary::Path(), true), "");
        driver.SetPollWait([this] { sim.step(kFramesPerCycle); });
    }

    CMainFrame::Parts Parts() {
        return CMainFrame::Parts{
            .prompt = prompt,
            .fileDialogs = *fileDialogs,
            .colorChooser = *colorChooser,
            .labelFileDialog = *labelFiles,
            .freeSpace = freeSpace,
            .openUrl =
                [this](const QUrl& url) {
                    handedToDesktop.push_back(url);
                    return desktopOpens;
                },
            .sheetDialogs = {},
        };
    }
    // A new window, created; cycles are ticked by hand.
    void OpenFrame() {
        frame.reset();
        frame = std::make_unique<CMainFrame>(ProgramSettings::Instance(), driver, Parts(),
                                             CMainFrame::Options{.manualTicks = true});
        frame->Create();
    }

    // One acquisition cycle, then what it posted to the window.
    void Tick(int cycles = 1) {
        for (int i = 0; i < cycles; ++i) {
            frame->Session().RunCycle();
            QCoreApplication::processEvents();
        }
    }
    bool Running() { return frame->Session().Engine().running; }
    // Go while running: the stop waits for the record being cut to complete,
    // retried by the frame's timer. Cycles go on only while it is not.
    void Stop() {
        ASSERT_TRUE(frame->RunCommand(kCmdGo));
        // A record half written holds the stop: cycles finish it.
        ASSERT_TRUE(WaitUntil([this] { return !Running(); },
                              [this] {
                                  if (SessionInternals::File(frame->Session()).RecordInProgress()) {
                                      Tick();
                                  }
                              },
                              1000));
    }
    // Asks the window to close; true when it let go.
    bool CloseFrame() {
        frame->close();
        QCoreApplication::processEvents();
        return frame->Closed();
    }
    COscBar* Oscilloscope(size_t index) {
        return qobject_cast<COscBar*>(frame->Views().Views().at(index).panel);
    }
    ProgramSettings& Settings() { return ProgramSettings::Instance(); }
    std::string ConfigPath() const {
        return (home.path() + "/documents/Ondx/Ondrix.cfg").toStdString();
    }

    ScopedHome home;
    SimLibrary& sim = SimLibrary::Instance();
    AmplifierDriver driver;
    ScriptedPrompt prompt;
    AnsweredFileDialogs cancelledDialogs;  // the operator cancels each
    CancelledLabelFile cancelledLabelFile;
    CancelledColor cancelledColor;
    FakeFreeSpace freeSpace;
    // What the window asks through; a test points them at its own.
    NewFileDialogs* fileDialogs = &cancelledDialogs;
    LabelFileDialog* labelFiles = &cancelledLabelFile;
    ColorChooser* colorChooser = &cancelledColor;
    // What the window handed to the desktop to open, and whether that worked.
    std::vector<QUrl> handedToDesktop;
    bool desktopOpens = true;
    // Made last, gone first.
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace ondrix::test
