/*
 * Assembles the OpenAPI 3.0.3 description of the control endpoints as one nlohmann::json value and
 * returns it as text. Small helpers build the repeated pieces: schema references, the shared set
 * of answers, optional JSON bodies, POST operations and objects whose fields are all required.
 * Text() fills the path table, adds /api/quit only when asked, and attaches the Error and Status
 * schemas and a bearer security scheme that applies to every operation. The result depends only on
 * withQuit.
 */
#include "control/OpenApiDocument.h"

#include <initializer_list>
#include <nlohmann/json.hpp>

#include "control/ControlReply.h"

namespace ondrix {

namespace {

using nlohmann::json;

// Points into components/schemas, so every name passed here must exist there; only Error and
// Status do.
json Ref(const char* name) {
    return {{"$ref", std::string("#/components/schemas/") + name}};
}

// Every operation built by Post() lists the same refusals, 400, 401, 409, 413 and 503, all sharing
// the Error schema; success is described only as some object.
json Answers(const char* what) {
    const json error = {{"description", "refused; the body says why"},
                        {"content", {{"application/json", {{"schema", Ref("Error")}}}}}};
    return {{"200",
             {{"description", what},
              {"content", {{"application/json", {{"schema", {{"type", "object"}}}}}}}}},
            {"400", error},
            {"401", error},
            {"409", error},
            {"413", error},
            {"503", error}};
}

// required false: a client may send no body at all.
json Body(json schema) {
    return {{"required", false}, {"content", {{"application/json", {{"schema", schema}}}}}};
}

// Without a schema, as for pause, manual-write and quit, the operation gets no requestBody entry.
json Post(const char* summary, const json& body = nullptr) {
    json operation = {{"summary", summary}, {"responses", Answers("done")}};
    if (!body.is_null()) operation["requestBody"] = Body(body);
    return {{"post", operation}};
}

// An object with these fields, each always there.
json Fields(std::initializer_list<const char*> names) {
    // Each property gets an empty schema: only the names and their presence are fixed, not their
    // types.
    json properties = json::object();
    json required = json::array();
    for (const char* name : names) {
        properties[name] = json::object();
        required.push_back(name);
    }
    return {{"type", "object"}, {"properties", properties}, {"required", required}};
}

// Uses the 3.0 nullable keyword, which matches the openapi version given below; the file and
// streams blocks are null when absent.
json Nullable(json schema) {
    schema["nullable"] = true;
    return schema;
}

}  // namespace

std::string OpenApiDocument::Text(bool withQuit) {
    // Shared by go, stop and file close: additionalProperties false makes any field other than
    // force a refusal in the description.
    const json force = {
        {"type", "object"},
        {"additionalProperties", false},
        {"properties",
         {{"force", {{"type", "boolean"}, {"description", "answer yes to a question"}}}}}};
    // For the patient and the other header texts: at most 80 characters, each a printable ASCII
    // one from space to tilde.
    const json text = {{"type", "string"}, {"maxLength", 80}, {"pattern", "^[ -~]*$"}};
    // Status lists only its 200 answer and events only its own 503 for too many listeners; neither
    // takes the refusals Answers() gives.
    json paths = {
        {"/api/status",
         {{"get",
           {{"summary", "the amplifier, acquisition, the file and the live streams"},
            {"responses",
             {{"200",
               {{"description", "the status"},
                {"content", {{"application/json", {{"schema", Ref("Status")}}}}}}}}}}}}},
        {"/api/events",
         {{"get",
           {{"summary",
             "Server-Sent Events: go, stop, record (one for each record written: its "
             "number from 0 and its start in seconds in the file), file-opened, file-closed, "
             "annotation (its sample and text), message, lost (how many events a listener that "
             "did not read lost, the oldest first)"},
            {"responses",
             {{"200",
               {{"description", "an event stream"},
                {"content", {{"text/event-stream", json::object()}}}}},
              {"503", {{"description", "too many listeners"}}}}}}}}},
        {"/api/go", Post("starts acquisition", force)},
        {"/api/stop", Post("stops acquisition once the record being written is complete", force)},
        {"/api/pause", Post("pauses writing, or resumes it")},
        {"/api/manual-write", Post("starts writing by hand")},
        {"/api/write", Post("disables or enables writing",
                            {{"type", "object"},
                             {"additionalProperties", false},
                             {"required", {"enabled"}},
                             {"properties", {{"enabled", {{"type", "boolean"}}}}}})},
        {"/api/file",
         Post(
             "creates a recording file as File New does; never replaces one",
             {{"type", "object"},
              {"additionalProperties", false},
              {"required", {"patient"}},
              {"properties",
               {{"folder", {{"type", "string"}, {"description", "absolute; default: proposed"}}},
                {"name", {{"type", "string"}, {"description", "one file name; default: proposed"}}},
                {"patient", text},
                {"investigation", text},
                {"investigator", text},
                {"equipment", text},
                {"patientName", text},
                {"sex", {{"type", "string"}, {"enum", {"", "F", "M"}}}},
                {"birthdate", {{"type", "string"}, {"format", "date"}}},
                {"force", {{"type", "boolean"}}}}}})},
        {"/api/file/close", Post("closes the file", force)},
        {"/api/annotation",
         Post("an annotation at the sample acquired when the request arrived, placed as "
              "markers from the network are; the answer waits for the cycle that reads that "
              "sample (a fraction of a second) and gives it as {\"sample\": N}; 503 when no "
              "cycle read it within 5 s; one sent as soon as Go was answered, before the run's "
              "first sample was taken, is at sample 0",
              {{"type", "object"},
               {"additionalProperties", false},
               {"required", {"text"}},
               {"properties", {{"text", {{"type", "string"}, {"maxLength", 200}}}}}})},
    };
    // Inserted after the table, so the path exists only when the program may be ended from the
    // server.
    if (withQuit) paths["/api/quit"] = Post("ends the program; the file is closed first");
    // The top-level security list makes the bearer scheme apply to every path, status and events
    // included.
    const json document = {
        {"openapi", "3.0.3"},
        {"info", {{"title", "Ondrix control"}, {"version", "1"}}},
        {"paths", paths},
        {"components",
         {{"securitySchemes", {{"bearer", {{"type", "http"}, {"scheme", "bearer"}}}}},
          {"schemas",
           {{"Error",
             {{"type", "object"},
              {"properties", {{"error", {{"type", "string"}}}}},
              {"required", {"error"}}}},
            {"Status",
             {{"type", "object"},
              {"properties",
               {{"amplifier",
                 Fields({"connected", "power", "speedMode", "rate", "battery", "cms"})},
                {"acquisition",
                 Fields({"ready", "running", "paused", "writeDisabled", "triggered", "channels"})},
                {"file",
                 Nullable(Fields({"path", "state", "records", "seconds", "bytes", "secondsLeft"}))},
                {"streams", Nullable(Fields({"publishing", "name", "subscribers", "published",
                                             "dropped", "error", "notice", "markerQuery",
                                             "markerError", "markersConnected", "markerStream",
                                             "markersReceived", "markersWritten"}))}}}}}}}}},
        {"security", json::array({{{"bearer", json::array()}}})},
    };
    return JsonText(document);
}

}  // namespace ondrix
