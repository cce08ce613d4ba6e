#pragma once
// The SDK's worker thread when it talks to a collector: it sends the initialization and remote
// configuration requests the main thread hands it, and uploads the queue in signed batches. Answers go
// back through the host's Delivery (on the main thread); log lines through the host's Post.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/SdkHost.h"
#include "platform/engine/Worker.h"

namespace rh::sdk {

class UploadWorker {
public:
    struct Options {
        std::string collectorUrl;
        std::string secretKey;
        std::filesystem::path databaseFile;
        std::string userId;
        double batchInterval = 5.0;
        int batchMax = 500;
        double retryInitial = 2.0;
        double retryMax = 60.0;
        double timeout = 5.0;
    };
    // The outcome of an initialization or configuration request.
    struct Answer {
        bool ok = false;
        std::string error;                          // why it failed, for the log
        std::map<std::string, std::string> values;  // the remote configuration, when ok
    };
    using OnAnswer = std::function<void(const Answer&)>;

    // queued counts the events in the queue; the worker subtracts what it removes.
    UploadWorker(SdkHost& host, Options options, std::shared_ptr<std::atomic<std::int64_t>> queued);
    // Stops the thread; requests not answered yet are answered as failed.
    ~UploadWorker();
    UploadWorker(const UploadWorker&) = delete;
    UploadWorker& operator=(const UploadWorker&) = delete;

    // Uploads start once an initialization has succeeded.
    void RequestInit(std::shared_ptr<Delivery> delivery, std::string sessionId, OnAnswer onAnswer);
    void RequestConfig(std::shared_ptr<Delivery> delivery, OnAnswer onAnswer);
    // Uploads what is queued at once (after the requests handed over before it) and waits until the queue
    // is empty, an upload has failed or wait has passed; true when the queue was emptied. For the moment
    // the application goes to the background or quits.
    bool Flush(std::chrono::milliseconds wait);

private:
    enum class Kind { Init, Config };
    struct Request {
        Kind kind;
        std::shared_ptr<Delivery> delivery;
        std::string sessionId;
        OnAnswer onAnswer;
    };
    struct Link;  // the collector's address and the event queue, used on the worker's thread only

    // On the worker's thread:
    void Handle(Request& request);
    void Initialize(Request& request);
    void FetchConfig(Request& request);
    // One batch, then the next one booked; a step of an older chain of uploads ends there.
    void UploadStep(long long chain);
    void FlushQueue();
    // Sends the oldest events; returns how long to wait before the next batch, and whether the batch
    // left the queue.
    struct Outcome {
        Worker::Clock::duration wait{};
        bool removed = false;
    };
    Outcome UploadBatch();
    void PostError(std::string line);
    static void Reply(Request& request, Answer answer);
    void Submit(Request request);

    SdkHost& host_;
    const Options options_;
    std::shared_ptr<std::atomic<std::int64_t>> queued_;
    std::unique_ptr<Link> link_;
    bool up_ = false;   // an initialization succeeded: uploads run
    int failures_ = 0;  // uploads failed in a row, for the back-off
    long long uploadChain_ = 0;
    Worker worker_;  // last: it stops before the state its jobs use goes
};

}  // namespace rh::sdk
