// The settings sheet as the operator uses it: its life with the main window,
// the General page's folder rules, the acquisition page's numbers and bit
// rows, the Streaming page, and the key-capture edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/ControlServer.h"
#include "engine/AmplifierDriver.h"
#include "qt/QtUserPrompt.h"
#include "recording/NewFileDialogs.h"
#include "settings/ProgramSettings.h"
#include "shell/AcquisitionPage.h"
#include "shell/CMainFrame.h"
#include "shell/CommandId.h"
#include "shell/GeneralPage.h"
#include "shell/RemoteControlPage.h"
#include "shell/SettingsSheet.h"
#include "shell/SettingsTexts.h"
#include "shell/StreamingPage.h"
#include "support/FileText.h"
#include "support/FrameFixture.h"
#include "support/ScopedHome.h"
#include "support/SessionInternals.h"
#include "support/SimLibrary.h"
#include "support/TestDoubles.h"
#include "support/WaitUntil.h"
#include "widgets/KeyCaptureEdit.h"

namespace ondrix {
namespace {

using test::ScopedHome;
using test::ScriptedPrompt;
using test::SimLibrary;
using test::Texts;

// Each test gets a main window on the simulator with an existing data folder under the temporary
// home, the first sixteen channels switched on and three cycles ticked before the channel list is
// rebuilt. Go can then be run at once, and an Apply that keeps the folder raises no question.
class Sheet : public test::FrameFixture {
  protected:
    // The configuration file is written empty before the frame opens, and dialogs is handed over
    // before OpenFrame. The data folder is created before it is stored, so only tests that type
    // another folder meet the General page's "does not exist" question.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath("documents/Ondx");
        test::WriteText(ConfigPath(), "");
        BindSimulator();
        // dialogs is a member of this fixture, so the pointer stays valid for the whole test.
        fileDialogs = &dialogs;
        OpenFrame();
        QDir(home.path()).mkpath("data");
        Settings().Folder = (home.path() + "/data").toStdString();
        // Channels 0 to 15 are marked on in the session's map; the Layout rebuild comes after the
        // ticks, so the list is built from a window that has already read the amplifier.
        for (int i = 0; i < 16; ++i) frame->Session().ChannelStateMap()[i] = 255;
        Tick(3);
        frame->Session().RebuildChannelList(ListChange::Layout);
    }

    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void. The
    // command shows the one sheet the frame keeps, so later calls return the same object the first
    // one did.
    SettingsSheet& OpenSheet() {
        EXPECT_TRUE(frame->RunCommand(kCmdSettings));
        EXPECT_NE(frame->Sheet(), nullptr);
        return *frame->Sheet();
    }
    // Pages are looked up by tab index, 0 General and 1 Acquisition. qobject_cast gives null for a
    // page not built yet or of another type.
    GeneralPage* General() { return qobject_cast<GeneralPage*>(frame->Sheet()->Page(0)); }
    // Page 1 exists only once it has been selected, so callers select it, or reopen a sheet left
    // on it, before using this.
    AcquisitionPage* Acquisition() {
        return qobject_cast<AcquisitionPage*>(frame->Sheet()->Page(1));
    }
    // The sixth tab, "Streaming" in the caption list of the first test.
    static constexpr int kStreamingIndex = 5;
    // Selecting comes first because a page is built only when it is first shown.
    StreamingPage* Streaming() {
        frame->Sheet()->SelectPage(kStreamingIndex);
        return qobject_cast<StreamingPage*>(frame->Sheet()->Page(kStreamingIndex));
    }

    // The folder browser answers with what the test chose.
    test::AnsweredFileDialogs dialogs;
};

// The sheet is modeless, yet the main window is disabled while it shows. Only page 0 exists until
// another tab is chosen.
TEST_F(Sheet, OpensModelessOverADisabledMainWindowAndHidesOnEveryClose) {
    SettingsSheet& sheet = OpenSheet();
    EXPECT_EQ(sheet.windowTitle(), "Ondrix Options");
    EXPECT_FALSE(sheet.isModal());
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(sheet.isEnabled());
    EXPECT_FALSE(frame->isEnabled());
    EXPECT_EQ(sheet.CurrentIndex(), 0);
    // Only the page shown so far is built.
    EXPECT_NE(sheet.Page(0), nullptr);
    EXPECT_EQ(sheet.Page(1), nullptr);
    EXPECT_EQ(sheet.Page(0)->Caption(), "General and Windows settings");
    // The seven tabs, in order, with the program's own texts.
    const char* const captions[] = {"General and Windows settings",
                                    "Trigger and Acquшsition",
                                    "Colors",
                                    "Trigger View",
                                    "Offset to colors mapping",
                                    "Streaming",
                                    "Remote control"};
    // Each tab is selected in turn, which builds its page; its tab text and page caption must both
    // match the list.
    ASSERT_EQ(sheet.PageCount(), 7);
    auto* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(tabs->tabText(i).toStdString(), captions[i]) << i;
        sheet.SelectPage(i);
        ASSERT_NE(sheet.Page(i), nullptr) << i;
        EXPECT_EQ(sheet.Page(i)->Caption().toStdString(), captions[i]) << i;
    }
    // Left on page 0 again, since a hidden sheet reopens on the page it was left on (see the
    // second-Settings-command test).
    sheet.SelectPage(0);

    // Captureless lambdas convert to the plain function pointer, so the three ways of closing fit
    // one table.
    struct Closing {
        const char* how;
        void (*close)(SettingsSheet&);
    };
    const Closing closings[] = {
        {"OK", [](SettingsSheet& s) { s.accept(); }},
        {"Cancel", [](SettingsSheet& s) { s.reject(); }},
        {"Close", [](SettingsSheet& s) { s.close(); }},
    };
    // On the first round, before is the sheet opened above. Each closing must hide that same
    // object and enable the main window again, never replace it.
    for (const Closing& closing : closings) {
        SettingsSheet* before = frame->Sheet();
        OpenSheet();
        closing.close(*frame->Sheet());
        EXPECT_FALSE(frame->Sheet()->isVisible()) << closing.how;
        EXPECT_TRUE(frame->isEnabled()) << closing.how;
        EXPECT_EQ(frame->Sheet(), before) << closing.how << ": hidden, never destroyed";
    }
}

