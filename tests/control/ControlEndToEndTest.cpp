// A recording driven entirely through the control server, as a script
// would: status, a new file, Go, Manual Write, three annotations, writing
// disabled and enabled again, stop, close. The file holds every sample the
// simulator sent while writing was enabled, the annotations at the samples
// acquired when they were sent, and nothing of the stretch written while
// writing was disabled.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "control/ControlRig.h"
#include "recording/DescriptionTexts.h"
#include "recording/RecordingTexts.h"
#include "support/TempFolder.h"

namespace ondrix::test {
namespace {

constexpr int64_t kSpr = 2048;  // samples of one 1-s record

// The onset of run sample `sample` from the file's first sample `first` at
// 2048 Hz, as the file writes it: exact in 10^-11 s, cut to 100 ns.
std::string OnsetText(int64_t sample, int64_t first) {
    const int64_t ticks = (sample - first) * 48'828'125 / 10'000;
    std::string fraction = std::to_string(ticks % 10'000'000);
    fraction.insert(0, 7 - fraction.size(), '0');
    while (fraction.size() > 3 && fraction.back() == '0') fraction.pop_back();
    return "+" + std::to_string(ticks / 10'000'000) + "." + fraction;
}

struct Event {
    std::string type;
    nlohmann::json data;
};

// The events queued for `listener`, in order.
std::vector<Event> Take(ControlEvents& events, ControlEvents::Listener& listener) {
    std::vector<Event> taken;
    const std::optional<std::string> text = events.Next(listener, std::chrono::milliseconds(0));
    std::istringstream lines(text.value_or(""));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("event: ", 0) == 0) taken.push_back({line.substr(7), nullptr});
        if (line.rfind("data: ", 0) == 0 && !taken.empty()) {
            taken.back().data = nlohmann::json::parse(line.substr(6));
        }
    }
    return taken;
}

struct Placed {
    int64_t record;
    int64_t sample;
    std::string text;
};

// A script that annotates as soon as Go was answered may be ahead of the
// run's first sample, which the next cycle takes: the annotation is the
// run's start, not refused as if it had come before the run.
TEST(ControlEndToEnd, AnAnnotationRightAfterGoIsAtTheRunsFirstSample) {
    TempFolder folder;
    ControlRig c;
    const std::string file = R"({"folder": ")" + folder.Path().string() +
                             R"(", "name": "early", "patient": "P001", "investigation": "INV"})";
    ASSERT_EQ(c.Send("POST", "/api/file", file).status, 200);
    ASSERT_EQ(c.Send("POST", "/api/go").status, 200);
    c.AfterGo();
    c.arrival = ControlRig::TimeOf(0) - 0.01;
    const Answer sent =
        c.SendDuring("POST", "/api/annotation", R"({"text": "at once"})", [&] { c.Cycle(); });
    ASSERT_EQ(sent.status, 200) << sent.text;
    EXPECT_EQ(sent.body["sample"], 0);
    ASSERT_EQ(c.Send("POST", "/api/pause").status, 200);
    ASSERT_EQ(c.Send("POST", "/api/stop").status, 200);
}

