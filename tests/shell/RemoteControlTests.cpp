// The window with its control server on, against the simulated amplifier
// in step mode: a script's commands and the operator's mix, and the window
// shows what the script did as if the operator had done it. The script is a
// client thread talking to 127.0.0.1; this thread is the window's.
#include <gtest/gtest.h>
// clang-format off
// Before Qt, whose "signals" it would otherwise meet as a keyword.
#include "support/SessionInternals.h"
// clang-format on
#include <httplib.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <atomic>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "bdf/AnnotationDecoder.h"
#include "control/ControlCommands.h"
#include "control/ControlTexts.h"
#include "recording/BdfFile.h"
#include "recording/RecordingTexts.h"
#include "recording/ReviewOpener.h"
#include "settings/ProgramSettings.h"
#include "shell/CRecordList.h"
#include "shell/CStatusPanes.h"
#include "shell/CommandId.h"
#include "shell/RemoteControl.h"
#include "shell/ShellTexts.h"
#include "support/FileText.h"
#include "support/FrameFixture.h"
#include "support/WaitUntil.h"

namespace ondrix {
namespace {

using test::WaitUntil;

struct Answer {
    int status = 0;
    nlohmann::json body;
};

class RemoteWindow : public test::FrameFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath("documents/Ondx");
        test::WriteText(ConfigPath(), "");
        BindSimulator(4);
        OpenFrame();
        ProgramSettings& settings = Settings();
        settings.Folder = (home.path() + "/data").toStdString();
        settings.ExpSubFolder = 0;
        settings.SubjSubFolder = 0;
        for (int i = 0; i < 8; ++i) frame->Session().ChannelStateMap()[i] = 255;
        if (tickAtStart) Tick(3);
        frame->Session().RebuildChannelList(ListChange::Layout);
        // What the window does once it is up (it applies the settings) is over.
        QCoreApplication::processEvents();
        settings.ControlEnabled = 1;
        settings.ControlAddress = "127.0.0.1";
        settings.ControlPort = 0;
        frame->ApplyRemoteControl();
        ASSERT_TRUE(frame->Remote().On()) << frame->Remote().Error().toStdString();
        port = frame->Remote().Where().section(':', 1).toInt();
    }

    // One request from the script's thread, while this thread serves the
    // window's events and ticks its cycles while it runs; a stop is
    // completed by the window's own cycles.
    Answer Send(const std::string& method, const std::string& path, const std::string& body = "") {
        Answer answer;
        std::atomic<bool> done{false};
        std::thread script([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(60);
            auto result =
                method == "GET" ? client.Get(path) : client.Post(path, body, "application/json");
            if (result) {
                answer.status = result->status;
                answer.body = nlohmann::json::parse(result->body, nullptr, false);
            }
            done = true;
        });
        // An annotation waits for the cycle that reads its sample.
        const bool answered = WaitUntil([&] { return done.load(); },
                                        [&] {
                                            if (Running()) Tick();
                                        },
                                        6000);
        script.join();
        EXPECT_TRUE(answered) << method << " " << path;
        return answer;
    }
    std::string Error(const Answer& answer) const { return answer.body.value("error", ""); }
    QString RemotePane() { return frame->StatusPanes().RemotePane().text(); }
    // The server notes a command once its answer is sent: the pane shows it
    // at its next refresh.
    bool PaneEndsWith(const QString& text) {
        return WaitUntil([&] {
            frame->ShowRemote();
            return RemotePane().endsWith(text);
        });
    }
    bool ListTabShown() { return frame->PanelTabs().indexOf(&frame->RecordList()) >= 0; }

    int port = 0;
    bool tickAtStart = true;
};

// Before the amplifier's data was read the toolbar offers no Go: nor does
// the server, and its status says so.
class RemoteWindowBeforeData : public RemoteWindow {
  protected:
    void SetUp() override {
        tickAtStart = false;
        RemoteWindow::SetUp();
    }
};

TEST_F(RemoteWindowBeforeData, GoWaitsForTheAmplifiersDataAsTheToolbarsDoes) {
    EXPECT_FALSE(frame->StateOf(kCmdGo).enabled);
    EXPECT_EQ(Send("GET", "/api/status").body["acquisition"]["ready"], false);
    const Answer early = Send("POST", "/api/go");
    EXPECT_EQ(early.status, 409);
    EXPECT_EQ(Error(early), ControlTexts::kNoDataYet);
    EXPECT_FALSE(Running());

    Tick(3);
    frame->UpdateCommandStates();
    frame->Remote().Refresh();
    EXPECT_TRUE(frame->StateOf(kCmdGo).enabled);
    EXPECT_EQ(Send("GET", "/api/status").body["acquisition"]["ready"], true);
    EXPECT_EQ(Send("POST", "/api/go").status, 200);
    EXPECT_TRUE(Running());
}