// Exit, unlike the three closings above, destroys the sheet. processEvents lets what the close
// posted run before the checks.
TEST_F(Sheet, ExitDestroysTheSheetAndLeavesNoWindowDisabled) {
    OpenSheet();
    frame->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->Closed());
    EXPECT_EQ(frame->Sheet(), nullptr);
    EXPECT_TRUE(frame->isEnabled());
}

// A message of the acquisition comes while the sheet has the main window
// disabled: its box must still take the operator's click.
TEST_F(Sheet, AMessageBoxOverTheDisabledMainWindowCanBeAnswered) {
    // The zero-delay timer is queued before Show. It runs inside the box's own event loop, records
    // whether the topmost modal box is enabled and closes it so Show returns. With no modal box
    // up, enabled stays empty and the ASSERT fails.
    OpenSheet();
    ASSERT_FALSE(frame->isEnabled());
    QtUserPrompt framePrompt(frame.get());
    std::optional<bool> enabled;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) return;
        enabled = box->isEnabled();
        box->close();
    });
    framePrompt.Show("Stopped.", "", PromptIcon::None);
    ASSERT_TRUE(enabled.has_value());
    EXPECT_TRUE(*enabled);
}

// A first round trip to page 1 and back leaves page 0 while the folder is still valid. The box is
// clicked only if unchecked, so it ends checked whatever its stored state was.
TEST_F(Sheet, OkWithAnEmptyDataFolderStaysOnTheGeneralPage) {
    SettingsSheet& sheet = OpenSheet();
    GeneralPage* general = General();
    ASSERT_NE(general, nullptr);
    sheet.SelectPage(1);
    sheet.SelectPage(0);
    if (!general->FileFolderBox()->isChecked()) general->FileFolderBox()->click();
    general->FolderEdit()->clear();
    // The refusal on leaving gives the first of the two messages; OK gives the second, and both
    // leave the sheet on page 0.
    sheet.SelectPage(1);  // leaving runs the same check
    EXPECT_EQ(sheet.CurrentIndex(), 0);
    sheet.accept();
    EXPECT_EQ(Texts(prompt.Shown()), (std::vector<std::string>{"You must select data folder.",
                                                               "You must select data folder."}));
    EXPECT_EQ(prompt.Shown().back().caption, "");
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.CurrentIndex(), 0);
    // The main window stays disabled because the refused OK keeps the sheet shown.
    EXPECT_FALSE(frame->isEnabled());
}

// blocker is a plain file, so no folder can be made beneath it. Each case asks exactly one Yes/No
// question, and only the refusal case adds a message.
TEST_F(Sheet, AMissingDataFolderIsCreatedOnlyWhenTheOperatorSaysYes) {
    const QString blocker = home.path() + "/a-file";
    test::WriteText(blocker.toStdString(), "x");
    struct Case {
        const char* situation;
        QString folder;
        PromptAnswer answer;
        bool accepted, exists;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"No keeps it missing", home.path() + "/later/data", PromptAnswer::No, true, false, {}},
        {"Yes creates every missing parent",
         home.path() + "/new/deep/data",
         PromptAnswer::Yes,
         true,
         true,
         {}},
        {"Yes under a file fails",
         blocker + "/data",
         PromptAnswer::Yes,
         false,
         false,
         {("Can't create directory\n \"" + blocker + "/data\".").toStdString()}},
    };
    // One sheet serves all three cases, with the folder box forced on once.
    OpenSheet();
    GeneralPage* general = General();
    if (!general->FileFolderBox()->isChecked()) general->FileFolderBox()->click();
    for (const Case& c : cases) {
        // Cleared per case, so the counts below are that case's alone.
        prompt.Clear();
        prompt.answers = {c.answer};
        general->FolderEdit()->setText(c.folder);
        // Worked through: No returns true and leaves the folder missing; Yes returns true and
        // creates every missing parent; Yes under the file returns false and shows "Can't create
        // directory".
        EXPECT_EQ(frame->Sheet()->ApplyPages(), c.accepted) << c.situation;
        ASSERT_EQ(prompt.Asked().size(), 1u) << c.situation;
        EXPECT_EQ(prompt.Asked()[0].text,
                  ("Directory " + c.folder + " does not exist.\n   Create it?").toStdString());
        EXPECT_EQ(prompt.Asked()[0].caption, "no directory");
        EXPECT_EQ(prompt.Asked()[0].buttons, PromptButtons::YesNo);
        EXPECT_EQ(QFileInfo(c.folder).isDir(), c.exists) << c.situation;
        EXPECT_EQ(Texts(prompt.Shown()), c.shown) << c.situation;
        // The typed folder is stored in all three cases, including the refused one.
        EXPECT_EQ(Settings().Folder, c.folder.toStdString()) << c.situation;
    }
}

// The two boxes write the settings on the click itself, before any Apply. Unchecking the
// file-folder box greys the folder edit, Browse and both sub-folder boxes.
TEST_F(Sheet, GeneralControlsFollowTheirBoxesAndBrowseTakesTheFolderAtOnce) {
    OpenSheet();
    GeneralPage* general = General();
    if (!general->FileFolderBox()->isChecked()) general->FileFolderBox()->click();
    general->FileFolderBox()->click();
    EXPECT_EQ(Settings().FileFolder, 0);
    for (QWidget* w : {static_cast<QWidget*>(general->FolderEdit()),
                       static_cast<QWidget*>(general->BrowseButton()),
                       static_cast<QWidget*>(general->ExpSubFolderBox()),
                       static_cast<QWidget*>(general->SubjSubFolderBox())}) {
        EXPECT_FALSE(w->isEnabled());
    }
    general->FileFolderBox()->click();
    EXPECT_EQ(Settings().FileFolder, 1);
    EXPECT_TRUE(general->BrowseButton()->isEnabled());

    // Forced checked, then clicked off: WinLoad becomes 0 and the Individual button greys.
    if (!general->WinLoadBox()->isChecked()) general->WinLoadBox()->click();
    general->WinLoadBox()->click();
    EXPECT_EQ(Settings().WinLoad, 0);
    EXPECT_FALSE(general->IndividualButton()->isEnabled());

    const QString chosen = home.path() + "/chosen";
    dialogs.browse = chosen.toStdString();
    // Apply is disabled first, so its enabling afterwards shows that Browse counts as a change.
    frame->Sheet()->ApplyButton()->setEnabled(false);
    general->BrowseButton()->click();
    EXPECT_EQ(dialogs.browseTitles, std::vector<std::string>{"Select folder for data storage"});
    // The chosen folder is stored at once and put in the edit, without OK or Apply.
    EXPECT_EQ(Settings().Folder, chosen.toStdString());
    EXPECT_EQ(general->FolderEdit()->text(), chosen);
    EXPECT_TRUE(frame->Sheet()->ApplyButton()->isEnabled());
}

