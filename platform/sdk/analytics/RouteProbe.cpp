#include "platform/sdk/analytics/RouteProbe.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rh::sdk {

namespace {

constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    return fields;
}

bool Usable(const std::string& interface, const std::string& flagsHex) {
    char* end = nullptr;
    const unsigned long flags = std::strtoul(flagsHex.c_str(), &end, 16);
    if (end == flagsHex.c_str() || *end != '\0') return false;
    return interface != "lo" && (flags & kRouteUp) && !(flags & kRouteReject);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

bool RouteProbe::HasDefaultIpv4Route(std::string_view table) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT, after one heading line.
    std::istringstream in{std::string(table)};
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const auto f = Fields(line);
        if (f.size() >= 8 && f[1] == "00000000" && f[7] == "00000000" && Usable(f[0], f[3])) return true;
    }
    return false;
}

bool RouteProbe::HasDefaultIpv6Route(std::string_view table) {
    // Destination, its prefix length, source, its prefix length, next hop, metric, references, use,
    // flags, interface; no heading.
    std::istringstream in{std::string(table)};
    std::string line;
    while (std::getline(in, line)) {
        const auto f = Fields(line);
        if (f.size() >= 10 && f[0] == std::string(32, '0') && f[1] == "00" && Usable(f[9], f[8])) return true;
    }
    return false;
}

RouteProbe::RouteProbe() : RouteProbe(Options{}) {}

RouteProbe::RouteProbe(Options options) : options_(std::move(options)) {
    reachable_ = Measure();
    worker_.After(options_.interval, [this] { Next(); });
}

RouteProbe::~RouteProbe() { worker_.Stop(); }

bool RouteProbe::Measure() const {
#ifdef __EMSCRIPTEN__
    // A page has no route tables; the browser's own online flag is what a phone's browser reports. The
    // JavaScript inside is no C++ for clang-format to lay out.
    // clang-format off
    return EM_ASM_INT({ return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0; }) != 0;
    // clang-format on
#endif
    return HasDefaultIpv4Route(ReadFile(options_.ipv4Routes)) ||
           HasDefaultIpv6Route(ReadFile(options_.ipv6Routes));
}

void RouteProbe::Next() {
    const bool now = Measure();
    if (reachable_.exchange(now) != now && options_.onChange) options_.onChange(now);
    worker_.After(options_.interval, [this] { Next(); });
}

}  // namespace rh::sdk
