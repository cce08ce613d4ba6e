#pragma once
// The optional argument of a bound operation (button bindings, path events, the driver's call/press).
#include <string>
#include <variant>

namespace rh {

using Value = std::variant<std::monostate, bool, int, float, std::string>;

// Text form for logs and the driver: "" for none, "true"/"false", decimal numbers, the text itself.
std::string ValueText(const Value& v);
// Parses driver text: "true"/"false", an integer, a decimal, otherwise text.
Value ParseValue(const std::string& text);
bool ValuesEqual(const Value& a, const Value& b);

}  // namespace rh
