/*
 * Opens a BDF file for review in one pass over its headers. The fixed main header gives the signal
 * count, and the whole header is then read into a BdfHeader. BdfSignalTable lays out the record
 * from that header, and the file size divided by the record size gives the complete records. Each
 * failed check throws ErrorText inside Open(fd, title), and the single catch turns it into a
 * Failed result with the text as its message. A UniqueFd owns the descriptor until a ReviewFile
 * has been built, so an early return or a throw closes it.
 */
#include "bdf/BdfReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "bdf/BdfNumber.h"
#include "bdf/BdfSignalTable.h"
#include "bdf/ReaderTexts.h"
#include "platform/ErrorText.h"
#include "platform/FileIo.h"
#include "platform/UniqueFd.h"

namespace ondrix {

namespace {

constexpr int kSignalCountOffset = 252;
constexpr int kSignalCountWidth = 4;

// A view into `main`, valid only while that buffer lives.
std::string_view MainField(const uint8_t* main, BdfMainField field) {
    return std::string_view(reinterpret_cast<const char*>(main) + BdfMainHeader::Offset(field),
                            static_cast<size_t>(BdfMainHeader::Width(field)));
}

}  // namespace

std::string BdfReader::TitleOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // "/data/run1.v2.bdf" gives "run1"; a path ending in '/' gives an empty title.
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

std::string BdfOpenResult::CountQuestion() const {
    char text[200];
    // Both counts are cast to long long to match the %lld conversions of the question text.
    std::snprintf(text, sizeof text, ReaderTexts::kCountQuestion,
                  static_cast<long long>(headerRecordCount), static_cast<long long>(recordsFound));
    return text;
}

BdfOpenResult BdfReader::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        BdfOpenResult result;
        result.message = ReaderTexts::kOpenFailed;
        return result;
    }
    // The path is stored only on success; a failed result carries no file.
    BdfOpenResult result = Open(fd, TitleOf(path));
    if (result.file != nullptr) result.file->SetPath(path);
    return result;
}

BdfOpenResult BdfReader::Open(int fd, const std::string& title) {
    // Closed here unless the review file took it.
    UniqueFd guard(fd);
    BdfOpenResult result;
    try {
        struct stat info {};
        if (::fstat(fd, &info) != 0) throw ErrorText(ReaderTexts::kMainHeaderRead);
        const int64_t fileSize = info.st_size;

        uint8_t main[BdfMainHeader::kSize];
        const int64_t got = FileIo::ReadFullyAt(fd, main, BdfMainHeader::kSize, 0);
        if (got < 0) throw ErrorText(ReaderTexts::kMainHeaderRead);
        if (got < BdfMainHeader::kSize) throw ErrorText(ReaderTexts::kMainHeaderSize);

        const std::optional<int64_t> ns = ReadLeadingInteger(std::string_view(
            reinterpret_cast<const char*>(main) + kSignalCountOffset, kSignalCountWidth));
        // A zero, negative or unreadable count ends the open with NoSignals and no message.
        if (!ns || *ns <= 0) {
            result.status = BdfOpenStatus::NoSignals;
            return result;
        }
        const bool plusInMain =
            MainField(main, BdfMainField::Reserved).find("BDF+") != std::string_view::npos;

        // Four digits at most, so the header is at most 2.5 MB; still never
        // allocate more than the file holds.
        const int64_t headerSize = (*ns + 1) * 256;
        // For example, two signals make a header of (2 + 1) * 256 = 768 bytes.
        if (headerSize > fileSize) throw ErrorText(ReaderTexts::kWholeHeaderSize);
        auto header = std::make_unique<BdfHeader>(static_cast<int>(*ns));
        const int64_t gotWhole =
            FileIo::ReadFullyAt(fd, header->Data(), static_cast<size_t>(headerSize), 0);
        if (gotWhole < 0) throw ErrorText(ReaderTexts::kWholeHeaderRead);
        if (gotWhole < headerSize) throw ErrorText(ReaderTexts::kWholeHeaderSize);

        const std::optional<double> parsed =
            ReadRecordDuration(MainField(main, BdfMainField::Duration));
        // The milliseconds must fit an int, because each channel stores duration * 1000 as its
        // record length.
        if (!parsed || *parsed <= 0.0 ||
            *parsed * 1000.0 >= static_cast<double>(std::numeric_limits<int>::max())) {
            throw ErrorText(ReaderTexts::kBadDuration);
        }
        // Held in single precision, so "0.290" makes 289 ms as it always has.
        const double duration = static_cast<float>(*parsed);
        // Checked again because a tiny positive double can round to zero in single precision.
        if (duration <= 0.0) throw ErrorText(ReaderTexts::kBadDuration);
        result.headerRecordCount =
            ReadLeadingInteger(MainField(main, BdfMainField::RecordCount)).value_or(0);

        BdfSignalTable table = BdfSignalTable::FromHeader(*header, duration, plusInMain);
        const int64_t recordBytes = static_cast<int64_t>(table.totalSamples) * 3;
        // totalSamples is above zero, because FromHeader throws otherwise, so the division is
        // defined. For example, 200 samples make 600-byte records, and 1900 bytes after the header
        // give 3 records and 100 trailing bytes.
        result.recordsFound = (fileSize - headerSize) / recordBytes;
        result.trailingBytes = (fileSize - headerSize) % recordBytes;
        if (result.recordsFound < 1) throw ErrorText(ReaderTexts::kNoRecords);

        result.file = std::make_unique<ReviewFile>(fd, title, main, std::move(header), fileSize,
                                                   result.recordsFound, duration, std::move(table));
        // Released only after the ReviewFile holds the descriptor, so the guard does not close it
        // out from under the review file.
        guard.Release();
        result.status = BdfOpenStatus::Opened;
        return result;
    } catch (const ErrorText& error) {
        // Only ErrorText is caught; the counts set before the throw stay in the result.
        result.status = BdfOpenStatus::Failed;
        result.message = error.what();
        return result;
    }
}

}  // namespace ondrix
