#include "platform/sdk/analytics/UploadWorker.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>  // the browser has no sockets: the page's fetch posts
#else
#include <httplib.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/sdk/analytics/BatchSignature.h"
#include "platform/sdk/analytics/EventQueue.h"
#include "platform/sdk/analytics/EventText.h"
#include "platform/sdk/analytics/WireFormat.h"

namespace rh::sdk {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::nanoseconds Seconds(double s) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(s));
}

std::string SecondsText(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct HttpResult {
    int status = 0;  // 0: no answer
    std::string body;
    std::string error;
    std::string signature;  // the answer's signature header

    bool Success() const { return status >= 200 && status < 300; }
    // The collector judged the batch itself bad: sending it again cannot help. Everything else (its own
    // faults, a wrong key or clock, a time-out, a request to slow down) is kept for a later try.
    bool Refused() const { return status == 400 || status == 413 || status == 422; }
    std::string Describe() const { return status ? "HTTP " + std::to_string(status) : error; }
};

#ifdef __EMSCRIPTEN__
// One collector address; signs every request body. The upload thread waits for the browser's fetch,
// which the collector must allow across origins (CORS), since the page is served from elsewhere.
class CollectorLink {
public:
    CollectorLink(const std::string& url, std::string key, double timeout)
        : url_(url), key_(std::move(key)), timeoutMs_(static_cast<unsigned long>(std::max(timeout, 0.001) * 1000)) {
        while (!url_.empty() && url_.back() == '/') url_.pop_back();
    }

    HttpResult Post(const char* path, const std::string& body) {
        if (url_.rfind("http://", 0) != 0 && url_.rfind("https://", 0) != 0)
            return {0, {}, "invalid collector address"};
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "POST");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS;
        const std::string signature = SignBody(key_, body);
        const char* headers[] = {wire::kSignatureHeader, signature.c_str(), "Content-Type", "application/json", nullptr};
        attr.requestHeaders = headers;
        attr.requestData = body.data();
        attr.requestDataSize = body.size();
        attr.timeoutMSecs = timeoutMs_;
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, (url_ + path).c_str());
        if (fetch == nullptr) return {0, {}, "no answer: the browser refused the request"};
        HttpResult result;
        result.status = fetch->status;
        if (fetch->data != nullptr && fetch->numBytes > 0)
            result.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        if (result.status == 0) result.error = std::string("no answer: ") + (fetch->statusText[0] ? fetch->statusText : "network error");
        emscripten_fetch_close(fetch);
        return result;
    }

private:
    std::string url_;
    std::string key_;
    unsigned long timeoutMs_;
};
#else
// One collector address; signs every request body.
class CollectorLink {
public:
    CollectorLink(const std::string& url, std::string key, double timeout) : key_(std::move(key)) {
        // httplib takes only scheme, host and port; a path after them prefixes every request path.
        const std::size_t scheme = url.find("://");
        const std::size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
        const std::string base = slash == std::string::npos ? url : url.substr(0, slash);
        if (slash != std::string::npos) prefix_ = url.substr(slash);
        while (!prefix_.empty() && prefix_.back() == '/') prefix_.pop_back();
        client_ = std::make_unique<httplib::Client>(base);
        const auto whole = static_cast<time_t>(timeout);
        const auto micro = static_cast<time_t>((timeout - static_cast<double>(whole)) * 1e6);
        client_->set_connection_timeout(whole, micro);
        client_->set_read_timeout(whole, micro);
        client_->set_write_timeout(whole, micro);
    }

    HttpResult Post(const char* path, const std::string& body) {
        if (!client_->is_valid()) return {0, {}, "invalid collector address", {}};
        const httplib::Headers headers{{wire::kSignatureHeader, SignBody(key_, body)}};
        auto answer = client_->Post((prefix_ + path).c_str(), headers, body, "application/json");
        if (!answer) return {0, {}, "no answer: " + httplib::to_string(answer.error()), {}};
        return {answer->status, answer->body, {}, answer->get_header_value(wire::kSignatureHeader)};
    }

private:
    std::string key_;
    std::string prefix_;
    std::unique_ptr<httplib::Client> client_;
};
#endif

// A fresh random text for each configuration request, so an old signed answer cannot be played again.
std::string Nonce() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return text;
}

// The collector answers an object of texts; anything else is malformed and changes nothing.
bool ParseConfig(const std::string& body, std::map<std::string, std::string>& values, std::string& error) {
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded()) {
        error = "not JSON";
        return false;
    }
    if (!json.is_object()) {
        error = "not a JSON object";
        return false;
    }
    for (const auto& [key, value] : json.items()) {
        if (!value.is_string()) {
            error = "the value of " + key + " is not a text";
            return false;
        }
        values[key] = value.get<std::string>();
    }
    return true;
}

}  // namespace

UploadWorker::UploadWorker(SdkHost& host, Options options, std::shared_ptr<std::atomic<std::int64_t>> queued)
    : host_(host), options_(std::move(options)), queued_(std::move(queued)) {
    thread_ = std::thread([this] { Run(); });
}

UploadWorker::~UploadWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void UploadWorker::RequestInit(std::shared_ptr<Delivery> delivery, std::string sessionId, OnAnswer onAnswer) {
    Submit({Kind::Init, std::move(delivery), std::move(sessionId), std::move(onAnswer)});
}

void UploadWorker::RequestConfig(std::shared_ptr<Delivery> delivery, OnAnswer onAnswer) {
    Submit({Kind::Config, std::move(delivery), {}, std::move(onAnswer)});
}

