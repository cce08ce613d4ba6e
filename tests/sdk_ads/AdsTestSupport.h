#pragma once
// What the ads stand-in's tests share: a fake host with the stand-in running on it, and small loaders.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/sdk/ads/AdsSdk.h"
#include "platform/sdk/ads/AppOpenAd.h"
#include "platform/sdk/ads/BannerView.h"
#include "platform/sdk/ads/InterstitialAd.h"
#include "platform/sdk/ads/MobileAds.h"
#include "platform/sdk/ads/OrvelAds.h"
#include "platform/sdk/ads/RewardedAd.h"
#include "tests/sdk_ads/FakeHost.h"

namespace rh::sdk::test {

inline const std::string kInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
inline const std::string kRewardedUnit = "ca-app-pub-3940256099942544/5224354917";
inline const std::string kAppOpenUnit = "ca-app-pub-3940256099942544/3419835294";
inline const std::string kBannerUnit = "ca-app-pub-3940256099942544/6300978111";

template <typename Ad>
struct Loaded {
    bool answered = false;
    std::shared_ptr<Ad> ad;
    std::optional<LoadAdError> error;
};

// Starts a load whose answer lands in the returned record.
template <typename Ad>
std::shared_ptr<Loaded<Ad>> StartLoad(const std::string& unit) {
    auto out = std::make_shared<Loaded<Ad>>();
    Ad::Load(unit, AdRequest{}, [out](std::shared_ptr<Ad> ad, std::optional<LoadAdError> error) {
        EXPECT_FALSE(out->answered) << "a load answered twice";
        EXPECT_NE(ad == nullptr, !error.has_value()) << "an ad or an error, never both";
        out->answered = true;
        out->ad = std::move(ad);
        out->error = std::move(error);
    });
    return out;
}

class AdsTest : public ::testing::Test {
protected:
    explicit AdsTest(bool headless = true) : host(headless), ads(host) {}

    // Loads an ad of this kind and returns it once it has filled.
    template <typename Ad>
    std::shared_ptr<Ad> Load(const std::string& unit) {
        auto loaded = StartLoad<Ad>(unit);
        EXPECT_TRUE(host.PumpUntil([&] { return loaded->answered; }));
        EXPECT_TRUE(loaded->ad) << (loaded->error ? loaded->error->ToString() : "no answer");
        return loaded->ad;
    }
    void Say(const std::string& line) { Drive(ads, line); }

    FakeHost host;
    AdsSdk ads;
};

}  // namespace rh::sdk::test
