#pragma once

namespace ondrix {

// Texts of opening a file for review and of the Matlab export, shown to the
// operator exactly as written here. The writer shows the same caption and
// the same open and write errors.
struct ReaderTexts {
    static constexpr const char* kErrorCaption = "ERROR";
    static constexpr const char* kOpenFailed = "Error opening file";
    static constexpr const char* kMainHeaderRead = "Error reading file header";
    static constexpr const char* kMainHeaderSize =
        "Error reading file header: wrong size of main header";
    static constexpr const char* kWholeHeaderRead = "Error reading file header(whole)";
    static constexpr const char* kWholeHeaderSize = "Error reading file header (whole): wrong size";
    static constexpr const char* kDifferentRates =
        "Can't process file with different acquizition rates";
    static constexpr const char* kNoRecords = "No records in file.";
    // Hostile or broken headers that would otherwise divide by zero or overflow.
    static constexpr const char* kBadSamplesPerRecord =
        "Error reading file header: bad number of samples per record of signal %d";
    static constexpr const char* kNoSamples =
        "Error reading file header: no samples in a data record";
    static constexpr const char* kRecordTooLarge =
        "Error reading file header: data record too large";
    static constexpr const char* kBadDuration =
        "Error reading file header: bad duration of a data record";

    static constexpr const char* kCountQuestion =
        "Nuber of records mismatch.\n(%lld records in header, %lld found)\nCorrect?";
    static constexpr const char* kCountCaption = "Error";

    static constexpr const char* kExportDone =
        "Data written to file. \n\n      Type\n\n eval(CommandString)\n\n to build 3-d array "
        "(channesl*time*records)";
    static constexpr const char* kExportDoneCaption = "Data Written to file";
    static constexpr const char* kRecordReadFailed = "Error reading record %d";
    static constexpr const char* kExportWriteFailed = "Error writing file";
    static constexpr const char* kExportNoMemory = "Not enough memory to export this file";
};

}  // namespace ondrix
