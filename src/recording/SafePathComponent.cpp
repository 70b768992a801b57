/*
 * Copies the code and replaces each '/', '\\' and NUL with '_', then turns a whole "." or ".."
 * into as many underscores: "a/b" gives "a_b", ".." gives "__".
 */
#include "recording/SafePathComponent.h"

#include <algorithm>

namespace ondrix {

std::string SafePathComponent(std::string_view code) {
    std::string component(code);
    std::replace_if(
        component.begin(), component.end(),
        [](char c) { return c == '/' || c == '\\' || c == '\0'; }, '_');
    if (component == "." || component == "..") {
        component.assign(component.size(), '_');
    }
    return component;
}

}  // namespace ondrix
