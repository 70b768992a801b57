#pragma once

#include <QFont>
#include <QImage>

// The images' pixels and the settings' 0x00BBGGRR colours convert as every
// window does.
#include "qt/BgrColor.h"

namespace ondrix {

// Text drawn over traces: labels go through XOR, where smoothed edges would
// come out in odd colours.
inline QFont TraceTextFont() {
    QFont font;
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

}  // namespace ondrix
