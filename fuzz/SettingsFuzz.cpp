// The SDK stand-ins' setting files (ads.cfg, consent.cfg, analytics.json), read as the game starts: each
// bad line or value is an error line naming the file, and the stand-in still starts. The first byte
// chooses the file, the rest is its text.
#include "fuzz/FuzzSupport.h"
#include "platform/engine/Host.h"
#include "platform/sdk/ads/AdsSdk.h"
#include "platform/sdk/analytics/AnalyticsSettings.h"
#include "platform/sdk/consent/ConsentSdk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const files[] = {"ads.cfg", "consent.cfg", "analytics.json"};
    const char* file = files[data[0] % 3];
    const std::filesystem::path dataDir = rh::fuzz::Scratch() / "data";
    rh::fuzz::EmptyFolder(dataDir);
    rh::fuzz::WriteFile(dataDir / file, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    rh::Host::Options o;
    o.contentDir = rh::fuzz::ContentDir();
    o.dataDir = dataDir;
    o.answerWaitSeconds = 2.0;
    rh::Host host(o);
    std::vector<std::string> errors;
    host.out = [&](const std::string& line) {
        if (line.find(" E ") != std::string::npos) errors.push_back(line);
    };
    switch (data[0] % 3) {
        case 0: {
            rh::sdk::AdsSdk ads(host);
            for (int i = 0; i < 3; ++i) host.Tick();
            break;
        }
        case 1: {
            rh::sdk::ConsentSdk consent(host);
            for (int i = 0; i < 3; ++i) host.Tick();
            break;
        }
        default: {
            std::vector<std::string> problems;
            rh::sdk::AnalyticsSettings::Load(dataDir, problems,
                                             [](const char*) -> const char* { return nullptr; });
            for (const auto& p : problems)
                RH_FUZZ_CHECK(p.find("analytics.json") != std::string::npos || p.find("secret_key_file") == 0,
                              "a problem names the file or the setting: %s", p.c_str());
            break;
        }
    }
    for (const auto& e : errors)
        RH_FUZZ_CHECK(e.find(file) != std::string::npos, "an error line names the file: %s", e.c_str());
    return 0;
}
