/*
 * Builds whole BDF file images in memory, which tests store with WriteBytes and read back with
 * ReadBytes or the reader. Every data sample comes from SampleValue or StatusValue, so a test can
 * recompute the expected value of any sample from its signal, record and index. ForeignBdf
 * assembles the header text field by field. OwnBdf lets BdfHeaderBuilder make the header and then
 * appends records in the same signal order. Both can append stray bytes after the last record.
 * Put24 and Get24 are the 24-bit little-endian codec used for the data part.
 */
#pragma once

// Fixture files for the reader, the export and the file tool: the program's
// own files made with the header builder, foreign BDF files made by a tiny
// writer of their own; the shared scratch folder and prompt double.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bdf/AnnotationText.h"
#include "bdf/BdfHeaderBuilder.h"
#include "bdf/BdfMainHeader.h"
#include "platform/FileTime.h"
#include "support/TempFolder.h"
#include "support/TestDoubles.h"

namespace ondrix::testing {

// A recognisable 24-bit value for every sample, negative ones included.
inline int32_t SampleValue(int signal, int64_t record, int i) {
    // For non-negative arguments `mixed` is non-negative, so the remainder lies in [0, 2^24) and
    // the result spans the signed 24-bit range. Example: signal 0, record 0, i 0 gives 1'000'003,
    // and 1'000'003 − 8'388'608 = −7'388'605.
    const int64_t mixed = (signal + 1) * 1'000'003LL + record * 7'919LL + i * 104'729LL;
    return static_cast<int32_t>(mixed % 16'777'216) - 8'388'608;
}

// Status words carry the 16 inputs plus marker bits above them.
inline int32_t StatusValue(int64_t record, int i) {
    // The low 16 bits are record × 3 + i, and bit 20 is always set. Example: record 1, i 2 gives
    // 0x100005.
    return static_cast<int32_t>(((record * 3 + i) & 0xFFFF) | 0x100000);
}

inline void Put24(std::vector<uint8_t>& out, int32_t value) {
    // Low byte first. The narrowing casts keep only the low 24 bits, so a negative value is stored
    // in two's complement.
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value >> 16));
}

inline int32_t Get24(const uint8_t* p) {
    const uint32_t raw = p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
    // Shifting left by 8 and then back right on the signed value sign-extends bit 23, so FF FF FF
    // reads back as −1.
    return static_cast<int32_t>(raw << 8) >> 8;
}

inline std::string Padded(std::string text, std::size_t width) {
    // Pads with blanks, or cuts text longer than the width, so every header field has exactly its
    // width.
    text.resize(width, ' ');
    return text;
}

using test::ScriptedPrompt;
using test::TempFolder;

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file. A file that cannot be opened yields an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Truncation replaces anything already at the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// One signal of a foreign file, fields as text.
struct ForeignSignal {
    std::string label;
    std::string transducer = "Active Electrode";
    std::string dimension = "uV";
    // The defaults use the full 24-bit digital range, mapped onto a physical range of ±2^18 µV.
    std::string physicalMin = "-262144";
    std::string physicalMax = "262143";
    std::string digitalMin = "-8388608";
    std::string digitalMax = "8388607";
    std::string samplesPerRecord = "4";
};

// Only the samples per record can be chosen. The digital and physical ranges are both the full
// 24-bit range.
inline ForeignSignal StatusSignal(const std::string& spr = "4") {
    return {
        "Status", "Triggers and Status", "Boolean", "-8388608", "8388607", "-8388608", "8388607",
        spr};
}

// A BDF file as other programs write it.
struct ForeignBdf {
    std::string ns;  // empty: the number of signals
    std::string duration = "1";
    std::string recordCount;  // empty: the number of records
    std::string reserved = "24BIT";
    std::vector<ForeignSignal> signals;
    int records = 2;
    // Bytes of 0x55 appended after the last record, so that the data part need not be a whole
    // number of records.
    int trailingBytes = 0;

