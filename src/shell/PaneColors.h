#pragma once

#include <QColor>
#include <QLabel>

namespace ondrix {

// The colours of the power, BAT and CMS displays.
struct PaneColors {
    static QColor Orange() { return QColor(255, 100, 0); }
    static QColor Green() { return QColor(0, 255, 100); }
    static QColor Blue() { return QColor(0, 100, 200); }
    // Battery low is flags bit 2, CMS out of range bit 0.
    static QColor Battery(int flags) { return (flags & 4) != 0 ? Orange() : Green(); }
    static QColor Cms(int flags) { return (flags & 1) != 0 ? Orange() : Green(); }

    static void Paint(QLabel& label, const QColor& background) {
        QPalette palette = label.palette();
        palette.setColor(QPalette::Window, background);
        label.setPalette(palette);
        label.setAutoFillBackground(true);
    }
    // Back to the default look of a static.
    static void Unpaint(QLabel& label) {
        label.setPalette(QPalette());
        label.setAutoFillBackground(false);
    }
    static QColor Shown(const QLabel& label) {
        return label.autoFillBackground() ? label.palette().color(QPalette::Window) : QColor();
    }
};

}  // namespace ondrix
