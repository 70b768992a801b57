// The hardware panel and the status bar: channel counts and mode text by
// speed mode, decimation rates, and the colours of the power, BAT and CMS
// displays.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>

#include "shell/CHardwarePanel.h"
#include "shell/CNoHardwarePanel.h"
#include "shell/CStatusPanes.h"
#include "shell/PaneColors.h"
#include "widgets/ChannelGrid.h"

namespace ondrix {
namespace {

// QString turned into std::string, so gtest prints both sides of a failed comparison as text.
std::string Text(const QString& s) {
    return s.toStdString();
}

// `mode` goes to SetMode, with -1 meaning disconnected; `pinUsed` and `extraUsed` are the two
// arguments ChannelCounts must carry; a null `text` skips the mode-text check.
struct ModeCase {
    int modules;
    bool touchproofs;
    int mode;
    int pinUsed, extraUsed;
    const char* text;
};

// Pin counts are modules times 8 (2 give 16, 76 give 608); ticking touchproofs adds 8 extra
// channels, even while disconnected.
TEST(HardwarePanel, ChannelCountsAndModeText) {
    const ModeCase cases[] = {
        {2, false, 4, 16, 0, "Mode \n4\nFrequency 2048 Hz\n\n232 Pin channels\n258 channels total"},
        {76, false, 16, 608, 0,
         "Mode [Mk2]\n0\nFrequency 2048 Hz\n\n608 Pin channels\n610 channels total"},
        {2, true, -1, 16, 8, "Disconnected"},
        {2, true, 4, 16, 8, nullptr},
        {40, true, 8, 256, 8, nullptr},
    };
    for (const ModeCase& c : cases) {
        HardwarePanelModel model;
        CHardwarePanel panel(model);
        panel.show();
        QSignalSpy counts(&panel, &CHardwarePanel::ChannelCounts);
        HardwarePanelSettings settings;
        settings.modules = c.modules;
        settings.touchproofs = c.touchproofs ? 1 : 0;
        panel.ApplySettings(settings);
        panel.SetMode(c.mode);
        // ApplySettings and SetMode together emit ChannelCounts exactly once: argument 0 is the
        // pin count, argument 1 the extra count.
        ASSERT_EQ(counts.count(), 1) << c.mode;
        EXPECT_EQ(counts.at(0).at(0).toInt(), c.pinUsed) << c.mode;
        EXPECT_EQ(counts.at(0).at(1).toInt(), c.extraUsed) << c.mode;
        if (c.text != nullptr) {
            EXPECT_EQ(Text(panel.ModeText()), c.text);
        }
        // The grid shows at most 256 pin cells (608 used show 256), and the extra row appears only
        // when extra channels are used.
        EXPECT_EQ(panel.Grid().Layout().Count(), std::min(c.pinUsed, 256));
        EXPECT_EQ(panel.Grid().Layout().ExgShown(), c.extraUsed > 0);
        // The limit shown is modules times 8: 76 modules give "608", 40 give "320".
        EXPECT_EQ(Text(panel.PinLimitText()), std::to_string(c.modules * 8));
    }
}

TEST(HardwarePanel, ChangingModulesRecountsWhileConnected) {
    HardwarePanelModel model;
    CHardwarePanel panel(model);
    panel.show();
    panel.SetMode(4);
    QSignalSpy counts(&panel, &CHardwarePanel::ChannelCounts);
    // Each edit while connected emits once: the module count 3 and then the touchproofs tick give
    // two signals, the last with 24 pins (3×8) and 8 extra.
    panel.ModulesBox().setValue(3);
    panel.TouchproofsBox().click();
    ASSERT_EQ(counts.count(), 2);
    EXPECT_EQ(counts.at(1).at(0).toInt(), 24);
    EXPECT_EQ(counts.at(1).at(1).toInt(), 8);
    EXPECT_EQ(Text(panel.PinLimitText()), "24");
}

// `decIdx` is the decimation entry chosen; each expected rate is the mode's rate divided by its
// factor: 2048 / 4 = 512, 16384 / 128 = 128.
struct RateCase {
    int mode;
    int decIdx;
    bool trigDec;
    int dataFactor, statusFactor, dataRate, statusRate;
};

TEST(HardwarePanel, DecimationRates) {
    const RateCase cases[] = {
        {4, 3, false, 4, 1, 512, 2048},    // 512 Hz at 2048 Hz
        {4, 3, true, 4, 4, 512, 512},      // with "Decimate Trigger"
        {3, 0, true, 1, 1, 16384, 16384},  // "Keep original" at 16384 Hz
        {4, 1, false, 1, 1, 2048, 2048},   // 2048 Hz at 2048 Hz: nothing to do
        {7, 5, true, 128, 128, 128, 128},  // 128 Hz at 16384 Hz
    };
    for (const RateCase& c : cases) {
        HardwarePanelModel model;
        CHardwarePanel panel(model);
        panel.SetMode(c.mode);
        QSignalSpy rebuild(&panel, &CHardwarePanel::LayoutChanged);
        panel.DecimationBox().setCurrentIndex(c.decIdx);
        // Unloaded settings start with "Decimate Trigger" ticked.
        if (c.decIdx > 0 && panel.TrigDecBox().isChecked() != c.trigDec) panel.TrigDecBox().click();
        // "Decimate Trigger" can be ticked only with a lower rate chosen.
        EXPECT_EQ(panel.TrigDecBox().isEnabled(), c.decIdx > 0);
        // At index 0 the box is disabled, so the flag is set through ApplySettings; the 16384 Hz
        // row shows that both factors then stay 1.
        if (c.decIdx == 0) {
            HardwarePanelSettings s = panel.Model().Settings();
            s.trigDec = c.trigDec ? 1 : 0;
            panel.ApplySettings(s);
        }
        // Choosing a lower rate must emit at least one LayoutChanged; at index 0 none is required.
        EXPECT_GE(rebuild.count(), c.decIdx > 0 ? 1 : 0);
        const HardwarePanelModel& m = panel.Model();
        EXPECT_EQ(m.DataFactor(), c.dataFactor) << c.mode << "/" << c.decIdx;
        EXPECT_EQ(m.StatusFactor(), c.statusFactor) << c.mode << "/" << c.decIdx;
        EXPECT_EQ(panel.DataRate(), c.dataRate) << c.mode << "/" << c.decIdx;
        EXPECT_EQ(panel.StatusRate(), c.statusRate) << c.mode << "/" << c.decIdx;
    }
}

// Touchproofs 3, trigger decimation -1 and decimation index 9 are all out of range and are loaded
// as 0, while the valid module count 5 is kept.
TEST(HardwarePanel, LoadedKeysOutsideTheirRangeBecomeZero) {
    HardwarePanelModel model;
    CHardwarePanel panel(model);
    HardwarePanelSettings s;
    s.touchproofs = 3;
    s.trigDec = -1;
    s.decIdx = 9;
    s.modules = 5;
    panel.ApplySettings(s);
    EXPECT_EQ(panel.Model().Settings(), (HardwarePanelSettings{0, 5, 0, 0}));
    EXPECT_FALSE(panel.TouchproofsBox().isChecked());
    EXPECT_EQ(panel.ModulesBox().value(), 5);
}

TEST(HardwarePanel, FlagColoursOnThePanel) {
    HardwarePanelModel model;
    CHardwarePanel panel(model);
    panel.SetMode(4);
    const struct {
        int flags;
        QColor bat, cms;
    } cases[] = {{0, PaneColors::Green(), PaneColors::Green()},
                 {4, PaneColors::Orange(), PaneColors::Green()},
                 {1, PaneColors::Green(), PaneColors::Orange()},
                 {5, PaneColors::Orange(), PaneColors::Orange()}};
    // Flags 4 alone turn BAT orange, 1 alone turns CMS orange, 5 turns both, 0 leaves both green.
    for (const auto& c : cases) {
        panel.ShowFlags(c.flags);
        EXPECT_EQ(PaneColors::Shown(panel.BatLabel()), c.bat) << c.flags;
        EXPECT_EQ(PaneColors::Shown(panel.CmsLabel()), c.cms) << c.flags;
    }
    // Disconnected, the statics are disabled and keep their default look.
    panel.SetMode(-1);
    EXPECT_FALSE(panel.BatLabel().isEnabled());
    // Disconnected, no colour is set on either label, so Shown returns an invalid colour.
    EXPECT_FALSE(PaneColors::Shown(panel.BatLabel()).isValid());
    EXPECT_FALSE(PaneColors::Shown(panel.CmsLabel()).isValid());
}

TEST(StatusBar, PowerBatAndCmsPanes) {
    QStatusBar bar;
    CStatusPanes panes(bar);
    EXPECT_EQ(Text(panes.Power().text()), "No drivers");
    EXPECT_EQ(Text(panes.MessagePane().text()), "Ready");

    panes.ShowMode(true);
    panes.ShowFlags(4);
    EXPECT_EQ(Text(panes.Power().text()), "Power ON");
    EXPECT_EQ(PaneColors::Shown(panes.Power()), QColor(0, 255, 100));
    EXPECT_EQ(PaneColors::Shown(panes.Bat()), QColor(255, 100, 0));
    EXPECT_EQ(PaneColors::Shown(panes.Cms()), QColor(0, 255, 100));

    panes.ShowMode(false);
    // The face colour is read from BAT's own palette, so the comparison holds under any style.
    const QColor face = panes.Bat().palette().color(QPalette::Button);
    EXPECT_EQ(Text(panes.Power().text()), "Power OFF/disconnected");
    EXPECT_EQ(PaneColors::Shown(panes.Power()), QColor(0, 100, 200));
    EXPECT_EQ(PaneColors::Shown(panes.Bat()), face);
    EXPECT_EQ(PaneColors::Shown(panes.Cms()), face);

    // Back on power, the flags show again.
    panes.ShowMode(true);
    EXPECT_EQ(PaneColors::Shown(panes.Bat()), QColor(255, 100, 0));
}

TEST(NoHardwarePanel, SaysWhyThereIsNoHardware) {
    // The constructor's flag picks the text: true gives the first-instance message, false the
    // missing-driver message.
    EXPECT_EQ(Text(CNoHardwarePanel(true).Text()),
              "\n Only first instance \n\n of application \n\n works with hardware. ");
    EXPECT_EQ(Text(CNoHardwarePanel(false).Text()),
              "\n No Drivers \n\n or file \n\n \"LabView_DLL.dll\" \n\n not found. ");
}

}  // namespace
}  // namespace ondrix
