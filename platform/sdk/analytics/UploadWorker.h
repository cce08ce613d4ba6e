#pragma once
// The SDK's worker thread when it talks to a collector: it sends the initialization and remote
// configuration requests the main thread hands it, and uploads the queue in signed batches. Answers go
// back through the host's Delivery (on the main thread); log lines through the host's Post.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/engine/SdkHost.h"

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

    void Run();
    void Submit(Request request);

    SdkHost& host_;
    const Options options_;
    std::shared_ptr<std::atomic<std::int64_t>> queued_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> requests_;
    bool stopping_ = false;
    std::uint64_t flushWanted_ = 0;  // Flush calls so far
    std::uint64_t flushDone_ = 0;    // the last of them the worker has finished
    std::condition_variable flushed_;
    std::thread thread_;
};

}  // namespace rh::sdk
