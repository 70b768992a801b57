/*
 * Looks up a command icon by name in the desktop theme, else builds it from the shipped SVG,
 * adding a "-on" file as the checked state when one exists.
 */
#include "shell/ToolbarIcon.h"

#include <QFile>

namespace ondrix {

QIcon ToolbarIcon::For(const char* name) {
    if (name == nullptr) return {};
    const QString themeName = QString::fromLatin1(name);
    if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    QIcon icon(ShippedPath(name));
    if (const QString checked = ShippedPath(name, true); QFile::exists(checked)) {
        icon.addFile(checked, {}, QIcon::Normal, QIcon::On);
    }
    return icon;
}

QString ToolbarIcon::ShippedPath(const char* name, bool checked) {
    // e.g. "zoom-in" with checked gives ":/icons/toolbar/zoom-in-on.svg".
    return QString(":/icons/toolbar/%1%2.svg").arg(QLatin1String(name), checked ? "-on" : "");
}

}  // namespace ondrix