// The sheet is closed before RecordingFileState changes, so the reopened pages read the new value.
// The test name ties 3 to a file holding records.
TEST_F(Sheet, PlusFormatIsFixedOnceTheFileHoldsRecords) {
    OpenSheet();
    EXPECT_TRUE(General()->BdfPlusBox()->isEnabled());
    frame->Sheet()->reject();
    Settings().RecordingFileState = 3;
    OpenSheet();
    EXPECT_FALSE(General()->BdfPlusBox()->isEnabled());
    // Record length on page 1 is fixed under the same state as the plus-format box.
    frame->Sheet()->SelectPage(1);
    EXPECT_FALSE(Acquisition()->Field(AcqField::RecordLength)->isEnabled());
    Settings().RecordingFileState = 0;
    // Reselecting page 0 re-enables the box, so the rule is checked on each page selection, not
    // only on opening.
    frame->Sheet()->SelectPage(0);
    EXPECT_TRUE(General()->BdfPlusBox()->isEnabled());
}

// sheet stays a valid reference across the reopen because closing only hides the sheet.
TEST_F(Sheet, ASecondSettingsCommandShowsThePageLeftLastUnchanged) {
    SettingsSheet& sheet = OpenSheet();
    sheet.SelectPage(1);
    Acquisition()->TriggeredButton()->click();
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    // Cancel leaves AcqMode at its stored 0, though the page changed it.
    sheet.reject();
    EXPECT_EQ(Settings().AcqAndTrig.AcqMode, 0) << "Cancel stores nothing";
    OpenSheet();
    // The reopened sheet shows page 1 with the triggered choice still checked, yet Apply is off.
    // The unsaved change is kept on the page but no longer counted as pending.
    EXPECT_EQ(sheet.CurrentIndex(), 1);
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    EXPECT_TRUE(Acquisition()->TriggeredButton()->isChecked()) << "the page as it was left";
}

// TrigIdleTime is changed in the settings directly, not through a page, so the saved file shows
// that Save now writes the settings themselves.
TEST_F(Sheet, SaveProgramSettingsNowWritesTheFileAndTellsTheOutcome) {
    OpenSheet();
    Settings().AcqAndTrig.TrigIdleTime = 777;
    General()->SaveNowButton()->click();
    EXPECT_NE(test::ReadText(ConfigPath()).find("TrigIdleTime=777"), std::string::npos);
    ASSERT_EQ(prompt.Shown().size(), 1u);
    EXPECT_EQ(prompt.Shown()[0].text, "Program settings saved to\n" + ConfigPath());

    prompt.Clear();
    const std::string kept = Settings().ConfigPath;
    // A path in a folder that does not exist makes the save fail.
    Settings().ConfigPath = home.path().toStdString() + "/no/such/folder/Ondrix.cfg";
    General()->SaveNowButton()->click();
    // Restored straight after the click and before the asserts, so a failing ASSERT cannot leave
    // the fixture pointing at the bad path.
    Settings().ConfigPath = kept;
    ASSERT_EQ(prompt.Shown().size(), 1u);
    EXPECT_NE(prompt.Shown()[0].text.find("no/such/folder"), std::string::npos)
        << prompt.Shown()[0].text;
    EXPECT_EQ(prompt.Shown()[0].text.find("saved to"), std::string::npos);
}

// The first part leaves the triggered choice unsaved on page 1, which the final Apply stores.
TEST_F(Sheet, TheAcquisitionPageCannotBeUsedWhileAcquisitionRuns) {
    SettingsSheet& sheet = OpenSheet();
    sheet.SelectPage(1);
    Acquisition()->TriggeredButton()->click();
    sheet.reject();

    ASSERT_TRUE(frame->RunCommand(kCmdGo));
    ASSERT_TRUE(Running());
    // The sheet reopens on page 1, so the acquisition page already exists here.
    OpenSheet();
    EXPECT_FALSE(Acquisition()->isEnabled());
    EXPECT_TRUE(General()->isEnabled());
    sheet.accept();
    EXPECT_FALSE(sheet.isVisible());
    // OK while running hides the sheet but stores nothing from the greyed page.
    EXPECT_EQ(Settings().AcqAndTrig.AcqMode, 0) << "the running acquisition's settings stay";
    Stop();

    // Stopped and started while the sheet is shown.
    OpenSheet();
    // Refreshing the command states is what brings the page back after the earlier Stop.
    frame->UpdateCommandStates();
    EXPECT_TRUE(Acquisition()->isEnabled());
    // Go and Stop while the sheet shows grey and ungrey the page at once.
    ASSERT_TRUE(frame->RunCommand(kCmdGo));
    EXPECT_FALSE(Acquisition()->isEnabled());
    EXPECT_TRUE(General()->isEnabled());
    Stop();
    EXPECT_TRUE(Acquisition()->isEnabled());
    sheet.accept();
    // The triggered choice, kept on the page since the earlier Cancel, is stored now that the page
    // is usable.
    EXPECT_EQ(Settings().AcqAndTrig.AcqMode, 1) << "kept on the page for the next Apply";
}

