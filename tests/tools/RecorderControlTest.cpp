// ondrix-rec --control as a child process, driven as a script drives it:
// it tells the port it listens on, takes a file, Go, Manual Write and an
// two annotations, disables writing, stops, closes the file and quits on
// request; the file verifies and holds the annotations at the samples the
// answers named, none before the signal written when it was sent. The child talks to
// 127.0.0.1 only and is ended by the test's bound if it hangs.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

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
    int64_t samples[2] = {-1, -1};  // as the answers named them
    double writtenBefore = -1;      // seconds in the file before the first was sent
    int rate = 0;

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
        switch (stage_++) {
            case 0:
                path = post("/api/file", R"({"folder": ")" + home_.Path().string() +
                                             R"(", "name": "scripted", "patient": "P7",
                                                 "investigation": "CTL"})")
                           .value("/file/path"_json_pointer, std::string());
                break;
            case 1:
                post("/api/go", "");
                post("/api/manual-write", "");
                break;
            case 2:
            case 4: {
                // Until a record is written, then until another is.
                auto status = client.Get("/api/status");
                const auto body =
                    status ? nlohmann::json::parse(status->body, nullptr, false) : nlohmann::json();
                if (body.value("/file/records"_json_pointer, int64_t{0}) < stage_ / 2) --stage_;
                if (samples[0] < 0) writtenBefore = body.value("/file/seconds"_json_pointer, -1.0);
                rate = body.value("/amplifier/rate"_json_pointer, 0);
                break;
            }
            case 3:
                samples[0] = post("/api/annotation", R"({"text": "block 3 start"})")
                                 .value("sample", int64_t{-1});
                break;
            case 5:
                samples[1] = post("/api/annotation", R"({"text": "block 3 end"})")
                                 .value("sample", int64_t{-1});
                post("/api/write", R"({"enabled": false})");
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
    ASSERT_GE(file.Records(), 2);
    // Onsets in seconds from the file's start.
    std::vector<double> onsets;
    for (int64_t k = 0; k < file.Records(); ++k) {
        AnnotationFields fields;
        std::vector<ExtraAnnotation> extras;
        ASSERT_TRUE(file.File().ReadAnnotation(k, fields, &extras));
        for (const ExtraAnnotation& extra : extras) {
            const char* expected = onsets.empty() ? "block 3 start" : "block 3 end";
            EXPECT_EQ(extra.text, expected);
            onsets.push_back(std::stod(extra.onset));
        }
    }
    ASSERT_EQ(onsets.size(), 2u);
    ASSERT_GT(script.rate, 0);
    // Not before what was written when the request went out; each at the
    // sample its answer named (the onsets are cut to 100 ns).
    EXPECT_GE(onsets[0] + 1.0 / script.rate, script.writtenBefore);
    EXPECT_GE(script.samples[0], 0);
    EXPECT_EQ(std::llround((onsets[1] - onsets[0]) * script.rate),
              script.samples[1] - script.samples[0]);
}

}  // namespace
}  // namespace ondrix::test
