#pragma once

#include <QIcon>

namespace ondrix {

// A command's icon: the desktop theme's of that freedesktop name, else the
// one shipped with the program. A shipped NAME-on.svg is the checked look.
class ToolbarIcon {
  public:
    static QIcon For(const char* name);
    // Where the shipped icon of `name` is.
    static QString ShippedPath(const char* name, bool checked = false);
};

}  // namespace ondrix
