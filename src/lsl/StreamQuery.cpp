/*
 * Evaluates the discovery query, a small subset of XPath predicate syntax, against a stream's
 * fields. Tokens splits the text into operators, quoted literals, numbers and names, slash-joined
 * paths included. Evaluator is a recursive-descent parser that computes values while it parses,
 * with precedence Or, And, Equality, Relational, Primary, converting between kinds through Value;
 * each path is resolved through the caller's Lookup, which yields at most one node. Parse checks
 * syntax by evaluating once against a lookup that finds nothing, and Matches tokenizes the stored
 * text again and evaluates it with the real lookup.
 */
#include "lsl/StreamQuery.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace ondrix::lsl {

namespace {

enum class Tok { Open, Close, Comma, Eq, Ne, Lt, Le, Gt, Ge, Literal, Number, Name, End };

struct Token {
    Tok kind;
    std::string text;
};

// A letter or underscore first, then also digits, '-' and '.', so "starts-with" is one name.
bool NameChar(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (first) return letter;
    return letter || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::optional<std::vector<Token>> Tokens(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '(') {
            out.push_back({Tok::Open, {}}), ++i;
        } else if (c == ')') {
            out.push_back({Tok::Close, {}}), ++i;
        } else if (c == ',') {
            out.push_back({Tok::Comma, {}}), ++i;
        } else if (c == '=') {
            out.push_back({Tok::Eq, {}}), ++i;
        } else if (c == '!' && i + 1 < s.size() && s[i + 1] == '=') {
            out.push_back({Tok::Ne, {}}), i += 2;
        } else if (c == '<' || c == '>') {
            const bool orEqual = i + 1 < s.size() && s[i + 1] == '=';
            out.push_back(
                {c == '<' ? (orEqual ? Tok::Le : Tok::Lt) : (orEqual ? Tok::Ge : Tok::Gt), {}});
            i += orEqual ? 2 : 1;
        } else if (c == '\'' || c == '"') {
            // Literals have no escapes: they end at the next quote of the same kind, so text
            // holding an apostrophe needs double quotes.
            const std::size_t end = s.find(c, i + 1);
            if (end == std::string_view::npos) return std::nullopt;
            out.push_back({Tok::Literal, std::string(s.substr(i + 1, end - i - 1))});
            i = end + 1;
        } else if ((c >= '0' && c <= '9') || c == '.') {
            // Any run of digits and dots is taken, e.g. "1.2.3"; PrimaryInner rejects it when
            // ToNumber cannot read it.
            std::size_t end = i;
            while (end < s.size() && ((s[end] >= '0' && s[end] <= '9') || s[end] == '.')) ++end;
            out.push_back({Tok::Number, std::string(s.substr(i, end - i))});
            i = end;
        } else if (NameChar(c, true)) {
            // A name, or a path of names joined by '/'.
            std::size_t end = i;
            while (end < s.size()) {
                // Every segment after a '/' must start like a name, so "a//b", "a/1" and a
                // trailing '/' all fail.
                if (!NameChar(s[end], true)) return std::nullopt;
                while (end < s.size() && NameChar(s[end], false)) ++end;
                if (end < s.size() && s[end] == '/') {
                    ++end;
                    if (end == s.size()) return std::nullopt;
                    continue;
                }
                break;
            }
            out.push_back({Tok::Name, std::string(s.substr(i, end - i))});
            i = end;
        } else {
            return std::nullopt;
        }
    }
    // The End sentinel lets Peek look one token ahead without a bounds check; Take never moves
    // past it.
    out.push_back({Tok::End, {}});
    return out;
}

// Surrounding whitespace is trimmed and only plain decimal notation is read, so " 42 " gives 42,
// while "1e3", "+5", "" and "abc" give NaN.
double ToNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::numeric_limits<double>::quiet_NaN();
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return value;
}

// An XPath value: a node-set (of at most one node here), a string, a number
// or a boolean.
struct Value {
    enum Kind { Nodes, String, Number, Boolean } kind = Boolean;
    std::optional<std::string> node;  // Nodes: the one node's text, or none
    std::string text;                 // String
    double number = 0;                // Number
    bool boolean = false;             // Boolean

