/*
 * Ties one analytics SDK to the host for the length of a run. The constructor makes the SDK upload
 * when the application goes to the background and, with a window, lets a probe drive the host's
 * reachability; the destructor takes the listener and the probe away before the SDK goes. Script
 * commands are passed on to the SDK or check its state, and a file-wide pointer leads game code to
 * the current instance.
 */
#include "platform/sdk/analytics/AnalyticsService.h"

#include <string>
#include <vector>

#include "platform/engine/Host.h"
#include "platform/sdk/analytics/RouteProbe.h"

namespace rh::sdk {

namespace {
AnalyticsService* current = nullptr;

// Takes plain digits, so a sign or a space is refused, and at most 18 of them: 999999999999999999
// still fits in 64 bits, so std::stoll cannot throw here.
bool ParseCount(const std::string& text, std::int64_t& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
        return false;
    out = std::stoll(text);
    return true;
}
}  // namespace

AnalyticsService::AnalyticsService(rh::Host& host) : host_(host), sdk_(host) {
    foregroundListener_ = host.AddForegroundListener([this](bool foreground) {
        if (!foreground) sdk_.UploadNow();
    });
    if (!host.Headless()) {
        // A phone reports whether it has a route, measured off the main thread; changes reach the game
        // between frames.
        RouteProbe::Options options;
        options.onChange = [&host](bool reachable) {
            host.Post([&host, reachable] { host.SetReachable(reachable); });
        };
        probe_ = std::make_unique<RouteProbe>(std::move(options));
        host.SetReachable(probe_->Reachable());
    }
    current = this;
}

AnalyticsService::~AnalyticsService() {
    host_.RemoveForegroundListener(foregroundListener_);
    // A newer service may have replaced the pointer by now; the test leaves its registration in
    // place.
    if (current == this) current = nullptr;
    probe_.reset();  // before the SDK: the probe posts to the host, never to the SDK, but stops first
}

AnalyticsSdk* AnalyticsService::Current() { return current ? &current->sdk_ : nullptr; }

void AnalyticsService::AddCommands(rh::CommandTable& table) {
    table.AddCommand("remote", [this](const std::vector<std::string>& args, std::string& error) {
        // The table passes the arguments without the command's name, but HandleCommand expects it
        // in args[0], so it is put back in front.
        std::vector<std::string> full{"remote"};
        full.insert(full.end(), args.begin(), args.end());
        return sdk_.HandleCommand(full, error);
    });
    table.AddCommand("analytics", [this](const std::vector<std::string>& args, std::string& error) {
        if (args.size() == 2 && args[0] == "expect" && (args[1] == "up" || args[1] == "down")) {
            if (sdk_.IsInitialized() == (args[1] == "up")) return true;
            error = std::string("the analytics SDK is ") + (sdk_.IsInitialized() ? "up" : "not up");
            return false;
        }
        std::int64_t want = 0;
        if (args.size() == 3 && args[0] == "expect" && args[1] == "queued" && ParseCount(args[2], want)) {
            if (sdk_.QueuedEvents() == want) return true;
            error = std::to_string(sdk_.QueuedEvents()) + " analytics events are queued";
            return false;
        }
        error = "usage: analytics expect up|down | analytics expect queued N";
        return false;
    });
}

RH_SERVICE("analytics", 20, [](rh::Host& host) { return std::make_unique<AnalyticsService>(host); });

}  // namespace rh::sdk
