#pragma once
// Application services: quit, outside links, internet reachability, the screen's sleep time-out.
#include <functional>
#include <string>

namespace rh {

class Engine;

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class AppServices {
public:
    explicit AppServices(Engine& engine) : engine_(engine) {}
    void Quit();
    // Shows a 'U' transcript line; the desktop client also hands the link to the system.
    void OpenURL(const std::string& url);
    std::function<void(const std::string&)> urlOpener;

    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    int sleepTimeout = -2;  // -1 never sleep, -2 the system setting, otherwise seconds

private:
    Engine& engine_;
};

namespace SleepTimeout {
constexpr int NeverSleep = -1;
constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

struct Application {
    static void Quit();
    static void OpenURL(const std::string& url);
    static NetworkReachability internetReachability();
    static void SetSleepTimeout(int value);
    static int sleepTimeout();
};

}  // namespace rh
