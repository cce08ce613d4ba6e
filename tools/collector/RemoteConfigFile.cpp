/*
 * Serves the remote configuration as a JSON object whose values are all strings, rereading its
 * file on each call. A changed text is checked as a whole and replaces the served one only if
 * every value fits; otherwise the last good one stays. One mutex covers the call, so threads may
 * share the object.
 */
#include "tools/collector/RemoteConfigFile.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace rh::collector {

RemoteConfigFile::RemoteConfigFile(std::filesystem::path file, std::function<void(std::string_view)> log)
    : file_(std::move(file)), log_(std::move(log)) {}

std::string RemoteConfigFile::Current() {
    std::lock_guard lock(mutex_);
    if (file_.empty()) return served_;
    std::ifstream in(file_, std::ios::binary);
    std::string text;
    if (in) {
        std::ostringstream content;
        content << in.rdbuf();
        text = content.str();
    }
    // Unchanged text skips parsing, and a bad file is logged once rather than on every call. The
    // flag lets an empty first read through.
    if (haveLastText_ && text == lastText_) return served_;
    lastText_ = text;
    haveLastText_ = true;
    if (!in) {
        log_("remote configuration " + file_.string() + " cannot be read; serving the last good one");
        return served_;
    }
    const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        log_("remote configuration " + file_.string() + " is not a JSON object; serving the last good one");
        return served_;
    }
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [key, value] : json.items()) {
        if (value.is_string()) {
            values[key] = value;
        } else if (value.is_boolean() || value.is_number()) {
            // Stored as its JSON text: 5 becomes "5" and true becomes "true".
            values[key] = value.dump();
        } else {
            log_("remote configuration " + file_.string() + ": the value of " + key +
                 " is not a text, a number or a boolean; serving the last good one");
            return served_;
        }
    }
    served_ = values.dump();
    return served_;
}

}  // namespace rh::collector
