#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "settings/HeldValue.h"
#include "settings/ProfileText.h"
#include "settings/Relaxed.h"

namespace ondrix {

// A record's keys in the configuration file, one row each, in the order the
// file holds them. The record is loaded and saved by walking its table, so
// every key that is read is also written, by the same row.

// A field of Record, reached through a member or a chain of members.
template <typename Record, typename T>
struct KeyField {
    T& (*of)(Record&) = nullptr;
    const T& (*in)(const Record&) = nullptr;
};

namespace key_table {

template <typename Member>
struct MemberOf;
template <typename T, typename C>
struct MemberOf<T C::*> {
    using Class = C;
};

template <auto First, auto... Rest>
constexpr auto& Reach(auto& record) {
    if constexpr (sizeof...(Rest) == 0) {
        return record.*First;
    } else {
        return Reach<Rest...>(record.*First);
    }
}

template <auto First, auto... Rest>
struct Chain {
    using Record = typename MemberOf<decltype(First)>::Class;
    using Type = std::remove_cvref_t<decltype(Reach<First, Rest...>(std::declval<Record&>()))>;

    static Type& Of(Record& record) { return Reach<First, Rest...>(record); }
    static const Type& In(const Record& record) { return Reach<First, Rest...>(record); }
};

template <auto... Members>
constexpr auto MakeField() {
    using C = Chain<Members...>;
    return KeyField<typename C::Record, typename C::Type>{&C::Of, &C::In};
}

}  // namespace key_table

// Field<&ProgramSettings::BGcolor>,
// Field<&ProgramSettings::AcqAndTrig, &AcqAndTrigSettings::FrameLen>.
template <auto... Members>
inline constexpr auto Field = key_table::MakeField<Members...>();

// The value types a key can hold.
template <typename Record>
using KeyFieldOf =
    std::variant<KeyField<Record, int32_t>, KeyField<Record, uint32_t>, KeyField<Record, uint16_t>,
                 KeyField<Record, Relaxed<int32_t>>, KeyField<Record, std::string>,
                 KeyField<Record, std::array<uint32_t, 16>>,
                 KeyField<Record, std::vector<uint32_t>>>;

// The default is the field's value before the read.
struct CurrentValue {};
inline constexpr CurrentValue kCurrentValue;

// The value of a missing key: a number, a text, another field of the record
// (a colour, or the colours a struct or list cycles through), or the value
// before the read. None for a key held by a rule, which has its own.
template <typename Record>
using KeyDefault = std::variant<std::monostate, int32_t, const char*, uint32_t Record::*,
                                std::array<uint32_t, 8> Record::*, CurrentValue>;

// How a value is written, and read back.
struct KeyForm {
    enum class Kind : uint8_t {
        Int,         // "%d", read as the platform reads integers
        Colour,      // 0x00BBGGRR written as a signed "%d"
        Text,        // as it stands; read into a buffer of `size` characters
        Struct,      // `size` bytes in hexadecimal and their sum; broken ones read as the default
        ColourList,  // the number of entries under the key, entry i under `entries` + i
    };
    Kind kind = Kind::Int;
    // Text: the read buffer, terminator included. Struct: bytes. ColourList:
    // the most entries read, so a damaged count cannot read without end.
    uint32_t size = 0;
    const char* entries = nullptr;

    static constexpr KeyForm Int() { return {}; }
    static constexpr KeyForm Colour() { return {.kind = Kind::Colour}; }
    static constexpr KeyForm Text(uint32_t buffer) { return {.kind = Kind::Text, .size = buffer}; }
    static constexpr KeyForm Struct(uint32_t bytes) {
        return {.kind = Kind::Struct, .size = bytes};
    }
    static constexpr KeyForm ColourList(const char* entryPrefix, uint32_t most) {
        return {.kind = Kind::ColourList, .size = most, .entries = entryPrefix};
    }
};

// What a hand-edited integer is held to on reading; each change is noted.
struct KeyHold {
    enum class Kind : uint8_t {
        AsWritten,  // any number, as the platform reads it
        Range,      // low ... high
        Box,        // 0 or 1; any other number counts as 1
    };
    Kind kind = Kind::AsWritten;
    int32_t low = 0;
    int32_t high = 0;
    OutOfRange outside = OutOfRange::UseDefault;

