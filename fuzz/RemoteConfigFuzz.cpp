// The remote configuration file the collector serves: whatever the file holds, what is served is a JSON
// object of texts; a file that is an object of texts, numbers and booleans is served key for key, and
// anything else keeps the last good configuration in service.
#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "tools/collector/RemoteConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = rh::fuzz::Scratch() / "remote.json";
    rh::fuzz::WriteFile(file, R"({"interstitialDisplay": "true"})");
    rh::collector::RemoteConfigFile config(file, [](std::string_view) {});
    const std::string good = config.Current();
    rh::fuzz::WriteFile(file, text);
    const std::string served = config.Current();

    const auto out = nlohmann::json::parse(served, nullptr, false);
    RH_FUZZ_CHECK(out.is_object(), "served an object: %s", served.c_str());
    for (const auto& [key, value] : out.items())
        RH_FUZZ_CHECK(value.is_string(), "%s is served as a text", key.c_str());

    const auto in = nlohmann::json::parse(text, nullptr, false);
    bool plain = in.is_object();
    if (plain)
        for (const auto& [key, value] : in.items())
            plain = plain && (value.is_string() || value.is_boolean() || value.is_number());
    if (plain) {
        for (const auto& [key, value] : in.items())
            RH_FUZZ_CHECK(out.contains(key), "the key %s of a good file is served", key.c_str());
    } else {
        RH_FUZZ_CHECK(served == good, "a bad file keeps the last good configuration: %s", served.c_str());
    }
    return 0;
}
