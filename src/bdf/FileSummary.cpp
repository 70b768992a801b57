/*
 * Builds the display texts of an open review file: the information panel from its main header,
 * signal table and counts, and the record list columns from decoded annotation fields. Numbers go
 * through snprintf via Format, and decimals through DecimalText.
 */
#include "bdf/FileSummary.h"

#include <algorithm>
#include <cstdio>

#include "bdf/ReviewFile.h"
#include "platform/DecimalText.h"

namespace ondrix {

namespace {

// Every integer is passed as long long to match the %lld patterns; any text beyond 63 characters
// is cut off.
std::string Format(const char* pattern, long long value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Each space becomes a line break, so a run of spaces leaves empty lines.
std::string OneWordALine(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '\n');
    return text;
}

}  // namespace

std::string FileSummary::Text(const ReviewFile& file) {
    const BdfMainHeader& main = file.MainHeader();
    const BdfSignalTable& table = file.Table();
    const int signals = file.Header().ns;
    const std::string duration = "of " + DecimalText::Fixed(file.RecordSeconds(), 3) + " s each\n";

    std::string text = "\n " + file.Title() + "\n\n";
    text += "Start Date and Time\n" + main.Text(BdfMainField::StartDate) + "  " +
            main.Text(BdfMainField::StartTime) + "\n\n";
    text += Format(" %lld recorded channels", signals) + "\n" +
            Format(" (%lld unique analog)", static_cast<long long>(table.channels.size())) + "\n\n";
    text += Format(" %lld records\n", file.RecordsFound()) + duration + "\n\n";
    text += Format("Sampling frq %lld Hz\n", table.dataRate) + "\n" +
            Format("Trigger frq %lld Hz\n", table.statusRate);
    text += "\nLocal Patient:\n" + OneWordALine(main.Text(BdfMainField::Patient));
    text += "\n\nLocal Recording:\n" + OneWordALine(main.Text(BdfMainField::Recording));
    return text;
}

FileSummary::RecordRow FileSummary::RowOf(const AnnotationFields& fields) {
    return {fields.kind, fields.onset, AnnotationHexText(fields)};
}

FileSummary::RecordRow FileSummary::RowOf(const AnnotationFields& fields,
                                          const std::vector<ExtraAnnotation>& extras) {
    RecordRow row = RowOf(fields);
    for (const ExtraAnnotation& extra : extras) {
        // Texts are joined in the given order, with the separator only between them.
        if (!row.notes.empty()) row.notes += " | ";
        row.notes += extra.text;
    }
    return row;
}

std::string FileSummary::NumberText(int64_t k) {
    // Record index 0 shows as "  1".
    return Format("%3lld", k + 1);
}

std::string FileSummary::PlainTimeText(int64_t k, double recordSeconds) {
    // For example, record 3 of 0.5 s records starts at "1.500".
    return DecimalText::Fixed(static_cast<double>(k) * recordSeconds, 3);
}

}  // namespace ondrix
