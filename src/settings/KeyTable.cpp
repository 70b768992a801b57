/*
 * Holds the non-template read and write steps that a key-table row reaches through its field's
 * value type. ReadNumber applies the row's hold: Range goes through ReadHeldInt, Box through
 * ReadBox, and AsWritten falls back to the file's plain integer read. The colour readers fall back
 * to the record's eight-colour cycle when the file has no usable value. The Write overloads put
 * each type in the file's integer, text or struct form; only the colour list uses its form, for
 * the entry prefix.
 */
#include "settings/KeyTable.h"

#include <algorithm>

namespace ondrix::key_table {

int32_t ReadNumber(const ProfileText& file, const char* section, const char* key,
                   int32_t defaultValue, const KeyHold& hold, const char* unit,
                   LoadNotices* notices) {
    switch (hold.kind) {
        case KeyHold::Kind::AsWritten:
            // AsWritten leaves the switch so the plain read after it serves the key, as it does
            // any kind not listed.
            break;
        case KeyHold::Kind::Range:
            return ReadHeldInt(file, section, key, defaultValue, hold.low, hold.high, hold.outside,
                               notices, unit == nullptr ? std::string_view() : unit);
        case KeyHold::Kind::Box:
            return ReadBox(file, section, key, defaultValue, notices);
    }
    return file.ReadInt(section, key, defaultValue);
}

std::array<uint32_t, 16> ReadColourStruct(const ProfileText& file, const char* section,
                                          const char* key, const std::array<uint32_t, 8>& cycle) {
    std::array<uint32_t, 16> colours{};
    // When the struct cannot be read, the 16 colours repeat the 8-colour cycle, so entry 9 gets
    // cycle[1].
    if (file.ReadStruct(section, key, colours.data(), sizeof colours)) return colours;
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = cycle[i % cycle.size()];
    return colours;
}

std::vector<uint32_t> ReadColourList(const ProfileText& file, const char* section, const char* key,
                                     const KeyForm& form, const std::array<uint32_t, 8>& cycle) {
    // The count defaults to the cycle's 8 and is capped at form.size, so a damaged count of 200
    // with size 64 reads 64 entries; a negative count reads none.
    const int size = std::min(file.ReadInt(section, key, static_cast<int>(cycle.size())),
                              static_cast<int>(form.size));
    std::vector<uint32_t> list;
    for (int i = 0; i < size; ++i) {
        const uint32_t byDefault = cycle[static_cast<std::size_t>(i) % cycle.size()];
        // Entry i is read under form.entries followed by i; a missing entry takes cycle colour i
        // mod 8.
        list.push_back(static_cast<uint32_t>(
            file.ReadInt(section, form.entries + std::to_string(i), static_cast<int>(byDefault))));
    }
    // Never empty: whoever cycles through it divides by its size.
    if (list.empty()) list.assign(cycle.begin(), cycle.end());
    return list;
}

bool Write(ProfileText& file, const char* section, const char* key, const KeyForm&, int32_t value) {
    return file.WriteInt(section, key, value);
}

bool Write(ProfileText& file, const char* section, const char* key, const KeyForm&,
           uint32_t value) {
    // A colour above the signed range is written as a negative number, e.g. 0xFFFFFFFF as -1; the
    // uint32_t read casts it back.
    return file.WriteInt(section, key, static_cast<int>(value));
}

bool Write(ProfileText& file, const char* section, const char* key, const KeyForm&,
           uint16_t value) {
    return file.WriteInt(section, key, value);
}

bool Write(ProfileText& file, const char* section, const char* key, const KeyForm&,
           const Relaxed<int32_t>& value) {
    return file.WriteInt(section, key, value.Get());
}

bool Write(ProfileText& file, const char* section, const char* key, const KeyForm&,
           const std::string& value) {
    return file.WriteString(section, key, value);
}

bool Write(ProfileText& file, const char* section, const char* key, const KeyForm&,
           const std::array<uint32_t, 16>& value) {
    return file.WriteStruct(section, key, value.data(), sizeof value);
}

bool Write(ProfileText& file, const char* section, const char* key, const KeyForm& form,
           const std::vector<uint32_t>& value) {
    const auto entries = static_cast<int32_t>(value.size());
    // The count is written before the entries. Every entry is still attempted after a failure, and
    // once any write fails the result stays false.
    bool written = file.WriteInt(section, key, entries);
    for (int32_t i = 0; i < entries; ++i) {
        written = file.WriteInt(section, form.entries + std::to_string(i),
                                static_cast<int>(value[static_cast<std::size_t>(i)])) &&
                  written;
    }
    return written;
}

}  // namespace ondrix::key_table