TEST_F(RemoteWindow, ScriptAndOperatorShareTheWindowAndItStaysInStep) {
    const std::string folder = (home.path() + "/data").toStdString();
    const std::string body = R"({"patient": "P9", "investigation": "RC", "name": "scripted"})";

    // The folder is not there yet: the window's question is the refusal.
    Answer made = Send("POST", "/api/file", body);
    EXPECT_EQ(made.status, 409);
    EXPECT_EQ(Error(made).rfind("Directory ", 0), 0u) << Error(made);
    EXPECT_TRUE(prompt.Asked().empty());
    made = Send("POST", "/api/file",
                R"({"patient": "P9", "investigation": "RC", "name": "scripted", "force": true})");
    ASSERT_EQ(made.status, 200) << made.body.dump();
    const std::string path = folder + "/scripted.bdf";
    EXPECT_EQ(made.body["file"]["path"], path);
    // The window shows the file as after New.
    EXPECT_TRUE(frame->windowTitle().startsWith("scripted")) << frame->windowTitle().toStdString();
    EXPECT_TRUE(ListTabShown());
    EXPECT_TRUE(RemotePane().startsWith(QString("Remote control: 127.0.0.1:%1").arg(port)));
    EXPECT_TRUE(PaneEndsWith("last: /api/file")) << RemotePane().toStdString();

    // The operator's Go: the script sees it.
    ASSERT_TRUE(frame->RunCommand(kCmdGo));
    ASSERT_TRUE(Running());
    EXPECT_EQ(Send("GET", "/api/status").body["acquisition"]["running"], true);
    ASSERT_EQ(Send("POST", "/api/manual-write").status, 200);
    Tick(8);
    const Answer annotated = Send("POST", "/api/annotation", R"({"text": "from the script"})");
    EXPECT_EQ(annotated.status, 200) << annotated.body.dump();
    Tick(8);

    // While the operator answers a dialog, the script is refused, not queued.
    {
        QDialog dialog(frame.get());
        dialog.setModal(true);
        dialog.show();
        QCoreApplication::processEvents();
        const Answer refused = Send("POST", "/api/stop");
        EXPECT_EQ(refused.status, 409);
        EXPECT_EQ(Error(refused), ShellTexts::kRemoteBusy);
        EXPECT_TRUE(Running());
        EXPECT_TRUE(PaneEndsWith("last: /api/stop refused (409)")) << RemotePane().toStdString();
    }

    // The script's stop: the window's Go is no longer ticked.
    ASSERT_EQ(Send("POST", "/api/stop").status, 200);
    EXPECT_FALSE(Running());
    EXPECT_FALSE(frame->Action(kCmdGo)->isChecked());
    EXPECT_TRUE(frame->StateOf(kCmdClose).enabled);

    const Answer closed = Send("POST", "/api/file/close");
    ASSERT_EQ(closed.status, 200) << closed.body.dump();
    EXPECT_EQ(frame->windowTitle(), ShellTexts::kAppTitle);
    EXPECT_FALSE(ListTabShown());
    EXPECT_FALSE(frame->StateOf(kCmdClose).enabled);
    // Nothing of the script's waited for the operator.
    EXPECT_TRUE(prompt.Shown().empty()) << ::testing::PrintToString(prompt.ShownTexts());

    // The file holds the script's annotation once.
    BdfFile file(Settings());
    struct CloseAtEnd {
        BdfFile& file;
        ~CloseAtEnd() { file.Close(); }
    } closeAtEnd{file};
    const BdfOpenResult opened = ReviewOpener::Open(file, path, prompt);
    ASSERT_TRUE(opened.Ok()) << opened.message;
    ASSERT_GT(file.RecordCount(), 1);
    int found = 0;
    for (int64_t k = 0; k < file.RecordCount(); ++k) {
        AnnotationFields fields;
        std::vector<ExtraAnnotation> extras;
        ASSERT_TRUE(file.ReadAnnotation(k, fields, &extras));
        for (const ExtraAnnotation& extra : extras) found += extra.text == "from the script";
    }
    EXPECT_EQ(found, 1);
}

// Turned off in the settings, the server stops listening; on again, it
// takes commands again; a token-less wider address is refused and said so.
TEST_F(RemoteWindow, FollowsItsSettings) {
    ProgramSettings& settings = Settings();
    settings.ControlEnabled = 0;
    frame->ApplyRemoteControl();
    EXPECT_FALSE(frame->Remote().On());
    EXPECT_TRUE(frame->StatusPanes().RemotePane().isHidden());
    httplib::Client gone("127.0.0.1", port);
    gone.set_connection_timeout(5);
    EXPECT_FALSE(gone.Get("/api/status"));

    settings.ControlEnabled = 1;
    frame->ApplyRemoteControl();
    ASSERT_TRUE(frame->Remote().On());
    port = frame->Remote().Where().section(':', 1).toInt();
    EXPECT_EQ(Send("GET", "/api/status").status, 200);
    EXPECT_EQ(Send("POST", "/api/write", R"({"enabled": false})").status, 200);
    EXPECT_TRUE(frame->Session().Engine().writeDisabled);

    // Never bound: the refusal comes before any socket is made.
    settings.ControlAddress = "192.0.2.1";
    settings.ControlTokenHash.clear();
    frame->ApplyRemoteControl();
    EXPECT_FALSE(frame->Remote().On());
    EXPECT_EQ(prompt.ShownTexts(), (std::vector<std::string>{ShellTexts::kRemoteNeedsToken}));
    EXPECT_EQ(RemotePane(), ShellTexts::kRemoteOff);
}

}  // namespace
}  // namespace ondrix
