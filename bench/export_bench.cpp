// Throughput of the Matlab export on a 10-minute recording of 64 channels at
// 2048 Hz (BDF+, 1-s records), generated here. "BDF_MB_per_s" is megabytes of
// BDF exported per second; "s_per_signal_s" the cost per second of signal.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bdf/AnnotationText.h"
#include "bdf/BdfHeaderBuilder.h"
#include "exports/MatlabExport.h"
#include "platform/UserPrompt.h"
#include "recording/BdfFile.h"
#include "recording/ReviewOpener.h"
#include "settings/ProgramSettings.h"

namespace ondrix {
namespace {

// 64 channels at 2048 Hz in 600 one-second records make the 10-minute recording; kRecords also
// counts the seconds of signal behind each export.
constexpr int kChannels = 64;
constexpr int kRate = 2048;
constexpr int kRecords = 600;

// Show does nothing and Ask always answers Yes, so opening the recording never waits on a person.
class SilentPrompt : public UserPrompt {
  public:
    void Show(const std::string&, const std::string&, PromptIcon) override {}
    PromptAnswer Ask(const std::string&, const std::string&, PromptButtons, PromptIcon) override {
        return PromptAnswer::Yes;
    }
};

std::string MakeRecording(const std::filesystem::path& folder) {
    BdfLayout layout;
    for (int k = 0; k < kChannels; ++k)
        layout.channels.push_back({k, "E" + std::to_string(k), kRate});
    layout.statusRate = kRate;
    layout.recordMs = 1000;
    layout.bdfPlus = true;
    BdfMainHeader image;
    // The image takes the record count before Build and is then set on the built header.
    image.SetRecordCount(kRecords);
    const std::unique_ptr<BdfHeader> header = BdfHeaderBuilder::Build(layout, image);
    header->SetMainHeader(image);

    const std::string path = (folder / "bench.bdf").string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot create " + path);
    std::fwrite(header->Data(), 1, static_cast<size_t>(header->size), out);
    std::vector<uint8_t> record(static_cast<size_t>(header->RecordSize()));
    for (int r = 0; r < kRecords; ++r) {
        // Each record starts with record r's counter annotation; only bytes after kAnnotationBytes
        // get the pattern, which wraps to 8 bits, e.g. i=300, r=2 gives 9302, stored as 86.
        WriteCntAnnotation(record.data(), r, 0.0, 0x0001);
        for (size_t i = kAnnotationBytes; i < record.size(); ++i) {
            record[i] = static_cast<uint8_t>(i * 31 + r);
        }
        std::fwrite(record.data(), 1, record.size(), out);
    }
    // A failure on closing is reported as a write failure, since buffered bytes may only reach the
    // file there.
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path);
    return path;
}

// `base` is where the files go: the temp folder (disk) or /dev/shm, where the
// disk does not set the pace.
void ExportThroughput(benchmark::State& state, std::filesystem::path base) {
    // An empty path means the temp folder; a missing folder such as an absent /dev/shm skips the
    // case instead of failing.
    if (base.empty()) base = std::filesystem::temp_directory_path();
    if (!std::filesystem::is_directory(base)) {
        state.SkipWithError(("no folder " + base.string()).c_str());
        return;
    }
    // The process id keeps folders of concurrent runs apart.
    const std::filesystem::path folder = base / ("ondrix-export-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string bdf = MakeRecording(folder);
    const std::string mat = (folder / "bench.mat").string();
    const double bdfBytes = static_cast<double>(std::filesystem::file_size(bdf));

    SilentPrompt prompt;
    ProgramSettings settings;
    BdfFile file(settings);
    // The file is opened once, outside the loop, so only the exports are timed.
    if (!ReviewOpener::Open(file, bdf, prompt).Ok()) throw std::runtime_error("cannot open " + bdf);
    for (auto _ : state) {
        if (!MatlabExport::Export(file, mat).ok) state.SkipWithError("export failed");
        // Removing the .mat is left out of the timing, and each export writes a fresh file.
        state.PauseTiming();
        std::filesystem::remove(mat);
        state.ResumeTiming();
    }
    file.Close();
    std::filesystem::remove_all(folder);

    // Both counters are multiplied by the iterations and divided by the elapsed time: 3 exports in
    // 6 s give 300 signal seconds per second, inverted to about 0.0033 s per signal second.
    state.counters["BDF_MB_per_s"] =
        benchmark::Counter(bdfBytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["s_per_signal_s"] = benchmark::Counter(
        kRecords, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Three iterations in real time, so the time includes writing the file.
BENCHMARK_CAPTURE(ExportThroughput, disk, std::filesystem::path())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(ExportThroughput, memory, std::filesystem::path("/dev/shm"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
}  // namespace ondrix
