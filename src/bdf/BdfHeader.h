#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bdf/BdfField.h"
#include "bdf/DisplayScale.h"

namespace ondrix {

class BdfMainHeader;

// The whole header of a BDF file as one buffer laid out exactly as on disk:
// the 256-byte main header, then each per-signal field as an array of ns
// entries. Every per-signal operation ignores a signal index outside 0 ... ns-1.
class BdfHeader {
  public:
    static constexpr int kAnnotationSamples = 64;

    // The range every electrode and touchproof channel is written with.
    static constexpr SignalRange DataChannelRange() {
        return {"uV", "-262144", "262143", "-8388608", "8388607"};
    }

    // All (n + 1) * 256 bytes zeroed until filled.
    explicit BdfHeader(int n);

    const int ns;
    const int size;

    uint8_t* Data() { return buffer.data(); }
    const uint8_t* Data() const { return buffer.data(); }

    // Start of the field's array inside the buffer.
    char* FieldView(BdfField field);
    const char* FieldView(BdfField field) const;

    void SetMainHeader(const BdfMainHeader& image);

    // The field is blanked and the text copied in, cut to the field width.
    void SetField(BdfField field, int k, std::string_view text);
    void SetSamplesPerRecord(int k, int64_t samples);

    // The annotation signal, of kAnnotationSamples unless `samples` says more.
    void DescribeAnnotation(int k, int samples = kAnnotationSamples);
    void DescribeStatus(int k);
    void DescribeElectrode(int k, int rate, int channelIndex);
    // A BDF+ file prefixes every label but the annotation signal's with "EEG ".
    void SetLabel(int k, std::string_view label, bool bdfPlus);

    // The field's characters as written, padding included.
    std::optional<std::string> FieldText(BdfField field, int k) const;
    std::optional<int64_t> SamplesPerRecord(int k) const;
    // Bytes of one data record: 3 per sample of every signal.
    int64_t RecordSize() const;

    // "A1" ... "H32" for indices 0 ... 255, "EXG1", "EXG2", ... above.
    static std::string ElectrodePosition(int channelIndex);

  private:
    bool Valid(int k) const { return k >= 0 && k < ns; }

    std::vector<uint8_t> buffer;
};

}  // namespace ondrix
