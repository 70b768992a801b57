#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "bdf/BdfHeader.h"
#include "bdf/BdfMainHeader.h"
#include "bdf/BdfSignalTable.h"
#include "bdf/RecordReader.h"
#include "bdf/RecordSlot.h"
#include "bdf/RecordSource.h"

namespace ondrix {

// A BDF file opened for review, as the reader found it: its header, record
// layout and channel tables, the records it holds, and its own descriptor,
// from which records are read back. Nothing here is written.
//
// As a RecordSource its state is Reading and its tables never change; the
// reads share one descriptor through positioned reads, so any thread reads
// with no lock. The rest is for the thread that owns the object.
class ReviewFile : public RecordSource {
  public:
    // Takes `fd` (open for reading); closed with this object.
    ReviewFile(int fd, std::string title, const uint8_t* mainBytes,
               std::unique_ptr<BdfHeader> header, int64_t fileSize, int64_t recordsFound,
               double recordSeconds, BdfSignalTable table);
    ReviewFile(const ReviewFile&) = delete;
    ReviewFile& operator=(const ReviewFile&) = delete;

    // RecordSource.
    BdfFileState State() const override { return BdfFileState::Reading; }
    int64_t RecordCount() const override { return recordsFound_; }
    std::optional<RecordLayout> Layout() const override;
    bool ReadRecord(int64_t k, RecordSlot& slot) const override;
    // Reads record k of a BDF+ file into Slot() and decodes its annotation
    // area. False, with `fields` untouched, for a plain file, a record
    // outside the file or a failed read. With `extras` it also gets the
    // annotations put in from outside.
    bool DecodeRecord(int64_t k, AnnotationFields& fields,
                      std::vector<ExtraAnnotation>* extras = nullptr);
    // The first `count` bytes of record k.
    bool ReadHead(int64_t k, uint8_t* bytes, size_t count) const;

    // Copies read on after this object is gone.
    const RecordReader& Reader() const { return reader_; }
    void SetPath(const std::string& path) { path_ = path; }
    const std::string& Path() const { return path_; }
    const std::string& Title() const { return title_; }
    const BdfMainHeader& MainHeader() const { return mainHeader_; }
    const BdfHeader& Header() const { return *header_; }
    const BdfSignalTable& Table() const { return table_; }
    int64_t DataStart() const { return header_->size; }
    int64_t FileSize() const { return fileSize_; }
    int64_t RecordsFound() const { return recordsFound_; }
    double RecordSeconds() const { return recordSeconds_; }
    int RecordMs() const { return static_cast<int>(recordSeconds_ * 1000.0); }
    // The slot records are read into for review (buffer of TotalSamples() *
    // 3 bytes, never smaller than an annotation area).
    RecordSlot& Slot() { return slot_; }

  private:
    RecordReader reader_;
    std::string path_;
    std::string title_;
    BdfMainHeader mainHeader_;
    std::unique_ptr<BdfHeader> header_;
    int64_t fileSize_;
    int64_t recordsFound_;
    double recordSeconds_;
    BdfSignalTable table_;
    std::unique_ptr<uint8_t[]> buffer_;
    RecordSlot slot_;
};

}  // namespace ondrix
