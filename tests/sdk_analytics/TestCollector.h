#pragma once
// The collector's own service (signature check, storage by event id, remote configuration) behind a
// loopback HTTP front that tests can make misbehave: answer 500, hang past the client's timeout, refuse
// with 400, or answer the configuration request with any text.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/sdk_analytics/FakeHost.h"
#include "tools/collector/CollectorService.h"
#include "tools/collector/CollectorStore.h"
#include "tools/collector/RemoteConfigFile.h"

namespace httplib {
class Server;
}

namespace rh::sdk::testing {

class TestCollector {
public:
    enum class Fault {
        Answer500,              // answers 500 and stores nothing
        Answer500AfterStoring,  // stores the batch, then answers 500
        HangAfterStoring,       // stores the batch, then answers only after hangSeconds
        Answer400,              // refuses without storing
        AnswerStatus,           // answers the status given to AnswerNextBatches without storing
    };

    explicit TestCollector(std::string key = "railhop-test-key");
    ~TestCollector();

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::string& Key() const { return key_; }
    const std::filesystem::path& DatabaseFile() const { return database_; }

    // The next count event batches meet fault.
    void FailNextBatches(Fault fault, int count, double hangSeconds = 1.0);
    // The next count event batches are answered with status (and a JSON error body) without being stored.
    void AnswerNextBatches(int status, int count);
    // Replaces the configuration file's text (the collector reads it at every request).
    void WriteConfig(const std::string& text);
    // Answers configuration requests with this body (status 200) instead of the file; nullopt: the file.
    // signature: how the answer is signed.
    enum class Signing { Good, None, OtherKey, OtherRequest };
    void SetRawConfigAnswer(std::optional<std::string> body, Signing signing = Signing::Good);
    // Answers initialization and configuration requests only after this many seconds.
    void DelayAnswers(double seconds) { delaySeconds_ = seconds; }
    // Stops listening (connections are refused) and listens again on the same port.
    void Stop();
    void Start();

    std::int64_t EventCount();
    // For custom events of a name: how many stored events carry each value of a parameter.
    std::map<std::string, int> CountByParameter(const std::string& name, const std::string& parameter);
    // Sizes of the event batches that reached the front, in order, and how many events were duplicates.
    std::vector<int> BatchSizes() const;
    int Duplicates() const { return duplicates_; }
    int RefusedRequests() const { return refused_; }
    std::vector<std::string> LogLines() const;

private:
    TempDir dir_;
    const std::string key_;
    std::filesystem::path database_;
    std::filesystem::path configFile_;
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
    std::unique_ptr<collector::CollectorStore> store_;
    std::unique_ptr<collector::RemoteConfigFile> config_;
    std::unique_ptr<collector::CollectorService> service_;

    std::optional<Fault> fault_;
    int faultCount_ = 0;
    double hangSeconds_ = 1.0;
    int faultStatus_ = 500;
    std::optional<std::string> rawConfig_;
    Signing rawSigning_ = Signing::Good;
    std::vector<int> batchSizes_;
    std::atomic<int> duplicates_{0};
    std::atomic<int> refused_{0};
    std::atomic<double> delaySeconds_{0};

    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
};

}  // namespace rh::sdk::testing
