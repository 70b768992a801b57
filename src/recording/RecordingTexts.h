#pragma once

#include "bdf/ReaderTexts.h"

namespace ondrix {

// Messages and questions of recording and of the file lifecycle, exactly as
// the operator sees them.
struct RecordingTexts {
    static constexpr const char* kErrorCaption = ReaderTexts::kErrorCaption;
    static constexpr const char* kErrorOpeningFile = ReaderTexts::kOpenFailed;
    static constexpr const char* kErrorWritingFile = ReaderTexts::kExportWriteFailed;
    // The close could not make sure that the header and record count are on the disk.
    static constexpr const char* kErrorClosingFile =
        "Error closing file: its header and record count may not have reached the disk.";
    // The file's name led elsewhere before a record: the file was ended
    // through the descriptor still open.
    static constexpr const char* kFileReplaced =
        "The recording file's name now leads to another file or a link. The recording file "
        "keeps the records written before and their count; acquisition goes on without it.";
    // The write queue was full: the disk took records slower than they came.
    static constexpr const char* kDiskTooSlow =
        "The disk is too slow: records could not be written in time. The file keeps the "
        "records written before; acquisition goes on without it.";
    static constexpr const char* kNoDirectory = "Directory %s does not exist.\n   Create it?";
    static constexpr const char* kNoDirectoryCaption = "no directory";
    static constexpr const char* kSelectFolder = "Select folder for data storage";
    static constexpr const char* kBdfFilter = "Zezuror *.bdf files";
    static constexpr const char* kBdfPattern = "*.bdf";
    static constexpr const char* kAllFilesFilter = "All Files (*)";
    static constexpr const char* kMatlabFilter = "Matlab files (*.mat)";
    static constexpr const char* kCloseFile = "Close file?";
    static constexpr const char* kCloseFileCaption = "New file exists";
};

}  // namespace ondrix
