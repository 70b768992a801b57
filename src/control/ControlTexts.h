/*
 * Holds the fixed texts the control server sends back in error bodies or writes to its log,
 * grouped as request refusals, command refusals and the server's own messages. A text ending in ":
 * " is a prefix followed by the offending detail, and one beginning with a space is a suffix put
 * after a field name or a count, so the code that joins them adds no punctuation of its own.
 */
#pragma once

namespace ondrix {

// What the control server answers and logs in its own words; refusals that
// the program already has words for (the description's rules, its
// questions) use the program's texts instead.
struct ControlTexts {
    // Requests.
    static constexpr const char* kNotJson = "the body is not JSON: ";
    static constexpr const char* kNotObject = "the body must be a JSON object";
    static constexpr const char* kUnknownField = "unknown field: ";
    static constexpr const char* kMustBeBool = " must be true or false";
    static constexpr const char* kMustBeText = " must be a string";
    static constexpr const char* kMissing = "missing field: ";
    // Holds a printf-style %d for the limit, so it must be formatted rather than appended as it
    // stands.
    static constexpr const char* kTooLong = " is too long; at most %d bytes";
    // The size is written out in the text; a change to the body limit must change it here too.
    static constexpr const char* kTooLarge = "the body is larger than 65536 bytes";
    static constexpr const char* kControlCharacters = " holds control characters";
    static constexpr const char* kEmptyText = "text must not be empty";
    static constexpr const char* kBadName =
        "name must be a single file name inside the folder (no '/', '\\', '.' or '..')";
    static constexpr const char* kBadFolder =
        "folder must be an absolute path without '.' or '..' parts";
    // The same three values as the sex enum the OpenAPI description gives for /api/file.
    static constexpr const char* kBadSex = "sex must be \"F\", \"M\" or \"\"";
    static constexpr const char* kBadBirthdate = "birthdate must be a date as \"YYYY-MM-DD\"";
    static constexpr const char* kUnknownEndpoint = "no such endpoint: ";
    static constexpr const char* kWrongMethod = "method not allowed for ";
    static constexpr const char* kNoToken = "a bearer token is required";
    static constexpr const char* kBadToken = "the bearer token is wrong";
    // Refused before the owning thread took the command, unlike kStillRunning, where it was taken
    // but did not end within the bound.
    static constexpr const char* kBusy =
        "the program did not take the command in time; it was not carried out";
    static constexpr const char* kStillRunning =
        "the command is still being carried out; ask for the status";
    static constexpr const char* kClosing = "the control server is closing";
    static constexpr const char* kTooManyListeners = "too many event listeners";
    static constexpr const char* kInternal = "the command failed: ";

    // Commands.
    static constexpr const char* kNotRunning = "acquisition is not running";
    static constexpr const char* kAlreadyRunning = "acquisition is running";
    static constexpr const char* kNotStarted = "acquisition did not start";
    static constexpr const char* kNoDataYet =
        "the amplifier has sent nothing yet; Go once its speed mode is known";
    static constexpr const char* kReviewing = "a file is open for review; close it before Go";
    static constexpr const char* kStopLater =
        "acquisition stops when the record being written is complete";
    static constexpr const char* kNoFileOpen = "no file is open";
    static constexpr const char* kStopFirst = "acquisition is running; stop it first";
    static constexpr const char* kFileExists = "the file exists; it is not replaced: ";
    static constexpr const char* kCannotCreate = "cannot create ";
    static constexpr const char* kNoFolder =
        "no data folder is set in the configuration; give \"folder\"";
    static constexpr const char* kNotClosed = "the file could not be closed";
    static constexpr const char* kNotAnnotated =
        "no file is being written that holds annotations; the annotation is not written";
    static constexpr const char* kSampleNotRead =
        "the sample acquired when the request arrived was not read in time; the annotation is not "
        "written";
    static constexpr const char* kNoQuit = "this program is not ended from here";

    // The server itself.
    static constexpr const char* kBadAddress =
        "the control address must be [ADDRESS:]PORT with an IPv4 address and a port 0 ... 65535 "
        "(0: any free one)";
    static constexpr const char* kCannotBind = "the control server cannot listen on ";
    // Starts with a space: a number of connections goes in front, like the count the task queue
    // passes to its full callback.
    static constexpr const char* kQueueFull =
        " connections are served or wait; new ones wait until one of them ends";
};

}  // namespace ondrix
