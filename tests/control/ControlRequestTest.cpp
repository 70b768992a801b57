// Request bodies as scripts send them, good and hostile: each becomes its
// typed command or a 4xx with a text that says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/ControlRequest.h"
#include "recording/DescriptionTexts.h"

namespace ondrix {
namespace {

struct Case {
    const char* name;
    std::string body;
    int status;         // 0: accepted
    std::string error;  // a part of the refusal's text
};

template <class T>
void ExpectCase(const Parsed<T>& parsed, const Case& c) {
    SCOPED_TRACE(c.name);
    if (c.status == 0) {
        const auto* error = std::get_if<RequestError>(&parsed);
        EXPECT_EQ(error, nullptr) << (error != nullptr ? error->text : "");
        return;
    }
    const auto* error = std::get_if<RequestError>(&parsed);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->status, c.status);
    EXPECT_NE(error->text.find(c.error), std::string::npos) << error->text;
}

TEST(ControlRequest, FileBodies) {
    const std::string ok = R"("patient": "P001", "investigation": "INV")";
    const std::vector<Case> cases = {
        {"the least", "{" + ok + "}", 0, ""},
        {"every field",
         R"({"folder": "/data/x", "name": "run1", "patient": "P001", "investigation": "I",
             "investigator": "Dr A", "equipment": "Amp 2", "patientName": "Ann B", "sex": "F",
             "birthdate": "1980-02-29", "force": true})",
         0, ""},
        {"malformed JSON", "{\"patient\": ", 400, "not JSON"},
        {"not an object", "[1, 2]", 400, "JSON object"},
        {"a number for text", R"({"patient": 7})", 400, "\"patient\" must be a string"},
        {"a text for force", "{" + ok + R"(, "force": "yes"})", 400, "true or false"},
        {"unknown field", "{" + ok + R"(, "pateint": "x"})", 400, "unknown field: \"pateint\""},
        {"no patient", R"({"investigation": "I"})", 400, DescriptionTexts::kPatientCodeMissing},
        {"a blank patient", R"({"patient": "   "})", 400, DescriptionTexts::kPatientCodeMissing},
        {"parent in the name", "{" + ok + R"(, "name": ".."})", 400, "single file name"},
        {"traversal in the name", "{" + ok + R"(, "name": "../../etc/x"})", 400,
         "single file name"},
        {"a backslash in the name", "{" + ok + R"(, "name": "a\\b"})", 400, "single file name"},
        {"a zero byte in the name", "{" + ok + R"(, "name": "a\u0000b"})", 400, "single file name"},
        {"a relative folder", "{" + ok + R"(, "folder": "data"})", 400, "absolute path"},
        {"parent in the folder", "{" + ok + R"(, "folder": "/data/../etc"})", 400, "absolute path"},
        {"a newline in the folder", "{" + ok + R"(, "folder": "/data/a\nb"})", 400,
         "absolute path"},
        {"control character in a field", R"({"patient": "P\u0007"})", 400, "charecters"},
        {"non-ASCII in a field", R"({"patient": "P\u00e9"})", 400, "charecters"},
        {"a field longer than the header's", R"({"patient": ")" + std::string(81, 'p') + "\"}", 400,
         "at most 80 bytes"},
        {"no such day", "{" + ok + R"(, "birthdate": "1981-02-29"})", 400, "birthdate"},
        {"a date in another form", "{" + ok + R"(, "birthdate": "29.02.1980"})", 400, "birthdate"},
        {"a sex not known", "{" + ok + R"(, "sex": "X"})", 400, "sex must be"},
        {"invalid UTF-8", "{\"patient\": \"\xC3\x28\"}", 400, "not JSON"},
        {"over 64 kB", "{" + ok + ", \"equipment\": \"" + std::string(70000, 'e') + "\"}", 413,
         "65536"},
    };
    for (const Case& c : cases) ExpectCase(ControlRequest::File(c.body), c);
}

TEST(ControlRequest, FileFieldsAreKept) {
    const auto parsed = ControlRequest::File(
        R"({"patient": "P001", "name": "run1", "sex": "M", "birthdate": "2001-12-31"})");
    const auto* request = std::get_if<FileRequest>(&parsed);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->patient, "P001");
    EXPECT_EQ(request->name, "run1");
    EXPECT_FALSE(request->folder.has_value());
    EXPECT_EQ(request->details.sex, 1);
    EXPECT_EQ(request->details.year, 2001);
    EXPECT_EQ(request->details.month, 11);
    EXPECT_EQ(request->details.day, 31);
}

TEST(ControlRequest, CommandBodies) {
    const std::vector<Case> options = {
        {"empty", "", 0, ""},
        {"white space", " \r\n", 0, ""},
        {"force", R"({"force": true})", 0, ""},
        {"force as a number", R"({"force": 1})", 400, "true or false"},
        {"an extra field", R"({"forse": true})", 400, "unknown field"},
        {"a string", R"("go")", 400, "JSON object"},
        {"trailing garbage", R"({} x)", 400, "not JSON"},
        {"deep nesting", std::string(5000, '[') + std::string(5000, ']'), 400, "JSON object"},
    };
    for (const Case& c : options) ExpectCase(ControlRequest::Options(c.body), c);

    const std::vector<Case> write = {
        {"off", R"({"enabled": false})", 0, ""},
        {"missing", "{}", 400, "missing field: enabled"},
        {"a string", R"({"enabled": "false"})", 400, "true or false"},
        {"null", R"({"enabled": null})", 400, "true or false"},
    };
    for (const Case& c : write) ExpectCase(ControlRequest::Write(c.body), c);

    const std::vector<Case> annotation = {
        {"a text", R"({"text": "block 3 start"})", 0, ""},
        {"UTF-8", R"({"text": "Stimulus \u20ac"})", 0, ""},
        {"missing", R"({})", 400, "missing field: text"},
        {"empty", R"({"text": ""})", 400, "must not be empty"},
        {"a number", R"({"text": 3})", 400, "must be a string"},
        {"a newline", R"({"text": "a\nb"})", 400, "control characters"},
        {"a list separator", R"({"text": "a\u0014b"})", 400, "control characters"},
        {"DEL", R"({"text": "a\u007fb"})", 400, "control characters"},
        {"longer than an annotation", R"({"text": ")" + std::string(201, 'a') + "\"}", 400,
         "at most 200 bytes"},
    };
    for (const Case& c : annotation) ExpectCase(ControlRequest::Annotation(c.body), c);
}

TEST(ControlRequest, BirthdatesAreRealDays) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"2000-02-29", true},  {"1900-02-29", false}, {"2024-04-31", false},
        {"2024-13-01", false}, {"1799-01-01", false}, {"2024-1-01", false},
        {"2024-01-00", false}, {"+024-01-01", false}, {"2024-12-31", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ControlRequest::Birthdate(c.text).has_value(), c.valid) << c.text;
    }
}

}  // namespace
}  // namespace ondrix