// What the sheet stores reaches the program's settings file; a running
// acquisition leaves the page usable, since the stream's own settings wait
// for the next Go.
TEST_F(Sheet, TheStreamingPageStoresTheStreamSettingsEvenWhileRunning) {
    // Known starting values, so the page's first view can be checked. Go runs before the sheet
    // opens.
    Settings().LslOutlet = 0;
    Settings().LslName = "Ondrix";
    Settings().LslScope = 0;
    Settings().LslMarkers = "";
    ASSERT_TRUE(frame->RunCommand(kCmdGo));
    OpenSheet();
    StreamingPage* page = Streaming();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(page->PublishBox()->isChecked());
    EXPECT_EQ(page->NameEdit()->text(), "Ondrix");
    EXPECT_EQ(page->ScopeBox()->currentText(), "This machine");
    EXPECT_EQ(page->MarkersEdit()->text(), "");

    // Publishing alone enables Apply. The scope box's index is stored as LslScope, so index 2
    // becomes 2.
    page->PublishBox()->click();
    EXPECT_TRUE(frame->Sheet()->ApplyButton()->isEnabled());
    page->NameEdit()->setText("Lab3");
    page->ScopeBox()->setCurrentIndex(2);
    page->MarkersEdit()->setText("name='MyStimuli'");
    frame->Sheet()->accept();
    EXPECT_FALSE(frame->Sheet()->isVisible());
    EXPECT_EQ(Settings().LslOutlet, 1);
    EXPECT_EQ(Settings().LslName, "Lab3");
    EXPECT_EQ(Settings().LslScope, 2);
    EXPECT_EQ(Settings().LslMarkers, "name='MyStimuli'");
    // A running acquisition brings no message; the stream settings are just stored.
    EXPECT_TRUE(prompt.Shown().empty());
    Stop();

    // Written after Stop. The four stream settings land in the file under their own section.
    ASSERT_TRUE(frame->Configuration().SaveSettingsNow().Saved());
    const std::string saved = test::ReadText(ConfigPath());
    for (const char* line : {"[Streaming]", "LslOutlet=1", "LslName=Lab3", "LslScope=2",
                             "LslMarkers=name='MyStimuli'"}) {
        EXPECT_NE(saved.find(line), std::string::npos) << line;
    }
}

