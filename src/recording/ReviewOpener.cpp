/*
 * Opens a file for review and reports the reader's verdict through a prompt. Open and
 * OpenDescriptor refuse with Busy while the recording-file object holds any file. Otherwise they
 * read the file and pass the result to Take, which lets Tell show the error or ask the
 * record-count question. The file moves into the object only if the result is still Ok afterwards.
 * DecodeRecord reads one record under the file's lock into the review slot and decodes its
 * annotation area.
 */
#include "recording/ReviewOpener.h"

#include <unistd.h>

#include <mutex>
#include <utility>

#include "bdf/ReaderTexts.h"
#include "platform/UserPrompt.h"
#include "recording/BdfFile.h"

namespace ondrix {

namespace {

BdfOpenResult Take(BdfFile& file, BdfOpenResult result, UserPrompt& prompt) {
    ReviewOpener::Tell(result, prompt);
    // Tell runs first, so a file the operator declined is already gone before this check.
    if (result.Ok()) file.OpenForReview(std::move(result.file));
    return result;
}

}  // namespace

void ReviewOpener::Tell(BdfOpenResult& result, UserPrompt& prompt) {
    if (result.status == BdfOpenStatus::Failed) {
        prompt.Show(result.message, ReaderTexts::kErrorCaption, PromptIcon::Error);
    } else if (result.CountsDiffer() &&
               prompt.Ask(result.CountQuestion(), ReaderTexts::kCountCaption, PromptButtons::YesNo,
                          PromptIcon::None) != PromptAnswer::Yes) {
        // Any answer but Yes drops the opened file here, so nothing is handed on.
        result.status = BdfOpenStatus::Declined;
        result.file.reset();
    }
}

BdfOpenResult ReviewOpener::Open(BdfFile& file, const std::string& path, UserPrompt& prompt) {
    if (file.State() != BdfFileState::None) {
        BdfOpenResult busy;
        busy.status = BdfOpenStatus::Busy;
        return busy;
    }
    return Take(file, BdfReader::Open(path), prompt);
}

BdfOpenResult ReviewOpener::OpenDescriptor(BdfFile& file, int fd, const std::string& title,
                                           UserPrompt& prompt) {
    if (file.State() != BdfFileState::None) {
        ::close(fd);
        BdfOpenResult busy;
        busy.status = BdfOpenStatus::Busy;
        return busy;
    }
    return Take(file, BdfReader::Open(fd, title), prompt);
}

bool ReviewOpener::DecodeRecord(BdfFile& file, int64_t k, AnnotationFields& fields) {
    std::lock_guard lock(file.Lock());
    RecordSlot& slot = file.ReviewSlot();
    // The checks run under the lock, so the record count cannot change between the check and the
    // read.
    if (!file.BdfPlus() || slot.buffer == nullptr || k < 0 || k >= file.RecordCount()) {
        return false;
    }
    if (!file.ReadRecord(k, slot)) return false;
    fields = DecodeAnnotation(slot.buffer);
    return true;
}

}  // namespace ondrix
