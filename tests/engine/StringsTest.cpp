// The string tables: which language is chosen (the stored choice, else the system's locale), English for
// a text a table lacks, problems in the files reported without losing the rest, the UI drawing texts in
// the chosen language at the chosen size, and the shipped tables covering every text of the scenes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/engine/Engine.h"
#include "platform/engine/PlayerSettings.h"
#include "platform/engine/RenderFrame.h"
#include "platform/engine/Store.h"
#include "platform/engine/Strings.h"
#include "platform/engine/Ui.h"

namespace rh::test {
namespace {

class StringsTest : public ::testing::Test {
protected:
    StringsTest() {
        dir_ = std::filesystem::temp_directory_path() / ("rh-strings-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "strings");
        Write("languages.json", R"({"languages": [
            {"id": 1, "code": "en", "name": "English"},
            {"id": 5, "code": "de", "name": "Deutsch"},
            {"id": 6, "code": "ru", "name": "Русский"}]})");
        Write("de.json", R"({"PLAY": "SPIELEN", "Close": "Schließen"})");
        Write("ru.json", R"({"PLAY": "ИГРАТЬ"})");
    }
    ~StringsTest() override {
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(dir_ / "strings" / file) << text;
    }

    // An engine as the game starts one: the tables, the locale, and a store holding what was stored.
    Engine& Start(const std::string& locale, int storedLanguage = 0) {
        Engine::Settings s;
        s.dataDir = dir_;
        s.sceneDirs = {dir_};
        s.stringsDir = dir_ / "strings";
        s.locale = locale;
        engine_ = std::make_unique<Engine>(s);
        engine_->SetSink([this](char kind, std::string_view text) {
            lines.push_back(kind + std::string(" ") + std::string(text));
        });
        engine_->SetStore(Store::Open(Store::FileIn(dir_), [](const std::string&) {}));
        if (storedLanguage != 0) engine_->store().SetInt(Strings::kStoreKey, storedLanguage);
        return *engine_;
    }

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
    std::vector<std::string> lines;
};

struct Choice {
    const char* locale;
    int stored;
    const char* language;
};

TEST_F(StringsTest, TheStoredChoiceWinsOverTheLocaleWhichWinsOverEnglish) {
    for (const Choice& c : {Choice{"de_DE.UTF-8", 0, "de"}, Choice{"ru-RU", 0, "ru"}, Choice{"DE", 0, "de"},
                            Choice{"de_AT@euro", 0, "de"}, Choice{"fr_FR.UTF-8", 0, "en"},
                            Choice{"C", 0, "en"}, Choice{"", 0, "en"}, Choice{"de_DE", 6, "ru"},
                            Choice{"de_DE", 1, "en"}, Choice{"ru_RU", 99, "ru"}}) {
        SCOPED_TRACE(std::string(c.locale) + " stored " + std::to_string(c.stored));
        engine_.reset();
        std::filesystem::remove_all(dir_ / "store.sqlite");
        EXPECT_EQ(Start(c.locale, c.stored).strings().current().code, c.language);
    }
}

TEST_F(StringsTest, ATextATableLacksIsShownInEnglishAndNumbersPassThrough) {
    Strings& s = Start("ru_RU").strings();
    EXPECT_EQ(s.Translate("PLAY"), "ИГРАТЬ");
    EXPECT_EQ(s.Translate("Close"), "Close");  // only the German table has it
    EXPECT_EQ(s.Translate("42"), "42");
    EXPECT_EQ(s.In("de", "Close"), "Schließen");
    EXPECT_TRUE(s.Select("de"));
    EXPECT_EQ(s.Translate("Close"), "Schließen");
    EXPECT_FALSE(s.Select("xx"));
    EXPECT_EQ(s.current().code, "de");
    // By characters, not bytes: "ИГРАТЬ" is 6 letters in 12 bytes, "SPIELEN" 7.
    EXPECT_EQ(s.Longest("PLAY"), "SPIELEN");
    EXPECT_EQ(Utf8Length("Schließen"), 9u);
}

TEST_F(StringsTest, ProblemsInTheFilesAreNamedAndTheRestStaysUsable) {
    Write("languages.json", R"({"languages": [
        {"id": 5, "code": "de", "name": "Deutsch"},
        {"id": 5, "code": "es", "name": "Español"},
        {"id": 7, "code": "fr"},
        {"id": 8, "code": "pt", "name": "Português"},
        {"id": 9, "code": "ru", "name": "Русский"}]})");
    Write("ru.json", R"({"PLAY": 3, "Close": "Закрыть"})");
    Strings s;
    const auto problems = s.Load(dir_ / "strings");
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_NE(problems[0].find("languages[1]: id or code \"es\" is taken"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("languages[2]: id (a whole number), code and name are expected"),
              std::string::npos);
    EXPECT_NE(problems[2].find("pt.json: file: cannot be read"), std::string::npos) << problems[2];
    EXPECT_NE(problems[3].find("ru.json: \"PLAY\": a text is expected"), std::string::npos) << problems[3];
    std::vector<std::string> codes;
    for (const auto& l : s.languages()) codes.push_back(l.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "de", "ru"}));
    EXPECT_EQ(s.In("ru", "Close"), "Закрыть");
    EXPECT_EQ(s.In("ru", "PLAY"), "PLAY");

    Write("languages.json", "{not json");
    Strings broken;
    ASSERT_EQ(broken.Load(dir_ / "strings").size(), 1u);
    EXPECT_EQ(broken.languages().size(), 1u);
    EXPECT_EQ(broken.Translate("PLAY"), "PLAY");
}

