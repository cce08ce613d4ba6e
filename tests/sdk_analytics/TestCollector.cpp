/*
 * Runs a real collector service behind a loopback HTTP server, so that tests can watch what the
 * SDK sends and disturb the answers. Requests pass through handlers that may delay, replace or
 * fail them before or after the service has stored the events. The test's thread sets up faults
 * and reads results while server threads handle requests, so the shared state is guarded by one
 * mutex. The store and service outlive a Stop and Start, which lets a test take the collector away
 * and bring it back with its events.
 */
#include "tests/sdk_analytics/TestCollector.h"

#include <httplib.h>
#include <sqlite3.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/sdk/analytics/BatchSignature.h"
#include "platform/sdk/analytics/WireFormat.h"

namespace rh::sdk::testing {

// The configuration file is written before the object that reads it is made, and the server starts
// last, when all that its handlers use is in place.
TestCollector::TestCollector(std::string key) : key_(std::move(key)) {
    database_ = dir_.Path() / "collector.sqlite";
    configFile_ = dir_.Path() / "remote.json";
    WriteConfig("{}");
    std::string error;
    store_ = collector::CollectorStore::Open(database_, error);
    if (!store_) throw std::runtime_error("collector store: " + error);
    // The service logs from server threads, so the line is added under the mutex. Handlers must
    // therefore not hold that mutex while calling the service.
    const auto log = [this](std::string_view line) {
        std::lock_guard lock(mutex_);
        log_.emplace_back(line);
    };
    config_ = std::make_unique<collector::RemoteConfigFile>(configFile_, log);
    service_ = std::make_unique<collector::CollectorService>(*store_, *config_, key_, log);
    Start();
}

// The server thread uses the members, so it has to be joined before they are destroyed.
TestCollector::~TestCollector() { Stop(); }

void TestCollector::Start() {
    server_ = std::make_unique<httplib::Server>();
    // Handlers copy this function, because they run long after Start has returned. An empty
    // signature leaves the header out altogether.
    const auto reply = [](httplib::Response& response, const collector::Reply& r) {
        response.status = r.status;
        if (!r.signature.empty()) response.set_header(wire::kSignatureHeader, r.signature);
        response.set_content(r.body, "application/json");
    };
    server_->Post(
        wire::kInitPath, [this, reply](const httplib::Request& request, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::duration<double>(delaySeconds_.load()));
            const auto r = service_->Init(request.body, request.get_header_value(wire::kSignatureHeader));
            if (r.status == 401) ++refused_;
            reply(response, r);
        });
    server_->Post(
        wire::kConfigPath, [this, reply](const httplib::Request& request, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::duration<double>(delaySeconds_.load()));
            {
                std::lock_guard lock(mutex_);
                // A raw answer replaces the service entirely, so the request's own signature is
                // not looked at.
                if (rawConfig_) {
                    std::string signature;
                    // Signatures cover both the request and the answer. OtherRequest signs the
                    // right answer with the right key but for a different request, which lets a
                    // test check that the client ties an answer to what it asked.
                    switch (rawSigning_) {
                        case Signing::Good:
                            signature = SignAnswer(key_, request.body, *rawConfig_);
                            break;
                        case Signing::None:
                            break;
                        case Signing::OtherKey:
                            signature = SignAnswer("another key", request.body, *rawConfig_);
                            break;
                        case Signing::OtherRequest:
                            signature = SignAnswer(key_, R"({"user":"x"})", *rawConfig_);
                            break;
                    }
                    return reply(response, {200, *rawConfig_, signature});
                }
            }
            reply(response, service_->Config(request.body, request.get_header_value(wire::kSignatureHeader)));
        });
    server_->Post(
        wire::kEventsPath, [this, reply](const httplib::Request& request, httplib::Response& response) {
            std::optional<Fault> fault;
            double hang = 0;
            int status = 500;
            {
                std::lock_guard lock(mutex_);
                // Parsing without exceptions makes a broken body a non-object, which is simply not
                // counted. Sizes are noted before any fault applies, so refused and repeated
                // batches are included.
                const auto batch = nlohmann::json::parse(request.body, nullptr, false);
                if (batch.is_object() && batch.contains("events"))
                    batchSizes_.push_back(int(batch["events"].size()));
                if (fault_ && faultCount_ > 0) {
                    // The fault is copied out under the lock, so the handler can call the service
                    // and sleep without holding it. With a count of 2, the second batch brings it
                    // to 0 and clears the fault, and the third is handled normally.
                    fault = fault_;
                    hang = hangSeconds_;
                    status = faultStatus_;
                    if (--faultCount_ == 0) fault_.reset();
                }
            }
            // These three answer before the service sees the batch, so nothing is stored.
            if (fault == Fault::Answer500) return reply(response, {500, "{}"});
            if (fault == Fault::Answer400) return reply(response, {400, R"({"error":"test refusal"})"});
            if (fault == Fault::AnswerStatus) return reply(response, {status, R"({"error":"test answer"})"});
            const auto r = service_->Events(request.body, request.get_header_value(wire::kSignatureHeader));
            if (r.status == 401) ++refused_;
            if (r.status == 200) duplicates_ += nlohmann::json::parse(r.body).value("duplicates", 0);
            // Here the events are already stored although the client is told otherwise. When it
            // sends them again, the service can report them as duplicates, which are added up
            // above.
            if (fault == Fault::Answer500AfterStoring) return reply(response, {500, "{}"});
            // A wait longer than the client's timeout looks like a lost answer to a batch that did
            // arrive.
            if (fault == Fault::HangAfterStoring)
                std::this_thread::sleep_for(std::chrono::duration<double>(hang));
            reply(response, r);
        });
    // The first start takes any free port, and later ones must get the same port again, because
    // the SDK under test already holds the address.
    if (port_ == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else if (!server_->bind_to_port("127.0.0.1", port_)) {
        throw std::runtime_error("test collector cannot listen again on its port");
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits up to 500 times 2 ms, about one second, for the server to report that it is running,
    // so that a test's first request does not come too early.
    for (int i = 0; i < 500 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void TestCollector::Stop() {
    // Makes a second Stop do nothing, including the one from the destructor after a test has
    // stopped the server itself.
    if (!thread_.joinable()) return;
    server_->stop();
    // The thread is still inside the server object until joined, so the object may be released
    // only afterwards.
    thread_.join();
    server_.reset();
}

// Replaces any fault still pending. A count of 0 leaves the batches undisturbed.
void TestCollector::FailNextBatches(Fault fault, int count, double hangSeconds) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
    faultCount_ = count;
    hangSeconds_ = hangSeconds;
}

void TestCollector::AnswerNextBatches(int status, int count) {
    std::lock_guard lock(mutex_);
    fault_ = Fault::AnswerStatus;
    faultCount_ = count;
    faultStatus_ = status;
}

void TestCollector::WriteConfig(const std::string& text) {
    std::ofstream(configFile_, std::ios::binary | std::ios::trunc) << text;
}

// Passing no body switches back to the service's own answers.
void TestCollector::SetRawConfigAnswer(std::optional<std::string> body, Signing signing) {
    std::lock_guard lock(mutex_);
    rawConfig_ = std::move(body);
    rawSigning_ = signing;
}

std::int64_t TestCollector::EventCount() { return store_->EventCount(); }

// Groups custom events of one name by the value of one parameter. Three "Level" events with Number
// 1, 1 and 2 give {"1": 2, "2": 1}. Events without the parameter yield NULL and are counted under
// the empty key.
std::map<std::string, int> TestCollector::CountByParameter(const std::string& name,
                                                           const std::string& parameter) {
    std::map<std::string, int> counts;
    sqlite3* db = nullptr;
    sqlite3_open_v2(database_.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The service may be writing through its own connection, so a locked database is retried for
    // up to 5 seconds.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT json_extract(params, '$.' || ?2), count(*) FROM events WHERE type = 'custom' AND "
        "name = ?1 GROUP BY 1",
        -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, parameter.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        counts[value ? value : ""] = sqlite3_column_int(stmt, 1);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return counts;
}

// Returns a copy made under the lock, so the caller can go through it while batches keep arriving.
std::vector<int> TestCollector::BatchSizes() const {
    std::lock_guard lock(mutex_);
    return batchSizes_;
}

std::vector<std::string> TestCollector::LogLines() const {
    std::lock_guard lock(mutex_);
    return log_;
}

}  // namespace rh::sdk::testing
