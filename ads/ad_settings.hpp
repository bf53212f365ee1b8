// Advertising settings: the identifiers the ad controller and the native-ad panel hand to the
// networks, and how the simulated networks behave. The app reads them from settings.json;
// the defaults here are the placeholders the game ships with, so a missing or faulty file
// still plays as shipped. Plain data, no engine types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace al {

// The shortest wait before a network asks again for an ad it got no fill for.
inline constexpr double kMinRetrySeconds = 1;

// The identifiers, by the names the ad objects give them.
struct AdIds {
    // Primary network ad units.
    std::string BannerId = "primary-test/banner";
    std::string InterstitiaId = "primary-test/interstitial";  // (sic): the game's own name
    std::string RewardedId = "primary-test/rewarded";
    std::string RewardedInterstitialId = "primary-test/rewarded-interstitial";
    // One test device, sent with every request of the ad controller: 8-4-4-4-12 hexadecimal.
    std::string TestingDeviceId = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    // The secondary network.
    std::string SecondaryGameId = "1234567";
    std::string SecondaryRewardedId = "rewarded";
    bool SecondaryTestMode = true;
    // The native-ad panel.
    std::string AppId = "primary-test-app";
    std::string NativeAdId = "primary-test/native";
};

// What both simulated networks share. Times are game seconds, so a run is repeatable.
struct SimulatedNetworkSettings {
    std::uint64_t seed = 1;                  // seeds the fill decisions
    double latencySeconds = 0.5;             // from a request to its answer (>= 0)
    double fillRate = 1.0;                   // share of requests that get an ad, 0..1
    std::string failureMessage = "No fill";  // the message of a request that gets none
    double autoCloseSeconds = 2.0;           // headless: a full-screen ad closes itself (> 0)
    double adSeconds = 5.0;  // a full-screen ad open this long counts as watched (>= 0)
    // While one of its full-screen ads is up the game holds still (paused with cause "ad") and
    // goes on where it stopped when the ad closes, as an app does on a phone; the primary
    // network only once the app turned on its switch for it. False: the game runs on under
    // the ad.
    bool pausesGame = true;
};

struct PrimaryNetworkSettings {
    SimulatedNetworkSettings network;
    std::string rewardType = "coins";  // what a watched rewarded ad grants
    double rewardAmount = 10;
    int nativeImages = 1;  // image textures of a native ad, 0..8
};

struct SecondaryNetworkSettings {
    SimulatedNetworkSettings network{.seed = 2};
    // Placements the game id serves; the first is the default one. Non-empty, unique.
    std::vector<std::string> placements{"fullscreen", "rewarded"};
    double retrySeconds = 10;  // a placement that got no fill asks again after this (> 0),
                               // and never sooner than kMinRetrySeconds
};

struct AdSettings {
    // The game is for young children: every primary request carries the child-directed
    // flags (ad_controller.hpp) and the secondary network starts with its child-directed
    // metadata; the simulated networks refuse what lacks them while this is on.
    bool childDirected = true;
    AdIds ids;
    PrimaryNetworkSettings primaryNetwork;
    SecondaryNetworkSettings secondaryNetwork;
};

}  // namespace al
