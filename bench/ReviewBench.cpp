// Review of a long recording: 608 channels at 2048 Hz in 10,000 records of
// 1 s (about 37 GB, made sparse here: only the annotation areas are
// written). Open is what File Open costs before the first record shows; the
// record list's first screen and all its rows; one record of 608 channels
// taken in and drawn by the snapshot view.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bdf/AnnotationText.h"
#include "bdf/BdfHeaderBuilder.h"
#include "bdf/FileSummary.h"
#include "bdf/RecordSlot.h"
#include "platform/FileIo.h"
#include "platform/UserPrompt.h"
#include "recording/BdfFile.h"
#include "recording/ReviewOpener.h"
#include "settings/ProgramSettings.h"
#include "views/SnapFileLayout.h"
#include "views/SnapRenderer.h"
#include "views/TraceLayout.h"

namespace ondrix {
namespace {

constexpr int kChannels = 608;
constexpr int kRate = 2048;
constexpr int kRecords = 10000;
constexpr int kListScreen = 40;  // rows a list shows at once

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "review_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

class SilentPrompt : public UserPrompt {
  public:
    void Show(const std::string&, const std::string&, PromptIcon) override {}
    PromptAnswer Ask(const std::string&, const std::string&, PromptButtons, PromptIcon) override {
        return PromptAnswer::Yes;
    }
};

// The long file, made once for the program: header, the annotation area of
// every record, and holes for the samples.
class LongFile {
  public:
    static LongFile& Instance() {
        static LongFile file;
        return file;
    }
    ~LongFile() { std::filesystem::remove_all(folder_); }
    const std::string& Path() const { return path_; }

  private:
    LongFile() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("ondrix-review-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "long.bdf").string();
        BdfLayout layout;
        for (int k = 0; k < kChannels; ++k) {
            layout.channels.push_back({k < 512 ? k % 256 : 256 + k - 512, "E", kRate});
        }
        layout.statusRate = kRate;
        layout.recordMs = 1000;
        layout.bdfPlus = true;
        BdfMainHeader image;
        image.SetRecordCount(kRecords);
        const std::unique_ptr<BdfHeader> header = BdfHeaderBuilder::Build(layout, image);
        header->SetMainHeader(image);
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) throw std::runtime_error("cannot create " + path_);
        const int64_t recordBytes = header->RecordSize();
        bool ok = FileIo::WriteFullyAt(fd, header->Data(), static_cast<size_t>(header->size), 0);
        std::array<uint8_t, kAnnotationBytes> area{};
        for (int r = 0; r < kRecords && ok; ++r) {
            area.fill(0);
            WriteCntAnnotation(area.data(), r, 0.0, 0x0001);
            ok = FileIo::WriteFullyAt(fd, area.data(), area.size(), header->size + r * recordBytes);
        }
        ok = ok && ::ftruncate(fd, header->size + kRecords * recordBytes) == 0;
        ::close(fd);
        if (!ok) throw std::runtime_error("cannot write " + path_);
    }
    std::filesystem::path folder_;
    std::string path_;
};

void BM_OpenLongFile(benchmark::State& state) {
    const std::string& path = LongFile::Instance().Path();
    SilentPrompt prompt;
    ProgramSettings settings;
    for (auto _ : state) {
        BdfFile file(settings);
        if (!ReviewOpener::Open(file, path, prompt).Ok()) state.SkipWithError("open failed");
        file.Close();
    }
}
BENCHMARK(BM_OpenLongFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list reads a row's annotation when the row is first shown.
void BM_RecordListRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    SilentPrompt prompt;
    ProgramSettings settings;
    BdfFile file(settings);
    if (!ReviewOpener::Open(file, LongFile::Instance().Path(), prompt).Ok()) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        for (int k = 0; k < rows; ++k) {
            AnnotationFields fields;
            if (!file.ReadAnnotation(k, fields)) state.SkipWithError("read failed");
            benchmark::DoNotOptimize(FileSummary::RowOf(fields));
        }
    }
    file.Close();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RecordListRows)->Arg(kListScreen)->Arg(kRecords)->Unit(benchmark::kMillisecond);

// One record of 608 channels read from the file, taken in (samples, offset
// classes, header) and drawn with 64 traces in a 1600 x 1000 window.
void BM_ShowRecord608(benchmark::State& state) {
    App();
    SilentPrompt prompt;
    ProgramSettings settings;
    BdfFile file(settings);
    if (!ReviewOpener::Open(file, LongFile::Instance().Path(), prompt).Ok()) {
        state.SkipWithError("open failed");
        return;
    }
    const SnapFileLayout layout = SnapFileLayout::From(file);
    std::vector<uint8_t> buffer(static_cast<size_t>(layout.totalSamples) * 3);
    for (size_t i = kAnnotationBytes; i < buffer.size(); ++i) {
        buffer[i] = static_cast<uint8_t>(i * 31);
    }
    SnapRenderer renderer;
    renderer.SetFile(layout);
    renderer.Resize(1600, 1000);
    std::array<uint8_t, kChannelPositions> display{}, reference{}, states{};
    states.fill(255);
    for (int p = 0; p < 64; ++p) display[static_cast<size_t>(p)] = 255;
    ChannelSet set;
    set.count = 256;
    set.exg = true;
    set.available = states.data();
    set.active = states.data();
    TraceLayout traces;
    traces.Build(display.data(), reference.data(), {}, false, set);
    renderer.SetLayout(traces);
    int64_t k = 0;
    RecordSlot slot;
    slot.buffer = buffer.data();
    for (auto _ : state) {
        if (!file.ReadRecord(k++ % kRecords, slot)) state.SkipWithError("read failed");
        renderer.ShowRecord(buffer.data(), buffer.size(), static_cast<int>(k), true);
        renderer.Draw(DrawParams{640, 3200, true});
    }
    file.Close();
}
BENCHMARK(BM_ShowRecord608)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ondrix
