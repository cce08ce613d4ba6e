/*
 * Checks how analytics texts are written out. One table of texts goes through both
 * AppendJsonString and AppendTranscriptWord, so each row pins the two forms side by side, and
 * separate tests pin key order and repeated keys in AppendJsonParameters. These functions append
 * to the string they are given, so the tests start from an empty one.
 */
#include <gtest/gtest.h>

#include "platform/sdk/analytics/EventText.h"

namespace rh::sdk {
namespace {

struct TextCase {
    const char* label;
    std::string text;
    std::string json;
    std::string word;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the label in failure
// messages instead of dumping the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.label; }

class EventTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(EventTextCases, JsonAndTranscriptForms) {
    const TextCase& c = GetParam();
    std::string json;
    AppendJsonString(json, c.text);
    EXPECT_EQ(json, c.json);
    std::string word;
    AppendTranscriptWord(word, c.text);
    EXPECT_EQ(word, c.word);
}

// The transcript form stays bare for plain words and valid UTF-8, and equals the JSON form for
// empty, blank, quoted, braced, control or malformed text. Bad UTF-8 becomes U+FFFD: the overlong
// pair C0 AF gives two of them, the cut C3 gives one.
INSTANTIATE_TEST_SUITE_P(
    Texts, EventTextCases,
    ::testing::Values(TextCase{"plain", "Level_Started", "\"Level_Started\"", "Level_Started"},
                      TextCase{"empty", "", "\"\"", "\"\""},
                      TextCase{"blank", "Level Selection", "\"Level Selection\"", "\"Level Selection\""},
                      TextCase{"trailing space", "Pause ", "\"Pause \"", "\"Pause \""},
                      TextCase{"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},
                      TextCase{"brace", "{x}", "\"{x}\"", "\"{x}\""},
                      TextCase{"control", std::string("a\nb\x01", 4), "\"a\\nb\\u0001\"", "\"a\\nb\\u0001\""},
                      TextCase{"utf8 kept",
                               "Stra\xC3\x9F"
                               "e",
                               "\"Stra\xC3\x9F"
                               "e\"",
                               "Stra\xC3\x9F"
                               "e"},
                      TextCase{"stray byte", "a\xFF", "\"a\xEF\xBF\xBD\"", "\"a\xEF\xBF\xBD\""},
                      TextCase{"cut sequence", "a\xC3", "\"a\xEF\xBF\xBD\"", "\"a\xEF\xBF\xBD\""},
                      TextCase{"overlong", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"",
                               "\"\xEF\xBF\xBD\xEF\xBF\xBD\""}),
    [](const auto& info) {
        std::string name = info.param.label;
        // GoogleTest accepts only letters, digits and underscores here, so "stray byte" becomes
        // "stray_byte"; labels must stay distinct after that. The cast matters because isalnum is
        // undefined for negative char values.
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(EventParametersJson, KeepsTheOrderEntriesWereAdded) {
    std::string json;
    AppendJsonParameters(json, {{"Number", "5"}, {"Status", "Restarted"}, {"Character", "5"}});
    EXPECT_EQ(json, R"({"Number":"5","Status":"Restarted","Character":"5"})");
}

TEST(EventParametersJson, RepeatedKeyKeepsFirstPlaceAndLastValue) {
    std::string json;
    AppendJsonParameters(json, {{"a", "1"}, {"b", "2"}, {"a", "3"}});
    EXPECT_EQ(json, R"({"a":"3","b":"2"})");
}

TEST(EventParametersJson, EmptyMapIsAnEmptyObject) {
    std::string json;
    AppendJsonParameters(json, {});
    EXPECT_EQ(json, "{}");
}

}  // namespace
}  // namespace rh::sdk
