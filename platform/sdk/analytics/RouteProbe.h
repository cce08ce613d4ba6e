#pragma once
// Internet reachability as a phone reports it: the device has a network route to the outside (a default
// route on an interface that is up and not the loopback), whether or not any service answers. A thread
// of its own reads the kernel's route tables every few seconds, so asking is a cheap, thread-safe read.
// In the window the analytics service keeps one and hands each change of it to the runner's reachability.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/engine/Worker.h"

namespace rh::sdk {

class RouteProbe {
public:
    struct Options {
        std::filesystem::path ipv4Routes = "/proc/net/route";
        std::filesystem::path ipv6Routes = "/proc/net/ipv6_route";
        std::chrono::milliseconds interval{3000};
        // Called on the probe's thread when a measurement differs from the one before.
        std::function<void(bool reachable)> onChange;
    };

    RouteProbe();  // default Options
    explicit RouteProbe(Options options);
    ~RouteProbe();
    RouteProbe(const RouteProbe&) = delete;
    RouteProbe& operator=(const RouteProbe&) = delete;

    // The last measurement (the first is taken before the constructor returns).
    bool Reachable() const { return reachable_.load(std::memory_order_relaxed); }

    // Whether a route table's text (the format of /proc/net/route or /proc/net/ipv6_route) holds a default
    // route that is up and does not reject.
    static bool HasDefaultIpv4Route(std::string_view table);
    static bool HasDefaultIpv6Route(std::string_view table);

private:
    bool Measure() const;
    void Next();  // one measurement, then the next one booked an interval later

    const Options options_;
    std::atomic<bool> reachable_{false};
    Worker worker_;
};

}  // namespace rh::sdk
