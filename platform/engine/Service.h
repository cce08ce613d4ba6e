#pragma once
// Game-wide services that live beside the engine for the whole run: the physics world, the SDK
// stand-ins, the haptics output. Each layer registers its own (RH_SERVICE) and the application creates
// them all, in order, when it starts, so no layer has to edit the application to join it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rh {

class Host;

// Script commands a service adds to the scripted driver ("ads ...", "remote ...", "net ...").
class CommandTable {
public:
    using Handler = std::function<bool(const std::vector<std::string>& args, std::string& error)>;
    virtual ~CommandTable() = default;
    virtual void AddCommand(const std::string& word, Handler handler) = 0;
};

class Service {
public:
    virtual ~Service() = default;
    virtual void AddCommands(CommandTable&) {}
};

struct ServiceInfo {
    std::string name;
    int order = 0;  // lower first; destroyed in reverse
    std::function<std::unique_ptr<Service>(Host&)> create;
};

void RegisterService(ServiceInfo info);
// Every registered service, sorted by order then name.
std::vector<ServiceInfo> RegisteredServices();

// Creates the registered services for one host and owns them.
class ServiceSet {
public:
    explicit ServiceSet(Host& host);
    ~ServiceSet();
    void AddCommands(CommandTable& table);
    template <class T>
    T* Find() const {
        for (auto& s : services_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<Service>> services_;
};

#define RH_SERVICE_CAT2(a, b) a##b
#define RH_SERVICE_CAT(a, b) RH_SERVICE_CAT2(a, b)
// RH_SERVICE("physics", 10, [](rh::Host& h) { return std::make_unique<PhysicsService>(h); });
#define RH_SERVICE(name, order, factory)                                      \
    static const bool RH_SERVICE_CAT(rh_service_registered_, __LINE__) = [] { \
        ::rh::RegisterService(::rh::ServiceInfo{name, order, factory});       \
        return true;                                                          \
    }()

}  // namespace rh
