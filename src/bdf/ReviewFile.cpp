/*
 * Serves a BDF file opened for review as a RecordSource. The constructor hands the descriptor to a
 * RecordReader and sizes one review buffer. Reads go through the reader, with the records found as
 * the limit and the header's size as the data start. DecodeRecord reads into the object's own slot
 * and decodes the annotation area from there.
 */
#include "bdf/ReviewFile.h"

#include <algorithm>
#include <utility>

#include "bdf/AnnotationText.h"

namespace ondrix {

ReviewFile::ReviewFile(int fd, std::string title, const uint8_t* mainBytes,
                       std::unique_ptr<BdfHeader> header, int64_t fileSize, int64_t recordsFound,
                       double recordSeconds, BdfSignalTable table)
    : reader_(fd),
      title_(std::move(title)),
      header_(std::move(header)),
      fileSize_(fileSize),
      recordsFound_(recordsFound),
      recordSeconds_(recordSeconds),
      table_(std::move(table)) {
    mainHeader_.SetBytes(mainBytes);
    // Never smaller than an annotation area, so decoding a record of a file
    // with a short annotation signal stays inside the buffer.
    const size_t bufferSize =
        std::max<size_t>(static_cast<size_t>(table_.totalSamples) * 3, kAnnotationBytes);
    buffer_ = std::make_unique<uint8_t[]>(bufferSize);
    slot_.buffer = buffer_.get();
    slot_.annotated = table_.bdfPlus ? 1 : 0;
}

std::optional<RecordLayout> ReviewFile::Layout() const {
    // Copies the tables and headers on each call; the path is the last one SetPath gave, empty
    // before that.
    return RecordLayout{table_, RecordMs(), path_, title_, mainHeader_};
}

bool ReviewFile::ReadRecord(int64_t k, RecordSlot& slot) const {
    return reader_.Read(k, recordsFound_, DataStart(), table_.totalSamples, table_.bdfPlus, slot);
}

bool ReviewFile::DecodeRecord(int64_t k, AnnotationFields& fields,
                              std::vector<ExtraAnnotation>* extras) {
    // A plain BDF file has no annotation area, so this fails before reading and `fields` stays as
    // it was.
    if (!table_.bdfPlus || !ReadRecord(k, slot_)) return false;
    fields = DecodeAnnotation(slot_.buffer);
    if (extras != nullptr) {
        // Extra annotations are looked for only in the annotation signal's samples, capped at the
        // record. For example, annotationCount 20 with totalSamples 1000 gives 60 bytes, and a
        // negative count gives 0.
        const size_t bytes =
            std::min<size_t>(static_cast<size_t>(std::max(table_.annotationCount, 0)),
                             static_cast<size_t>(table_.totalSamples)) *
            3;
        *extras = DecodeExtraAnnotations(slot_.buffer, bytes);
    }
    return true;
}

bool ReviewFile::ReadHead(int64_t k, uint8_t* bytes, size_t count) const {
    return reader_.ReadHead(k, recordsFound_, DataStart(), table_.totalSamples, bytes, count);
}

}  // namespace ondrix