    // A node set is true when its node exists, even with empty text; a NaN or zero number is
    // false.
    bool AsBoolean() const {
        switch (kind) {
            case Nodes:
                return node.has_value();
            case String:
                return !text.empty();
            case Number:
                return number != 0 && !std::isnan(number);
            case Boolean:
                return boolean;
        }
        return false;
    }
    std::string AsString() const {
        switch (kind) {
            case Nodes:
                return node.value_or("");
            case String:
                return text;
            case Number: {
                char buf[64];
                // Shortest round-trip form: 100 gives "100", 0.5 gives "0.5".
                const auto r = std::to_chars(buf, buf + sizeof buf, number);
                return std::string(buf, r.ptr);
            }
            case Boolean:
                return boolean ? "true" : "false";
        }
        return {};
    }
    double AsNumber() const {
        switch (kind) {
            case Nodes:
                // An absent node converts to NaN, so every relational comparison against it is
                // false.
                return node ? ToNumber(*node) : std::numeric_limits<double>::quiet_NaN();
            case String:
                return ToNumber(text);
            case Number:
                return number;
            case Boolean:
                return boolean ? 1 : 0;
        }
        return 0;
    }
};

Value Bool(bool b) {
    Value v;
    v.kind = Value::Boolean;
    v.boolean = b;
    return v;
}

// Parses and evaluates in one pass; a syntax error leaves ok false.
class Evaluator {
  public:
    Evaluator(const std::vector<Token>& tokens, const StreamQuery::Lookup& lookup)
        : tokens_(tokens), lookup_(lookup) {}

    // The whole query must be one expression ending at End; leftover tokens, as in "a b", make it
    // invalid.
    std::optional<bool> Run() {
        const Value v = Or();
        if (!ok_ || Peek().kind != Tok::End) return std::nullopt;
        return v.AsBoolean();
    }

  private:
    static constexpr int kMaxDepth = 64;

    const Token& Peek() const { return tokens_[pos_]; }
    const Token& Take() {
        const Token& t = tokens_[pos_];
        if (t.kind != Tok::End) ++pos_;
        return t;
    }
    // Once ok_ is false it stays false; parsing keeps consuming, but Run discards the value.
    bool Expect(Tok kind) {
        if (Take().kind != kind) ok_ = false;
        return ok_;
    }
    // The tokenizer does not reserve "and" and "or"; they act as operators only where one can
    // stand.
    bool Keyword(std::string_view word) const {
        return Peek().kind == Tok::Name && Peek().text == word;
    }

    Value Or() {
        Value left = And();
        // Both sides are always parsed, with no short-circuit, so a syntax error on the right
        // still fails the query.
        while (ok_ && Keyword("or")) {
            Take();
            const Value right = And();
            left = Bool(left.AsBoolean() || right.AsBoolean());
        }
        return left;
    }

    Value And() {
        Value left = Equality();
        while (ok_ && Keyword("and")) {
            Take();
            const Value right = Equality();
            left = Bool(left.AsBoolean() && right.AsBoolean());
        }
        return left;
    }

    Value Equality() {
        Value left = Relational();
        // Left-associative: a = b = c compares the boolean result of a = b with c.
        while (ok_ && (Peek().kind == Tok::Eq || Peek().kind == Tok::Ne)) {
            const bool equal = Take().kind == Tok::Eq;
            const Value right = Relational();
            left = Bool(Compare(left, right, equal));
        }
        return left;
    }

    Value Relational() {
        Value left = Primary();
        while (ok_ && (Peek().kind == Tok::Lt || Peek().kind == Tok::Le || Peek().kind == Tok::Gt ||
                       Peek().kind == Tok::Ge)) {
            const Tok op = Take().kind;
            const Value right = Primary();
            // Both sides become numbers; a text such as "abc" becomes NaN, and every comparison
            // with NaN is false.
            const double a = left.AsNumber();
            const double b = right.AsNumber();
            bool r = false;
            switch (op) {
                case Tok::Lt:
                    r = a < b;
                    break;
                case Tok::Le:
                    r = a <= b;
                    break;
                case Tok::Gt:
                    r = a > b;
                    break;
                default:
                    r = a >= b;
                    break;
            }
            left = Bool(r);
        }
        return left;
    }

    static bool Compare(const Value& a, const Value& b, bool equal) {
        if (a.kind == Value::Nodes || b.kind == Value::Nodes) {
            // Against a node-set: true when some node satisfies it; none when
            // the element is absent.
            const Value& nodes = a.kind == Value::Nodes ? a : b;
            const Value& other = a.kind == Value::Nodes ? b : a;
            // Against a boolean, such as another comparison's result, the node set counts as
            // whether its node exists, so an absent element equals false.
            if (other.kind == Value::Boolean) {
                return (nodes.AsBoolean() == other.boolean) == equal;
            }
            // A path the lookup cannot resolve fails both = and !=.
            if (!nodes.node) return false;
            if (other.kind == Value::Nodes && !other.node) return false;
            // The node text is converted: with channel_count "8", channel_count = 8.0 holds.
            if (other.kind == Value::Number) {
                const double n = ToNumber(*nodes.node);
                return equal ? n == other.number : n != other.number;
            }
            return (*nodes.node == other.AsString()) == equal;
        }
        bool same = false;
        // Without node sets, a boolean on either side compares as booleans, otherwise a number
        // compares as numbers, else as strings.
        if (a.kind == Value::Boolean || b.kind == Value::Boolean) {
            same = a.AsBoolean() == b.AsBoolean();
        } else if (a.kind == Value::Number || b.kind == Value::Number) {
            const double x = a.AsNumber();
            const double y = b.AsNumber();
            return equal ? x == y : x != y;
        } else {
            same = a.text == b.text;
        }
        return same == equal;
    }

