#pragma once
// The primary ads SDK's plain types: sizes, anchors, requests, errors, values, rewards, response and
// initialization information.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rh::sdk {

// Where a banner sits on the screen. Top is the first, as the game's default anchors expect.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct AdSize {
    enum class Type { Standard, SmartBanner };
    int width = 320;
    int height = 50;
    Type type = Type::Standard;  // a smart banner takes the screen's width and a height chosen by its height

    static AdSize Banner() { return {320, 50, Type::Standard}; }
    static AdSize MediumRectangle() { return {300, 250, Type::Standard}; }
    static AdSize SmartBanner() { return {0, 0, Type::SmartBanner}; }
    bool operator==(const AdSize&) const = default;
};

// A request for one load. The game sends them empty.
struct AdRequest {
    std::vector<std::string> keywords;
};

// The codes of a failed load.
namespace AdErrorCode {
inline constexpr int Internal = 0;  // an error the driver asked for, by default
inline constexpr int InvalidRequest = 1;
inline constexpr int NetworkError = 2;  // no network route
inline constexpr int NoFill = 3;
}  // namespace AdErrorCode

// The codes of a full-screen ad that failed to open.
namespace FullScreenErrorCode {
inline constexpr int Internal = 0;        // a show failure the driver asked for
inline constexpr int AdReused = 1;        // the ad was shown already: one show per loaded ad
inline constexpr int NotReady = 2;        // the ad was destroyed
inline constexpr int AlreadyShowing = 4;  // another full-screen ad is on screen
}  // namespace FullScreenErrorCode

class AdError {
public:
    AdError(int code, std::string message) : code_(code), message_(std::move(message)) {}
    int GetCode() const { return code_; }
    const std::string& GetMessage() const { return message_; }
    std::string GetDomain() const { return "rh.sdk.ads"; }
    // "Code 3: No fill."
    std::string ToString() const { return "Code " + std::to_string(code_) + ": " + message_; }
    bool operator==(const AdError&) const = default;

private:
    int code_;
    std::string message_;
};
using LoadAdError = AdError;

// What an impression earned, in micros of the currency.
struct AdValue {
    enum class PrecisionType { Unknown, Estimated, PublisherProvided, Precise };
    PrecisionType precision = PrecisionType::Estimated;
    std::int64_t value = 0;
    std::string currencyCode;
};

// The arguments of an ad event that carries nothing more.
struct EventArgs {};

struct Reward {
    std::string type;
    double amount = 0;
};

class ResponseInfo {
public:
    ResponseInfo() = default;
    ResponseInfo(std::string responseId, std::string adapter)
        : responseId_(std::move(responseId)), adapter_(std::move(adapter)) {}
    const std::string& GetResponseId() const { return responseId_; }
    const std::string& GetMediationAdapterClassName() const { return adapter_; }
    // "{ResponseId: appopen-2, MediationAdapter: TestAdapter}"
    std::string ToString() const {
        return "{ResponseId: " + responseId_ + ", MediationAdapter: " + adapter_ + "}";
    }

private:
    std::string responseId_;
    std::string adapter_;
};

struct AdapterStatus {
    enum class State { NotReady, Ready };
    State initializationState = State::Ready;
    std::string description;
    int latency = 0;  // milliseconds
};

class InitializationStatus {
public:
    explicit InitializationStatus(std::map<std::string, AdapterStatus> adapters)
        : adapters_(std::move(adapters)) {}
    const std::map<std::string, AdapterStatus>& getAdapterStatusMap() const { return adapters_; }

private:
    std::map<std::string, AdapterStatus> adapters_;
};

}  // namespace rh::sdk
