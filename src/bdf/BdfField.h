#pragma once

namespace ondrix {

// The per-signal fields of a BDF header, in file order: each is one array of
// ns entries, the arrays following each other after the 256-byte main header.
enum class BdfField {
    Label,
    Transducer,
    Dimension,
    PhysicalMin,
    PhysicalMax,
    DigitalMin,
    DigitalMax,
    Prefiltering,
    SamplesPerRecord,
    Reserved,
};

inline constexpr int kBdfFieldCount = 10;
inline constexpr int kBdfMainHeaderSize = 256;

// Width of one entry of the field, in bytes.
constexpr int BdfFieldWidth(BdfField field) {
    constexpr int widths[kBdfFieldCount] = {16, 80, 8, 8, 8, 8, 8, 80, 8, 32};
    return widths[static_cast<int>(field)];
}

// Offset of the field's array, in bytes from the start of the header.
constexpr int BdfFieldOffset(BdfField field, int ns) {
    int offset = kBdfMainHeaderSize;
    for (int i = 0; i < static_cast<int>(field); ++i) {
        offset += BdfFieldWidth(static_cast<BdfField>(i)) * ns;
    }
    return offset;
}

}  // namespace ondrix
