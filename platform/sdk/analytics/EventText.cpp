/*
 * Writes texts and parameter lists as JSON or as transcript words, appending to a string the
 * caller owns. The bare-word test and the JSON writer share one strict UTF-8 check, so a text with
 * broken bytes is never written bare, and its quoted form is still valid UTF-8.
 */
#include "platform/sdk/analytics/EventText.h"

#include <cstdint>

namespace rh::sdk {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // Read without a bounds check, so i must be below text.size().
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) return 1;
    // The lead byte gives the length, the smallest code that needs this length, and the code's top
    // bits. For 0xC3 0xA9 that is 2, 0x80 and 0x03; the loop then makes (0x03 << 6) | 0x29 = 0xE9,
    // which passes.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // Keeps the loop from reading past the end when a sequence is cut off.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms (0xC0 0xAF gives 0x2F, below 0x80), codes beyond Unicode and
    // surrogates.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Refuses what would blur a transcript line: blanks and control bytes would split it, and quotes
// or braces would look like quoted text or a map. An empty text is not bare either, so it shows as
// "" instead of vanishing.
bool IsBareWord(std::string_view text) {
    if (text.empty()) return false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length == 0) return false;
            i += length;
            continue;
        }
        if (u <= 0x20 || u == 0x7F || c == '"' || c == '\\' || c == '{' || c == '}') return false;
        ++i;
    }
    return true;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length == 0) {
                // The UTF-8 bytes of U+FFFD, the replacement character. Just one byte is skipped,
                // so a good character after a broken start survives: 0xC3 followed by A gives the
                // replacement and then A.
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (u) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20) {
                    out += "\\u00";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xF];
                } else {
                    out += static_cast<char>(u);
                }
        }
        ++i;
    }
    out += '"';
}

void AppendJsonParameters(std::string& out, const EventParameters& parameters) {
    out += '{';
    bool first = true;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const std::string& key = parameters[i].first;
        bool seenBefore = false;
        // A repeated key is written once, at its first place but with its last value: a=1, b=2,
        // a=3 gives {"a":"3","b":"2"}. The scans make the work grow with the square of the list's
        // length.
        for (std::size_t k = 0; k < i && !seenBefore; ++k) seenBefore = parameters[k].first == key;
        if (seenBefore) continue;
        const std::string* value = &parameters[i].second;
        for (std::size_t k = i + 1; k < parameters.size(); ++k) {
            if (parameters[k].first == key) value = &parameters[k].second;
        }
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, key);
        out += ':';
        AppendJsonString(out, *value);
    }
    out += '}';
}

void AppendTranscriptWord(std::string& out, std::string_view text) {
    if (IsBareWord(text)) {
        out.append(text);
    } else {
        AppendJsonString(out, text);
    }
}

}  // namespace rh::sdk
