// A new user's first start: the starter configuration the program begins
// from, the window's first size, where views go and the split below them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dsp/DisplayFilterTable.h"
#include "engine/AmplifierDriver.h"
#include "settings/ProfileFile.h"
#include "settings/ProgramSettings.h"
#include "shell/CHardwarePanel.h"
#include "shell/CMainFrame.h"
#include "shell/CommandId.h"
#include "shell/StarterConfiguration.h"
#include "support/FileText.h"
#include "support/FrameFixture.h"
#include "support/ScopedHome.h"
#include "support/SessionInternals.h"
#include "support/SimLibrary.h"
#include "support/TestDoubles.h"
#include "support/WaitUntil.h"
#include "views/COscBar.h"
#include "views/CTraceWnd.h"

namespace ondrix {
namespace {

using Outcome = StarterConfiguration::Outcome;

// ---- the file -------------------------------------------------------------------

TEST(StarterConfiguration, IsWrittenOnceAndNeverOverAnythingThere) {
    // Each row names a path below a fresh scratch folder and what lies there beforehand; `outcome`
    // is what the first WriteIfMissing must report, while the second call must report Exists in
    // every row.
    struct Case {
        const char* situation;
        const char* name;      // below the scratch folder
        const char* existing;  // the file's text beforehand; null: nothing there
        bool unreadable;
        Outcome outcome;
    };
    // Only a path with nothing at it gets the starter text, even when its parent folders do not
    // exist yet; an empty file already counts as a configuration and is left as it is.
    const Case cases[] = {
        {"no file", "Ondrix.cfg", nullptr, false, Outcome::Written},
        {"a folder not made yet", "Documents/Ondx/Ondrix.cfg", nullptr, false, Outcome::Written},
        {"an empty file", "Ondrix.cfg", "", false, Outcome::Exists},
        {"the operator's file", "Ondrix.cfg", "[Main]\nModules=3\n", false, Outcome::Exists},
        {"an unreadable file", "Ondrix.cfg", "[Main]\nModules=3\n", true, Outcome::Exists},
    };
    // Serialised once as the text expected in the rows where nothing was there beforehand.
    const std::string starter = StarterConfiguration::Text().Serialise();
    for (const Case& c : cases) {
        // A new scratch folder per row, so no row sees the file of another.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string path = (dir.path() + "/" + c.name).toStdString();
        if (c.existing != nullptr) {
            test::WriteText(path, c.existing);
            if (c.unreadable) {
                // Mode 0 takes away every permission: the file is there but cannot be read, and
                // WriteIfMissing must still report Exists and leave it.
                ASSERT_EQ(chmod(path.c_str(), 0), 0);
            }
        }
        EXPECT_EQ(StarterConfiguration::WriteIfMissing(path), c.outcome) << c.situation;
        // A second start finds it there.
        EXPECT_EQ(StarterConfiguration::WriteIfMissing(path), Outcome::Exists) << c.situation;
        if (c.unreadable) {
            // Read permission comes back before ReadText below, so that the operator's text can be
            // compared.
            ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        }
        // Both calls must leave the earlier bytes untouched; otherwise the file must hold exactly
        // the starter text.
        EXPECT_EQ(test::ReadText(path), c.existing != nullptr ? c.existing : starter)
            << c.situation;
    }
}

TEST(StarterConfiguration, LeavesAFolderInItsPlaceAlone) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/Ondrix.cfg").toStdString();
    // mkpath makes the configuration's own path a folder, which WriteIfMissing must count as
    // existing and must not remove.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
    EXPECT_EQ(StarterConfiguration::WriteIfMissing(path), Outcome::Exists);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// ---- the window against the simulator -------------------------------------------

// A new user's home: nothing in it, unless a test puts it there first.
class FirstStart : public test::FrameFixture {
  protected:
    // The frame is not opened here but in Open, so a test can put a configuration into the empty
    // home before the window reads it.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        BindSimulator();
    }

