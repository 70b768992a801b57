// The control server's status under load while a recording runs: the
// session records mode 16 (608 channels at 2048 Hz) to a file under $TMPDIR
// (or /tmp) from the simulated amplifier running in real time, on the
// engine's own timer, as ondrix-rec does; this thread owns the session and
// drains the control mailbox. First kSeconds without requests, then
// kSeconds with kClients threads sending GET /api/status one after another
// over keep-alive connections to 127.0.0.1.
//
// "status_p50_ms", "status_p99_ms", "status_max_ms": the latency of a
// request on a connection already open, from sending to the whole answer;
// "connect_max_ms": the longest first request, which connects. "idle_core_percent" and
// "loaded_core_percent": the process's CPU time per second of signal
// without and with the load (the clients' own CPU time left out).
// "failed_requests" counts requests that got no 200. "lost_samples": values
// per channel taken from the amplifier but in no record of the file (1-s
// records, from Manual Write at Go to the stop, which completes the record
// in progress; the cycle that completes it may take up to a cycle more), or
// missing from the records; "cycle_errors" is 1 when a cycle failed (a ring overrun
// among them) and stopped the recording. Both must be 0.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bdf/BdfMainHeader.h"
#include "control/ControlCommands.h"
#include "control/ControlEvents.h"
#include "control/ControlMailbox.h"
#include "control/ControlPrompt.h"
#include "control/ControlServer.h"
#include "engine/AmplifierDriver.h"
#include "engine/HeadlessEngineHost.h"
#include "platform/ConsolePrompt.h"
#include "platform/StatvfsFreeSpace.h"
#include "session/AcquisitionSession.h"
#include "session/HardwarePanelModel.h"
#include "settings/ProgramSettings.h"
#include "support/SimLibrary.h"

namespace ondrix {
namespace {

constexpr int kClients = 50;
constexpr int kSeconds = 5;
constexpr int kMode = 16;
constexpr auto kLoopPause = std::chrono::milliseconds(20);

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// What the clients measured; under `lock`.
struct Load {
    std::mutex lock;
    std::vector<double> latencies;  // seconds
    int64_t failed = 0;
    double cpu = 0;      // the clients' own CPU seconds
    double connect = 0;  // the longest first request, which connects
};

void Client(int port, const std::atomic<bool>& stop, Load& load) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(10);
    std::vector<double> latencies;
    int64_t failed = 0;
    // The first request connects: timed apart.
    const auto connectStart = std::chrono::steady_clock::now();
    const auto first = client.Get("/api/status");
    const double connect =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - connectStart).count();
    if (!first || first->status != 200) ++failed;
    while (!stop.load()) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = client.Get("/api/status");
        const auto end = std::chrono::steady_clock::now();
        if (!result || result->status != 200) {
            ++failed;
            continue;
        }
        latencies.push_back(std::chrono::duration<double>(end - start).count());
    }
    const double cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
    std::lock_guard lock(load.lock);
    load.latencies.insert(load.latencies.end(), latencies.begin(), latencies.end());
    load.failed += failed;
    load.cpu += cpu;
    load.connect = std::max(load.connect, connect);
}

