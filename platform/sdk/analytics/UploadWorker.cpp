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
#include <future>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/sdk/analytics/BatchSignature.h"
#include "platform/sdk/analytics/EventQueue.h"
#include "platform/sdk/analytics/WireFormat.h"

namespace rh::sdk {

namespace {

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
        : url_(url),
          key_(std::move(key)),
          timeoutMs_(static_cast<unsigned long>(std::max(timeout, 0.001) * 1000)) {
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
        const char* headers[] = {wire::kSignatureHeader, signature.c_str(), "Content-Type",
                                 "application/json", nullptr};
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
        if (result.status == 0)
            result.error =
                std::string("no answer: ") + (fetch->statusText[0] ? fetch->statusText : "network error");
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
        // A request goes out as head and body; without this the body waits for the collector's delayed ACK.
        client_->set_tcp_nodelay(true);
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

// Compact JSON; text that is not valid UTF-8 is replaced rather than refused, so a message is always sent.
std::string Dump(const nlohmann::ordered_json& message) {
    return message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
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

struct UploadWorker::Link {
    CollectorLink collector;
    std::unique_ptr<EventQueue> queue;
};

UploadWorker::UploadWorker(SdkHost& host, Options options, std::shared_ptr<std::atomic<std::int64_t>> queued)
    : host_(host), options_(std::move(options)), queued_(std::move(queued)) {
    worker_.Post([this] {
        link_ = std::make_unique<Link>(
            Link{CollectorLink(options_.collectorUrl, options_.secretKey, options_.timeout), nullptr});
        std::string openError;
        link_->queue = EventQueue::Open(options_.databaseFile, openError);
        if (!link_->queue) PostError("Analytics: the uploader cannot open the event queue: " + openError);
    });
}

UploadWorker::~UploadWorker() { worker_.Stop(); }

void UploadWorker::RequestInit(std::shared_ptr<Delivery> delivery, std::string sessionId, OnAnswer onAnswer) {
    Submit({Kind::Init, std::move(delivery), std::move(sessionId), std::move(onAnswer)});
}

void UploadWorker::RequestConfig(std::shared_ptr<Delivery> delivery, OnAnswer onAnswer) {
    Submit({Kind::Config, std::move(delivery), {}, std::move(onAnswer)});
}

bool UploadWorker::Flush(std::chrono::milliseconds wait) {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    worker_.Post(
        [this, done] {
            FlushQueue();
            done->set_value();
        },
        [done] { done->set_value(); });
    finished.wait_for(wait);
    return queued_->load() <= 0;
}

void UploadWorker::FlushQueue() {
    if (!up_ || !link_->queue) return;
    // Everything queued goes now, batch after batch, until the queue is empty or an upload fails; the
    // regular uploads then go on from the last batch's wait.
    Outcome outcome;
    do {
        outcome = UploadBatch();
    } while (outcome.removed && queued_->load() > 0);
    worker_.At(Worker::Clock::now() + outcome.wait, [this, chain = ++uploadChain_] { UploadStep(chain); });
}

void UploadWorker::Submit(Request request) {
    // Requests go before any batch that is due; one left when the worker stops is answered as failed.
    auto shared = std::make_shared<Request>(std::move(request));
    worker_.Post([this, shared] { Handle(*shared); },
                 [shared] {
                     Reply(*shared, {false, "the SDK is shutting down", {}});
                 });
}

void UploadWorker::Reply(Request& request, Answer answer) {
    request.delivery->Deliver(
        [onAnswer = std::move(request.onAnswer), answer = std::move(answer)] { onAnswer(answer); });
}

void UploadWorker::PostError(std::string line) {
    SdkHost* host = &host_;
    host_.Post([host, line = std::move(line)] { host->LogError(line); });
}

void UploadWorker::Handle(Request& request) {
    if (request.kind == Kind::Init)
        Initialize(request);
    else
        FetchConfig(request);
}

void UploadWorker::Initialize(Request& request) {
    const nlohmann::ordered_json message = {
        {"user", options_.userId}, {"session", request.sessionId}, {"sdk", wire::kSdkVersion}};
    const HttpResult result = link_->collector.Post(wire::kInitPath, Dump(message));
    if (!result.Success()) {
        Reply(request, {false, result.Describe(), {}});
        return;
    }
    up_ = true;
    // Uploads start now; a chain already running gives way to this one.
    if (link_->queue) worker_.Post([this, chain = ++uploadChain_] { UploadStep(chain); });
    Reply(request, {true, {}, {}});
}

void UploadWorker::FetchConfig(Request& request) {
    const std::string body = Dump(nlohmann::ordered_json{{"user", options_.userId}, {"nonce", Nonce()}});
    const HttpResult result = link_->collector.Post(wire::kConfigPath, body);
    Answer config;
    if (!result.Success()) {
        config.error = result.Describe();
    } else if (!VerifyAnswerSignature(options_.secretKey, body, result.body, result.signature)) {
        config.error =
            result.signature.empty() ? "the answer is not signed" : "the answer's signature is wrong";
    } else if (!ParseConfig(result.body, config.values, config.error)) {
        config.error = "malformed answer: " + config.error;
    } else {
        config.ok = true;
        if (link_->queue) link_->queue->SaveRemoteConfig(config.values);
    }
    Reply(request, std::move(config));
}

void UploadWorker::UploadStep(long long chain) {
    if (chain != uploadChain_) return;
    const auto wait = UploadBatch().wait;
    worker_.At(Worker::Clock::now() + wait, [this, chain] { UploadStep(chain); });
}

UploadWorker::Outcome UploadWorker::UploadBatch() {
    const auto later = Seconds(options_.batchInterval);
    if (!host_.InternetReachable() || queued_->load() <= 0) return {later};
    auto batch = link_->queue->Oldest(options_.batchMax);
    if (batch.empty()) return {later};
    // A batch also stays well within the collector's body limit when events carry long texts.
    std::size_t bytes = 0, fits = 0;
    while (fits < batch.size() && (fits == 0 || bytes + batch[fits].body.size() <= wire::kMaxBatchBytes)) {
        bytes += batch[fits++].body.size() + 1;
    }
    const bool more = fits < batch.size() || static_cast<int>(batch.size()) == options_.batchMax;
    batch.resize(fits);

    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    std::size_t unreadable = 0;
    for (const QueuedEvent& event : batch) {
        auto parsed = nlohmann::ordered_json::parse(event.body, nullptr, false);
        if (parsed.is_discarded())
            ++unreadable;  // damaged in the queue: it goes with its batch
        else
            events.push_back(std::move(parsed));
    }
    if (unreadable)
        PostError("Analytics: " + std::to_string(unreadable) + " queued events are not JSON, dropped them");
    const nlohmann::ordered_json message = {
        {"user", options_.userId}, {"sent_at", NowMs()}, {"events", std::move(events)}};

    const HttpResult result = link_->collector.Post(wire::kEventsPath, Dump(message));
    const std::string count = std::to_string(batch.size());
    if (result.Success() || result.Refused()) {
        *queued_ -= link_->queue->Remove(batch.front().seq, batch.back().seq);
        failures_ = 0;
        if (result.Refused()) {
            PostError("Analytics: the collector refused a batch of " + count + " events (" +
                      result.Describe() + "), dropped it");
        }
        return {more ? Worker::Clock::duration::zero() : later, true};
    }
    ++failures_;
    const double wait =
        std::min(options_.retryMax, options_.retryInitial * std::pow(2.0, std::min(failures_ - 1, 30)));
    PostError("Analytics: upload of " + count + " events failed (" + result.Describe() + "), next try in " +
              SecondsText(wait) + " s");
    return {Seconds(wait)};
}

}  // namespace rh::sdk
