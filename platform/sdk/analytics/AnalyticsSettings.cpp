/*
 * Builds the SDK's settings by laying the environment over a JSON file over the built-in defaults.
 * Load parses the file once, then a Source looks up one key after another and overwrites a setting
 * when it finds a usable value, so a bad entry costs just its own setting. Problems are added to
 * the caller's list as text and loading goes on. The signing key is settled before the numbers,
 * from its direct setting or else from a key file.
 */
#include "platform/sdk/analytics/AnalyticsSettings.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/engine/JsonOverflow.h"
#include "platform/sdk/analytics/WireFormat.h"

namespace rh::sdk {

namespace {

using Json = nlohmann::json;

constexpr const char* kFileName = "analytics.json";
constexpr const char* kAllDefaults = "every setting of the file keeps its default";

std::string EnvName(const std::string& key) {
    std::string name = "RAILHOP_ANALYTICS_";
    for (const char c : key) name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return name;
}

// One setting as text, from the environment first, then from the file; nullopt when neither sets it.
struct Source {
    // Null when the file is absent, failed to parse or holds no JSON object; lookups then rest on
    // the environment alone.
    const Json* file = nullptr;
    const std::function<const char*(const char*)>& env;
    std::vector<std::string>& problems;

    // Text of a setting and where it came from, for messages.
    std::optional<std::pair<std::string, std::string>> Text(const std::string& key,
                                                            const std::string& fallback) const {
        const std::string envName = EnvName(key);
        // A variable that is set but empty still counts as an answer and hides the file's value:
        // ReadText then stores an empty text, while ReadNumber reports a problem and keeps the
        // default.
        if (const char* value = env(envName.c_str())) return std::pair{std::string(value), envName};
        if (file == nullptr || !file->contains(key)) return std::nullopt;
        const Json& value = (*file)[key];
        const std::string where = std::string(kFileName) + ": " + key;
        if (value.is_string()) return std::pair{value.get<std::string>(), where};
        // A number goes back to text so that both sources share one path; 5 and "5" in the file
        // mean the same.
        if (value.is_number()) return std::pair{value.dump(), where};
        problems.push_back(where + " must be a text or a number; " + fallback);
        return std::nullopt;
    }

    void ReadText(const std::string& key, std::string& into) const {
        if (auto text = Text(key, into.empty() ? "it stays unset" : "the default is used"))
            into = text->first;
    }

    // On entry into must hold the default: the messages quote it, and it stays in force when the
    // value is missing or refused.
    void ReadNumber(const std::string& key, double& into, double min, double max) const {
        std::ostringstream fallback;
        fallback << "the default " << into << " is used";
        const auto text = Text(key, fallback.str());
        if (!text) return;
        char* end = nullptr;
        const double value = std::strtod(text->first.c_str(), &end);
        // The whole text must be used up, so "5s" is refused at the s. The range test is written
        // as a negated "inside" because comparisons with NaN are false; testing for "outside"
        // would let NaN through.
        if (text->first.empty() || *end != '\0' || !(value >= min && value <= max)) {
            std::ostringstream message;
            message << text->second << " must be a number from " << min << " to " << max << "; "
                    << fallback.str();
            problems.push_back(message.str());
            return;
        }
        into = value;
    }
};

// Parses the settings file; a number beyond double range becomes a text, so that its setting alone is
// refused (as any other number out of its range is) and the others still count.
Json ParseSettings(std::string text) {
    // Each round quotes one overflowing number and parses again: {"timeout": 1e999} becomes
    // {"timeout": "1e999"}, which ReadNumber later refuses as out of range. After 64 replacements
    // a further overflow is thrown on to Load, which then gives up the whole file. Malformed JSON
    // is not caught here and reaches Load at once.
    for (int attempt = 0;; ++attempt) {
        try {
            return Json::parse(text);
        } catch (const Json::out_of_range&) {
            const auto found = FirstOverflowingNumber(text);
            if (!found || attempt >= 64) throw;
            text.replace(found->first, found->second.size(), '"' + found->second + '"');
        }
    }
}

// An empty file gives an empty text; nullopt means that the file could not be opened.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

AnalyticsSettings AnalyticsSettings::Load(const std::filesystem::path& dataDir,
                                          std::vector<std::string>& problems,
                                          const std::function<const char*(const char*)>& envIn) {
    const std::function<const char*(const char*)> env =
        envIn ? envIn : [](const char* name) -> const char* { return std::getenv(name); };
    AnalyticsSettings settings;

    Json file;
    bool haveFile = false;
    const std::filesystem::path path = dataDir / kFileName;
    std::error_code ec;
    // With an error code passed in, a failed check does not throw out of Load.
    if (std::filesystem::exists(path, ec)) {
        if (auto text = ReadWholeFile(path)) {
            try {
                file = ParseSettings(*text);
                if (file.is_object()) {
                    haveFile = true;
                } else {
                    problems.push_back(std::string(kFileName) + ": the settings must be a JSON object; " +
                                       kAllDefaults);
                }
            } catch (const Json::parse_error& e) {
                // Gives just the position, because the library's own message quotes the input near
                // the error, and this file may hold the secret key.
                problems.push_back(std::string(kFileName) + ": malformed JSON at byte " +
                                   std::to_string(e.byte) + "; " + kAllDefaults);
            } catch (const Json::exception& e) {
                problems.push_back(std::string(kFileName) + ": unreadable JSON (" + e.what() + "); " +
                                   kAllDefaults);
            }
        } else {
            problems.push_back(std::string(kFileName) + ": cannot be read");
        }
    }

    const Source source{haveFile ? &file : nullptr, env, problems};
    source.ReadText("collector_url", settings.collectorUrl);
    source.ReadText("secret_key", settings.secretKey);
    // The key file is asked for after both sources of the direct key. A secret_key in the JSON
    // file therefore beats a secret_key_file from the environment, although for a single key the
    // environment wins.
    if (settings.secretKey.empty()) {
        std::string keyFile;
        source.ReadText("secret_key_file", keyFile);
        if (!keyFile.empty()) {
            std::filesystem::path keyPath(keyFile);
            if (keyPath.is_relative()) keyPath = dataDir / keyPath;
            // Line breaks at the end are stripped, as the final newline many editors add would
            // otherwise count as part of the key and change the signatures. Spaces are kept.
            if (auto key = ReadWholeFile(keyPath)) {
                while (!key->empty() && (key->back() == '\n' || key->back() == '\r')) key->pop_back();
                settings.secretKey = *key;
            } else {
                problems.push_back("secret_key_file: cannot read " + keyPath.string());
            }
        }
    }

    double batchMax = settings.batchMax;
    double queueCap = static_cast<double>(settings.queueCap);
    source.ReadNumber("batch_interval", settings.batchInterval, 0.001, 86400);
    source.ReadNumber("batch_max", batchMax, 1, wire::kMaxBatchEvents);
    source.ReadNumber("queue_cap", queueCap, 1, 1e9);
    source.ReadNumber("retry_initial", settings.retryInitial, 0.001, 86400);
    source.ReadNumber("retry_max", settings.retryMax, 0.001, 86400);
    source.ReadNumber("timeout", settings.timeout, 0.001, 600);
    source.ReadNumber("flush_wait", settings.flushWait, 0, 60);
    // ReadNumber works on doubles, so the two whole-number settings took a detour through them.
    // The cast drops a fraction, making 2.9 a 2, and the lower limit of 1 keeps either from
    // becoming 0.
    settings.batchMax = static_cast<int>(batchMax);
    settings.queueCap = static_cast<std::int64_t>(queueCap);
    return settings;
}

}  // namespace rh::sdk
