#pragma once

#include <QColor>
#include <QRgb>
#include <cstdint>

namespace ondrix {

// The settings keep colours as 0x00BBGGRR values (red in the low byte); the
// windows and images use QRgb and QColor.
inline QRgb ToRgb(uint32_t bgr) {
    return qRgb(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}
inline QColor ToColor(uint32_t bgr) {
    return QColor::fromRgb(ToRgb(bgr));
}
inline uint32_t ToBgr(QRgb rgb) {
    return static_cast<uint32_t>(qRed(rgb)) | static_cast<uint32_t>(qGreen(rgb)) << 8 |
           static_cast<uint32_t>(qBlue(rgb)) << 16;
}

}  // namespace ondrix