    // A number outside takes the nearer end.
    static constexpr KeyHold Clamp(int32_t from, int32_t to) {
        return {.kind = Kind::Range, .low = from, .high = to, .outside = OutOfRange::Clamp};
    }
    // A number outside takes the default.
    static constexpr KeyHold OrDefault(int32_t from, int32_t to) {
        return {.kind = Kind::Range, .low = from, .high = to, .outside = OutOfRange::UseDefault};
    }
    static constexpr KeyHold Box() { return {.kind = Kind::Box}; }
};

// A key whose value depends on others: the value to use, with what it
// changed noted.
using KeyRule = int32_t (*)(const ProfileText& file, LoadNotices* notices);

// Which load and save a key belongs to: the settings are read at start and
// written at exit; the program state only when ProgLoad / ProgSave allow.
enum class KeyGroup : uint8_t { Settings, ProgramState };

template <typename Record>
struct KeyRow {
    const char* section = nullptr;
    const char* key = nullptr;
    KeyFieldOf<Record> field;
    KeyDefault<Record> byDefault;
    KeyForm form;
    KeyHold hold;
    KeyRule rule = nullptr;
    const char* unit = nullptr;  // after a noted value
    KeyGroup group = KeyGroup::Settings;
};

namespace key_table {

int32_t ReadNumber(const ProfileText& file, const char* section, const char* key,
                   int32_t defaultValue, const KeyHold& hold, const char* unit,
                   LoadNotices* notices);
std::array<uint32_t, 16> ReadColourStruct(const ProfileText& file, const char* section,
                                          const char* key, const std::array<uint32_t, 8>& cycle);
std::vector<uint32_t> ReadColourList(const ProfileText& file, const char* section, const char* key,
                                     const KeyForm& form, const std::array<uint32_t, 8>& cycle);

bool Write(ProfileText& file, const char* section, const char* key, const KeyForm& form,
           int32_t value);
bool Write(ProfileText& file, const char* section, const char* key, const KeyForm& form,
           uint32_t value);
bool Write(ProfileText& file, const char* section, const char* key, const KeyForm& form,
           uint16_t value);
bool Write(ProfileText& file, const char* section, const char* key, const KeyForm& form,
           const Relaxed<int32_t>& value);
bool Write(ProfileText& file, const char* section, const char* key, const KeyForm& form,
           const std::string& value);
bool Write(ProfileText& file, const char* section, const char* key, const KeyForm& form,
           const std::array<uint32_t, 16>& value);
bool Write(ProfileText& file, const char* section, const char* key, const KeyForm& form,
           const std::vector<uint32_t>& value);

template <typename Record>
int32_t Number(const KeyRow<Record>& row, const ProfileText& file, const Record& record,
               int32_t current, LoadNotices* notices) {
    if (row.rule != nullptr) return row.rule(file, notices);
    int32_t defaultValue = current;
    if (const auto* value = std::get_if<int32_t>(&row.byDefault)) defaultValue = *value;
    if (const auto* other = std::get_if<uint32_t Record::*>(&row.byDefault)) {
        defaultValue = static_cast<int32_t>(record.**other);
    }
    return ReadNumber(file, row.section, row.key, defaultValue, row.hold, row.unit, notices);
}

template <typename Record>
const std::array<uint32_t, 8>& Cycle(const KeyRow<Record>& row, const Record& record) {
    return record.*std::get<std::array<uint32_t, 8> Record::*>(row.byDefault);
}

template <typename Record>
void Read(const KeyRow<Record>& row, const ProfileText& file, Record& record, int32_t& value,
          LoadNotices* notices) {
    value = Number(row, file, record, value, notices);
}

template <typename Record>
void Read(const KeyRow<Record>& row, const ProfileText& file, Record& record, uint32_t& value,
          LoadNotices* notices) {
    value = static_cast<uint32_t>(Number(row, file, record, static_cast<int32_t>(value), notices));
}

template <typename Record>
void Read(const KeyRow<Record>& row, const ProfileText& file, Record& record, uint16_t& value,
          LoadNotices* notices) {
    value = static_cast<uint16_t>(Number(row, file, record, value, notices));
}

template <typename Record>
void Read(const KeyRow<Record>& row, const ProfileText& file, Record& record,
          Relaxed<int32_t>& value, LoadNotices* notices) {
    value = Number(row, file, record, value.Get(), notices);
}

template <typename Record>
void Read(const KeyRow<Record>& row, const ProfileText& file, Record&, std::string& value,
          LoadNotices*) {
    value =
        file.ReadString(row.section, row.key, std::get<const char*>(row.byDefault), row.form.size);
}

template <typename Record>
void Read(const KeyRow<Record>& row, const ProfileText& file, Record& record,
          std::array<uint32_t, 16>& value, LoadNotices*) {
    value = ReadColourStruct(file, row.section, row.key, Cycle(row, record));
}

template <typename Record>
void Read(const KeyRow<Record>& row, const ProfileText& file, Record& record,
          std::vector<uint32_t>& value, LoadNotices*) {
    value = ReadColourList(file, row.section, row.key, row.form, Cycle(row, record));
}

template <typename Record>
constexpr bool DefaultIs(const KeyRow<Record>& row, std::initializer_list<std::size_t> kinds) {
    for (const std::size_t kind : kinds) {
        if (row.byDefault.index() == kind) return true;
    }
    return false;
}

constexpr char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Sections and keys are found regardless of letter case.
constexpr bool SameName(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (Lower(*a) != Lower(*b)) return false;
    }
    return *a == *b;
}

}  // namespace key_table

