#pragma once
// The remote configuration the collector serves: a JSON file of keys and texts, for example
//   {"interstitialDisplay": "true", "openAppDisplay": "false"}
// that may be edited while the collector runs; every request sees the file as it is then. Booleans and
// numbers are served as their JSON text ("true", "1"). A file that does not parse, or holds anything but
// an object of such values, is reported once and the last good configuration stays in service.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace rh::collector {

class RemoteConfigFile {
public:
    // An empty path serves an empty configuration.
    RemoteConfigFile(std::filesystem::path file, std::function<void(std::string_view)> log);

    // The configuration as a JSON object of texts. Thread-safe.
    std::string Current();

private:
    const std::filesystem::path file_;
    const std::function<void(std::string_view)> log_;
    std::mutex mutex_;
    std::string lastText_;
    bool haveLastText_ = false;
    std::string served_ = "{}";
};

}  // namespace rh::collector
