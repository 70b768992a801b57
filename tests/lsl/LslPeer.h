#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace ondrix::test {

// The reference LSL peer run as a child process with the machine-scope
// configuration, its standard output in a file. Every run is bounded by
// timeout(1), so a hung peer ends by itself. Its log goes beside the output
// (OUTPUT.err), for the failure messages.
class LslPeer {
  public:
    static std::optional<std::string> Missing() {
        if (access(ONDRIX_LSL_PEER, X_OK) != 0) {
            return std::string("the reference LSL peer is absent: ") + ONDRIX_LSL_PEER;
        }
        return std::nullopt;
    }

    LslPeer(const std::vector<std::string>& arguments, int limitSeconds,
            const std::filesystem::path& output)
        : output_(output) {
        std::vector<std::string> argv = {"timeout", "-k", "2", std::to_string(limitSeconds),
                                         ONDRIX_LSL_PEER};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string(*e).rfind("LSLAPICFG=", 0) != 0) env.emplace_back(*e);
        }
        env.emplace_back(std::string("LSLAPICFG=") + ONDRIX_LSL_CONFIG);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, (output_.string() + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawnp(&pid_, "timeout", &actions, nullptr, args.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    ~LslPeer() { Wait(); }
    LslPeer(const LslPeer&) = delete;
    LslPeer& operator=(const LslPeer&) = delete;

    bool Started() const { return pid_ > 0; }

    // Whether the peer has ended (without waiting).
    bool Done() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            Reap(status);
            return true;
        }
        return false;
    }

    // Waits for the end (bounded by the peer's limit); its exit code.
    int Wait() {
        if (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, 0) == pid_) Reap(status);
        }
        return exitCode_;
    }

    std::string Output() const {
        std::ifstream in(output_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    void Reap(int status) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
    }

    std::filesystem::path output_;
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

// The values of a file the peer's receive wrote (PREFIX.values, .times).
template <class T>
std::vector<T> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<T> out(bytes.size() / sizeof(T));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

}  // namespace ondrix::test
