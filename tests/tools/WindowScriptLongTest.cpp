// The window itself, on an X server of its own (Xvfb), driven by the Python
// example of the README exactly as written there: status, a new file, Go,
// three annotations, a second with writing disabled, stop, close. The file
// verifies, every sample of every record is the simulator's at the record's
// own time, the records of the disabled second are absent, and the
// annotations are in the file at the samples their replies gave. Talks to
// 127.0.0.1 only; every child is ended by a bound if it hangs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "RecorderChecks.h"
#include "RecorderRig.h"
#include "bdf/AnnotationDecoder.h"

extern char** environ;

namespace ondrix::test {
namespace {

using nlohmann::literals::operator""_json_pointer;

#ifdef ONDRIX_WINDOW

// The indented block after `heading` in the README, as a program.
std::string ReadmeExample(const std::string& heading) {
    std::ifstream readme(ONDRIX_README);
    std::string line;
    while (std::getline(readme, line) && line.rfind(heading, 0) != 0) {
    }
    std::string code;
    bool started = false;
    while (std::getline(readme, line)) {
        if (line.empty()) {
            if (started) code += "\n";
            continue;
        }
        if (line.rfind("    ", 0) != 0) {
            if (started) break;
            continue;
        }
        started = true;
        code += line.substr(4) + "\n";
    }
    return code;
}

// A child with the given environment added; its output into files.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& moreEnv,
            const std::string& out, const std::string& err, int keepFd = -1, int asFd = -1) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.insert(env.end(), moreEnv.begin(), moreEnv.end());
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envs;
    for (const std::string& e : env) envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, asFd);
    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envs.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// An X server of its own, on the first free display; ended with the test.
class Xvfb {
  public:
    explicit Xvfb(const TempFolder& home) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        pid_ =
            Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
                  {}, home / "xvfb.out", home / "xvfb.err", pipeFds[1], 3);
        close(pipeFds[1]);
        std::string number;
        // It writes the display's number once it listens; a bound for a hang.
        pollfd ready{pipeFds[0], POLLIN, 0};
        while (pid_ > 0 && poll(&ready, 1, 60'000) == 1) {
            char c = 0;
            if (read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(pipeFds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& Display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

bool Have(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

TEST(WindowScript, TheReadmesPythonExampleRecordsThroughTheWindow) {
    if (!Have("Xvfb") || !Have("python3")) GTEST_SKIP() << "needs Xvfb and python3";
    TempFolder home("ondrix-window");
    Xvfb x(home);
    ASSERT_FALSE(x.Display().empty()) << ReadText(home / "xvfb.err");
    const std::map<std::string, std::string> display = {{"DISPLAY", x.Display()},
                                                        {"QT_QPA_PLATFORM", "xcb"}};

    // A first start writes the starter configuration; the operator then
    // turns remote control on (any free port) and sets quarter-second
    // records, as the settings pages would store them.
    const ChildResult first =
        ChildRun::Run(home, ChildRun::Program("ondrix"), {"--screenshot", home / "first.png"}, {},
                      {}, std::chrono::seconds(120), display);
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    const std::string config = home / "Documents/Ondx/Ondrix.cfg";
    std::string text = ReadText(config);
    Replace(text, "[Control]\nEnabled=0\nPort=8765\n", "[Control]\nEnabled=1\nPort=0\n");
    Replace(text, "FrameLen=2000\nPreTrig=0\nPostTrig=2000\n",
            "FrameLen=250\nPreTrig=0\nPostTrig=250\n");
    WriteText(config, text);

    const std::string example = ReadmeExample("Python, with the standard library only");
    ASSERT_NE(example.find("urllib.request"), std::string::npos) << example;
    WriteText(home / "example.py", example);

    pid_t python = -1;
    int pythonStatus = -1;
    const auto watch = [&](pid_t window) {
        if (python < 0) {
            std::smatch match;
            const std::string out = ReadText(home / "child.out");
            static const std::regex listening(
                R"(control server at http://127\.0\.0\.1:(\d+)/api/)");
            if (!std::regex_search(out, match, listening)) return;
            // The operator starts the script once the window offers Go.
            httplib::Client client("127.0.0.1", std::stoi(match[1]));
            client.set_read_timeout(20);
            const auto status = client.Get("/api/status");
            const auto body =
                status ? nlohmann::json::parse(status->body, nullptr, false) : nlohmann::json();
            if (!body.value("/acquisition/ready"_json_pointer, false)) return;
            python = Spawn({"python3", home / "example.py"},
                           {"ONDRIX_URL=http://127.0.0.1:" + match[1].str() + "/api"},
                           home / "python.out", home / "python.err");
            if (python < 0) kill(window, SIGTERM);
            return;
        }
        if (pythonStatus >= 0) return;
        int status = 0;
        if (waitpid(python, &status, WNOHANG) != python) return;
        pythonStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        // The script closed its file: the window has nothing left to keep.
        kill(window, SIGTERM);
    };
    const ChildResult window = ChildRun::Run(home, ChildRun::Program("ondrix"), {}, {}, watch,
                                             std::chrono::seconds(180), display);
    if (python > 0 && pythonStatus < 0) {
        kill(python, SIGKILL);
        waitpid(python, nullptr, 0);
    }
    const std::string said = ReadText(home / "python.out");
    ASSERT_EQ(pythonStatus, 0) << said << ReadText(home / "python.err") << window.err;

    // What the script printed: the amplifier, three annotations, the file.
    EXPECT_NE(said.find("amplifier: {"), std::string::npos) << said;
    std::vector<int64_t> sent;
    static const std::regex annotation(R"(\{'sample': (\d+)\})");
    for (auto it = std::sregex_iterator(said.begin(), said.end(), annotation);
         it != std::sregex_iterator(); ++it) {
        sent.push_back(std::stoll((*it)[1]));
    }
    ASSERT_EQ(sent.size(), 3u) << said;
    std::smatch recorded;
    ASSERT_TRUE(std::regex_search(said, recorded, std::regex(R"(recorded (\S+\.bdf))"))) << said;
    const std::string path = recorded[1];

    const ChildResult verify = BdfTool(home, {"verify", path});
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;

    RecordedFile rec(path);
    ASSERT_TRUE(rec.Ok());
    const int rate = rec.File().Channels().at(0).samplesPerRecord * 4;  // quarter-second records
    // Every sample at its record's time; the disabled second the one
    // stretch missing.
    EXPECT_EQ(ExpectRecordsAtTheirOnsets(rec, WordsOf(rec, 232), rate), 1);
    std::vector<std::pair<double, std::string> > annotations;
    for (int64_t r = 0; r < rec.Records(); ++r) {
        AnnotationFields fields;
        std::vector<ExtraAnnotation> extras;
        ASSERT_TRUE(rec.File().ReadAnnotation(r, fields, &extras)) << r;
        for (const ExtraAnnotation& extra : extras)
            annotations.push_back({extra.seconds, extra.text});
    }

    // Each annotation once, in order, at the sample its reply gave.
    ASSERT_EQ(annotations.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(annotations[i].second, "block " + std::to_string(i + 1) + " start");
        EXPECT_EQ(std::llround(annotations[i].first * rate), sent[i]) << annotations[i].second;
    }
}

#else

TEST(WindowScript, TheReadmesPythonExampleRecordsThroughTheWindow) {
    GTEST_SKIP() << "built without the window";
}

#endif

}  // namespace
}  // namespace ondrix::test