    // Three ticks after opening, so the first cycles have run before a test checks the window.
    void Open() {
        OpenFrame();
        Tick(3);
    }
    QMdiArea* Area() { return frame->findChild<QMdiArea*>("viewArea"); }
    // The view area sits in a splitter: in `sizes()`, index 0 is the view area and index 1 the
    // control panels below it.
    QSplitter* ViewSplitter() { return qobject_cast<QSplitter*>(Area()->parentWidget()); }
    // The host of the index-th oscilloscope's trace window, compared below with rectangles in the
    // view area's viewport.
    QRect Placed(size_t index) { return Oscilloscope(index)->TraceWindow()->Host()->geometry(); }
    void NewView() {
        // Events are served so that the new view is placed before its geometry is read.
        ASSERT_TRUE(frame->RunCommand(kCmdNewOscilloscope));
        QCoreApplication::processEvents();
    }
};

// Go at once shows module A, off its electrode offsets, at a scale the
// simulated EEG fits.
TEST_F(FirstStart, GoShowsModuleAThroughTheStarterConfiguration) {
    Open();
    EXPECT_EQ(test::ReadText(ConfigPath()), StarterConfiguration::Text().Serialise());
    EXPECT_EQ(frame->HardwarePanel()->Model().Modules(), StarterConfiguration::kModules);
    // Exactly the positions below kChannelsOn are on; every later position must read kChannelOff.
    for (int p = 0; p < kChannelPositions; ++p) {
        EXPECT_EQ(frame->Session().ChannelStateMap()[p] != kChannelOff,
                  p < StarterConfiguration::kChannelsOn)
            << p;
    }

    ASSERT_TRUE(frame->RunCommand(kCmdGo));
    // The streamed text is built only if the check fails, and then names the first question asked.
    EXPECT_TRUE(prompt.Asked().empty()) << prompt.Asked().front().text;
    ASSERT_EQ(frame->Views().Size(), 1);
    Tick(2);
    const COscBar& bar = *Oscilloscope(0);
    EXPECT_EQ(bar.NDisplay(), StarterConfiguration::kChannelsOn);
    // The high-pass is checked by its name in the filter table, so the check does not rest on the
    // table's index order.
    EXPECT_EQ(std::string(DisplayFilterTable::HighPassNames()[bar.Settings().highPass]), "0.5 Hz");
    EXPECT_EQ(bar.Settings().lowPass, 0);
    EXPECT_EQ(bar.Settings().scale, 150.0);
    EXPECT_EQ(bar.Settings().scaleUnit, 1);
    // The counts are the scale times 32: 150 gives 4800.
    EXPECT_EQ(bar.Settings().scaleCounts, 150 * 32);
    Stop();

    // Files go to a folder already there, which the settings sheet accepts as it is.
    const std::string data = (home.path() + "/documents/Ondrix").toStdString();
    EXPECT_EQ(ProgramSettings::Instance().Folder, data);
    EXPECT_EQ(ProgramSettings::Instance().MatlabFolder, data);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(data)).isDir());
    // Accepting the sheet unchanged must close it without a message, so the starter folder passes
    // the sheet's own checks.
    ASSERT_TRUE(frame->RunCommand(kCmdSettings));
    frame->Sheet()->accept();
    EXPECT_FALSE(frame->Sheet()->isVisible());
    EXPECT_TRUE(prompt.Shown().empty()) << prompt.Shown().front().text;
}

TEST_F(FirstStart, AnExistingConfigurationIsTakenAsItIs) {
    // An empty file at the configuration path is taken as it stands: the panel keeps the default
    // module count of HardwarePanelSettings and channel 0 stays off.
    ASSERT_TRUE(QDir().mkpath(home.path() + "/documents/Ondx"));
    test::WriteText(ConfigPath(), "");
    Open();
    EXPECT_EQ(frame->HardwarePanel()->Model().Modules(), HardwarePanelSettings{}.modules);
    EXPECT_EQ(frame->Session().ChannelStateMap()[0], kChannelOff);
}

