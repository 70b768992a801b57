/*
 * Opens BDF and BDF+ files for review. Open and OpenDescriptor turn away a BdfFile not in state
 * None, then Read checks the main header, reads the whole header, checks the record duration,
 * builds the signal table and counts the complete records, asking the operator when that count
 * differs from the header's. On Opened the ReviewFile owns the descriptor and is handed to
 * BdfFile::OpenForReview; on the other outcomes Read leaves DescriptorGuard to close it.
 * DecodeRecord reads one record into the review slot under the file's lock and decodes its
 * annotation area.
 */
#include "recording/BdfReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "bdf/AnnotationText.h"
#include "bdf/BdfNumber.h"
#include "bdf/BdfSignalTable.h"
#include "bdf/ReaderTexts.h"
#include "bdf/ReviewFile.h"
#include "platform/ErrorText.h"
#include "platform/FileIo.h"
#include "platform/UserPrompt.h"
#include "recording/BdfFile.h"

namespace ondrix {

namespace {

// Where the main header's signal count lies, read directly rather than through MainField.
constexpr int kSignalCountOffset = 252;
constexpr int kSignalCountWidth = 4;

// One fixed-width main-header field as a view: not null-terminated, and any padding in the field
// stays in it.
std::string_view MainField(const uint8_t* main, BdfMainField field) {
    return std::string_view(reinterpret_cast<const char*>(main) + BdfMainHeader::Offset(field),
                            static_cast<size_t>(BdfMainHeader::Width(field)));
}

// Closes the descriptor unless it was handed over to the file.
struct DescriptorGuard {
    // The descriptor to close; -1 once it has been handed on, which disarms the destructor.
    int fd;
    ~DescriptorGuard() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// "/data/run1.v2.bdf" gives "run1"; with no slash the whole path is the name, and with no dot the
// whole name is kept.
std::string BdfReader::TitleOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

BdfOpenResult BdfReader::Open(BdfFile& file, const std::string& path, UserPrompt& prompt) {
    BdfOpenResult result;
    if (file.State() != BdfFileState::None) {
        result.status = BdfOpenStatus::Busy;
        return result;
    }
    // Read is never reached here, so the message is shown directly and status stays at its
    // default, Failed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.message = ReaderTexts::kOpenFailed;
        prompt.Show(result.message, ReaderTexts::kErrorCaption, PromptIcon::Error);
        return result;
    }
    std::unique_ptr<ReviewFile> review = Read(fd, TitleOf(path), prompt, result);
    if (review != nullptr) {
        review->SetPath(path);
        file.OpenForReview(std::move(review));
    }
    return result;
}

BdfOpenResult BdfReader::OpenDescriptor(BdfFile& file, int fd, const std::string& title,
                                        UserPrompt& prompt) {
    BdfOpenResult result;
    if (file.State() != BdfFileState::None) {
        // Even when refused, the descriptor passed in is closed as this returns, as OpenDescriptor
        // promises.
        DescriptorGuard guard{fd};
        result.status = BdfOpenStatus::Busy;
        return result;
    }
    std::unique_ptr<ReviewFile> review = Read(fd, title, prompt, result);
    if (review != nullptr) file.OpenForReview(std::move(review));
    return result;
}

std::unique_ptr<ReviewFile> BdfReader::Read(int fd, const std::string& title, UserPrompt& prompt,
                                            BdfOpenResult& result) {
    DescriptorGuard guard{fd};
    // Starts from a fresh result whose status is Failed, so nothing from an earlier call is left
    // in it.
    result = BdfOpenResult{};
    try {
        struct stat info {};
        if (::fstat(fd, &info) != 0) throw ErrorText(ReaderTexts::kMainHeaderRead);
        const int64_t fileSize = info.st_size;

        uint8_t main[BdfMainHeader::kSize];
        const int64_t got = FileIo::ReadFullyAt(fd, main, BdfMainHeader::kSize, 0);
        if (got < 0) throw ErrorText(ReaderTexts::kMainHeaderRead);
        if (got < BdfMainHeader::kSize) throw ErrorText(ReaderTexts::kMainHeaderSize);

        // A count that is not a number, or is zero or below, gives NoSignals with no message.
        const std::optional<int64_t> ns = ReadLeadingInteger(std::string_view(
            reinterpret_cast<const char*>(main) + kSignalCountOffset, kSignalCountWidth));
        if (!ns || *ns <= 0) {
            result.status = BdfOpenStatus::NoSignals;
            return nullptr;
        }
        // BDF+ is taken to be flagged by "BDF+" anywhere in the reserved field.
        const bool plusInMain =
            MainField(main, BdfMainField::Reserved).find("BDF+") != std::string_view::npos;

        // Four digits at most, so the header is at most 2.5 MB; still never
        // allocate more than the file holds.
        const int64_t headerSize = (*ns + 1) * 256;
        // One 256-byte main header plus 256 bytes per signal; with ns = 3 that is 1024 bytes,
        // checked against the file size before allocating.
        if (headerSize > fileSize) throw ErrorText(ReaderTexts::kWholeHeaderSize);
        // The buffer takes the whole header, main header included, read from offset 0.
        auto header = std::make_unique<BdfHeader>(static_cast<int>(*ns));
        const int64_t gotWhole =
            FileIo::ReadFullyAt(fd, header->Data(), static_cast<size_t>(headerSize), 0);
        if (gotWhole < 0) throw ErrorText(ReaderTexts::kWholeHeaderRead);
        if (gotWhole < headerSize) throw ErrorText(ReaderTexts::kWholeHeaderSize);

        const std::optional<double> parsed =
            ReadRecordDuration(MainField(main, BdfMainField::Duration));
        // The upper bound keeps the duration in milliseconds within int range.
        if (!parsed || *parsed <= 0.0 ||
            *parsed * 1000.0 >= static_cast<double>(std::numeric_limits<int>::max())) {
            throw ErrorText(ReaderTexts::kBadDuration);
        }
        // Held in single precision, so "0.290" makes 289 ms as it always has.
        const double duration = static_cast<float>(*parsed);
        // Checked again because a very small positive value can become zero as a float.
        if (duration <= 0.0) throw ErrorText(ReaderTexts::kBadDuration);
        // A missing or non-numeric count becomes 0, which then differs from the records found and
        // brings up the question.
        result.headerRecordCount =
            ReadLeadingInteger(MainField(main, BdfMainField::RecordCount)).value_or(0);

        BdfSignalTable table = BdfSignalTable::FromHeader(*header, duration, plusInMain);
        // Three bytes per 24-bit sample; with 1000 samples a record is 3000 bytes, so a 10000-byte
        // file with a 1024-byte header holds 2 records and 2976 trailing bytes.
        const int64_t recordBytes = static_cast<int64_t>(table.totalSamples) * 3;
        result.recordsFound = (fileSize - headerSize) / recordBytes;
        result.trailingBytes = (fileSize - headerSize) % recordBytes;
        if (result.recordsFound < 1) throw ErrorText(ReaderTexts::kNoRecords);

        // Answering No gives Declined with no error message; Yes opens with the counted records.
        if (result.recordsFound != result.headerRecordCount) {
            char text[200];
            std::snprintf(text, sizeof text, ReaderTexts::kCountQuestion,
                          static_cast<long long>(result.headerRecordCount),
                          static_cast<long long>(result.recordsFound));
            if (prompt.Ask(text, ReaderTexts::kCountCaption, PromptButtons::YesNo,
                           PromptIcon::None) != PromptAnswer::Yes) {
                result.status = BdfOpenStatus::Declined;
                return nullptr;
            }
        }

        auto review = std::make_unique<ReviewFile>(fd, title, main, std::move(header), fileSize,
                                                   result.recordsFound, duration, std::move(table));
        // The ReviewFile now owns the descriptor, so the guard must not close it.
        guard.fd = -1;
        result.status = BdfOpenStatus::Opened;
        return review;
    } catch (const ErrorText& error) {
        result.status = BdfOpenStatus::Failed;
        result.message = error.what();
        prompt.Show(result.message, ReaderTexts::kErrorCaption, PromptIcon::Error);
        return nullptr;
    }
}

bool BdfReader::DecodeRecord(BdfFile& file, int64_t k, AnnotationFields& fields) {
    // The lock is held across reading and decoding, since the review slot's buffer belongs to the
    // file.
    std::lock_guard lock(file.Lock());
    RecordSlot& slot = file.ReviewSlot();
    if (!file.BdfPlus() || slot.buffer == nullptr || k < 0 || k >= file.RecordCount()) {
        return false;
    }
    // On a failed read `fields` is left untouched.
    if (!file.ReadRecord(k, slot)) return false;
    fields = DecodeAnnotation(slot.buffer);
    return true;
}

}  // namespace ondrix
