#pragma once
// Settings of the analytics SDK. They come from DataDir()/analytics.json, for example
//
//   {"collector_url": "http://127.0.0.1:8765", "secret_key_file": "collector.key", "batch_interval": 5}
//
// and from environment variables, which win over the file: each key K below is also read from
// RAILHOP_ANALYTICS_<K in upper case>, e.g. RAILHOP_ANALYTICS_COLLECTOR_URL.
//
//   collector_url    where batches go, "http://host:port"; empty (the default): the in-process service
//   secret_key       the game's secret key that signs every request; never logged or shown
//   secret_key_file  a file whose text (trailing line break removed) is the key; relative to DataDir;
//                    used when secret_key is not set
//   batch_interval   seconds between uploads while reachable (default 5)
//   batch_max        events per batch, 1 to 500 (default 500)
//   queue_cap        events kept at most; beyond it the oldest are dropped (default 10000)
//   retry_initial    seconds before the first retry of a failed upload, doubled per failure (default 2)
//   retry_max        longest wait between retries (default 60)
//   timeout          seconds a request may take to connect, send or answer (default 5)
//   flush_wait       seconds the game waits for an upload when it goes to the background or quits
//                    (default 2; 0: it starts the upload and does not wait)
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rh::sdk {

struct AnalyticsSettings {
    std::string collectorUrl;
    std::string secretKey;
    double batchInterval = 5.0;
    int batchMax = 500;
    std::int64_t queueCap = 10000;
    double retryInitial = 2.0;
    double retryMax = 60.0;
    double timeout = 5.0;
    double flushWait = 2.0;

    // Reads the settings of a data folder: its analytics.json (if there is one) and then the environment,
    // looked up through env (getenv by default). Each problem found (unreadable file, malformed JSON,
    // a value of the wrong kind) adds a line to problems and leaves that setting at its default.
    static AnalyticsSettings Load(const std::filesystem::path& dataDir, std::vector<std::string>& problems,
                                  const std::function<const char*(const char*)>& env = {});
};

}  // namespace rh::sdk