TEST(ControlEndToEnd, ScriptedRecordingMatchesTheSimulator) {
    TempFolder folder;
    ControlRig c;
    const auto listener = c.events.Subscribe();
    ASSERT_NE(listener, nullptr);

    Answer status = c.Send("GET", "/api/status");
    ASSERT_EQ(status.status, 200) << status.text;
    EXPECT_EQ(status.contentType, "application/json");
    EXPECT_EQ(status.body["amplifier"]["connected"], true);
    EXPECT_EQ(status.body["amplifier"]["speedMode"], kMode);
    EXPECT_EQ(status.body["acquisition"]["running"], false);
    EXPECT_TRUE(status.body["file"].is_null());

    // The description dialog's rule: the investigation names a subfolder.
    Answer made = c.Send("POST", "/api/file", R"({"patient": "P001"})");
    EXPECT_EQ(made.status, 400);
    EXPECT_EQ(made.body["error"], DescriptionTexts::kInvestigationCodeMissing);

    const std::string file = R"({"folder": ")" + folder.Path().string() +
                             R"(", "name": "run1", "patient": "P001", "investigation": "INV",
                                 "patientName": "Ann", "sex": "F", "birthdate": "1980-04-23"})";
    made = c.Send("POST", "/api/file", file);
    ASSERT_EQ(made.status, 200) << made.text;
    const std::string path = folder / "run1.bdf";
    EXPECT_EQ(made.body["file"]["path"], path);
    // Another New asks first whether the open file is to be closed.
    Answer again = c.Send("POST", "/api/file", file);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body["error"], RecordingTexts::kCloseFile);

    Answer go = c.Send("POST", "/api/go");
    ASSERT_EQ(go.status, 200) << go.text;
    c.AfterGo();
    EXPECT_EQ(c.Send("POST", "/api/go").status, 409);  // already running
    c.Cycle();
    ASSERT_EQ(c.Send("POST", "/api/manual-write").status, 200);
    const int64_t s0 = c.RunSample(c.rig.NextFrame());  // the stretch's first run sample

    // Before cycle j the cycles have read up to run sample s0 + 512 j - 1.
    // Each annotation arrives at the time a sample was acquired: one read
    // already, or one the cycle running meanwhile reads, which it waits for.
    struct Arrival {
        int j;
        int64_t offset;  // from the first sample cycle j reads
    };
    const Arrival arrivals[] = {{1, -1}, {6, 100}, {13, kCycle - 1}};
    std::vector<Placed> placed;
    int64_t stretch = -1;
    for (int j = 0; j < 15; ++j) {
        SCOPED_TRACE(j);
        bool cycled = false;
        for (const Arrival& arrival : arrivals) {
            if (arrival.j != j) continue;
            const std::string text = "block " + std::to_string(placed.size() + 1) + " start";
            const int64_t sample = s0 + j * kCycle + arrival.offset;
            // A quarter of a period past it: the sample nearest is this one.
            c.arrival = ControlRig::TimeOf(sample) + 0.25 / ControlRig::kRate;
            Answer sent = c.SendDuring("POST", "/api/annotation", R"({"text": ")" + text + "\"}",
                                       [&] { c.Cycle(); });
            cycled = true;
            ASSERT_EQ(sent.status, 200) << sent.text;
            EXPECT_EQ(sent.body["sample"], sample);
            // Stretch record 3 is the file's record 2: record 2 is not written.
            const int64_t record = (sample - s0) / kSpr;
            placed.push_back({record == 3 ? 2 : record, sample, text});
        }
        if (j == 8) {
            Answer off = c.Send("POST", "/api/write", R"({"enabled": false})");
            ASSERT_EQ(off.status, 200) << off.text;
            EXPECT_EQ(off.body["enabled"], false);
            EXPECT_EQ(c.Send("GET", "/api/status").body["file"]["state"], "writing disabled");
        }
        if (j == 12) {
            ASSERT_EQ(c.Send("POST", "/api/write", R"({"enabled": true})").status, 200);
        }
        if (cycled) continue;
        const int64_t first = c.Cycle();
        if (j == 0) stretch = first;
    }

    // The fourth record is half way.
    status = c.Send("GET", "/api/status");
    EXPECT_EQ(status.body["acquisition"]["running"], true);
    EXPECT_EQ(status.body["file"]["path"], path);
    EXPECT_EQ(status.body["file"]["state"], "writing");
    EXPECT_EQ(status.body["file"]["records"], 2);
    EXPECT_EQ(status.body["file"]["seconds"], 2.0);

    // Closing is refused while acquisition runs. The pause keeps the next
    // record from starting while the stop completes the one in progress.
    EXPECT_EQ(c.Send("POST", "/api/file/close").status, 409);
    ASSERT_EQ(c.Send("POST", "/api/pause").status, 200);
    Answer stop = c.Send("POST", "/api/stop");
    ASSERT_EQ(stop.status, 200) << stop.text;
    EXPECT_EQ(stop.body["running"], false);
    status = c.Send("GET", "/api/status");
    EXPECT_EQ(status.body["acquisition"]["running"], false);
    EXPECT_EQ(status.body["file"]["records"], 3);
    EXPECT_EQ(status.body["file"]["state"], "stopped");
    EXPECT_EQ(c.Send("POST", "/api/annotation", R"({"text": "late"})").status, 409);
    EXPECT_EQ(c.Send("POST", "/api/stop").status, 409);

    const int64_t kept[] = {0, 1, 3};
    const auto frame = [&](int64_t k, int i) { return stretch + kept[k] * kSpr + i; };
    ExpectRecordsFromSimulator(c.rig, 0, 3, frame, frame);
    std::vector<Placed> found;
    for (int64_t k = 0; k < c.rig.file.RecordCount(); ++k) {
        AnnotationFields fields;
        std::vector<ExtraAnnotation> extras;
        ASSERT_TRUE(c.rig.file.ReadAnnotation(k, fields, &extras)) << k;
        for (const ExtraAnnotation& extra : extras) {
            found.push_back({k, 0, extra.text});
            EXPECT_EQ(extra.onset, OnsetText(placed.at(found.size() - 1).sample, s0)) << extra.text;
        }
    }
    ASSERT_EQ(found.size(), placed.size());
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].record, placed[i].record) << placed[i].text;
        EXPECT_EQ(found[i].text, placed[i].text);
    }

    // Every change in order, one event for each record written; the
    // annotations, told as they are placed, in their own order.
    std::vector<std::string> told;
    std::vector<Placed> annotated;
    for (const Event& event : Take(c.events, *listener)) {
        if (event.type == "annotation") {
            annotated.push_back(
                {0, event.data["sample"].get<int64_t>(), event.data["text"].get<std::string>()});
            continue;
        }
        std::string entry = event.type;
        if (event.type == "record") {
            entry += " " + event.data["record"].dump() + " " + event.data["seconds"].dump();
        }
        if (event.type == "file-opened") entry += " " + event.data["path"].get<std::string>();
        told.push_back(entry);
    }
    const std::vector<std::string> expected = {
        "file-opened " + path, "go", "record 0 0.0", "record 1 1.0", "record 2 2.0", "stop"};
    EXPECT_EQ(told, expected);
    ASSERT_EQ(annotated.size(), placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(annotated[i].sample, placed[i].sample);
        EXPECT_EQ(annotated[i].text, placed[i].text);
    }

    const int64_t recordBytes = c.rig.file.TotalSamples() * 3;
    Answer closed = c.Send("POST", "/api/file/close");
    ASSERT_EQ(closed.status, 200) << closed.text;
    EXPECT_EQ(closed.body["file"]["path"], path);
    EXPECT_TRUE(c.Send("GET", "/api/status").body["file"].is_null());
    EXPECT_EQ(c.Send("POST", "/api/file/close").status, 409);

    // On disk: the count in the header, three records and the description.
    const WrittenFile written(path);
    EXPECT_EQ(std::stoll(written.RecordCountField()), 3);
    EXPECT_EQ(written.DataBytes(), 3 * recordBytes);
    EXPECT_EQ(written.Main(8, 22), "P001 F 23-APR-1980 Ann");
    EXPECT_NE(written.Main(88, 80).find("INV"), std::string::npos);

    // A second file of the same name is never made over the first.
    Answer exists = c.Send("POST", "/api/file", file);
    EXPECT_EQ(exists.status, 409);
    EXPECT_NE(exists.body["error"].get<std::string>().find("exists"), std::string::npos);
}

