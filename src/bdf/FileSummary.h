#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bdf/AnnotationDecoder.h"

namespace ondrix {

class ReviewFile;

// Texts of the file information panel and the record list.
class FileSummary {
  public:
    // The summary of a file open for review: title, start, channels, records,
    // rates and the identification fields, one word a line.
    static std::string Text(const ReviewFile& file);

    // Columns of the record list for a BDF+ record: the kind, the first
    // onset and "%04X %04X %04X" of status word, set and clr.
    struct RecordRow {
        std::string type;
        std::string time;
        std::string trigger;
        std::string notes;  // annotations put in from outside
    };
    static RecordRow RowOf(const AnnotationFields& fields);
    // With the annotations from outside, their texts joined by " | ".
    static RecordRow RowOf(const AnnotationFields& fields,
                           const std::vector<ExtraAnnotation>& extras);
    // "%3d" of k + 1 for record index k.
    static std::string NumberText(int64_t k);
    // The time column of a plain file: "%.3f" of k * duration.
    static std::string PlainTimeText(int64_t k, double recordSeconds);
};

}  // namespace ondrix
