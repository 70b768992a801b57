/*
 * Keeps the 256-byte BDF main header as a blank-filled byte image. Each field is written at its
 * fixed offset and width from kPlaces, blanked first and cut to fit. All the setters go through
 * Put except SetBytes, which takes a whole image as read. Reset restores the blanks, the version
 * bytes and an unknown record count.
 */
#include "bdf/BdfMainHeader.h"

#include <algorithm>
#include <cstdio>

#include "bdf/BdfPrintable.h"
#include "platform/DecimalText.h"

namespace ondrix {

namespace {

struct FieldPlace {
    int offset;
    int width;
};

// One entry per BdfMainField in enum order, each starting where the previous one ends: 0+8=8,
// 8+80=88, and so on up to 252+4=256.
constexpr FieldPlace kPlaces[] = {
    {0, 8},   {8, 80},   {88, 80}, {168, 8}, {176, 8},
    {184, 8}, {192, 44}, {236, 8}, {244, 8}, {252, 4},
};

constexpr uint8_t kVersion[8] = {0xFF, 'Z', 'E', 'Z', 'U', 'R', 'O', 'R'};

}  // namespace

BdfMainHeader::BdfMainHeader() {
    Reset();
}

int BdfMainHeader::Offset(BdfMainField field) {
    return kPlaces[static_cast<int>(field)].offset;
}

int BdfMainHeader::Width(BdfMainField field) {
    return kPlaces[static_cast<int>(field)].width;
}

void BdfMainHeader::Reset() {
    bytes.fill(' ');
    // The version bytes fill the whole 8-byte Version field.
    std::copy(std::begin(kVersion), std::end(kVersion), bytes.begin());
    Put(BdfMainField::RecordCount, "-1");
}

void BdfMainHeader::Put(BdfMainField field, std::string_view text) {
    const int offset = Offset(field);
    const int width = Width(field);
    std::fill_n(bytes.begin() + offset, width, ' ');
    const size_t n = std::min(text.size(), static_cast<size_t>(width));
    std::transform(text.begin(), text.begin() + n, bytes.begin() + offset, BdfPrintable);
}

void BdfMainHeader::SetPatientText(std::string_view text) {
    Put(BdfMainField::Patient, text.substr(0, kMaxIdentification));
}

void BdfMainHeader::SetRecordingText(std::string_view text) {
    Put(BdfMainField::Recording, text.substr(0, kMaxIdentification));
}

void BdfMainHeader::SetStartDate(std::string_view ddMMyy) {
    Put(BdfMainField::StartDate, ddMMyy);
}

void BdfMainHeader::SetStartTime(const LocalTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%02d", time.hour, time.minute, time.second);
    Put(BdfMainField::StartTime, text);
}

void BdfMainHeader::SetLayout(int ns, int recordMs, bool bdfPlus) {
    char text[64];
    // Header bytes are (ns + 1) * 256, so 3 signals give "1024"; Duration is the record length in
    // seconds at three decimals.
    std::snprintf(text, sizeof text, "%d", (ns + 1) * 256);
    Put(BdfMainField::HeaderSize, text);
    Put(BdfMainField::Duration, DecimalText::Fixed(recordMs / 1000.0, 3));
    Put(BdfMainField::Reserved, bdfPlus ? "24BIT BDF+D" : "24BIT");
    std::snprintf(text, sizeof text, "%d", ns);
    Put(BdfMainField::SignalCount, text);
}

void BdfMainHeader::SetRecordCount(int64_t count) {
    // A count cut to the field width would be a wrong count; "-1" makes a
    // reader count the records itself.
    if (count < 0 || count > kMaxRecordCount) {
        Put(BdfMainField::RecordCount, "-1");
        return;
    }
    char text[32];
    // The precision pads to at least 7 digits with zeros (42 gives "0000042"), and the largest
    // accepted count fills all 8 characters.
    std::snprintf(text, sizeof text, "%.7lld", static_cast<long long>(count));
    Put(BdfMainField::RecordCount, text);
}

void BdfMainHeader::SetBytes(const uint8_t* bytes256) {
    // Bypasses Put, so no field is blanked or passed through BdfPrintable.
    std::copy_n(bytes256, kSize, bytes.begin());
}

std::string BdfMainHeader::Text(BdfMainField field) const {
    const int offset = Offset(field);
    return std::string(reinterpret_cast<const char*>(bytes.data()) + offset, Width(field));
}

}  // namespace ondrix
