/*
 * Checks how a default route is recognized in the text of Linux's IPv4 and IPv6 routing tables,
 * and how a running probe keeps its answer current. Two tests pass table text straight to the
 * static parsers. The last one points a probe at a file in a temporary directory and rewrites it
 * meanwhile, so the machine's own network plays no part.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/sdk/analytics/RouteProbe.h"
#include "tests/sdk_analytics/FakeHost.h"

namespace rh::sdk {
namespace {

constexpr const char* kIpv4Heading =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

struct RouteCase {
    const char* what;
    std::string table;
    bool reachable;
};

TEST(RouteProbe, Ipv4DefaultRoute) {
    // Flags are hexadecimal bits: 1 is up, 2 is gateway, 200 is reject. So 0003 is usable, 0002 is
    // not up, and 0201 is up but refuses traffic.
    const RouteCase cases[] = {
        {"default route up", "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", true},
        {"only the local network", "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", false},
        {"default route down", "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", false},
        {"default route rejects", "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n", false},
        {"default route on loopback", "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", false},
        {"no routes", "", false},
    };
    for (const RouteCase& c : cases) {
        EXPECT_EQ(RouteProbe::HasDefaultIpv4Route(kIpv4Heading + c.table), c.reachable) << c.what;
    }
}

TEST(RouteProbe, Ipv6DefaultRoute) {
    const std::string zero(32, '0');
    // This table has no heading line. A default route has an all-zero destination with prefix
    // length 00; the second row has both, but carries the reject bit and sits on loopback.
    const RouteCase cases[] = {
        {"default route via gateway",
         zero + " 00 " + zero +
             " 00 fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n",
         true},
        {"unreachable default on loopback",
         zero + " 00 " + zero + " 00 " + zero + " ffffffff 00000001 00000000 00200200       lo\n", false},
        {"only a prefix",
         "fd000000000000000000000000000000 40 " + zero + " 00 " + zero +
             " 00000100 00000001 00000000 00000001 eth0\n",
         false},
    };
    for (const RouteCase& c : cases)
        EXPECT_EQ(RouteProbe::HasDefaultIpv6Route(c.table), c.reachable) << c.what;
}

TEST(RouteProbe, MeasuresAtOnceAndFollowsTheTableOffTheCallersThread) {
    testing::TempDir dir;
    const auto ipv4 = dir.Path() / "route";
    const auto write = [&](const std::string& rows) {
        std::ofstream(ipv4, std::ios::trunc) << kIpv4Heading << rows;
    };
    // Written before the probe exists, because its first measurement must already be there when
    // Reachable is asked right after construction.
    write("");
    RouteProbe::Options options;
    options.ipv4Routes = ipv4;
    // Never created: a missing table counts as no route, which leaves the answer to the IPv4 file
    // alone.
    options.ipv6Routes = dir.Path() / "no-ipv6";
    options.interval = std::chrono::milliseconds(5);
    RouteProbe probe(options);
    EXPECT_FALSE(probe.Reachable());

    write("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!probe.Reachable() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(probe.Reachable());
}

}  // namespace
}  // namespace rh::sdk