// Folder and name left out: the folder and name File New would propose,
// made when the request says so.
TEST(ControlEndToEnd, ProposedFolderIsMadeOnlyWhenForced) {
    TempFolder folder;
    ControlRig c;
    c.rig.settings.Folder = folder.Path().string();
    const std::string body = R"({"patient": "P/2", "investigation": ".."})";
    Answer asked = c.Send("POST", "/api/file", body);
    EXPECT_EQ(asked.status, 409);
    const std::string proposed = folder.Path().string() + "/__/P_2/";
    EXPECT_EQ(asked.body["error"], "Directory " + proposed + " does not exist.\n   Create it?");
    EXPECT_FALSE(std::filesystem::exists(proposed));

    Answer made = c.Send("POST", "/api/file", R"({"patient": "P/2", "investigation": "..",
                                                  "force": true})");
    ASSERT_EQ(made.status, 200) << made.text;
    EXPECT_EQ(made.body["file"]["path"], proposed + "P_2_260314_1509_.bdf");
    EXPECT_TRUE(std::filesystem::exists(proposed + "P_2_260314_1509_.bdf"));

    // The open file is closed first when the request says so.
    const std::string next = R"({"folder": ")" + folder.Path().string() +
                             R"(", "name": "next.bdf", "patient": "P3", "investigation": "I",
                                 "force": true})";
    Answer replaced = c.Send("POST", "/api/file", next);
    ASSERT_EQ(replaced.status, 200) << replaced.text;
    EXPECT_EQ(c.rig.session.File().path, folder / "next.bdf");
    EXPECT_TRUE(std::filesystem::exists(proposed + "P_2_260314_1509_.bdf"));
}

}  // namespace
}  // namespace ondrix::test
