// ondrix-rec --control as a child process, driven through a whole session
// as a script drives it: status, a new file, Go, Manual Write, three
// annotations, writing disabled for a second and enabled again, stop,
// close, quit. The file verifies; every sample is the simulator's at its
// record's time; the disabled stretch is the one left out; the annotations
// are at the samples the answers named, none before the signal written when
// the first was sent. The child talks to 127.0.0.1 only and is ended by the
// test's bound if it hangs.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "RecorderChecks.h"
#include "RecorderRig.h"
#include "bdf/AnnotationDecoder.h"

namespace ondrix::test {
namespace {

using nlohmann::literals::operator""_json_pointer;

// One step of the script after another, each taken on a watch of the child.
class Script {
  public:
    explicit Script(const TempFolder& home) : home_(home) {}

    // Never throws: the child must be asked to end whatever happens here.
    void Step() {
        try {
            Next();
        } catch (const std::exception& error) {
            failures.push_back(error.what());
        }
        if (!failures.empty() && !done_ && port_ != 0) {
            httplib::Client client("127.0.0.1", port_);
            client.set_read_timeout(20);
            (void)client.Post("/api/quit", "", "application/json");
            done_ = true;
        }
    }

    std::vector<std::string> failures;
    std::string path;
    std::vector<int64_t> samples;  // as the annotations' answers named them
    double writtenBefore = -1;     // seconds in the file before the first was sent
    int rate = 0;
    int mode = -1;

  private:
    void Next() {
        if (done_) return;
        if (port_ == 0) {
            std::smatch match;
            const std::string out = ReadText(home_ / "child.out");
            static const std::regex listening(
                R"(control server at http://127\.0\.0\.1:(\d+)/api/)");
            if (std::regex_search(out, match, listening)) port_ = std::stoi(match[1]);
            return;
        }
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(5);
        client.set_read_timeout(20);
        const auto post = [&](const char* endpoint, const std::string& body) {
            auto result = client.Post(endpoint, body, "application/json");
            const int status = result ? result->status : 0;
            if (status != 200)
                failures.push_back(std::string(endpoint) + " " + std::to_string(status));
            return result ? nlohmann::json::parse(result->body, nullptr, false) : nlohmann::json();
        };
        const auto status = [&] {
            auto result = client.Get("/api/status");
            return result ? nlohmann::json::parse(result->body, nullptr, false) : nlohmann::json();
        };
        const auto records = [&] {
            return status().value("/file/records"_json_pointer, int64_t{0});
        };
        const auto annotate = [&] {
            const std::string text = "block " + std::to_string(samples.size() + 1) + " start";
            samples.push_back(post("/api/annotation", R"({"text": ")" + text + "\"}")
                                  .value("sample", int64_t{-1}));
        };
        switch (stage_++) {
            case 0: {
                const auto now = status();
                rate = now.value("/amplifier/rate"_json_pointer, 0);
                mode = now.value("/amplifier/speedMode"_json_pointer, -1);
                path = post("/api/file", R"({"folder": ")" + home_.Path().string() +
                                             R"(", "name": "scripted", "patient": "P7",
                                                 "investigation": "CTL"})")
                           .value("/file/path"_json_pointer, std::string());
                break;
            }
            case 1:
                post("/api/go", "");
                post("/api/manual-write", "");
                break;
            case 2:
                // Until a record is written.
                if (records() < 1) --stage_;
                writtenBefore = status().value("/file/seconds"_json_pointer, -1.0);
                break;
            case 3:
                annotate();
                break;
            case 4:
                if (records() < 2) --stage_;
                break;
            case 5:
                annotate();
                post("/api/write", R"({"enabled": false})");
                disabledAt_ = std::chrono::steady_clock::now();
                break;
            case 6:
                // Writing stays disabled for a second of the signal's time.
                if (std::chrono::steady_clock::now() - disabledAt_ < std::chrono::seconds(1)) {
                    --stage_;
                }
                break;
            case 7:
                post("/api/write", R"({"enabled": true})");
                annotate();
                enabledRecords_ = records();
                break;
            case 8:
                if (records() < enabledRecords_ + 2) --stage_;
                break;
            case 9:
                post("/api/stop", "");
                post("/api/file/close", "");
                post("/api/quit", "");
                done_ = true;
                break;
        }
    }

    const TempFolder& home_;
    int port_ = 0;
    int stage_ = 0;
    bool done_ = false;
    std::chrono::steady_clock::time_point disabledAt_;
    int64_t enabledRecords_ = 0;
};

TEST(RecorderControl, AScriptRecordsAFile) {
    TempFolder home;
    Script script(home);
    const ChildResult run = ChildRun::Run(
        home, ChildRun::Program("ondrix-rec"),
        {"--control", "127.0.0.1:0", "--config", "/dev/null", "--modules", "1", "--channels",
         "A1-A8", "--record-ms", "500"},
        {}, [&](pid_t) { script.Step(); }, std::chrono::seconds(120));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(script.failures.empty()) << ::testing::PrintToString(script.failures);
    ASSERT_EQ(script.path, home / "scripted.bdf");
    EXPECT_EQ(run.out.find("error"), std::string::npos) << run.out;

    const ChildResult verify =
        ChildRun::Run(home, ChildRun::Program("ondrix-bdf"), {"verify", script.path});
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    RecordedFile file(script.path);
    ASSERT_TRUE(file.Ok());
    ASSERT_GT(script.rate, 0);
    // Every sample the simulator's at its record's time; the disabled second
    // the one stretch missing.
    EXPECT_EQ(ExpectRecordsAtTheirOnsets(
                  file, WordsOf(file, sim::SimModeLayout(script.mode).pinChannels), script.rate),
              1);
    // Onsets in seconds from the file's start.
    std::vector<double> onsets;
    for (int64_t k = 0; k < file.Records(); ++k) {
        AnnotationFields fields;
        std::vector<ExtraAnnotation> extras;
        ASSERT_TRUE(file.File().ReadAnnotation(k, fields, &extras));
        for (const ExtraAnnotation& extra : extras) {
            EXPECT_EQ(extra.text, "block " + std::to_string(onsets.size() + 1) + " start");
            onsets.push_back(std::stod(extra.onset));
        }
    }
    ASSERT_EQ(onsets.size(), 3u);
    ASSERT_EQ(script.samples.size(), 3u);
    // Not before what was written when the first went out; each at the
    // sample its answer named (the onsets are cut to 100 ns).
    EXPECT_GE(onsets[0] + 1.0 / script.rate, script.writtenBefore);
    EXPECT_GE(script.samples[0], 0);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(std::llround((onsets[i] - onsets[0]) * script.rate),
                  script.samples[i] - script.samples[0])
            << i;
    }
}

}  // namespace
}  // namespace ondrix::test