// A name or query the page refuses keeps the sheet open on it, on OK as on
// leaving the page, and stores nothing.
TEST_F(Sheet, TheStreamingPageKeepsTheSheetOpenOnARefusedField) {
    // Both cases hold a field the page refuses: a name with a control character, or a query whose
    // quote is never closed.
    Settings().LslName = "Ondrix";
    Settings().LslMarkers = "";
    struct Case {
        const char* field;
        QString name, query;
    };
    const Case cases[] = {
        {"name", "Lab	3", ""},
        {"query", "Lab3", "type='Markers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        prompt.Clear();
        OpenSheet();
        StreamingPage* page = Streaming();
        ASSERT_NE(page, nullptr);
        page->NameEdit()->setText(c.name);
        page->MarkersEdit()->setText(c.query);
        // Leaving the page is refused, so the index stays on Streaming. OK is refused too, which
        // makes the two messages counted below.
        frame->Sheet()->SelectPage(0);
        EXPECT_EQ(frame->Sheet()->CurrentIndex(), kStreamingIndex);
        frame->Sheet()->accept();
        EXPECT_TRUE(frame->Sheet()->isVisible());
        EXPECT_EQ(frame->Sheet()->CurrentIndex(), kStreamingIndex);
        EXPECT_EQ(prompt.Shown().size(), 2u);
        // Neither refusal touched the stored name or markers.
        EXPECT_EQ(Settings().LslName, "Ondrix");
        EXPECT_EQ(Settings().LslMarkers, "");
        // Set right, it goes through.
        page->NameEdit()->setText("Lab3");
        page->MarkersEdit()->setText("");
        frame->Sheet()->accept();
        EXPECT_FALSE(frame->Sheet()->isVisible());
        EXPECT_EQ(Settings().LslName, "Lab3");
        // Reset so the next case starts from the same stored name.
        Settings().LslName = "Ondrix";
    }
}

// ---- the Remote control page on its own ---------------------------------------

// What the page stores at Apply: a wider address only with a token, and of
// the token only its digest; a refusal says why and stores nothing.
TEST(RemoteControlPage, StoresItsSettingsAndOfTheTokenOnlyItsDigest) {
    // message holds the expected refusal text; when it is empty the case must store. Each case
    // starts from fresh settings, whose defaults are off and 127.0.0.1.
    struct Case {
        const char* situation;
        bool enable;
        QString address;
        int port;
        bool newToken;
        std::string message;  // empty: stored
    };
    const Case cases[] = {
        {"this machine", true, "127.0.0.1", 9000, false, ""},
        {"any free port", true, " 127.0.0.2 ", 0, false, ""},
        {"wider without a token", true, "10.0.0.5", 8765, false, SettingsTexts::kRemoteTokenNeeded},
        {"wider with a token", true, "10.0.0.5", 8765, true, ""},
        {"off needs no token", false, "10.0.0.5", 8765, false, ""},
        {"no address", false, "localhost", 8765, false,
         "\"localhost\" is not an IPv4 address such as 127.0.0.1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        ProgramSettings settings;
        ScriptedPrompt prompt;
        // Counts the page's change callback: once per storing Apply, never on a refusal.
        int changed = 0;
        RemoteControlPage page(settings, prompt, [&] { ++changed; });
        page.show();
        EXPECT_EQ(page.TokenEdit()->placeholderText(), SettingsTexts::kRemoteTokenNone);
        page.EnableBox()->setChecked(c.enable);
        page.AddressEdit()->setText(c.address);
        page.PortBox()->setValue(c.port);
        // The button fills the token edit, whose text is the token the settings must hold only as
        // a digest.
        if (c.newToken) page.NewTokenButton()->click();
        const bool applied = page.Apply();
        EXPECT_EQ(applied, c.message.empty());
        if (!applied) {
            EXPECT_EQ(prompt.ShownTexts(), (std::vector<std::string>{c.message}));
            EXPECT_EQ(settings.ControlEnabled, 0);
            EXPECT_EQ(settings.ControlAddress, "127.0.0.1");
            EXPECT_EQ(changed, 0);
            continue;
        }
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(settings.ControlEnabled, c.enable ? 1 : 0);
        EXPECT_EQ(settings.ControlAddress, c.address.trimmed().toStdString());
        EXPECT_EQ(settings.ControlPort, c.port);
        const std::string token = page.TokenEdit()->text().toStdString();
        EXPECT_EQ(token.empty(), !c.newToken);
        // Without a new token the digest is stored empty.
        EXPECT_EQ(settings.ControlTokenHash, c.newToken ? ControlConfig::HashOf(token) : "");
        // Shown again, the token is not: only that one is set.
        RemoteControlPage again(settings, prompt, {});
        EXPECT_TRUE(again.TokenEdit()->text().isEmpty());
        EXPECT_EQ(again.TokenEdit()->placeholderText(),
                  c.newToken ? SettingsTexts::kRemoteTokenSet : SettingsTexts::kRemoteTokenNone);
    }
}

// ---- the Streaming page on its own -------------------------------------------

class StreamingPageTest : public testing::Test {
  protected:
    // Shown, because isVisible stays false for widgets whose window is not shown, and the scope
    // note is checked that way.
    std::unique_ptr<StreamingPage> Make() {
        auto page = std::make_unique<StreamingPage>(settings, prompt, [this] { ++followed; });
        page->show();
        return page;
    }
    ProgramSettings settings;
    ScriptedPrompt prompt;
    // Incremented by the page's callback.
    int followed = 0;  // calls that asked the session to follow the settings
};

// Stored scopes 0, 1 and 2 show as "This machine", "Local link" and "Site". The note shows only
// for the two wider scopes, though its text is the same for all three.
TEST_F(StreamingPageTest, ShowsTheStoredSettingsAndTheScopeNoteForWiderScopes) {
    settings.LslOutlet = 1;
    settings.LslName = "Lab3";
    settings.LslMarkers = "type='Markers'";
    const struct {
        int32_t stored;
        const char* shown;
        bool note;
    } scopes[] = {{0, "This machine", false}, {1, "Local link", true}, {2, "Site", true}};
    for (const auto& scope : scopes) {
        SCOPED_TRACE(scope.shown);
        settings.LslScope = scope.stored;
        auto page = Make();
        EXPECT_TRUE(page->PublishBox()->isChecked());
        EXPECT_EQ(page->NameEdit()->text(), "Lab3");
        EXPECT_EQ(page->ScopeBox()->currentText(), scope.shown);
        EXPECT_EQ(page->MarkersEdit()->text(), "type='Markers'");
        EXPECT_EQ(page->ScopeNote()->isVisible(), scope.note);
        EXPECT_NE(page->ScopeNote()->text().indexOf("every network interface"), -1);
    }
    // The note follows the scope box at once, before any Apply, and nothing is followed until
    // then.
    auto page = Make();
    page->ScopeBox()->setCurrentIndex(1);
    EXPECT_TRUE(page->ScopeNote()->isVisible());
    page->ScopeBox()->setCurrentIndex(0);
    EXPECT_FALSE(page->ScopeNote()->isVisible());
    EXPECT_EQ(followed, 0) << "nothing is followed before Apply";
}

// The name and query rules are checked through both Leave and Apply, against stored values that
// must survive every refusal.
TEST_F(StreamingPageTest, RefusesNamesWithControlCharactersAndQueriesItCannotFollow) {
    const std::string badName =
        "The stream name holds a control character (a tab, a line break or the like).\n"
        "Type the name again without it.";
    auto badQuery = [](const std::string& query) {
        return "\"" + query +
               "\" is not a query of marker streams the program can follow.\n"
               "Write it like  type='Markers'  or  name='MyStimuli'  (and, or, not() and "
               "parentheses join them).";
    };
    struct Case {
        QString name, query;
        std::string storedName, storedQuery;  // empty message: stored
        std::string message;
    };
    // A blank name stores "Ondrix", and surrounding blanks are trimmed from both fields. The 0x85
    // character is dropped as a blank at the end but refused inside a name. Queries join terms
    // with and, or, not() and starts-with().
    const Case cases[] = {
        {"", "", "Ondrix", "", ""},
        {"   ", "   ", "Ondrix", "", ""},
        {"  Lab 3 ", " type='Markers' ", "Lab 3", "type='Markers'", ""},
        {QString("Lab") + QChar(0x85), "", "Lab", "", ""},  // a blank at the end, dropped
        {"Électro-ψ", "name='MyStimuli' or type='Markers'", "Électro-ψ",
         "name='MyStimuli' or type='Markers'", ""},
        {"Lab", "starts-with(name, 'Stim') and not(type='EEG')", "Lab",
         "starts-with(name, 'Stim') and not(type='EEG')", ""},
        {"Lab\t3", "", "", "", badName},
        {"Lab\n3", "", "", "", badName},
        {QString("La") + QChar(0x7f) + "b", "", "", "", badName},
        {QString("La") + QChar(0x85) + "b", "", "", "", badName},
        {QString("La") + QChar(0x2028) + "b", "", "", "", badName},
        {"Lab", "type='Markers", "", "", badQuery("type='Markers")},
        {"Lab", "type=", "", "", badQuery("type=")},
        {"Lab", "unknown(name)", "", "", badQuery("unknown(name)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " | " + c.query.toStdString());
        // Reset per case so a refusal can be seen to keep "Before".
        settings.LslName = "Before";
        settings.LslMarkers = "name='Before'";
        prompt.Clear();
        followed = 0;
        auto page = Make();
        page->NameEdit()->setText(c.name);
        page->MarkersEdit()->setText(c.query);
        // Both are asked and must agree. A refusal therefore shows its message twice, once for
        // each call, with the caption "Streaming".
        const bool leave = page->Leave();
        const bool applied = page->Apply();
        EXPECT_EQ(leave, applied);
        if (c.message.empty()) {
            EXPECT_TRUE(applied);
            EXPECT_EQ(settings.LslName, c.storedName);
            EXPECT_EQ(settings.LslMarkers, c.storedQuery);
            // The edit is rewritten with what was stored, trimmed or defaulted.
            EXPECT_EQ(page->NameEdit()->text().toStdString(), c.storedName) << "shown as stored";
            EXPECT_TRUE(prompt.Shown().empty());
            EXPECT_EQ(followed, 1);
        } else {
            EXPECT_FALSE(applied);
            EXPECT_EQ(settings.LslName, "Before");
            EXPECT_EQ(settings.LslMarkers, "name='Before'");
            EXPECT_EQ(Texts(prompt.Shown()), (std::vector<std::string>{c.message, c.message}));
            EXPECT_EQ(prompt.Shown().back().caption, "Streaming");
            EXPECT_EQ(followed, 0);
        }
    }
}

// The session is asked to follow the settings after an Apply that changed
// one of them, and only then.
TEST_F(StreamingPageTest, AsksTheSessionToFollowOnlyWhatChanged) {
    // One page serves all steps, so each Apply compares with what the one before stored, and
    // followed is counted in all.
    auto page = Make();
    struct Step {
        const char* edit;
        std::function<void(StreamingPage&)> make;
        int followed;  // in all, after its Apply
    };
    // " Lab3 " trims to the stored "Lab3", so nothing is followed. Clearing the query is a change
    // and is followed.
    const Step steps[] = {
        {"nothing", [](StreamingPage&) {}, 0},
        {"publish", [](StreamingPage& p) { p.PublishBox()->click(); }, 1},
        {"again nothing", [](StreamingPage&) {}, 1},
        {"name", [](StreamingPage& p) { p.NameEdit()->setText("Lab3"); }, 2},
        {"the same name with blanks", [](StreamingPage& p) { p.NameEdit()->setText(" Lab3 "); }, 2},
        {"scope", [](StreamingPage& p) { p.ScopeBox()->setCurrentIndex(1); }, 3},
        {"query", [](StreamingPage& p) { p.MarkersEdit()->setText("type='Markers'"); }, 4},
        {"query cleared", [](StreamingPage& p) { p.MarkersEdit()->clear(); }, 5},
    };
    for (const Step& step : steps) {
        step.make(*page);
        ASSERT_TRUE(page->Apply()) << step.edit;
        EXPECT_EQ(followed, step.followed) << step.edit;
    }
    // The publish click turned the outlet on; the cleared query is stored empty.
    EXPECT_EQ(settings.LslOutlet, 1);
    EXPECT_EQ(settings.LslName, "Lab3");
    EXPECT_EQ(settings.LslScope, 1);
    EXPECT_EQ(settings.LslMarkers, "");
}

// ---- the acquisition page on its own ------------------------------------------

class AcquisitionPageTest : public testing::Test {
  protected:
    // The page is shown so that its rows' visibility reads as the operator would see it.
    std::unique_ptr<AcquisitionPage> Make() {
        auto page = std::make_unique<AcquisitionPage>(settings);
        page->show();
        return page;
    }
    // Return makes the page take the typed text the way the operator finishes a field.
    static void Enter(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The focus-out is sent straight to the edit, so it counts as leaving the field without real
    // focus having to move.
    static void LeaveField(QLineEdit* edit) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    }
    // Bit i of the mask is box i of the row. Boxes 0 and 3 checked give 1 | 8 = 9.
    static uint16_t Checked(const AcquisitionPage& page, AcquisitionPage::Row row) {
        uint16_t mask = 0;
        for (int bit = 0; bit < AcquisitionPage::kBits; ++bit) {
            if (page.BitBox(row, bit)->isChecked()) mask |= static_cast<uint16_t>(1u << bit);
        }
        return mask;
    }
    ProgramSettings settings;
};

// Triggered mode, so the pre- and post-trigger fields are in use. Post follows as length minus
// pre: 500 − 200 = 300.
TEST_F(AcquisitionPageTest, KeepsPreAndPostTriggerWithinTheRecordLength) {
    settings.AcqAndTrig.AcqMode = 1;
    auto page = Make();
    QLineEdit* length = page->Field(AcqField::RecordLength);
    QLineEdit* pre = page->Field(AcqField::PreTrigger);
    QLineEdit* post = page->Field(AcqField::PostTrigger);
    Enter(length, "500");
    Enter(pre, "200");
    EXPECT_EQ(post->text(), "300");
    // 600 exceeds the 500-sample length, so leaving the field restores 300, and the other two
    // fields keep their values.
    post->setText("600");
    LeaveField(post);
    EXPECT_EQ(post->text(), "300") << "beyond the length: the previous value comes back";
    EXPECT_EQ(pre->text(), "200");
    EXPECT_EQ(length->text(), "500");
    ASSERT_TRUE(page->Apply());
    EXPECT_EQ(settings.AcqAndTrig.FrameLen, 500);
    EXPECT_EQ(settings.AcqAndTrig.PreTrig, 200);
    EXPECT_EQ(settings.AcqAndTrig.PostTrig, 300);

    // A field left with no number refuses Apply until it is corrected.
    QLineEdit* idle = page->Field(AcqField::TrigIdleTime);
    idle->setText("lots");
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(idle, &in);
    EXPECT_FALSE(page->Apply());
    EXPECT_FALSE(page->Leave());
    // Corrected without Return or leaving: Apply reads the text itself and stores 400.
    idle->setText("400");
    EXPECT_TRUE(page->Apply());
    EXPECT_EQ(settings.AcqAndTrig.TrigIdleTime, 400);
}

// The page shows and accepts the timer the configuration holds: a stored
// timer it shows never blocks storing a change made elsewhere on the page.
TEST_F(AcquisitionPageTest, TheTimerIsShownAndAcceptedInOneRange) {
    // Timers from 50 to 1000 are shown and accepted. A stored timer outside that range shows as
    // 250 and is stored as 250 by an Apply made for another field. For example, a stored 49 shows
    // "250", the idle-time Apply stores 250, and typing 49 is then refused.
    struct Case {
        int stored;
        const char* shown;
        const char* typed;
        int applied;  // 0: the typed timer is refused
    };
    const Case cases[] = {
        {50, "50", "1000", 1000}, {500, "500", "501", 501}, {800, "800", "800", 800},
        {1000, "1000", "50", 50}, {49, "250", "49", 0},     {1001, "250", "1001", 0},
        {800, "800", "70000", 0},
    };
    for (const Case& c : cases) {
        settings.MainTimer = c.stored;
        settings.AcqAndTrig.TrigIdleTime = 300;
        auto page = Make();
        QLineEdit* timer = page->Field(AcqField::MainTimer);
        EXPECT_EQ(timer->text(), c.shown) << c.stored;
        // Only the idle time is changed here, so the stored timer must not block the Apply.
        Enter(page->Field(AcqField::TrigIdleTime), "400");
        ASSERT_TRUE(page->Apply()) << c.stored;
        EXPECT_EQ(settings.AcqAndTrig.TrigIdleTime, 400) << c.stored;
        EXPECT_EQ(settings.MainTimer, QString(c.shown).toInt()) << c.stored;

        // The focus-in makes the typed timer count as being edited, so Apply judges it.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(timer, &in);
        timer->setText(c.typed);
        EXPECT_EQ(page->Apply(), c.applied != 0) << c.typed;
        if (c.applied != 0) {
            EXPECT_EQ(settings.MainTimer, c.applied) << c.typed;
        }
    }
}

// Bit 3 clicked in the low-to-high row, then in the high-to-low row, ends only in the second. Gate
// 0's pair behaves the same once AND 0 is on, giving TrigHiLo 1 << 3 = 8 and Gate0Hi 1 << 5 = 32.
TEST_F(AcquisitionPageTest, ABitServesInOneRowOfAPairOnly) {
    settings.AcqAndTrig.AcqMode = 1;
    auto page = Make();
    page->BitBox(AcquisitionPage::kLowHigh, 3)->click();
    page->BitBox(AcquisitionPage::kHighLow, 3)->click();
    EXPECT_FALSE(page->BitBox(AcquisitionPage::kLowHigh, 3)->isChecked());
    EXPECT_TRUE(page->BitBox(AcquisitionPage::kHighLow, 3)->isChecked());
    // AND 0 switches gate 0's rows on in triggered mode (see the gate-rows test).
    page->AndBox(0)->click();
    page->BitBox(AcquisitionPage::kGate0Low, 5)->click();
    page->BitBox(AcquisitionPage::kGate0High, 5)->click();
    EXPECT_FALSE(page->BitBox(AcquisitionPage::kGate0Low, 5)->isChecked());
    ASSERT_TRUE(page->Apply());
    EXPECT_EQ(settings.AcqAndTrig.TrigLoHi, 0);
    EXPECT_EQ(settings.AcqAndTrig.TrigHiLo, 1 << 3);
    EXPECT_EQ(settings.AcqAndTrig.Gate0Hi, 1 << 5);
    EXPECT_EQ(settings.AcqAndTrig.Gate0Lo, 0);
}

// Gate 2's preset low bit 3 must be cleared when the start bit takes bit 3.
TEST_F(AcquisitionPageTest, TriggeredModeGreysStartBitsInEveryGate) {
    settings.AcqAndTrig.AcqMode = 1;
    settings.AcqAndTrig.And0 = 1;
    settings.AcqAndTrig.And1 = 1;
    settings.AcqAndTrig.Gate2Lo = 1 << 3;
    auto page = Make();
    // The loop below runs over the rows from gate 0 high to gate 2 low, each of which must lose
    // bit 3 while bit 4 stays usable.
    page->BitBox(AcquisitionPage::kLowHigh, 3)->click();
    for (int row = AcquisitionPage::kGate0High; row <= AcquisitionPage::kGate2Low; ++row) {
        const auto r = AcquisitionPage::Row(row);
        EXPECT_FALSE(page->BitBox(r, 3)->isChecked()) << row;
        EXPECT_FALSE(page->BitBox(r, 3)->isEnabled()) << row;
        EXPECT_TRUE(page->BitBox(r, 4)->isEnabled()) << row;
    }
    // Gate 0's bits are then taken from gates 1 and 2, gate 1's from gate 2.
    page->BitBox(AcquisitionPage::kGate0High, 7)->click();
    page->BitBox(AcquisitionPage::kGate1Low, 8)->click();
    EXPECT_FALSE(page->BitBox(AcquisitionPage::kGate1High, 7)->isEnabled());
    EXPECT_FALSE(page->BitBox(AcquisitionPage::kGate2Low, 7)->isEnabled());
    EXPECT_FALSE(page->BitBox(AcquisitionPage::kGate2High, 8)->isEnabled());
    EXPECT_TRUE(page->BitBox(AcquisitionPage::kGate0Low, 8)->isEnabled());
    // Back to gated: the START bit no longer takes the gates' bit 3.
    page->GatedButton()->click();
    EXPECT_TRUE(page->BitBox(AcquisitionPage::kGate0High, 3)->isEnabled());
}

// Gated: no start group or pre-trigger, AND 2's box shown, gate 1 with AND 1, and gate 2 only with
// both AND 1 and AND 2. Triggered: start shown, AND 0's box shown, gate 0 with AND 0, and gate 2
// always usable as "Free input gate".
TEST_F(AcquisitionPageTest, ShowsAndEnablesTheRowsOfTheGatesInUse) {
    struct Case {
        const char* situation;
        int mode, and0, and1, and2;
        bool start, and0Shown, and2Shown, gate0, gate1, gate2;
        const char* gate2Label;
    };
    const Case cases[] = {
        {"gated", 0, 0, 0, 0, false, false, true, true, false, false, "Gate 2"},
        {"gated, AND 1", 0, 0, 1, 0, false, false, true, true, true, false, "Gate 2"},
        {"gated, AND 1 and 2", 0, 0, 1, 1, false, false, true, true, true, true, "Gate 2"},
        {"gated, AND 2 alone", 0, 0, 0, 1, false, false, true, true, false, false, "Gate 2"},
        {"triggered", 1, 0, 0, 0, true, true, false, false, false, true, "Free input gate"},
        {"triggered, AND 0", 1, 1, 0, 0, true, true, false, true, false, true, "Free input gate"},
        {"triggered, AND 0 and 1", 1, 1, 1, 0, true, true, false, true, true, true,
         "Free input gate"},
    };
    for (const Case& c : cases) {
        settings.AcqAndTrig.AcqMode = c.mode;
        settings.AcqAndTrig.And0 = c.and0;
        settings.AcqAndTrig.And1 = c.and1;
        settings.AcqAndTrig.And2 = c.and2;
        auto page = Make();
        EXPECT_EQ(page->StartGroup()->isVisible(), c.start) << c.situation;
        EXPECT_EQ(page->Field(AcqField::PreTrigger)->isVisible(), c.start) << c.situation;
        EXPECT_EQ(page->AndBox(0)->isVisible(), c.and0Shown) << c.situation;
        EXPECT_EQ(page->AndBox(2)->isVisible(), c.and2Shown) << c.situation;
        EXPECT_EQ(page->BitBox(AcquisitionPage::kGate0Low, 0)->isEnabled(), c.gate0) << c.situation;
        EXPECT_EQ(page->BitBox(AcquisitionPage::kGate1High, 0)->isEnabled(), c.gate1)
            << c.situation;
        EXPECT_EQ(page->BitBox(AcquisitionPage::kGate2Low, 0)->isEnabled(), c.gate2) << c.situation;
        EXPECT_EQ(page->GateLabel(2)->text(), c.gate2Label) << c.situation;
    }
}

// An AcqMode of 5 loads as gated and is stored back as 0. TrigLoHi's bit 0 is kept while Gate0Hi's
// is neither shown nor stored. KeyStart and KeyStop pass through unchanged, and a timer of 5000
// becomes 250.
TEST_F(AcquisitionPageTest, LoadsAndStoresTheRecordByItsRules) {
    settings.AcqAndTrig.TrigLoHi = 1;
    settings.AcqAndTrig.Gate0Hi = 1;
    settings.AcqAndTrig.AcqMode = 5;
    settings.AcqAndTrig.KeyStart = 0x1234;
    settings.AcqAndTrig.KeyStop = -7;
    settings.MainTimer = 5000;
    auto page = Make();
    EXPECT_TRUE(page->GatedButton()->isChecked());
    EXPECT_EQ(Checked(*page, AcquisitionPage::kLowHigh), 1);
    EXPECT_EQ(Checked(*page, AcquisitionPage::kGate0High), 0);
    EXPECT_EQ(page->Field(AcqField::MainTimer)->text(), "250");
    ASSERT_TRUE(page->Apply());
    EXPECT_EQ(settings.AcqAndTrig.AcqMode, 0);
    EXPECT_EQ(settings.AcqAndTrig.TrigLoHi, 1);
    EXPECT_EQ(settings.AcqAndTrig.Gate0Hi, 0);
    EXPECT_EQ(settings.AcqAndTrig.KeyStart, 0x1234);
    EXPECT_EQ(settings.AcqAndTrig.KeyStop, -7);
    EXPECT_EQ(settings.MainTimer, 250);
}

// ---- the key-capture edit ------------------------------------------------------

TEST(KeyCaptureEditTest, ShowsTheLastCombinationAndTypingNeverEditsIt) {
    // Each step is a press or release carrying the modifiers the event reports, none unless given.
    struct Step {
        Qt::Key key;
        bool press;
        Qt::KeyboardModifiers reported = Qt::NoModifier;
    };
    struct Case {
        const char* situation;
        std::vector<Step> steps;
        const char* text;
    };
    // Modifiers are written Ctrl, Alt, Shift whatever order they were pressed in. One let go
    // before the key is dropped, one reported only by the key-up counts, and a modifier alone
    // leaves the edit empty.
    const Case cases[] = {
        {"a letter", {{Qt::Key_A, true}, {Qt::Key_A, false}}, "<A>"},
        {"Ctrl", {{Qt::Key_Control, true}, {Qt::Key_S, true}, {Qt::Key_S, false}}, "<Ctrl+S>"},
        {"all three",
         {{Qt::Key_Shift, true},
          {Qt::Key_Alt, true},
          {Qt::Key_Control, true},
          {Qt::Key_F5, true},
          {Qt::Key_F5, false}},
         "<Ctrl+Alt+Shift+F5>"},
        {"a modifier let go",
         {{Qt::Key_Control, true}, {Qt::Key_Control, false}, {Qt::Key_B, false}},
         "<B>"},
        {"Alt reported by the key-up alone", {{Qt::Key_X, false, Qt::AltModifier}}, "<Alt+X>"},
        {"a modifier alone", {{Qt::Key_Shift, true}, {Qt::Key_Shift, false}}, ""},
        {"Backspace", {{Qt::Key_Backspace, true}, {Qt::Key_Backspace, false}}, "<Backspace>"},
    };
    for (const Case& c : cases) {
        KeyCaptureEdit edit;
        for (const Step& step : c.steps) {
            if (step.press) {
                QTest::keyPress(&edit, step.key, step.reported);
            } else {
                QTest::keyRelease(&edit, step.key, step.reported);
            }
        }
        EXPECT_EQ(edit.text().toStdString(), c.text) << c.situation;
        // A captured combination is left fully selected.
        if (!edit.text().isEmpty()) {
            EXPECT_EQ(edit.selectedText(), edit.text()) << c.situation;
        }
    }

    KeyCaptureEdit edit;
    // Typing "go" leaves only the last key, so each key replaces the text.
    QTest::keyClicks(&edit, "go");
    EXPECT_EQ(edit.text(), "<O>") << "each key replaces the text, none is typed into it";
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "<Del>");
    // Every key code from Escape to Direction_R, with all three modifiers, fits 1 + 15 +
    // kMaxKeyName + 1 characters. The 15 is "Ctrl+" 5, "Alt+" 4 and "Shift+" 6, and the two 1s are
    // the angle brackets.
    for (int key = Qt::Key_Escape; key <= Qt::Key_Direction_R; ++key) {
        const QString text = KeyCaptureEdit::CombinationText(key, true, true, true);
        EXPECT_LE(text.size(), 1 + 15 + KeyCaptureEdit::kMaxKeyName + 1) << key;
    }
}

}  // namespace
}  // namespace ondrix
