#pragma once

// The control server in this process, in front of an acquisition session
// recording from the simulated amplifier in step mode. The test's thread
// owns the session: while a request is on its way it drains the mailbox
// (and ticks nothing), so whatever the request does happens at a known
// sample. The server listens on 127.0.0.1 at a port the system picks.
// The run's clock is the test's: each cycle runs at the time its newest
// sample was acquired (run sample n at kT0 + n / kRate), and a request
// arrives at `arrival`, so where an annotation belongs is known exactly.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "control/ControlCommands.h"
#include "control/ControlEvents.h"
#include "control/ControlMailbox.h"
#include "control/ControlPrompt.h"
#include "control/ControlServer.h"
#include "recording/RecordingRig.h"
#include "recording/SimulatorRecords.h"

namespace ondrix::test {

// What a request came back with; status 0 when nothing came.
struct Answer {
    int status = 0;
    nlohmann::json body;
    std::string text;
    std::string contentType;
};

class ControlRig {
  public:
    explicit ControlRig(ControlConfig config = {}, int frameLen = 1000)
        : rig(kMode, Acq(frameLen), kCells, 232, 8, RecordingRig::Batches::Thread,
              [this] { return cycleTime; }),
          prompt(rig.enginePrompt, events),
          commands(rig.session, rig.settings, events, Ports()),
          server(mailbox, commands, events, Localhost(std::move(config)),
                 [this](const std::string& line) {
                     std::lock_guard lock(logLock);
                     log.push_back(line);
                 }) {
        commands.Refresh();
        std::string error;
        if (!server.Start(error)) throw std::runtime_error(error);
    }

    // Sends a request from another thread, draining the mailbox here until
    // it is answered. The client gives up after 20 s, so this always ends.
    Answer Send(const std::string& method, const std::string& path, const std::string& body = {},
                const httplib::Headers& headers = {}) {
        return SendDuring(method, path, body, {}, headers);
    }

    // The same, doing `meanwhile` here once the request is on its way (when
    // the server takes it does not matter: its arrival is `arrival`).
    Answer SendDuring(const std::string& method, const std::string& path, const std::string& body,
                      const std::function<void()>& meanwhile,
                      const httplib::Headers& headers = {}) {
        auto answer = std::async(std::launch::async, [&] {
            httplib::Client client("127.0.0.1", server.Port());
            client.set_connection_timeout(5);
            client.set_read_timeout(20);
            httplib::Result result =
                method == "GET" ? client.Get(path.c_str(), headers)
                                : client.Post(path.c_str(), headers, body, "application/json");
            Answer got;
            if (!result) return got;
            got.status = result->status;
            got.text = result->body;
            got.contentType = result->get_header_value("Content-Type");
            got.body = nlohmann::json::parse(result->body, nullptr, false);
            return got;
        });
        if (meanwhile) meanwhile();
        while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            mailbox.Drain();
        }
        return answer.get();
    }

    // After Go was given through the server: what RecordingRig::Go does
    // after the session's Go (the cycle that opens the driver).
    void AfterGo() {
        rig.sessionStart = rig.sim.Frame();
        rig.session.RunCycle();
        rig.slots.clear();
        for (int i = 0; i < rig.engine.Channels().Count(); ++i) {
            rig.slots.push_back(rig.engine.Channels()[i].slot);
        }
    }

    // The run sample a frame is (the run's first delivered frame is 0).
    int64_t RunSample(int64_t frame) const {
        return frame - (rig.firstFrame < 0 ? frame : rig.firstFrame);
    }
    static double TimeOf(int64_t runSample) { return kT0 + static_cast<double>(runSample) / kRate; }

    int64_t Cycle() {
        // The newest sample the cycle reads was acquired as it runs.
        const int64_t next = rig.NextFrame();
        const int64_t origin = rig.firstFrame < 0 ? next : rig.firstFrame;
        cycleTime = TimeOf(next - origin + kCycle - 1);
        const int64_t first = rig.Cycle(kCycle);
        // The recording thread has made its records of the cycle's batch.
        rig.file.WaitForBatches();
        rig.file.WaitUntilWritten();
        commands.Refresh();
        return first;
    }

    std::vector<std::string> Log() {
        std::lock_guard lock(logLock);
        return log;
    }

    static constexpr double kT0 = 100.0;
    static constexpr double kRate = 2048.0;
    double cycleTime = 0.0;  // the test's thread: cycles run on it
    std::atomic<double> arrival{0.0};
    RecordingRig rig;
    ControlEvents events;
    ControlPrompt prompt;
    ControlMailbox mailbox;
    ControlCommands commands;
    std::mutex logLock;
    std::vector<std::string> log;  // under logLock
    ControlServer server;

  private:
    static AcqAndTrigSettings Acq(int frameLen) {
        AcqAndTrigSettings acq;
        acq.FrameLen = frameLen;  // 1000 ms: 2048 samples, four cycles
        acq.AcqMode = 0;
        return acq;
    }
    static ControlConfig Localhost(ControlConfig config) {
        config.address = "127.0.0.1";
        config.port = 0;
        return config;
    }
    ControlCommands::Ports Ports() {
        ControlCommands::Ports ports;
        ports.prompt = &prompt;
        // A stop waits for the record in progress: the owner ticks on.
        ports.stopWait = [this](std::chrono::milliseconds) { Cycle(); };
        ports.now = [] { return LocalTime{2026, 3, 14, 15, 9, 26, 0}; };
        ports.clock = [this] { return arrival.load(); };
        return ports;
    }
};

}  // namespace ondrix::test
