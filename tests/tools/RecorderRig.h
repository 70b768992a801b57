#pragma once

// Runs ondrix-rec as a child process against the simulated amplifier, in a
// scratch folder that stands in for the user's home, and reads back what it
// recorded. The simulator in this process is set up like the child's (same
// settings file) so that SIM_WORD gives every value the child was sent.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bdf/BdfReader.h"
#include "platform/ConsolePrompt.h"
#include "recording/BdfFile.h"
#include "recording/ReviewOpener.h"
#include "settings/ProgramSettings.h"
#include "support/FileText.h"
#include "support/SimLibrary.h"
#include "support/TempFolder.h"

extern char** environ;

namespace ondrix::test {

struct ChildResult {
    int exitCode = -1;  // -1 when ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
    double cpuSeconds = 0.0;  // user + system time of the child
};

// One child process of a program in bin/, with the scratch folder as its
// home, runtime and documents folder and the simulator reading `simIni`.
class ChildRun {
  public:
    using Watch = std::function<void(pid_t pid)>;
    static constexpr std::chrono::milliseconds kWatchPeriod{20};

    static std::string Program(const std::string& name) { return ONDRIX_BIN_DIR "/" + name; }

    // `watch` is called every 20 ms while the child runs (to signal it);
    // `moreEnv` adds or replaces environment variables; `outUnread` gives
    // the child a pipe nobody reads as its output (nothing comes back).
    static ChildResult Run(const TempFolder& home, const std::string& program,
                           const std::vector<std::string>& args, const std::string& simIni = {},
                           const Watch& watch = {},
                           std::chrono::seconds timeout = std::chrono::seconds(150),
                           const std::map<std::string, std::string>& moreEnv = {},
                           bool outUnread = false) {
        std::vector<std::string> env;
        std::map<std::string, std::string> overrides = {
            {"HOME", home.Path().string()},
            {"XDG_CONFIG_HOME", home / "config"},
            {"XDG_DOCUMENTS_DIR", home / "Documents"},
            {"XDG_RUNTIME_DIR", home.Path().string()},
            {"ONDRIX_SIM_CONFIG", simIni.empty() ? home / "no-sim.ini" : simIni},
        };
        for (const auto& [key, value] : moreEnv) overrides[key] = value;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string key = entry.substr(0, entry.find('='));
            if (!overrides.contains(key)) env.push_back(entry);
        }
        for (const auto& [key, value] : overrides) env.push_back(key + "=" + value);

        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> argvPointers;
        for (std::string& a : argv) argvPointers.push_back(a.data());
        argvPointers.push_back(nullptr);
        std::vector<char*> envPointers;
        for (std::string& e : env) envPointers.push_back(e.data());
        envPointers.push_back(nullptr);

        const std::string outPath = home / "child.out";
        const std::string errPath = home / "child.err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Both ends closed here once the child has its write end: a reader
        // that went away, as `| head` does.
        int unread[2] = {-1, -1};
        if (outUnread) {
            if (pipe2(unread, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
            posix_spawn_file_actions_adddup2(&actions, unread[1], 1);
            posix_spawn_file_actions_adddup2(&actions, unread[1], 2);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr,
                                        argvPointers.data(), envPointers.data());
        posix_spawn_file_actions_destroy(&actions);
        if (outUnread) {
            close(unread[0]);
            close(unread[1]);
        }
        if (spawned != 0) throw std::runtime_error("cannot start " + program);

        ChildResult result;
        // The child's end wakes the wait at once (its pidfd turns readable).
        // A watch runs between waits: what it watches, a file the child
        // writes, has no event to wait for. The deadline only ends a child
        // that hangs.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        int status = 0;
        rusage usage{};
        while (true) {
            const pid_t done = wait4(pid, &status, WNOHANG, &usage);
            if (done == pid) break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ADD_FAILURE() << program << " did not end in time";
                kill(pid, SIGKILL);
                wait4(pid, &status, 0, &usage);
                break;
            }
            if (watch) watch(pid);
            const auto wait = watch ? std::min(left, kWatchPeriod) : left;
            if (ended >= 0) {
                pollfd end{ended, POLLIN, 0};
                poll(&end, 1, static_cast<int>(wait.count()));
            } else {
                std::this_thread::sleep_for(std::min(wait, kWatchPeriod));
            }
        }
        if (ended >= 0) close(ended);
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        if (!outUnread) {
            result.out = ReadText(outPath);
            result.err = ReadText(errPath);
        }
        return result;
    }
};

// The "values per channel" of the recorder's summary line.
inline int64_t ValuesRecorded(const ChildResult& r) {
    std::smatch match;
    static const std::regex pattern(R"(\((\d+) values per channel\))");
    if (!std::regex_search(r.out, match, pattern)) return -1;
    return std::stoll(match[1]);
}

// Writes the simulator's settings file and applies the same keys to the
// simulator of this process.
inline std::string SimSettings(const TempFolder& home,
                               const std::vector<std::pair<std::string, std::string>>& keys) {
    SimLibrary& sim = SimLibrary::Instance();
    sim.Reset(true);
    std::string text = "[Simulator]\n";
    for (const auto& [key, value] : keys) {
        text += key + "=" + value + "\n";
        sim.Set(key, value);
    }
    const std::string path = home / "sim.ini";
    WriteText(path, text);
    return path;
}

// A recorded file opened for review, record by record.
class RecordedFile {
  public:
    explicit RecordedFile(const std::string& path) : prompt_(ConsolePrompt::Policy::Accept) {
        opened_ = ReviewOpener::Open(file_, path, prompt_);
        if (opened_.Ok()) {
            buffer_.resize(static_cast<size_t>(file_.TotalSamples()) * 3);
            slot_.buffer = buffer_.data();
        }
    }
    ~RecordedFile() { file_.Close(); }

    bool Ok() const { return opened_.Ok(); }
    const BdfOpenResult& Opened() const { return opened_; }
    BdfFile& File() { return file_; }
    int64_t Records() const { return file_.RecordCount(); }

    // Loads record k; false when it cannot be read.
    bool Load(int64_t k) { return file_.ReadRecord(k, slot_); }
    // Sample i of the signal starting at `offset` (in samples) of the loaded record.
    int32_t At(int32_t offset, int32_t i) const {
        const uint8_t* b = buffer_.data() + static_cast<size_t>(offset + i) * 3;
        const int32_t v = b[0] | (b[1] << 8) | (b[2] << 16);
        return (v << 8) >> 8;
    }
    int32_t Status(int32_t i) const { return At(file_.StatusOffset(), i); }

  private:
    ConsolePrompt prompt_;
    ProgramSettings settings_;
    BdfFile file_{settings_};
    BdfOpenResult opened_;
    std::vector<uint8_t> buffer_;
    RecordSlot slot_;
};

// Ring word of a recorded channel: pin channels by their id, extra channels
// after the mode's pin channels.
inline int WordOf(int channelIndex, int modePins) {
    return channelIndex < modePins ? 2 + channelIndex : 2 + modePins + (channelIndex - 256);
}

inline int32_t SimData(int word, int64_t frame) {
    return static_cast<int32_t>(SimLibrary::Instance().Word(word, frame)) >> 8;
}

inline int32_t SimInputs(int64_t frame) {
    return static_cast<int32_t>((SimLibrary::Instance().Word(1, frame) >> 8) & 0xFFFF);
}

}  // namespace ondrix::test
