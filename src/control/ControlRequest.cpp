/*
 * Turns raw request bodies into typed commands or a RequestError, with no state of its own. Object
 * checks the size, treats a blank body as {}, parses the JSON and rejects any key outside the
 * command's list. Flag and Printable then read single fields, leaving the caller's default in
 * place when the field is absent. File chains these checks with the path, birthdate and sex rules.
 * The first failure ends parsing and becomes the answer.
 */
#include "control/ControlRequest.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "bdf/AnnotationText.h"
#include "control/ControlReply.h"
#include "control/ControlTexts.h"
#include "recording/DescriptionTexts.h"
#include "recording/RecordingDescription.h"
#include "recording/SafePathComponent.h"

namespace ondrix {

namespace {

using nlohmann::json;

RequestError Bad(std::string text) {
    return {400, std::move(text)};
}

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// Formats the limit into kTooLong, cut to the 96-byte buffer, and puts the quoted key in front of
// it.
std::string TooLong(std::string_view key, std::size_t most) {
    char text[96];
    std::snprintf(text, sizeof text, ControlTexts::kTooLong, static_cast<int>(most));
    return Quoted(key) + text;
}

// The body as an object of only the given fields; an empty body is {}.
std::variant<json, RequestError> Object(std::string_view body,
                                        std::initializer_list<std::string_view> fields) {
    // The size check comes before parsing, so a body of 65537 bytes is refused with 413 without
    // being read as JSON.
    if (body.size() > ControlRequest::kMaxBody) return RequestError{413, ControlTexts::kTooLarge};
    // Any body made only of spaces, tabs and line breaks, including an empty one, counts as {}.
    if (std::all_of(body.begin(), body.end(),
                    [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; })) {
        return json::object();
    }
    json value;
    try {
        value = json::parse(body);
    } catch (const json::exception& error) {
        return Bad(std::string(ControlTexts::kNotJson) + error.what());
    }
    if (!value.is_object()) return Bad(ControlTexts::kNotObject);
    // A key outside the command's own list refuses the whole body, so a misspelt field is reported
    // rather than ignored.
    for (const auto& item : value.items()) {
        if (std::find(fields.begin(), fields.end(), item.key()) == fields.end()) {
            // The key is shown as JSON, so whatever it holds stays one printable line.
            return Bad(ControlTexts::kUnknownField + JsonText(json(item.key())));
        }
    }
    return value;
}

// An optional true/false field; false when it is absent.
std::optional<RequestError> Flag(const json& object, const char* key, bool& out) {
    // An absent key leaves `out` untouched, so the request struct's own default stands; Write
    // relies on this and checks presence first.
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (!it->is_boolean()) return Bad(Quoted(key) + ControlTexts::kMustBeBool);
    out = it->get<bool>();
    return std::nullopt;
}

// An optional string field of printable US-ASCII, as the description dialog
// allows, of at most `most` bytes.
std::optional<RequestError> Printable(const json& object, const char* key, std::size_t most,
                                      std::optional<std::string>& out) {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (!it->is_string()) return Bad(Quoted(key) + ControlTexts::kMustBeText);
    const auto& text = it->get_ref<const std::string&>();
    // The length is in bytes and is checked before the text rule, so an over-long value gets the
    // length message.
    if (text.size() > most) return Bad(TooLong(key, most));
    if (!RecordingDescription::PassesTextRule(text)) return Bad(DescriptionTexts::kTextRule);
    out = text;
    return std::nullopt;
}

std::optional<RequestError> Printable(const json& object, const char* key, std::size_t most,
                                      std::string& out) {
    std::optional<std::string> value;
    if (auto error = Printable(object, key, most, value)) return error;
    // An absent field keeps whatever `out` already held.
    if (value) out = std::move(*value);
    return std::nullopt;
}

// Precondition: `object` holds a RequestError; called only after holds_alternative has confirmed
// it, as std::get would throw otherwise.
template <class T>
Parsed<T> Failed(const std::variant<json, RequestError>& object) {
    return std::get<RequestError>(object);
}

}  // namespace

bool ControlRequest::HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// SafePathComponent must hand the name back unchanged, so any name it would alter, such as one
// holding a slash, is refused. "." and ".." pass that test and are refused separately.
bool ControlRequest::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > kMaxName) return false;
    if (!RecordingDescription::PassesTextRule(name)) return false;
    return SafePathComponent(name) == name && name != "." && name != "..";
}

// Splits the path on '/' and rejects any "." or ".." part. "/data/rec/" gives the parts "",
// "data", "rec" and "" and passes; "/data/../etc" stops at "..".
bool ControlRequest::IsSafeFolder(std::string_view folder) {
    if (folder.empty() || folder.size() > kMaxFolder || folder.front() != '/') return false;
    if (HasControlCharacter(folder)) return false;
    std::size_t at = 0;
    // Using <= also visits the part after the last slash; the loop ends when `at` reaches size +
    // 1.
    while (at <= folder.size()) {
        std::size_t end = folder.find('/', at);
        if (end == std::string_view::npos) end = folder.size();
        const std::string_view part = folder.substr(at, end - at);
        if (part == "." || part == "..") return false;
        at = end + 1;
    }
    return true;
}

