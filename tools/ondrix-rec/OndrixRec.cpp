// ondrix-rec: records a BDF/BDF+ file from the amplifier without the windows,
// with the program's engine, gate logic, decimation and recording thread.

#include <clocale>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "rec/HeadlessRecorder.h"
#include "rec/RecorderOptions.h"
#include "rec/RecorderSetup.h"

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnStopSignal(int) {
    stopRequested.store(true);
}

// Every ending that can be caught closes the file as Ctrl-C does: a dropped
// session (SIGHUP) too. Output nobody reads any more (a closed pipe) only
// stops the printing: its writes fail, and the recording goes on.
void InstallStopHandlers() {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int Run(const std::vector<std::string>& args) {
    using ondrix::HeadlessRecorder;
    InstallStopHandlers();
    std::string error;
    const auto options = ondrix::RecorderOptionsParser::Parse(args, error);
    if (!options) {
        std::fprintf(stderr, "ondrix-rec: %s\n%s", error.c_str(),
                     ondrix::RecorderOptionsParser::Usage());
        return HeadlessRecorder::kRefused;
    }
    if (options->help) {
        std::fputs(ondrix::RecorderOptionsParser::Usage(), stdout);
        return HeadlessRecorder::kDone;
    }
    auto setup = ondrix::RecorderSetup::Resolve(*options, error);
    if (!setup) {
        std::fprintf(stderr, "ondrix-rec: %s\n", error.c_str());
        return HeadlessRecorder::kRefused;
    }
    for (const std::string& notice : setup->notices) {
        std::fprintf(stderr, "ondrix-rec: %s\n", notice.c_str());
    }
    HeadlessRecorder recorder(*options, *setup);
    return recorder.Run(stopRequested);
}

}  // namespace

int main(int argc, char** argv) {
    // The environment's locale, as the window has it: numbers in the file and
    // in what is printed here keep their '.' all the same.
    std::setlocale(LC_ALL, "");
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ondrix-rec: %s\n", error.what());
        return 1;
    }
}
