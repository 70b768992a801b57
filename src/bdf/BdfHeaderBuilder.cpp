/*
 * Turns a BdfLayout into a filled BdfHeader. There is one signal per channel plus the status
 * signal, plus the annotation signal with BDF+. The main header image gets its layout fields and
 * is copied in, and then the per-signal entries are written in file order.
 */
#include "bdf/BdfHeaderBuilder.h"

#include <string_view>

#include "bdf/AnnotationText.h"

namespace ondrix {

namespace {

// Channel labels come from fixed 8-byte arrays that are not terminated when full.
std::string_view LabelText(const std::string& label) {
    std::string_view text(label);
    // Cut at the first NUL, then to kMaxLabel bytes: "AB\0..." gives "AB", and a full 8-byte array
    // is taken whole.
    text = text.substr(0, text.find('\0'));
    return text.substr(0, BdfHeaderBuilder::kMaxLabel);
}

}  // namespace

int64_t BdfHeaderBuilder::SamplesPerRecord(int rate, int recordMs) {
    // The rate is widened before the multiplication: 2048 Hz and 500 ms give 1024, while 250 Hz
    // and 2 ms give 0.
    return static_cast<int64_t>(rate) * recordMs / 1000;
}

std::unique_ptr<BdfHeader> BdfHeaderBuilder::Build(const BdfLayout& layout, BdfMainHeader& image) {
    const int n = static_cast<int>(layout.channels.size()) + 1 + (layout.bdfPlus ? 1 : 0);
    auto header = std::make_unique<BdfHeader>(n);
    image.SetLayout(n, layout.recordMs, layout.bdfPlus);
    // SetMainHeader copies the bytes as they are now, so the layout fields must be in the image
    // before this call.
    header->SetMainHeader(image);

    int k = 0;
    if (layout.bdfPlus) {
        header->DescribeAnnotation(k++, layout.extraAnnotations ? kExtendedAnnotationSamples
                                                                : BdfHeader::kAnnotationSamples);
    }
    for (const BdfChannel& channel : layout.channels) {
        header->DescribeElectrode(k, channel.rate, channel.channelIndex);
        header->SetLabel(k, LabelText(channel.label), layout.bdfPlus);
        header->SetSamplesPerRecord(k, SamplesPerRecord(channel.rate, layout.recordMs));
        ++k;
    }
    header->DescribeStatus(k);
    header->SetLabel(k, "Trigger", layout.bdfPlus);
    header->SetSamplesPerRecord(k, SamplesPerRecord(layout.statusRate, layout.recordMs));
    return header;
}

}  // namespace ondrix