TEST(FirstWindow, TakesMostOfTheScreenCentred) {
    // Three available areas, one below a top bar at y=28 and one on a second screen at x=1600: the
    // first geometry must lie inside each, cover at least 80% of its width and height, and have
    // its centre within one pixel of the area's centre.
    for (const QRect& available :
         {QRect(0, 0, 1600, 1000), QRect(0, 28, 1920, 1052), QRect(1600, 0, 1024, 600)}) {
        const QRect first = CMainFrame::FirstGeometry(available);
        EXPECT_TRUE(available.contains(first)) << available.width();
        EXPECT_GE(first.width() * 100, available.width() * 80) << available.width();
        EXPECT_GE(first.height() * 100, available.height() * 80) << available.width();
        EXPECT_LE((first.center() - available.center()).manhattanLength(), 1) << available.width();
    }
    // A fixed floor for the 1600×1000 area, on top of the percentage checks above.
    const QRect onXvfb = CMainFrame::FirstGeometry(QRect(0, 0, 1600, 1000));
    EXPECT_GE(onXvfb.width(), 1200);
    EXPECT_GE(onXvfb.height(), 750);
}

// A lone view fills the view area, also as the area changes size; the next
// one joins it tiled; the control panels take at most a third of the height.
TEST_F(FirstStart, ViewsFillTheAreaTiledAndLeaveTheTracesMostOfTheHeight) {
    Open();
    // Nothing stored: the window opens where it first does on this screen.
    EXPECT_EQ(frame->geometry(),
              CMainFrame::FirstGeometry(QGuiApplication::primaryScreen()->availableGeometry()));
    // A fixed size, so the split and tile checks do not depend on the screen.
    frame->resize(1600, 1000);
    QCoreApplication::processEvents();
    NewView();
    const QSize client = Area()->viewport()->size();
    EXPECT_EQ(Placed(0), QRect(QPoint(0, 0), client));
    const QList<int> sizes = ViewSplitter()->sizes();
    EXPECT_GT(sizes[1], 0);
    // The panels get some height but at most a third of the total: sizes 600 and 300 pass (900 ≤
    // 900), 600 and 301 fail.
    EXPECT_LE(sizes[1] * 3, sizes[0] + sizes[1]);

    frame->resize(1400, 900);
    QCoreApplication::processEvents();
    const QSize smaller = Area()->viewport()->size();
    // The viewport must really shrink, or the refill check below could not fail.
    ASSERT_NE(smaller, client);
    EXPECT_EQ(Placed(0), QRect(QPoint(0, 0), smaller));

    NewView();
    // Two views tile top and bottom, each half the height rounded down: a 701-high area gives 350
    // and 350.
    const int half = smaller.height() / 2;
    EXPECT_EQ(Placed(0), QRect(0, 0, smaller.width(), half));
    EXPECT_EQ(Placed(1), QRect(0, half, smaller.width(), half));
}

// The split the operator left is there again at the next start.
TEST_F(FirstStart, TheSplitBelowTheTracesIsRestored) {
    Open();
    frame->resize(1600, 1000);
    QCoreApplication::processEvents();
    NewView();
    const QList<int> before = ViewSplitter()->sizes();
    const int total = before[0] + before[1];
    // Half each; the second pane gets the odd pixel.
    ViewSplitter()->setSizes({total / 2, total - total / 2});
    QCoreApplication::processEvents();
    // ViewSplit is in thousandths of the splitter's total, as the restored ratio below computes
    // it: a half gives about 500.
    const int split = frame->ViewSplit();
    EXPECT_NEAR(split, 500, 5);
    frame->close();
    // The frame closes asynchronously; wait up to 10 s for Closed, by which time the configuration
    // holds the split.
    QTRY_VERIFY_WITH_TIMEOUT(frame->Closed(), 10000);
    EXPECT_EQ(ProfileFile(ConfigPath()).ReadInt("Main", "ViewSplit", 0), split);

    // A second start in the same home reads the stored split; the new view's splitter must restore
    // it within 5 thousandths.
    Open();
    NewView();
    const QList<int> sizes = ViewSplitter()->sizes();
    EXPECT_NEAR(sizes[0] * 1000 / (sizes[0] + sizes[1]), split, 5);
}

}  // namespace
}  // namespace ondrix
