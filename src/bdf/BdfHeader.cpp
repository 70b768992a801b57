/*
 * Holds a BDF header as one byte buffer laid out as on disk, and fills it. The 256-byte main
 * header is copied in from a BdfMainHeader, and each signal's entries go into the per-signal field
 * arrays, whose offsets BdfFieldOffset derives from ns. The Describe methods and SetLabel fill a
 * signal's description through SetField, which blanks an entry and copies text cut to width.
 * SamplesPerRecord reads a count back and RecordSize sums it over all signals; an entry never set
 * still holds zero bytes and reads as 0.
 */
#include "bdf/BdfHeader.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "bdf/BdfMainHeader.h"
#include "bdf/BdfPrintable.h"

namespace ondrix {

namespace {

// The number of signals must fit its 4-character field.
constexpr int kMaxSignals = 9999;

// ns is the first member initialised, so a bad count throws before size is computed or the buffer
// is allocated.
int CheckedCount(int n) {
    if (n < 0 || n > kMaxSignals) {
        throw std::invalid_argument("BDF signal count out of range");
    }
    return n;
}

}  // namespace

BdfHeader::BdfHeader(int n)
    : ns(CheckedCount(n)), size((n + 1) * kBdfMainHeaderSize), buffer(size, 0) {}

char* BdfHeader::FieldView(BdfField field) {
    return reinterpret_cast<char*>(buffer.data()) + BdfFieldOffset(field, ns);
}

const char* BdfHeader::FieldView(BdfField field) const {
    return reinterpret_cast<const char*>(buffer.data()) + BdfFieldOffset(field, ns);
}

void BdfHeader::SetMainHeader(const BdfMainHeader& image) {
    std::copy_n(image.Data(), BdfMainHeader::kSize, buffer.begin());
}

void BdfHeader::SetField(BdfField field, int k, std::string_view text) {
    if (!Valid(k)) {
        return;
    }
    const int width = BdfFieldWidth(field);
    // Entry k sits k widths into the field's array: with 3 signals, the Dimension entry of signal
    // 2 is at 256 + 16*3 + 80*3 + 2*8 = 560.
    char* entry = FieldView(field) + static_cast<ptrdiff_t>(k) * width;
    std::fill_n(entry, width, ' ');
    // Text longer than the width is cut, and each copied byte passes through BdfPrintable.
    std::transform(text.begin(), text.begin() + std::min(text.size(), static_cast<size_t>(width)),
                   entry, BdfPrintable);
}

void BdfHeader::SetSamplesPerRecord(int k, int64_t samples) {
    char text[32];
    // Right-aligned in 8 characters to match the field width; a wider number keeps only its first
    // 8 characters after SetField cuts it.
    std::snprintf(text, sizeof text, "%8lld", static_cast<long long>(samples));
    SetField(BdfField::SamplesPerRecord, k, text);
}

void BdfHeader::DescribeAnnotation(int k, int samples) {
    SetField(BdfField::Label, k, "Annotat");
    SetField(BdfField::Transducer, k, "EDF annotation");
    SetField(BdfField::Dimension, k, "Events");
    SetField(BdfField::PhysicalMin, k, "-1");
    SetField(BdfField::PhysicalMax, k, "1");
    SetField(BdfField::DigitalMin, k, "-8388608");
    SetField(BdfField::DigitalMax, k, "8388607");
    SetField(BdfField::Prefiltering, k, "Events");
    SetSamplesPerRecord(k, samples);
    // The field is 32 wide, so the final "s" is cut off.
    SetField(BdfField::Reserved, k,
             "EDF Annotation - text, " + std::to_string(samples) + "*3 bytes");
}

void BdfHeader::DescribeStatus(int k) {
    SetField(BdfField::Transducer, k, "Triggers and Status");
    SetField(BdfField::Dimension, k, "Boolean");
    SetField(BdfField::PhysicalMin, k, "-8388608");
    SetField(BdfField::PhysicalMax, k, "8388607");
    SetField(BdfField::DigitalMin, k, "-8388608");
    SetField(BdfField::DigitalMax, k, "8388607");
    SetField(BdfField::Prefiltering, k, "No filtering");
    SetField(BdfField::Reserved, k, "Reserved field");
}

void BdfHeader::DescribeElectrode(int k, int rate, int channelIndex) {
    SetField(BdfField::Transducer, k, "Active Electrode #" + ElectrodePosition(channelIndex) + "#");
    const SignalRange range = DataChannelRange();
    SetField(BdfField::Dimension, k, range.dimension);
    SetField(BdfField::PhysicalMin, k, range.physicalMin);
    SetField(BdfField::PhysicalMax, k, range.physicalMax);
    SetField(BdfField::DigitalMin, k, range.digitalMin);
    SetField(BdfField::DigitalMax, k, range.digitalMax);
    char text[64];
    // The low-pass figure is a fifth of the rate in integer division: 2048 Hz gives "LP: 409 Hz".
    std::snprintf(text, sizeof text, "PreFiltering: HP: 0; LP: %d Hz", rate / 5);
    SetField(BdfField::Prefiltering, k, text);
    SetField(BdfField::Reserved, k, "Reserved field");
}

void BdfHeader::SetLabel(int k, std::string_view label, bool bdfPlus) {
    if (bdfPlus) {
        // The 4-character prefix plus a label of at most 8 characters still fits the 16-byte
        // field.
        SetField(BdfField::Label, k, "EEG " + std::string(label));
    } else {
        SetField(BdfField::Label, k, label);
    }
}

std::optional<std::string> BdfHeader::FieldText(BdfField field, int k) const {
    if (!Valid(k)) {
        return std::nullopt;
    }
    const int width = BdfFieldWidth(field);
    return std::string(FieldView(field) + static_cast<ptrdiff_t>(k) * width, width);
}

std::optional<int64_t> BdfHeader::SamplesPerRecord(int k) const {
    const std::optional<std::string> text = FieldText(BdfField::SamplesPerRecord, k);
    if (!text) {
        return std::nullopt;
    }
    int64_t value = 0;
    bool negative = false;
    // An all-blank entry reads as 0. One sign is accepted, then digits up to the first non-digit,
    // so "     512" gives 512.
    size_t i = text->find_first_not_of(' ');
    if (i == std::string::npos) {
        return 0;
    }
    if ((*text)[i] == '-' || (*text)[i] == '+') {
        negative = (*text)[i] == '-';
        ++i;
    }
    for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) {
        value = value * 10 + ((*text)[i] - '0');
    }
    return negative ? -value : value;
}

int64_t BdfHeader::RecordSize() const {
    int64_t samples = 0;
    for (int k = 0; k < ns; ++k) {
        // k never leaves 0 ... ns-1 here, so the optional always holds a value.
        samples += *SamplesPerRecord(k);
    }
    // Every sample takes three bytes: signals of 512 and 64 samples make a record of 1728 bytes.
    return 3 * samples;
}

std::string BdfHeader::ElectrodePosition(int channelIndex) {
    char text[32];
    // Indices below 256 map to eight letters of 32 positions each: 40 gives 'B' and 9 ("B9"), and
    // 256 gives "EXG1".
    if (channelIndex >= 256) {
        std::snprintf(text, sizeof text, "EXG%d", channelIndex - 255);
    } else {
        std::snprintf(text, sizeof text, "%c%d", 'A' + channelIndex / 32, channelIndex % 32 + 1);
    }
    return text;
}

}  // namespace ondrix
