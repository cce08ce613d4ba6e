#pragma once
// The texts a player reads, in the player's language. Scene files and the game write every text in
// English; that English text is the key of each other language's table, so a text a table lacks is shown
// in English, and numbers and names pass through as they are. Log lines, stored keys, scene names and
// analytics texts never go through here.
//
// content/strings/languages.json lists the languages (a stable number for the store, the code and the
// language's name in itself); content/strings/CODE.json maps English texts to that language's.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rh {

class Strings {
public:
    struct Language {
        int id = 0;        // what the store keeps; never reused for another language
        std::string code;  // "en", "pt", ...
        std::string name;  // in the language itself: "Deutsch"
    };

    // The store key of the player's choice: a language's id, 0 or absent to follow the system's locale.
    static constexpr const char* kStoreKey = "Language";

    // Reads the list and the tables of DIR. Returns one "<file>: <place>: <what>" per problem; whatever
    // could be read stays usable. English is always there, even without the folder.
    std::vector<std::string> Load(const std::filesystem::path& dir);

    const std::vector<Language>& languages() const { return languages_; }
    const Language& current() const { return languages_[current_]; }
    const Language* Find(std::string_view code) const;
    const Language* FindId(int id) const;
    // Switches to the language of code; false (and nothing changes) for a code not listed.
    bool Select(std::string_view code);

    // The current language's text for an English text, or the English text itself.
    const std::string& Translate(const std::string& english) const;
    // The text in the language of code, or English.
    const std::string& In(std::string_view code, const std::string& english) const;
    // Whether the table of code has its own text for an English text.
    bool Has(std::string_view code, const std::string& english) const;
    // The longest rendering of an English text in any language (by characters), for layout checks.
    const std::string& Longest(const std::string& english) const;
    // Every English text that some table translates.
    std::vector<std::string> Known() const;

    // The listed language that best fits a system locale ("pt_BR.UTF-8", "de-AT", "ru"): its language
    // part, case-insensitive; English when none fits.
    std::string MatchLocale(std::string_view locale) const;

private:
    std::vector<Language> languages_{Language{1, "en", "English"}};
    size_t current_ = 0;
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> tables_;
};

// Characters of a UTF-8 text (code points), as a layout counts them.
size_t Utf8Length(std::string_view text);

}  // namespace rh