    Value Primary() {
        // Each nested parenthesis or call argument passes through here, and past 64 levels the
        // query fails instead of recursing further.
        if (++depth_ > kMaxDepth) {
            ok_ = false;
            return {};
        }
        Value v = PrimaryInner();
        --depth_;
        return v;
    }

    Value PrimaryInner() {
        const Token t = Take();
        Value v;
        switch (t.kind) {
            case Tok::Open:
                v = Or();
                Expect(Tok::Close);
                return v;
            case Tok::Literal:
                v.kind = Value::String;
                v.text = t.text;
                return v;
            case Tok::Number:
                v.kind = Value::Number;
                v.number = ToNumber(t.text);
                // A malformed number token is a syntax error, unlike a bad text, which only
                // becomes NaN.
                if (std::isnan(v.number)) ok_ = false;
                return v;
            case Tok::Name:
                if (Peek().kind == Tok::Open) return Call(t.text);
                // "and" or "or" where a value is expected, as in "and x", is a syntax error.
                if (t.text == "and" || t.text == "or") break;
                v.kind = Value::Nodes;
                // The whole path goes to the lookup as one string, e.g. "name" or "desc/x".
                v.node = lookup_(t.text);
                return v;
            default:
                break;
        }
        ok_ = false;
        return v;
    }

    Value Call(const std::string& function) {
        Take();  // (
        std::vector<Value> args;
        if (Peek().kind != Tok::Close) {
            args.push_back(Or());
            while (ok_ && Peek().kind == Tok::Comma) {
                Take();
                args.push_back(Or());
            }
        }
        if (!Expect(Tok::Close)) return {};
        // Only these four functions with these argument counts are known; any other name or count
        // is a syntax error.
        if (function == "not" && args.size() == 1) return Bool(!args[0].AsBoolean());
        if (function == "starts-with" && args.size() == 2) {
            // rfind from position 0 only finds the prefix at the start: starts-with(name, 'EE') on
            // "EEG" gives true.
            return Bool(args[0].AsString().rfind(args[1].AsString(), 0) == 0);
        }
        if (function == "contains" && args.size() == 2) {
            return Bool(args[0].AsString().find(args[1].AsString()) != std::string::npos);
        }
        // count takes only a path and gives 1 or 0, since a lookup yields at most one node.
        if (function == "count" && args.size() == 1 && args[0].kind == Value::Nodes) {
            Value v;
            v.kind = Value::Number;
            v.number = args[0].node ? 1 : 0;
            return v;
        }
        ok_ = false;
        return {};
    }

    // Held by reference: the tokens and lookup outlive the Evaluator in both Parse and Matches.
    const std::vector<Token>& tokens_;
    const StreamQuery::Lookup& lookup_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    bool ok_ = true;
};

}  // namespace

std::optional<StreamQuery> StreamQuery::Parse(std::string_view text) {
    // Text over 4096 bytes is rejected before tokenizing.
    if (text.size() > 4096) return std::nullopt;
    const auto tokens = Tokens(text);
    if (!tokens) return std::nullopt;
    // Only the End token: an empty or all-whitespace query is valid and matches every stream.
    if (tokens->size() == 1) return StreamQuery(std::string(text));  // empty: everything
    const Lookup none = [](std::string_view) { return std::optional<std::string>(); };
    // The result of Run is tested only for presence, so this checks syntax and function names; the
    // boolean found is ignored.
    if (!Evaluator(*tokens, none).Run()) return std::nullopt;
    return StreamQuery(std::string(text));
}

bool StreamQuery::Matches(const Lookup& lookup) const {
    const auto tokens = Tokens(text_);
    if (!tokens) return false;
    if (tokens->size() == 1) return true;
    // An invalid result counts as no match.
    return Evaluator(*tokens, lookup).Run().value_or(false);
}

}  // namespace ondrix::lsl
