#pragma once
// nlohmann-json refuses a whole document for one number beyond double range (1e400) and, unlike a
// syntax error, says nowhere where it stood. This finds it, so that a reader can name the place.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace rh {

// The first number of `text` beyond double range: its byte offset and its text; nullopt if none.
inline std::optional<std::pair<std::size_t, std::string>> FirstOverflowingNumber(const std::string& text) {
    struct Probe : nlohmann::json_sax<nlohmann::json> {
        std::optional<std::pair<std::size_t, std::string>> found;
        const std::string* text = nullptr;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t&) override { return true; }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t position, const std::string& token,
                         const nlohmann::detail::exception& e) override {
            // The position is where the parser stopped, at or just past the number's end.
            if (dynamic_cast<const nlohmann::json::out_of_range*>(&e) != nullptr && !token.empty()) {
                const std::size_t start = text->rfind(token, position);
                if (start != std::string::npos) found = std::pair{start, token};
            }
            return false;
        }
    } probe;
    probe.text = &text;
    nlohmann::json::sax_parse(text, &probe);
    return probe.found;
}

}  // namespace rh