TEST_F(StringsTest, TheEngineLogsProblemsOnceAndGoesOnInEnglish) {
    Write("languages.json", "[]");
    Engine& engine = Start("de_DE");
    EXPECT_EQ(engine.strings().current().code, "en");
    engine.strings();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("E "), std::string::npos);
    EXPECT_NE(lines[0].find("languages: an array of languages is expected"), std::string::npos) << lines[0];
}

// What the renderer is handed: the text in the player's language, at the player's text size, and with
// high contrast in pure white or black; what the game holds stays the English text.
TEST_F(StringsTest, TheUiDrawsTextsTranslatedScaledAndInHighContrast) {
    Engine& engine = Start("de_DE");
    std::ofstream(dir_ / "Ui.json") << R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Label", "components": [{"type": "RectTransform"},
          {"type": "Text", "fields": {"text": "PLAY", "fontSize": 40, "color": "#c0c0c0"}}]},
        {"name": "Plate", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"color": "#20304080"}}]}]}]})";
    ASSERT_TRUE(engine.LoadSceneNow("Ui"));
    engine.Frame(1.0 / 60.0);
    auto drawn = [&] {
        RenderFrame frame;
        engine.ui().Collect(frame);
        return frame.ui;
    };
    auto text = [&](const std::vector<UiDraw>& ui) {
        for (const auto& u : ui)
            if (u.kind == UiKind::Text) return u;
        return UiDraw{};
    };
    auto plate = [&](const std::vector<UiDraw>& ui) {
        for (const auto& u : ui)
            if (u.kind != UiKind::Text) return u;
        return UiDraw{};
    };
    const auto plain = drawn();
    EXPECT_EQ(text(plain).text, "SPIELEN");
    EXPECT_EQ(engine.Find("Label")->GetComponent<Text>()->text, "PLAY");
    const float size = text(plain).fontSize;
    EXPECT_LT(plate(plain).color.a, 0.6f);

    PlayerSettings::SetTextScale(1.3f);
    PlayerSettings::SetHighContrast(true);
    const auto shown = drawn();
    EXPECT_FLOAT_EQ(text(shown).fontSize, size * 1.3f);
    EXPECT_EQ(text(shown).color, glm::vec4(1.0f));
    EXPECT_FLOAT_EQ(plate(shown).color.a, 1.0f);

    PlayerSettings::SetTextScale(9.0f);  // out of range: the largest step
    EXPECT_FLOAT_EQ(PlayerSettings::TextScale(), PlayerSettings::kTextScales.back());
}

// Every text a scene shows has a translation in every shipped language, and no table keeps a text that
// no scene or the game shows any more (a typo there would never be seen).
TEST(ShippedStrings, EverySceneTextIsTranslatedInEveryLanguage) {
    const std::filesystem::path content = std::filesystem::path(RAILHOP_SOURCE_DIR) / "content";
    Strings strings;
    const auto problems = strings.Load(content / "strings");
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_GE(strings.languages().size(), 6u);
    EXPECT_TRUE(strings.Find("ru")) << "one language in a non-Latin script";

    std::set<std::string> shown;
    // Numbers and their signs read the same in every language.
    const auto numeral = [](const std::string& text) {
        return text.find_first_not_of("0123456789+-:%. ") == std::string::npos;
    };
    for (const char* scene : {"Splash", "MainMenu", "LevelSelction", "GamePlay"}) {
        std::ifstream in(content / "scenes" / (std::string(scene) + ".json"));
        const auto doc = nlohmann::json::parse(in);
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
            if (j.is_object()) {
                if (j.value("type", "") == "Text" && j.contains("fields") && j["fields"].contains("text"))
                    shown.insert(j["fields"]["text"].get<std::string>());
                // Texts a component shows in turn, such as the loading screens' tips.
                if (j.contains("fields") && j["fields"].is_object() && j["fields"].contains("tips"))
                    for (const auto& tip : j["fields"]["tips"]) shown.insert(tip.get<std::string>());
                // A hint's texts for the keyboard and the pad.
                if (j.value("type", "") == "DeviceHint" && j.contains("fields"))
                    for (const char* device : {"keys", "pad"})
                        if (j["fields"].contains(device))
                            shown.insert(j["fields"][device].get<std::string>());
                for (const auto& [k, v] : j.items()) walk(v);
            } else if (j.is_array()) {
                for (const auto& v : j) walk(v);
            }
        };
        walk(doc);
    }
    // The levels' titles and the tutorial's hints in the level files (the other hints name an object of the
    // scene).
    for (const auto& file : std::filesystem::directory_iterator(content / "levels")) {
        std::ifstream in(file.path());
        const auto level = nlohmann::json::parse(in);
        if (level.contains("title")) shown.insert(level["title"].get<std::string>());
        for (const auto& step : level.value("tutorial", nlohmann::json::array()))
            for (const char* key : {"hint", "keysHint", "padHint"})
                if (step.contains(key) && step[key].get<std::string>().find(' ') != std::string::npos)
                    shown.insert(step[key].get<std::string>());
    }
    // Texts the game writes itself.
    for (std::string_view action : PlayerSettings::kRemappable)
        shown.insert(PlayerSettings::ActionName(action));
    shown.insert("Press a key or button");
    // Names kept as they are in every language.
    for (const char* name : {"RAILHOP", "II", "English"}) shown.erase(name);

    for (const auto& language : strings.languages()) {
        if (language.code == "en") continue;
        for (const std::string& text : shown) {
            if (numeral(text)) continue;
            EXPECT_TRUE(strings.Has(language.code, text)) << language.code << " lacks \"" << text << "\"";
        }
    }
    for (const std::string& known : strings.Known())
        EXPECT_TRUE(shown.count(known)) << "unused: \"" << known << "\"";
}

}  // namespace
}  // namespace rh::test