bool UploadWorker::Flush(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (stopping_) return queued_->load() <= 0;
    const std::uint64_t target = ++flushWanted_;
    wake_.notify_all();
    flushed_.wait_for(lock, wait, [&] { return flushDone_ >= target; });
    return queued_->load() <= 0;
}

void UploadWorker::Submit(Request request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    wake_.notify_all();
}

void UploadWorker::Run() {
    const auto postError = [this](std::string line) {
        SdkHost* host = &host_;
        host_.Post([host, line = std::move(line)] { host->LogError(line); });
    };
    const auto answer = [](Request& request, Answer result) {
        request.delivery->Deliver(
            [onAnswer = std::move(request.onAnswer), result = std::move(result)] { onAnswer(result); });
    };

    CollectorLink link(options_.collectorUrl, options_.secretKey, options_.timeout);
    std::string openError;
    auto queue = EventQueue::Open(options_.databaseFile, openError);
    if (!queue) postError("Analytics: the uploader cannot open the event queue: " + openError);

    bool up = false;
    int failures = 0;
    auto nextUpload = Clock::now();

    // One batch from the oldest events; returns when to look again and whether the batch left the queue.
    struct Outcome {
        Clock::time_point next;
        bool removed = false;
    };
    const auto upload = [&]() -> Outcome {
        const auto now = Clock::now();
        const auto later = now + Seconds(options_.batchInterval);
        if (!host_.InternetReachable() || queued_->load() <= 0) return {later};
        auto batch = queue->Oldest(options_.batchMax);
        if (batch.empty()) return {later};
        // A batch also stays well within the collector's body limit when events carry long texts.
        std::size_t bytes = 0, fits = 0;
        while (fits < batch.size() && (fits == 0 || bytes + batch[fits].body.size() <= wire::kMaxBatchBytes)) {
            bytes += batch[fits++].body.size() + 1;
        }
        const bool more = fits < batch.size() || static_cast<int>(batch.size()) == options_.batchMax;
        batch.resize(fits);

        std::string body = "{\"user\":";
        AppendJsonString(body, options_.userId);
        body += ",\"sent_at\":" + std::to_string(NowMs()) + ",\"events\":[";
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (i) body += ',';
            body += batch[i].body;
        }
        body += "]}";

        const HttpResult result = link.Post(wire::kEventsPath, body);
        const std::string count = std::to_string(batch.size());
        if (result.Success() || result.Refused()) {
            *queued_ -= queue->Remove(batch.front().seq, batch.back().seq);
            failures = 0;
            if (result.Refused()) {
                postError("Analytics: the collector refused a batch of " + count + " events (" + result.Describe() +
                          "), dropped it");
            }
            return {more ? now : later, true};
        }
        ++failures;
        const double wait =
            std::min(options_.retryMax, options_.retryInitial * std::pow(2.0, std::min(failures - 1, 30)));
        postError("Analytics: upload of " + count + " events failed (" + result.Describe() + "), next try in " +
                  SecondsText(wait) + " s");
        return {now + Seconds(wait)};
    };

    const auto handle = [&](Request& request) {
        if (request.kind == Kind::Init) {
            std::string body = "{\"user\":";
            AppendJsonString(body, options_.userId);
            body += ",\"session\":";
            AppendJsonString(body, request.sessionId);
            body += ",\"sdk\":";
            AppendJsonString(body, wire::kSdkVersion);
            body += '}';
            const HttpResult result = link.Post(wire::kInitPath, body);
            if (result.Success()) {
                up = true;
                nextUpload = Clock::now();
                answer(request, {true, {}, {}});
            } else {
                answer(request, {false, result.Describe(), {}});
            }
            return;
        }
        std::string body = "{\"user\":";
        AppendJsonString(body, options_.userId);
        body += ",\"nonce\":";
        AppendJsonString(body, Nonce());
        body += '}';
        const HttpResult result = link.Post(wire::kConfigPath, body);
        Answer config;
        if (!result.Success()) {
            config.error = result.Describe();
        } else if (!VerifyAnswerSignature(options_.secretKey, body, result.body, result.signature)) {
            config.error = result.signature.empty() ? "the answer is not signed" : "the answer's signature is wrong";
        } else if (!ParseConfig(result.body, config.values, config.error)) {
            config.error = "malformed answer: " + config.error;
        } else {
            config.ok = true;
            if (queue) queue->SaveRemoteConfig(config.values);
        }
        answer(request, std::move(config));
    };

    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!requests_.empty()) {
            Request request = std::move(requests_.front());
            requests_.pop_front();
            lock.unlock();
            handle(request);
            lock.lock();
        } else if (flushDone_ < flushWanted_) {
            // Everything queued goes now, batch after batch, until the queue is empty or an upload fails.
            const std::uint64_t target = flushWanted_;
            lock.unlock();
            if (up && queue) {
                Outcome outcome;
                do {
                    outcome = upload();
                    nextUpload = outcome.next;
                } while (outcome.removed && queued_->load() > 0);
            }
            lock.lock();
            flushDone_ = target;
            flushed_.notify_all();
        } else if (up && queue && Clock::now() >= nextUpload) {
            lock.unlock();
            nextUpload = upload().next;
            lock.lock();
        } else if (up && queue) {
            wake_.wait_until(lock, nextUpload);
        } else {
            wake_.wait(lock);
        }
    }
    for (Request& request : requests_) answer(request, {false, "the SDK is shutting down", {}});
    requests_.clear();
    flushDone_ = flushWanted_;
    flushed_.notify_all();
}

}  // namespace rh::sdk
