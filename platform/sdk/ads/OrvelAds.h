#pragma once
// The fallback ads SDK: initialization with a game identifier, then loads and shows of placements, each
// answered through a listener. Every callback arrives on the main thread. A listener that is destroyed
// before its answer comes simply hears nothing. Reaches the running AdsSdk stand-in.
#include <memory>
#include <string>

namespace rh::sdk {

enum class OrvelAdsInitializationError { InternalError, InvalidArgument, AdBlockerDetected };
enum class OrvelAdsLoadError { InitializeFailed, InternalError, InvalidArgument, NoFill, Timeout };
enum class OrvelAdsShowError {
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    NoConnection,
    AlreadyShowing,
    InternalError
};
enum class OrvelAdsShowCompletionState { Skipped, Completed, Unknown };

// The words of transcripts and commands: "internal-error", "no-fill", "completed", ...
const char* OrvelAdsName(OrvelAdsInitializationError e);
const char* OrvelAdsName(OrvelAdsLoadError e);
const char* OrvelAdsName(OrvelAdsShowError e);
const char* OrvelAdsName(OrvelAdsShowCompletionState s);

// Lets the SDK tell whether a listener still exists when its answer is due.
class OrvelAdsListener {
public:
    std::weak_ptr<void> LifeToken() const { return token_; }

protected:
    OrvelAdsListener() = default;
    OrvelAdsListener(const OrvelAdsListener&) {}
    OrvelAdsListener& operator=(const OrvelAdsListener&) { return *this; }
    ~OrvelAdsListener() = default;

private:
    std::shared_ptr<char> token_ = std::make_shared<char>();
};

class IOrvelAdsInitializationListener : public OrvelAdsListener {
public:
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(OrvelAdsInitializationError error, const std::string& message) = 0;

protected:
    ~IOrvelAdsInitializationListener() = default;
};

class IOrvelAdsLoadListener : public OrvelAdsListener {
public:
    virtual void OnOrvelAdsAdLoaded(const std::string& placementId) = 0;
    virtual void OnOrvelAdsFailedToLoad(const std::string& placementId, OrvelAdsLoadError error,
                                        const std::string& message) = 0;

protected:
    ~IOrvelAdsLoadListener() = default;
};

class IOrvelAdsShowListener : public OrvelAdsListener {
public:
    virtual void OnOrvelAdsShowFailure(const std::string& placementId, OrvelAdsShowError error,
                                       const std::string& message) = 0;
    virtual void OnOrvelAdsShowStart(const std::string& placementId) = 0;
    virtual void OnOrvelAdsShowClick(const std::string& placementId) = 0;
    virtual void OnOrvelAdsShowComplete(const std::string& placementId,
                                        OrvelAdsShowCompletionState state) = 0;

protected:
    ~IOrvelAdsShowListener() = default;
};

class OrvelAds {
public:
    // True once an initialization has completed.
    static bool isInitialized();
    static bool isSupported();
    // The listener (may be null) hears complete or failed.
    static void Initialize(const std::string& gameId, bool testMode,
                           IOrvelAdsInitializationListener* listener);
    // Loads one ad into the placement; a later show uses it up.
    static void Load(const std::string& placementId, IOrvelAdsLoadListener* listener);
    // Shows the placement's loaded ad: show start, then show complete with how the player left it; or a
    // show failure when there is nothing to show.
    static void Show(const std::string& placementId, IOrvelAdsShowListener* listener);
};

}  // namespace rh::sdk
