// The help pages are found beside the program in the build tree and in the
// shared data folder once installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "shell/HelpPages.h"

namespace ondrix {
namespace {

void WritePage(const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile page(folder + "/index.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
}

struct Layout {
    const char* name;
    bool beside;
    bool installed;
    bool expectInstalled;
};

TEST(HelpPages, IndexIsTakenBesideTheProgramFirstThenFromTheInstalledFolder) {
    const Layout layouts[] = {
        {"build tree", true, false, false},
        {"installed", false, true, true},
        {"both", true, true, false},
        {"neither: the path beside is shown", false, false, false},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString program = root.path() + "/" + ONDRIX_INSTALL_PRIVATEDIR;
        ASSERT_TRUE(QDir().mkpath(program));
        const QString installed =
            QDir::cleanPath(program + "/" + HelpPages::kInstalledFolder) + "/index.html";
        if (layout.beside) WritePage(program + "/help");
        if (layout.installed) WritePage(QFileInfo(installed).path());

        const QString expected = layout.expectInstalled ? installed : program + "/help/index.html";
        EXPECT_EQ(HelpPages::IndexPath(program).toStdString(), expected.toStdString());
    }
}

// The folder the program looks in is the one the install rules fill.
TEST(HelpPages, InstalledFolderIsWhereTheInstallPutsThePages) {
    const QString prefix = "/prefix/";
    EXPECT_EQ(
        QDir::cleanPath(prefix + ONDRIX_INSTALL_PRIVATEDIR + "/" + HelpPages::kInstalledFolder)
            .toStdString(),
        QDir::cleanPath(prefix + ONDRIX_INSTALL_HELPDIR).toStdString());
}

}  // namespace
}  // namespace ondrix
