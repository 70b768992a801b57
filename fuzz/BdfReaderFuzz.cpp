#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "bdf/AnnotationDecoder.h"
#include "bdf/BdfReader.h"
#include "bdf/FileSummary.h"
#include "platform/UserPrompt.h"
#include "recording/BdfFile.h"
#include "recording/ReviewOpener.h"
#include "settings/ProgramSettings.h"

namespace {

// Answers every question Yes so that opening goes as far as it can.
class QuietPrompt : public ondrix::UserPrompt {
  public:
    void Show(const std::string&, const std::string&, ondrix::PromptIcon) override {}
    ondrix::PromptAnswer Ask(const std::string&, const std::string&, ondrix::PromptButtons,
                             ondrix::PromptIcon) override {
        return ondrix::PromptAnswer::Yes;
    }
};

}  // namespace

// Any bytes may be a file handed to File Open: the header is parsed from a
// memory file, then a few records are read and decoded as the panels do.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("bdf", MFD_CLOEXEC);
    if (fd < 0) return 0;
    size_t done = 0;
    while (done < size) {
        const ssize_t written = write(fd, data + done, size - done);
        if (written <= 0) {
            close(fd);
            return 0;
        }
        done += static_cast<size_t>(written);
    }
    ondrix::ProgramSettings settings;
    ondrix::BdfFile file(settings);
    QuietPrompt prompt;
    const ondrix::BdfOpenResult result =
        ondrix::ReviewOpener::OpenDescriptor(file, fd, "fuzz", prompt);
    if (!result.Ok()) return 0;
    if (file.TotalSamples() <= 0 || file.RecordCount() < 1) __builtin_trap();
    (void)ondrix::FileSummary::Text(*file.Review());
    for (int64_t k = 0; k < file.RecordCount() && k < 8; ++k) {
        ondrix::AnnotationFields fields;
        if (file.BdfPlus()) {
            ondrix::ReviewOpener::DecodeRecord(file, k, fields);
        } else if (!file.ReadRecord(k, file.ReviewSlot())) {
            __builtin_trap();
        }
    }
    for (const ondrix::RecordChannel& channel : file.Channels()) {
        if (channel.channelIndex < 0 || channel.channelIndex >= 640 || channel.offset < 0 ||
            channel.offset + channel.samplesPerRecord > file.TotalSamples()) {
            __builtin_trap();
        }
    }
    file.Close();
    return 0;
}
