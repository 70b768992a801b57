#pragma once

#include <QString>
#include <optional>

namespace ondrix {

// A number typed into a page's edit box: optional blanks around an optional
// sign and decimal digits, within the range of int. Anything else is no
// number, and the page beeps.
inline std::optional<int> ReadDialogNumber(const QString& text) {
    const QString t = text.trimmed();
    int start = 0;
    if (!t.isEmpty() && (t[0] == u'-' || t[0] == u'+')) start = 1;
    if (start == t.size()) return std::nullopt;
    for (qsizetype i = start; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9') return std::nullopt;
    }
    bool ok = false;
    const int value = t.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace ondrix
