#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ondrix::lsl {

// A discovery query: the subset of XPath 1.0 that the reference peers send
// and document, evaluated with <info> as the context node:
//   or, and (tighter), not(...), parentheses; = != < <= > >= between element
//   paths, 'quoted' or "quoted" literals and numbers; starts-with(a, b),
//   contains(a, b), count(path).
// Comparisons follow XPath: a path compares by its text and an absent element
// compares false; < and friends compare as numbers. Anything else (other
// functions, axes, predicates) is refused at Parse. A plain value; any thread.
class StreamQuery {
  public:
    // The text of the element at a path ("name", "desc/x"); empty when absent.
    using Lookup = std::function<std::optional<std::string>(std::string_view path)>;

    // Empty when the text is not a query of the subset (or longer than 4 KiB).
    static std::optional<StreamQuery> Parse(std::string_view text);

    bool Matches(const Lookup& lookup) const;

  private:
    explicit StreamQuery(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace ondrix::lsl
