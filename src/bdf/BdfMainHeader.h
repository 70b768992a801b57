#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileTime.h"

namespace ondrix {

// Fields of the first 256 bytes of a BDF file: offset and width in bytes.
enum class BdfMainField {
    Version,
    Patient,
    Recording,
    StartDate,
    StartTime,
    HeaderSize,
    Reserved,
    RecordCount,
    Duration,
    SignalCount,
};

// The main header image kept by the open recording file. It collects the
// identification texts at New, the layout at every set-up and the start time
// at the first record, and is written again at close with the record count.
class BdfMainHeader {
  public:
    static constexpr int kSize = 256;
    // Longest identification text written; the 80th character stays blank.
    static constexpr int kMaxIdentification = 79;
    // Widest record count the 8-character field holds.
    static constexpr int64_t kMaxRecordCount = 99'999'999;

    BdfMainHeader();

    // All blanks, the version field and record count "-1".
    void Reset();

    void SetPatientText(std::string_view text);
    void SetRecordingText(std::string_view text);
    void SetStartDate(std::string_view ddMMyy);
    void SetStartTime(const LocalTime& time);
    void SetLayout(int ns, int recordMs, bool bdfPlus);
    void SetRecordCount(int64_t count);
    // The 256 bytes as read from a file, taken unchanged.
    void SetBytes(const uint8_t* bytes256);

    // The field's characters as written, padding included.
    std::string Text(BdfMainField field) const;

    const uint8_t* Data() const { return bytes.data(); }

    static int Offset(BdfMainField field);
    static int Width(BdfMainField field);

  private:
    void Put(BdfMainField field, std::string_view text);

    std::array<uint8_t, kSize> bytes{};
};

}  // namespace ondrix
