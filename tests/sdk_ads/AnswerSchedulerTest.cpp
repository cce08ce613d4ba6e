// The stand-ins' answer scheduler in the window: answers booked while its timer thread waits for an
// earlier one all arrive, in the order they fall due.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdk/consent/AnswerScheduler.h"
#include "tests/sdk_ads/FakeHost.h"

namespace rh::sdk::test {
namespace {

TEST(AnswerScheduler, AnswersBookedWhileTheTimerWaitsArriveInTheOrderTheyFallDue) {
    // The timer thread sleeps until the first answer is due while more are booked behind it; the bookings
    // grow the list it waits on, which must not leave it holding a place in a list that has moved.
    FakeHost host(false);
    std::vector<int> order;
    {
        AnswerScheduler scheduler(host);
        scheduler.After(0.15, [&] { order.push_back(0); });
        for (int i = 1; i <= 40; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            scheduler.After(0.15 + 0.002 * i, [&order, i] { order.push_back(i); });
        }
        ASSERT_TRUE(host.PumpUntil([&] { return order.size() == 41; }, 2000));
    }
    for (int i = 0; i < 41; ++i) EXPECT_EQ(order[i], i);
}

TEST(AnswerScheduler, AnEarlierAnswerBookedLaterIsNotHeldBehindTheOneTheTimerWaitsFor) {
    FakeHost host(false);
    std::vector<int> order;
    AnswerScheduler scheduler(host);
    scheduler.After(5.0, [&] { order.push_back(1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    scheduler.After(0.01, [&] { order.push_back(0); });
    ASSERT_TRUE(host.PumpUntil([&] { return !order.empty(); }, 1000));
    EXPECT_EQ(order, std::vector<int>{0});
}

}  // namespace
}  // namespace rh::sdk::test
