/*
 * Paints the 16 trigger inputs' status bits as two-pixel row pairs near the plot's bottom. Each
 * status sample is mapped to a plot column by its screen position and coloured active or inactive.
 */
#include "views/TriggerStrip.h"

#include "views/ViewImage.h"

namespace ondrix {

void TriggerStrip::Draw(QImage& image, const uint16_t* s, int count, const Params& p) {
    // Nothing is drawn without samples, a screen length or a colour table; a zero perScreen would
    // also divide by zero in the column mapping below.
    if (count <= 0 || p.perScreen <= 0 || p.colors == nullptr) return;
    const int width = image.width();
    for (int input = 0; input < 16; ++input) {
        const int y = RowY(p.bottom, input);
        if (y < 0 || y + 1 >= image.height()) continue;
        auto* row0 = reinterpret_cast<QRgb*>(image.scanLine(y));
        auto* row1 = reinterpret_cast<QRgb*>(image.scanLine(y + 1));
        const QRgb active = ToRgb((*p.colors)[input]);
        const QRgb inactive = ToRgb(kInactive);
        const auto fill = [&](int from, int to, QRgb colour) {
            for (int x = std::max(from, 0); x <= to && x < width; ++x) row0[x] = row1[x] = colour;
        };
        int last = 0;
        for (int j = 0; j < count; ++j) {
            const int x = static_cast<int>((p.first + j) * p.plotWidth / p.perScreen);
            // An input is active when its bit equals the same bit of trigAct.
            const QRgb colour = ((s[j] ^ p.trigAct) >> input & 1) == 0 ? active : inactive;
            if (j == 0) {
                fill(x, x, colour);
                last = x;
            } else if (x >= last + 2) {
                fill(last + 1, x, colour);
                last = x;
            }
        }
    }
}

}  // namespace ondrix
