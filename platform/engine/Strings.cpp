/*
 * Loads translation tables keyed by the English text and answers lookups for the selected
 * language. Load fills languages_ and tables_ together, with English first and without a table, so
 * a lookup that finds nothing hands back the English key itself. Select moves current_, which
 * Translate then follows. Lookups return references or pointers into this state, so they must not
 * be kept across another Load.
 */
#include "platform/engine/Strings.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace rh {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// On false the problem line has already been added, so callers just give up on that file.
bool ReadJson(const std::filesystem::path& file, nlohmann::json& out, std::vector<std::string>& problems) {
    std::ifstream in(file);
    if (!in) {
        problems.push_back(file.string() + ": file: cannot be read");
        return false;
    }
    try {
        out = nlohmann::json::parse(in);
        return true;
    } catch (const nlohmann::json::exception& e) {
        problems.push_back(file.string() + ": json: " + e.what());
        return false;
    }
}

}  // namespace

size_t Utf8Length(std::string_view text) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so this counts code points: "é"
    // is C3 A9, where only C3 counts, giving 1.
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::vector<std::string> Strings::Load(const std::filesystem::path& dir) {
    std::vector<std::string> problems;
    const std::filesystem::path list = dir / "languages.json";
    std::error_code ec;
    if (!std::filesystem::exists(list, ec)) return problems;  // English only
    nlohmann::json doc;
    if (!ReadJson(list, doc, problems)) return problems;
    if (!doc.is_object() || !doc.contains("languages") || !doc["languages"].is_array()) {
        problems.push_back(list.string() + ": languages: an array of languages is expected");
        return problems;
    }
    // The returns above come before this point, so a missing or malformed list leaves the previous
    // languages and texts in place.
    tables_.clear();
    std::vector<Language> found{Language{1, "en", "English"}};
    std::set<int> ids{1};
    const auto& entries = doc["languages"];
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        const std::string place = list.string() + ": languages[" + std::to_string(i) + "]: ";
        if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer() || !e.contains("code") ||
            !e["code"].is_string() || !e.contains("name") || !e["name"].is_string()) {
            problems.push_back(place + "id (a whole number), code and name are expected");
            continue;
        }
        Language language{e["id"].get<int>(), e["code"].get<std::string>(), e["name"].get<std::string>()};
        if (language.code == "en") continue;  // the source language is built in
        // Id 1 and code "en" are taken from the start, so an entry with id 1 and code "de" is
        // refused.
        if (language.id <= 0 || !ids.insert(language.id).second ||
            std::any_of(found.begin(), found.end(),
                        [&](const Language& l) { return l.code == language.code; })) {
            problems.push_back(place + "id or code \"" + language.code + "\" is taken or not positive");
            continue;
        }
        const std::filesystem::path tableFile = dir / (language.code + ".json");
        nlohmann::json table;
        if (!ReadJson(tableFile, table, problems)) continue;
        if (!table.is_object()) {
            problems.push_back(tableFile.string() +
                               ": table: an object of English text to translation is expected");
            continue;
        }
        // Creates the table even if no entry proves usable; the language is still listed and shows
        // English.
        auto& into = tables_[language.code];
        for (const auto& [english, text] : table.items()) {
            if (!text.is_string()) {
                problems.push_back(tableFile.string() + ": \"" + english + "\": a text is expected");
                continue;
            }
            // An empty translation counts as untranslated: leaving it out lets In fall back to
            // English.
            if (!text.get<std::string>().empty()) into[english] = text.get<std::string>();
        }
        found.push_back(std::move(language));
    }
    // Copied because languages_ is replaced next. If that language is no longer listed, Select
    // changes nothing and index 0, English, stays current.
    const std::string keep = current().code;
    languages_ = std::move(found);
    current_ = 0;
    Select(keep);
    return problems;
}

const Strings::Language* Strings::Find(std::string_view code) const {
    for (const Language& l : languages_)
        if (l.code == code) return &l;
    return nullptr;
}

const Strings::Language* Strings::FindId(int id) const {
    for (const Language& l : languages_)
        if (l.id == id) return &l;
    return nullptr;
}

bool Strings::Select(std::string_view code) {
    for (size_t i = 0; i < languages_.size(); ++i) {
        if (languages_[i].code == code) {
            current_ = i;
            return true;
        }
    }
    return false;
}

// The result may be the caller's own string, so english must outlive the returned reference; a
// temporary would leave it dangling.
const std::string& Strings::In(std::string_view code, const std::string& english) const {
    const auto table = tables_.find(code);
    if (table == tables_.end()) return english;
    const auto text = table->second.find(english);
    return text == table->second.end() ? english : text->second;
}

// Tells a real translation from In's fallback; false for "en", which has no table.
bool Strings::Has(std::string_view code, const std::string& english) const {
    const auto table = tables_.find(code);
    return table != tables_.end() && table->second.count(english) > 0;
}

const std::string& Strings::Translate(const std::string& english) const {
    return In(current().code, english);
}

// Compares code points, not bytes, and a tie keeps the earlier text: "Play" (4) against "Spielen"
// (7) gives "Spielen".
const std::string& Strings::Longest(const std::string& english) const {
    const std::string* longest = &english;
    for (const Language& l : languages_) {
        const std::string& text = In(l.code, english);
        if (Utf8Length(text) > Utf8Length(*longest)) longest = &text;
    }
    return *longest;
}

// The set merges keys shared by several languages and returns them sorted.
std::vector<std::string> Strings::Known() const {
    std::set<std::string> all;
    for (const auto& [code, table] : tables_)
        for (const auto& [english, text] : table) all.insert(english);
    return {all.begin(), all.end()};
}

// Keeps only the part before the first separator: "de_DE.UTF-8" becomes "de", and "C.UTF-8"
// becomes "c", which means English. Find compares exactly, so only codes listed in lower case and
// without a region can match.
std::string Strings::MatchLocale(std::string_view locale) const {
    const std::string lower = Lower(locale);
    const std::string language = lower.substr(0, lower.find_first_of("_-.@"));
    if (language.empty() || language == "c" || language == "posix") return "en";
    return Find(language) ? language : "en";
}

}  // namespace rh