    // The header is 256 bytes of main fields plus 256 bytes per signal, which matches the
    // header-size field written as (n + 1) × 256.
    std::vector<uint8_t> Bytes() const {
        const std::size_t n = signals.size();
        std::string head;
        // The version field is eight bytes: a 0xFF byte followed by text.
        head += Padded(
            "\xFF"
            "FOREIGN",
            8);
        head += Padded("X X X X", 80);
        head += Padded("Startdate X X X X", 80);
        // Start date and time are each exactly eight characters and so need no padding.
        head +=
            "01.02.24"
            "10.20.30";
        head += Padded(std::to_string((n + 1) * 256), 8);
        head += Padded(reserved, 44);
        head += Padded(recordCount.empty() ? std::to_string(records) : recordCount, 8);
        head += Padded(duration, 8);
        head += Padded(ns.empty() ? std::to_string(n) : ns, 4);
        // Writes one field for every signal before moving to the next field, because the signal
        // part of the header stores each field as a column across all signals. `member` is a
        // pointer to a ForeignSignal string.
        const auto field = [&](auto member, std::size_t width) {
            for (const ForeignSignal& s : signals) head += Padded(s.*member, width);
        };
        field(&ForeignSignal::label, 16);
        field(&ForeignSignal::transducer, 80);
        field(&ForeignSignal::dimension, 8);
        field(&ForeignSignal::physicalMin, 8);
        field(&ForeignSignal::physicalMax, 8);
        field(&ForeignSignal::digitalMin, 8);
        field(&ForeignSignal::digitalMax, 8);
        // The 80-character field per signal that follows the digital maximum is left blank.
        head += std::string(80 * n, ' ');
        field(&ForeignSignal::samplesPerRecord, 8);
        // The closing 32 characters per signal are blank as well.
        head += std::string(32 * n, ' ');

        std::vector<uint8_t> bytes(head.begin(), head.end());
        for (int r = 0; r < records; ++r) {
            for (std::size_t j = 0; j < n; ++j) {
                // The header text is parsed with atoi, so non-numeric text writes no samples for
                // that signal even though the header still carries the text.
                const int spr = std::atoi(signals[j].samplesPerRecord.c_str());
                // Records are interleaved: each record holds every signal's block in header order.
                for (int i = 0; i < spr; ++i) Put24(bytes, SampleValue(static_cast<int>(j), r, i));
            }
        }
        bytes.insert(bytes.end(), static_cast<std::size_t>(trailingBytes), 0x55);
        return bytes;
    }
};

// A file as this program writes it: annotation signal (BDF+), electrodes,
// status last. `annotate` fills each record's annotation area (of 192 bytes,
// or 1152 with the larger annotation signal).
struct OwnBdf {
    BdfLayout layout;
    int records = 3;
    bool closed = true;  // a file never closed keeps "-1" and no start time
    std::string patient = "P001 M 01-JAN-1980 Test_Person";
    std::string recording = "Startdate 01-FEB-2024 VEP R01 Ondrix";
    std::function<void(int64_t record, uint8_t* area)> annotate;
    int trailingBytes = 0;

    // The header is built before the start time and record count are set. Only a closed file
    // copies them into the image and pushes the image back into the header, so an unclosed file
    // keeps whatever the builder wrote.
    std::vector<uint8_t> Bytes() const {
        BdfMainHeader image;
        image.SetPatientText(patient);
        image.SetRecordingText(recording);
        image.SetStartDate("01.02.24");
        const std::unique_ptr<BdfHeader> header = BdfHeaderBuilder::Build(layout, image);
        if (closed) {
            image.SetStartTime(LocalTime{2024, 2, 1, 10, 20, 30});
            image.SetRecordCount(records);
            header->SetMainHeader(image);
        }
        std::vector<uint8_t> bytes(header->Data(), header->Data() + header->size);
        for (int r = 0; r < records; ++r) {
            int signal = 0;
            if (layout.bdfPlus) {
                // The area is zero-filled. `annotate` receives a pointer that is valid only during
                // the call and may fill at most samples × 3 bytes.
                const int samples = layout.extraAnnotations ? kExtendedAnnotationSamples
                                                            : BdfHeader::kAnnotationSamples;
                std::vector<uint8_t> area(static_cast<std::size_t>(samples) * 3, 0);
                if (annotate) annotate(r, area.data());
                bytes.insert(bytes.end(), area.begin(), area.end());
                // The annotation signal takes signal index 0, so in a BDF+ file electrode k draws
                // its samples from SampleValue(k + 1, …). Checks must use the same index.
                ++signal;
            }
            for (const BdfChannel& channel : layout.channels) {
                // Each channel's block length is derived from its own rate and the record length
                // in milliseconds.
                const auto spr = BdfHeaderBuilder::SamplesPerRecord(channel.rate, layout.recordMs);
                for (int i = 0; i < spr; ++i) Put24(bytes, SampleValue(signal, r, i));
                ++signal;
            }
            const auto sspr =
                BdfHeaderBuilder::SamplesPerRecord(layout.statusRate, layout.recordMs);
            // Status samples come from StatusValue and do not advance `signal`, because status is
            // the last signal.
            for (int i = 0; i < sspr; ++i) Put24(bytes, StatusValue(r, i));
        }
        bytes.insert(bytes.end(), static_cast<std::size_t>(trailingBytes), 0x55);
        return bytes;
    }
};

// Every channel gets the same rate. A statusRate of zero or less puts status at that rate too.
// extraAnnotations keeps its default.
inline BdfLayout OwnLayout(std::vector<std::pair<int, std::string>> channels, int rate,
                           int recordMs, bool bdfPlus, int statusRate = 0) {
    BdfLayout layout;
    for (const auto& [index, label] : channels) layout.channels.push_back({index, label, rate});
    layout.statusRate = statusRate > 0 ? statusRate : rate;
    layout.recordMs = recordMs;
    layout.bdfPlus = bdfPlus;
    return layout;
}

}  // namespace ondrix::testing