void StatusUnderLoad(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("ondrix-control-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The simulator reads its mode again each time the driver opens.
    const std::filesystem::path ini = dir / "sim.ini";
    std::ofstream(ini) << "[Simulator]\nMode=" << kMode << "\n";
    ::setenv("ONDRIX_SIM_CONFIG", ini.c_str(), 1);
    AmplifierDriver driver;
    if (const std::string error = driver.Bind(test::SimLibrary::Path(), true); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    ProgramSettings settings;
    settings.AcqAndTrig.FrameLen = 1000;
    settings.AcqAndTrig.AcqMode = 0;
    HeadlessEngineHost host;
    ConsolePrompt console(ConsolePrompt::Policy::Accept);
    ControlEvents events;
    ControlPrompt enginePrompt(console, events);
    ControlPrompt filePrompt(console, events);
    AcquisitionSession::Ports ports;
    ports.host = &host;
    ports.enginePrompt = &enginePrompt;
    ports.filePrompt = &filePrompt;
    AcquisitionSession session(settings, driver, ports);
    session.StartRecordingThread();
    if (!session.Settle(3, 12)) {
        state.SkipWithError("the simulated amplifier did not settle");
        return;
    }
    host.SetModeNumber(session.Engine().speedMode.mode);
    session.AdoptEngineMode();
    const SpeedMode mode = session.Engine().speedMode;
    session.ChannelStateMap().fill(255);
    session.SetChannelCounts(mode.pinChannels, mode.extraChannels);

    BdfMainHeader image;
    image.Reset();
    image.SetPatientText("BENCH");
    if (!session.CreateFile((dir / "load.bdf").string(), image)) {
        state.SkipWithError("cannot create the file");
        return;
    }

    const StatvfsFreeSpace freeSpace;
    ControlCommands::Ports commandPorts;
    commandPorts.prompt = &enginePrompt;
    commandPorts.freeSpace = &freeSpace;
    ControlCommands commands(session, settings, events, commandPorts);
    ControlMailbox mailbox;
    ControlConfig config;
    if (state.range(0) > 0) config.threads = static_cast<int>(state.range(0));
    ControlServer server(mailbox, commands, events, config);
    std::string error;
    if (!server.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (session.Go() != AcquisitionSession::GoResult::Started) {
        state.SkipWithError("acquisition did not start");
        return;
    }
    session.ManualWrite();
    const int rate = session.Hardware().DataRate();

    // The owner's loop, as ondrix-rec's: commands and a refresh every 200 ms.
    const auto own = [&](std::chrono::seconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        auto nextRefresh = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < until) {
            mailbox.Drain();
            if (std::chrono::steady_clock::now() >= nextRefresh) {
                commands.Refresh();
                nextRefresh += 10 * kLoopPause;
            }
            std::this_thread::sleep_for(kLoopPause);
        }
    };
    // CPU seconds per second of signal while `during` runs (with the owner's
    // loop here), less what `others` says was not the program's.
    const auto costOf = [&](const std::function<void()>& during,
                            const std::function<double()>& others) {
        const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        const int64_t delivered = session.DeliveredValues();
        during();
        const double used = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu - others();
        const double signal = static_cast<double>(session.DeliveredValues() - delivered) / rate;
        return signal > 0 ? used / signal : 0.0;
    };

    Load load;
    double idle = 0;
    double loaded = 0;
    for (auto _ : state) {
        own(std::chrono::seconds(1));  // the first records, the clock's bearings
        idle = costOf([&] { own(std::chrono::seconds(kSeconds)); }, [] { return 0.0; });
        loaded = costOf(
            [&] {
                std::atomic<bool> stop{false};
                std::vector<std::thread> clients;
                for (int i = 0; i < kClients; ++i) {
                    clients.emplace_back(Client, server.Port(), std::cref(stop), std::ref(load));
                }
                own(std::chrono::seconds(kSeconds));
                stop.store(true);
                for (std::thread& client : clients) client.join();
            },
            [&] { return load.cpu; });
        state.SetIterationTime(2 * kSeconds);
    }

    // A cycle that failed while recording stopped it.
    const bool failedCycle = !session.Engine().running;
    if (failedCycle) state.SetLabel(session.LastError());
    server.Stop();
    session.Stop();
    session.WaitUntilWritten(std::chrono::milliseconds(0), {});
    const int64_t delivered = session.DeliveredValues();
    const AcquisitionSession::Finished finished = session.Finish();
    std::filesystem::remove_all(dir);
    state.counters["status_p50_ms"] = 1000.0 * Percentile(load.latencies, 0.5);
    state.counters["status_p99_ms"] = 1000.0 * Percentile(load.latencies, 0.99);
    state.counters["status_max_ms"] = 1000.0 * Percentile(load.latencies, 1.0);
    state.counters["connect_max_ms"] = 1000.0 * load.connect;
    state.counters["requests"] = static_cast<double>(load.latencies.size());
    state.counters["failed_requests"] = static_cast<double>(load.failed);
    state.counters["idle_core_percent"] = 100.0 * idle;
    state.counters["loaded_core_percent"] = 100.0 * loaded;
    state.counters["records"] = static_cast<double>(finished.records);
    // A stop completes the record in progress; the cycle that completes it
    // may take a little more, never a whole cycle's worth.
    const int64_t cycle = static_cast<int64_t>(rate) * settings.MainTimer / 1000;
    const int64_t tail = delivered - finished.records * rate;
    state.counters["lost_samples"] =
        static_cast<double>(tail < 0 ? -tail : std::max<int64_t>(tail - cycle, 0));
    state.counters["signal_seconds"] = static_cast<double>(delivered) / rate;
    state.counters["cycle_errors"] = failedCycle ? 1 : 0;
}

// The server's own number of workers, and 8: most keep-alive clients then
// wait for a worker until a connection ends.
BENCHMARK(StatusUnderLoad)
    ->Arg(0)
    ->Arg(8)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ondrix