std::optional<PatientDetails> ControlRequest::Birthdate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Returns -1 on a non-digit, which then fails the range checks below, so "20x4-01-01" is
    // refused.
    const auto number = [&](std::size_t from, std::size_t count) -> int {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    if (year < 1800 || year > 2999 || month < 1 || month > 12 || day < 1) return std::nullopt;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2024-02-29 passes, 1900-02-29 is refused (divisible by 100, not by
    // 400), 2000-02-29 passes.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = month == 2 && !leap ? 28 : kDays[month - 1];
    if (day > days) return std::nullopt;
    PatientDetails details;
    details.year = year;
    // Stored zero-based: "2000-03-15" gives month 2.
    details.month = month - 1;
    details.day = day;
    return details;
}

// Accepts only "force"; ControlServer also uses this for commands that take nothing, so any other
// field in their body is refused.
Parsed<OptionsRequest> ControlRequest::Options(std::string_view body) {
    const auto object = Object(body, {"force"});
    if (std::holds_alternative<RequestError>(object)) return Failed<OptionsRequest>(object);
    OptionsRequest request;
    if (auto error = Flag(std::get<json>(object), "force", request.force)) return *error;
    return request;
}

Parsed<WriteRequest> ControlRequest::Write(std::string_view body) {
    const auto object = Object(body, {"enabled"});
    if (std::holds_alternative<RequestError>(object)) return Failed<WriteRequest>(object);
    const json& value = std::get<json>(object);
    // "enabled" is required here, unlike other flags, so its presence is checked before Flag,
    // which would keep the default true.
    if (!value.contains("enabled")) return Bad(std::string(ControlTexts::kMissing) + "enabled");
    WriteRequest request;
    if (auto error = Flag(value, "enabled", request.enabled)) return *error;
    return request;
}

Parsed<AnnotationRequest> ControlRequest::Annotation(std::string_view body) {
    const auto object = Object(body, {"text"});
    if (std::holds_alternative<RequestError>(object)) return Failed<AnnotationRequest>(object);
    const json& value = std::get<json>(object);
    const auto it = value.find("text");
    if (it == value.end()) return Bad(std::string(ControlTexts::kMissing) + "text");
    if (!it->is_string()) return Bad(Quoted("text") + ControlTexts::kMustBeText);
    AnnotationRequest request{it->get<std::string>()};
    // An empty string is refused, unlike the optional fields of File.
    if (request.text.empty()) return Bad(ControlTexts::kEmptyText);
    if (request.text.size() > kMaxAnnotationText) return Bad(TooLong("text", kMaxAnnotationText));
    // Control characters are checked after the length, so the caller sees the length limit first.
    if (HasControlCharacter(request.text))
        return Bad(Quoted("text") + ControlTexts::kControlCharacters);
    return request;
}

// Fields are checked in a fixed order and the first failure is returned. "patient" is required
// even when absent, because its empty default counts as blank.
Parsed<FileRequest> ControlRequest::File(std::string_view body) {
    const auto object = Object(body, {"folder", "name", "patient", "investigation", "investigator",
                                      "equipment", "patientName", "sex", "birthdate", "force"});
    if (std::holds_alternative<RequestError>(object)) return Failed<FileRequest>(object);
    const json& value = std::get<json>(object);
    FileRequest request;
    // force is read first, so a bad "force" is reported ahead of any other field.
    if (auto error = Flag(value, "force", request.force)) return *error;

    if (const auto it = value.find("folder"); it != value.end()) {
        if (!it->is_string()) return Bad(Quoted("folder") + ControlTexts::kMustBeText);
        const auto& folder = it->get_ref<const std::string&>();
        if (!IsSafeFolder(folder)) return Bad(ControlTexts::kBadFolder);
        request.folder = folder;
    }
    if (const auto it = value.find("name"); it != value.end()) {
        if (!it->is_string()) return Bad(Quoted("name") + ControlTexts::kMustBeText);
        const auto& name = it->get_ref<const std::string&>();
        if (!IsSafeName(name)) return Bad(ControlTexts::kBadName);
        request.name = name;
    }
    // The five description fields share one rule: printable text of at most kMaxField bytes,
    // written straight into the request.
    for (const auto& [key, field] :
         {std::pair<const char*, std::string*>{"patient", &request.patient},
          {"investigation", &request.investigation},
          {"investigator", &request.investigator},
          {"equipment", &request.equipment},
          {"patientName", &request.details.name}}) {
        if (auto error = Printable(value, key, kMaxField, *field)) return *error;
    }
    if (RecordingDescription::IsBlank(request.patient)) {
        return Bad(DescriptionTexts::kPatientCodeMissing);
    }
    std::optional<std::string> sex;
    // Any failure for "sex" (not text, longer than one byte, failing the text rule) is reported as
    // the one sex message.
    if (auto error = Printable(value, "sex", 1, sex)) return Bad(ControlTexts::kBadSex);
    // An empty string means no sex given and keeps the default; otherwise "F" stores 0 and "M"
    // stores 1.
    if (sex && !sex->empty()) {
        if (*sex != "F" && *sex != "M") return Bad(ControlTexts::kBadSex);
        request.details.sex = *sex == "F" ? 0 : 1;
    }
    if (const auto it = value.find("birthdate"); it != value.end()) {
        if (!it->is_string()) return Bad(ControlTexts::kBadBirthdate);
        const auto date = Birthdate(it->get_ref<const std::string&>());
        if (!date) return Bad(ControlTexts::kBadBirthdate);
        // Copied field by field: assigning the whole PatientDetails would wipe the name and sex
        // already stored in request.details.
        request.details.year = date->year;
        request.details.month = date->month;
        request.details.day = date->day;
    }
    return request;
}

}  // namespace ondrix
