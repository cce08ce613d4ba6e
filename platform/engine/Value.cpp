/*
 * Turns a Value into text and back, and compares two Values across kinds. The switch cases are the
 * variant's alternative indexes, so reordering the alternatives means renumbering them.
 * ValuesEqual falls back on ValueText when the kinds differ and are not both numbers.
 */
#include "platform/engine/Value.h"

#include <charconv>
#include <cstdio>

#include "platform/engine/Compat.h"

namespace rh {

std::string ValueText(const Value& v) {
    switch (v.index()) {
        case 1:
            return std::get<bool>(v) ? "true" : "false";
        case 2:
            return std::to_string(std::get<int>(v));
        // Six significant digits: 2.0f gives "2", which ParseValue reads back as an int.
        case 3: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", static_cast<double>(std::get<float>(v)));
            return buf;
        }
        case 4:
            return std::get<std::string>(v);
        default:
            return "";
    }
}

Value ParseValue(const std::string& text) {
    if (text.empty()) return {};
    if (text == "true") return true;
    if (text == "false") return false;
    int i = 0;
    // A number must use up the whole text: "1.5" stops at the dot as an int and is tried as a
    // float, "3x" stays text. "99999999999" overflows int and goes on to the float attempt too.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
    if (ec == std::errc() && p == text.data() + text.size()) return i;
    float f = 0;
    auto [p2, ec2] = FromChars(text.data(), text.data() + text.size(), f);
    if (ec2 == std::errc() && p2 == text.data() + text.size()) return f;
    return text;
}

bool ValuesEqual(const Value& a, const Value& b) {
    if (a.index() == b.index()) return a == b;
    // Numbers compare by value whatever their kind; text compares by its written form.
    auto num = [](const Value& v, double& out) {
        if (v.index() == 2) return out = std::get<int>(v), true;
        if (v.index() == 3) return out = std::get<float>(v), true;
        return false;
    };
    double x, y;
    if (num(a, x) && num(b, y)) return x == y;
    return ValueText(a) == ValueText(b);
}

}  // namespace rh
