/*
 * Turns lines of text into words and dispatches them to commands, both for typed commands and for
 * settings files. A settings line goes through SplitWords to the caller's handler, which can pass
 * the words to RunVerb to pick a table entry by its first word. The parsers at the end turn single
 * words into values and answer nullopt for anything they can't read in full. Errors travel back as
 * text in the error argument, and ApplySettingsFile alone writes them to the host's log.
 */
#include "platform/sdk/consent/SdkCommands.h"

#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/engine/Compat.h"

namespace rh::sdk {

void ApplySettingsFile(SdkHost& host, const std::string& fileName, const CommandHandler& handle) {
    const auto path = host.DataDir() / fileName;
    std::ifstream in(path);
    if (!in) return;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto words = SplitWords(line);
        // A skipped line still advances number in the loop header, so a logged "FILE:LINE" matches
        // what an editor shows. Indentation before '#' is fine, but a '#' after other words is
        // passed on as a word.
        if (words.empty() || words.front().starts_with('#')) continue;
        std::string error;
        if (!handle(words, error)) host.LogError(fileName + ":" + std::to_string(number) + ": " + error);
    }
}

bool RunVerb(const std::string& name, const std::vector<VerbCommand>& table,
             const std::vector<std::string>& args, std::string& error) {
    const std::string verb = args.empty() ? std::string() : args[0];
    for (const VerbCommand& c : table) {
        if (verb != c.verb) continue;
        const std::size_t after = args.size() - 1;
        // Both bounds are inclusive and the verb isn't counted: least 1 and most 2 accept two or
        // three words in args.
        if (after < c.least || after > c.most) {
            error = name + " " + verb + ": usage: " + name + " " + verb + (*c.args ? " " : "") + c.args;
            return false;
        }
        return c.run(args, error);
    }
    std::string verbs;
    for (const VerbCommand& c : table) verbs += (verbs.empty() ? "" : ", ") + std::string(c.verb);
    error = name + ": unknown command '" + JoinWords(args, 0) + "' (" + verbs + ")";
    return false;
}

std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const auto start = line.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos) break;
        // At the last word end is npos, and substr cuts the oversized length to what is left. '\r'
        // counts as a blank, so "a  b\r" gives "a" and "b".
        const auto end = line.find_first_of(" \t\r\n", start);
        words.emplace_back(line.substr(start, end - start));
        at = end == std::string_view::npos ? line.size() : end;
    }
    return words;
}

std::string JoinWords(const std::vector<std::string>& words, std::size_t first) {
    std::string joined;
    for (std::size_t i = first; i < words.size(); ++i) {
        if (!joined.empty()) joined += ' ';
        joined += words[i];
    }
    return joined;
}

std::optional<double> ParseSeconds(const std::string& word) {
    double value = 0;
    const auto [end, ec] = rh::FromChars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up, so "2s" is refused. The range test is written as a negation
    // so that a NaN, which fails both comparisons, is refused too.
    if (ec != std::errc() || end != word.data() + word.size() || !(value >= 0 && value <= kMaxSettingSeconds))
        return std::nullopt;
    return value;
}

std::string SecondsRange() {
    return "seconds from 0 to " + std::to_string(static_cast<int>(kMaxSettingSeconds));
}

std::optional<int> ParseInt(const std::string& word) {
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // "12x", an empty word and a number too large for int all end here; from_chars also takes no
    // leading '+' or blank.
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::optional<bool> ParseOnOff(const std::string& word) {
    if (word == "on") return true;
    if (word == "off") return false;
    return std::nullopt;
}

}  // namespace rh::sdk
