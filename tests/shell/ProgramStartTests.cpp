// The program itself, started as a process on the offscreen platform against
// the simulated amplifier beside it: the first instance monitors the
// amplifier, a second one runs without hardware.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "platform/InstanceLock.h"
#include "settings/ProgramSettings.h"

namespace ondrix {
namespace {

constexpr int kChannelsOn = 16;

QColor FromBgr(uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// A private home: its own configuration (the first 16 channels switched on),
// its own instance lock folder.
class Program : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath("documents/Ondx");
        QDir(home.path()).mkpath("runtime");
        QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
        ProgramSettings settings;
        settings.ConfigPath = (home.path() + "/documents/Ondx/Ondrix.cfg").toStdString();
        ChannelStateMap map{};
        for (int i = 0; i < kChannelsOn; ++i) map[static_cast<size_t>(i)] = 255;
        ASSERT_TRUE(settings.SaveProgramState(map, nullptr));
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_DOCUMENTS_DIR", home.path() + "/documents");
        env.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
        return env;
    }

    void Start(QProcess& process, const QStringList& arguments) const {
        process.setProcessEnvironment(Environment());
        process.setWorkingDirectory(home.path());
        process.start(ONDRIX_BIN_DIR "/ondrix", arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    // Runs the program until it has shown the amplifier's state and saved
    // its window as an image; what it showed, one line per item.
    QString Screenshot(const QString& image) const {
        QProcess process;
        Start(process, {"--screenshot", image});
        // Generous: only a hung program takes this long.
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir home;
};

TEST_F(Program, FirstInstanceMonitorsTheAmplifier) {
    const QString shown = Screenshot(home.path() + "/first.png");
    EXPECT_TRUE(shown.contains("panel: Hardware")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("power: Power ON")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("mode: Mode | 4 | Frequency 2048 Hz | | 232 Pin channels"))
        << shown.toStdString();

    const QImage image(home.path() + "/first.png");
    ASSERT_FALSE(image.isNull());
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) & 0xFFFFFF);
    }
    // The simulator gives channel c the offset class c % 5: all five colours
    // show on the switched-on channels, and the power pane is green.
    const ProgramSettings defaults;
    for (const uint32_t bgr : {defaults.OffsColor1, defaults.OffsColor2, defaults.OffsColor3,
                               defaults.OffsColor4, defaults.OffsColor5}) {
        EXPECT_TRUE(colours.count(FromBgr(bgr).rgb() & 0xFFFFFF)) << std::hex << bgr;
    }
    EXPECT_TRUE(colours.count(QColor(0, 255, 100).rgb() & 0xFFFFFF));
}

TEST_F(Program, SecondInstanceRunsWithoutHardware) {
    QProcess first;
    Start(first, {});
    // Wait until the first instance holds the lock.
    const std::string runtime = (home.path() + "/runtime").toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(!InstanceLock(InstanceLock::kProgramLockName, runtime).Acquire(),
                             60000);

    const QString shown = Screenshot(home.path() + "/second.png");
    EXPECT_TRUE(shown.contains("panel: NoHard")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Only first instance")) << shown.toStdString();

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(60000));
    // With the first gone, a new instance gets the amplifier again.
    EXPECT_TRUE(Screenshot(home.path() + "/third.png").contains("panel: Hardware"));
}

}  // namespace
}  // namespace ondrix
