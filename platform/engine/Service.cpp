/*
 * Gathers service factories in one process-wide table as registrations arrive, then builds the
 * services in sorted order for a host and tears them down in reverse.
 */
#include "platform/engine/Service.h"

#include <algorithm>

namespace rh {

namespace {
// Built on first use, so static initialisers in other files can register in whatever order they
// run.
std::vector<ServiceInfo>& Table() {
    static std::vector<ServiceInfo> table;
    return table;
}
}  // namespace

void RegisterService(ServiceInfo info) { Table().push_back(std::move(info)); }

std::vector<ServiceInfo> RegisteredServices() {
    auto all = Table();
    std::stable_sort(all.begin(), all.end(), [](const ServiceInfo& a, const ServiceInfo& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return all;
}

ServiceSet::ServiceSet(Host& host) {
    for (auto& info : RegisteredServices())
        if (auto s = info.create(host)) services_.push_back(std::move(s));
}

// Popping from the back fixes the reverse order, which std::vector's own destructor does not
// promise.
ServiceSet::~ServiceSet() {
    while (!services_.empty()) services_.pop_back();
}

void ServiceSet::AddCommands(CommandTable& table) {
    for (auto& s : services_) s->AddCommands(table);
}

}  // namespace rh
