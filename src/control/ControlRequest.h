#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "recording/PatientDetails.h"

namespace ondrix {

// Why a request body was refused: the HTTP status and the text.
struct RequestError {
    int status = 400;
    std::string text;
};

template <class T>
using Parsed = std::variant<T, RequestError>;

// The bodies of the commands that take no data but may answer a question.
struct OptionsRequest {
    bool force = false;  // the answer to a question the command would ask
};

struct WriteRequest {
    bool enabled = true;
};

struct AnnotationRequest {
    std::string text;
};

// A new recording file: the description dialog's fields and where it goes.
// Folder and name are optional; empty, the program proposes them as File
// New does.
struct FileRequest {
    std::optional<std::string> folder;
    std::optional<std::string> name;
    std::string patient;
    std::string investigation;
    std::string investigator;
    std::string equipment;
    PatientDetails details;
    bool force = false;
};

// Turns request bodies into typed commands, or says why not. Pure: no state,
// any thread. Every field is held to its form here; what depends on the
// program's settings (a required investigation code) is left to the command.
class ControlRequest {
  public:
    static constexpr std::size_t kMaxBody = 65536;
    // Each description field fits the file header's 80 characters.
    static constexpr std::size_t kMaxField = 80;
    static constexpr std::size_t kMaxName = 200;
    static constexpr std::size_t kMaxFolder = 4096;

    // An empty body counts as {}.
    static Parsed<OptionsRequest> Options(std::string_view body);
    static Parsed<WriteRequest> Write(std::string_view body);
    static Parsed<AnnotationRequest> Annotation(std::string_view body);
    static Parsed<FileRequest> File(std::string_view body);

    // Holds a control character (below 0x20, or 0x7F).
    static bool HasControlCharacter(std::string_view text);
    // A single path component that stays in its folder: what the program
    // would make of it is the name itself, printable, not "." or "..".
    static bool IsSafeName(std::string_view name);
    // An absolute path with no "." or ".." parts and no control characters.
    static bool IsSafeFolder(std::string_view folder);
    // "YYYY-MM-DD" of a real day, years 1800 ... 2999.
    static std::optional<PatientDetails> Birthdate(std::string_view text);
};

}  // namespace ondrix
