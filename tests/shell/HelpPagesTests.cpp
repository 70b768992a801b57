// The help pages are found beside the program in the build tree and in the
// shared data folder once installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

// Every page, picture and anchor the shipped guide links to is shipped with
// it: a renamed picture or page shows as a broken link only to the operator.
TEST(HelpPages, EveryLinkOfTheShippedGuideResolves) {
    const QDir help(ONDRIX_HELP_SOURCE_DIR);
    const QStringList pages = help.entryList({"*.html"}, QDir::Files);
    ASSERT_TRUE(pages.contains("index.html"));
    const QRegularExpression link(R"re((?:href|src)="([^"]*)")re");
    for (const QString& page : pages) {
        QFile file(help.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (target.contains("://")) continue;
            SCOPED_TRACE(page.toStdString() + " -> " + target.toStdString());
            const QString path = target.section('#', 0, 0);
            const QString anchor = target.section('#', 1);
            const QString resolved = path.isEmpty() ? help.filePath(page) : help.filePath(path);
            ASSERT_TRUE(QFileInfo::exists(resolved));
            if (!anchor.isEmpty()) {
                QFile linked(resolved);
                ASSERT_TRUE(linked.open(QIODevice::ReadOnly));
                EXPECT_TRUE(QString::fromUtf8(linked.readAll()).contains("id=\"" + anchor + "\""));
            }
        }
    }
}

}  // namespace
}  // namespace ondrix