// Reads the rows of `group` into the record, in the table's order.
template <typename Record>
void LoadKeys(std::span<const KeyRow<std::type_identity_t<Record>>> rows, KeyGroup group,
              const ProfileText& file, Record& record, LoadNotices* notices) {
    for (const auto& row : rows) {
        if (row.group != group) continue;
        const auto read = [&](auto field) {
            key_table::Read(row, file, record, field.of(record), notices);
        };
        std::visit(read, row.field);
    }
}

// Writes the rows of `group` from the record, in the table's order. False
// when a value was refused; the others are written all the same.
template <typename Record>
bool SaveKeys(std::span<const KeyRow<std::type_identity_t<Record>>> rows, KeyGroup group,
              ProfileText& file, const Record& record) {
    bool written = true;
    for (const auto& row : rows) {
        if (row.group != group) continue;
        const auto write = [&](auto field) {
            return key_table::Write(file, row.section, row.key, row.form, field.in(record));
        };
        written = std::visit(write, row.field) && written;
    }
    return written;
}

// For a static_assert on each table: every row names a field, a form and a
// default that fit its value type, and no key appears twice.
template <typename Record, std::size_t N>
constexpr bool KeyTableIsSound(const KeyRow<Record> (&rows)[N]) {
    using key_table::DefaultIs;
    using Form = KeyForm::Kind;
    enum : std::size_t { kNone, kNumber, kText, kColourField, kCycleField, kCurrent };
    for (std::size_t i = 0; i < N; ++i) {
        const KeyRow<Record>& row = rows[i];
        if (row.section == nullptr || row.key == nullptr) return false;
        const bool accessible = std::visit(
            [](auto field) { return field.of != nullptr && field.in != nullptr; }, row.field);
        if (!accessible) return false;
        const std::size_t type = row.field.index();
        const bool integer = type <= 3;
        if (row.hold.kind != KeyHold::Kind::AsWritten && !integer) return false;
        if (row.hold.kind == KeyHold::Kind::Range && row.hold.low > row.hold.high) return false;
        if (row.rule != nullptr) {
            // A rule holds the value and knows its default.
            if (!integer || row.form.kind != Form::Int || !DefaultIs(row, {kNone}) ||
                row.hold.kind != KeyHold::Kind::AsWritten) {
                return false;
            }
        } else {
            bool fits = false;
            switch (type) {
                case 0:  // int32_t
                case 2:  // uint16_t
                    fits = row.form.kind == Form::Int && DefaultIs(row, {kNumber, kCurrent});
                    break;
                case 1:  // uint32_t
                    fits = row.form.kind == Form::Colour &&
                           DefaultIs(row, {kNumber, kColourField, kCurrent});
                    break;
                case 3:  // Relaxed<int32_t>
                    fits = row.form.kind == Form::Int && DefaultIs(row, {kNumber});
                    break;
                case 4:  // std::string
                    fits =
                        row.form.kind == Form::Text && row.form.size > 0 && DefaultIs(row, {kText});
                    break;
                case 5:  // std::array<uint32_t, 16>
                    fits = row.form.kind == Form::Struct &&
                           row.form.size == sizeof(std::array<uint32_t, 16>) &&
                           DefaultIs(row, {kCycleField});
                    break;
                case 6:  // std::vector<uint32_t>
                    fits = row.form.kind == Form::ColourList && row.form.entries != nullptr &&
                           row.form.size > 0 && DefaultIs(row, {kCycleField});
                    break;
            }
            if (!fits) return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (key_table::SameName(rows[j].section, row.section) &&
                key_table::SameName(rows[j].key, row.key)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace ondrix
