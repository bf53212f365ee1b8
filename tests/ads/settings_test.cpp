// The settings file: the shipped one, a full one, and faulty ones (one message naming the
// file and the field, and every default).
#include "app/settings.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "app/runner.hpp"

namespace al {
namespace {

// Compares field by field against a default-constructed Settings, and three of the tests below
// rest on it. A field added to Settings has to be added here too, or a faulty or shipped file
// could differ from the defaults in that field and still pass.
bool sameAsDefaults(const Settings& s) {
    const Settings d;
    const AdIds &a = s.ads.ids, &b = d.ads.ids;
    const auto &p = s.ads.primaryNetwork, &q = d.ads.primaryNetwork;
    const auto &x = s.ads.secondaryNetwork, &y = d.ads.secondaryNetwork;
    // Covers the part both networks have in common; what belongs to one network alone, such as
    // rewardType or placements, is compared in the return below. Numbers are compared exactly,
    // with no tolerance, so a value in the shipped file must parse to the very number the default
    // holds.
    auto sameNetwork = [](const SimulatedNetworkSettings& m, const SimulatedNetworkSettings& n) {
        return m.seed == n.seed && m.latencySeconds == n.latencySeconds &&
               m.fillRate == n.fillRate && m.failureMessage == n.failureMessage &&
               m.autoCloseSeconds == n.autoCloseSeconds && m.adSeconds == n.adSeconds &&
               m.pausesGame == n.pausesGame;
    };
    return s.storePageUrl == d.storePageUrl && s.parentalGate == d.parentalGate &&
           s.ads.childDirected == d.ads.childDirected && a.BannerId == b.BannerId &&
           a.InterstitiaId == b.InterstitiaId && a.RewardedId == b.RewardedId &&
           a.RewardedInterstitialId == b.RewardedInterstitialId &&
           a.TestingDeviceId == b.TestingDeviceId && a.SecondaryGameId == b.SecondaryGameId &&
           a.SecondaryRewardedId == b.SecondaryRewardedId &&
           a.SecondaryTestMode == b.SecondaryTestMode && a.AppId == b.AppId &&
           a.NativeAdId == b.NativeAdId && sameNetwork(p.network, q.network) &&
           p.rewardType == q.rewardType && p.rewardAmount == q.rewardAmount &&
           p.nativeImages == q.nativeImages && sameNetwork(x.network, y.network) &&
           x.placements == y.placements && x.retrySeconds == y.retrySeconds;
}

// Ties the shipped file to the defaults in the code: changing a value in one of them alone fails
// here.
TEST(Settings, ShippedFileIsReadAndSaysWhatTheDefaultsSay) {
    // Passing true makes a missing file an error instead of a silent fall back to the defaults.
    const SettingsResult r = loadSettings((defaultAssetsDir() / "settings.json").string(), true);
    // Needed beside the comparison below: a file that cannot be read also yields the defaults, so
    // sameAsDefaults alone would pass without the file having been read.
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(sameAsDefaults(r.settings)) << "a faulty file must play as the shipped one";
    const AdIds& ids = r.settings.ads.ids;
    EXPECT_TRUE(std::regex_match(
        ids.TestingDeviceId,
        std::regex("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")))
        << ids.TestingDeviceId;
    // regex_match has to match the whole string, so six or eight digits fail, as does any other
    // character around the seven.
    EXPECT_TRUE(std::regex_match(ids.SecondaryGameId, std::regex("[0-9]{7}")))
        << ids.SecondaryGameId;
    // The comparison with the defaults cannot catch the file and the code being changed together,
    // so the values that matter most are pinned here by themselves.
    EXPECT_TRUE(r.settings.parentalGate) << "ships with the safe value";
    EXPECT_TRUE(r.settings.ads.childDirected) << "ships with the safe value";
    EXPECT_TRUE(r.settings.ads.primaryNetwork.network.pausesGame) << "as on a phone";
    EXPECT_TRUE(r.settings.ads.secondaryNetwork.network.pausesGame) << "as on a phone";
}

// The false values for parentalGate, childDirected and pausesGame are the opposite of the
// defaults, so a field that was skipped would show. The zeros for latencySeconds, adSeconds,
// nativeImages and the secondary fillRate show that zero is accepted there. The unknown top-level
// key somethingLater is tolerated, whereas an unknown key inside primaryNetwork is an error in the
// faulty cases below.
TEST(Settings, EveryFieldIsRead) {
    const SettingsResult r = parseSettings(R"({
        "storePageUrl": "https://example.org/x", "BannerId": "b", "InterstitiaId": "i", "RewardedId": "r",
        "RewardedInterstitialId": "ri", "TestingDeviceId": "d", "SecondaryGameId": "g",
        "SecondaryRewardedId": "sr", "SecondaryTestMode": false, "AppId": "app", "NativeAdId": "n",
        "parentalGate": false, "childDirected": false,
        "somethingLater": {"left": "alone"},
        "primaryNetwork": {"seed": 9, "latencySeconds": 0, "fillRate": 0.25, "failureMessage": "none",
                           "autoCloseSeconds": 3, "adSeconds": 0, "rewardType": "stars", "rewardAmount": 2.5,
                           "nativeImages": 0, "pausesGame": false},
        "secondaryNetwork": {"placements": ["a", "b"], "retrySeconds": 4, "fillRate": 0,
                             "pausesGame": false}
    })",
                                           "s.json");
    // Stops the test here, because any error replaces every field with its default and the checks
    // below would only add noise.
    ASSERT_EQ(r.error, "");
    const Settings& s = r.settings;
    EXPECT_EQ(s.storePageUrl, "https://example.org/x");
    EXPECT_EQ(s.ads.ids.BannerId, "b");
    EXPECT_EQ(s.ads.ids.InterstitiaId, "i");
    EXPECT_EQ(s.ads.ids.RewardedId, "r");
    EXPECT_EQ(s.ads.ids.RewardedInterstitialId, "ri");
    EXPECT_EQ(s.ads.ids.TestingDeviceId, "d");
    EXPECT_EQ(s.ads.ids.SecondaryGameId, "g");
    EXPECT_EQ(s.ads.ids.SecondaryRewardedId, "sr");
    EXPECT_FALSE(s.ads.ids.SecondaryTestMode);
    EXPECT_EQ(s.ads.ids.AppId, "app");
    EXPECT_EQ(s.ads.ids.NativeAdId, "n");
    EXPECT_FALSE(s.parentalGate);
    EXPECT_FALSE(s.ads.childDirected);
    const PrimaryNetworkSettings& p = s.ads.primaryNetwork;
    EXPECT_EQ(p.network.seed, 9u);
    EXPECT_EQ(p.network.latencySeconds, 0);
    // 0.25, like 2.5 below, has an exact binary form, so plain equality is sound.
    EXPECT_EQ(p.network.fillRate, 0.25);
    EXPECT_EQ(p.network.failureMessage, "none");
    EXPECT_EQ(p.network.autoCloseSeconds, 3);
    EXPECT_EQ(p.network.adSeconds, 0);
    EXPECT_EQ(p.rewardType, "stars");
    EXPECT_EQ(p.rewardAmount, 2.5);
    EXPECT_EQ(p.nativeImages, 0);
    EXPECT_FALSE(p.network.pausesGame);
    EXPECT_FALSE(s.ads.secondaryNetwork.network.pausesGame);
    EXPECT_EQ(s.ads.secondaryNetwork.placements, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.ads.secondaryNetwork.retrySeconds, 4);
    EXPECT_EQ(s.ads.secondaryNetwork.network.fillRate, 0);
    // The secondaryNetwork object above gives no seed: an object that names some of its fields
    // leaves the others at their defaults.
    const SecondaryNetworkSettings fresh;
    EXPECT_EQ(s.ads.secondaryNetwork.network.seed, fresh.network.seed) << "left as default";
}

// The text is a std::string because one case is built at run time from 200,000 brackets.
struct BadCase {
    std::string text;
    // Compared as the start of the message, so a case may end after the field's path and leave the
    // wording of the reason open.
    const char* where;  // the field the message must name
};

TEST(Settings, FaultyFieldGivesOneMessageNamingItAndEveryDefault) {
    // The second case pairs a good BannerId with a bad SecondaryTestMode, so the good value must
    // be dropped as well. Array positions count from zero: for ["a", "a"] the message names
    // placements/1, the repeat and not the first use. 1e999 is valid JSON but overflows a double,
    // and 18446744073709551615 is the largest unsigned 64-bit value, which would turn into -1 if
    // it were narrowed to a signed type before the range check.
    const BadCase cases[] = {
        {R"({"BannerId": 5})", "s.json: /BannerId: expected a string"},
        {R"({"BannerId": "ok", "SecondaryTestMode": "yes"})",
         "s.json: /SecondaryTestMode: expected true or false"},
        {R"({"primaryNetwork": {"fillRate": 1.5}})",
         "s.json: /primaryNetwork/fillRate: expected a number from 0 to 1"},
        {R"({"primaryNetwork": {"latencySeconds": -1}})",
         "s.json: /primaryNetwork/latencySeconds:"},
        {R"({"primaryNetwork": {"autoCloseSeconds": 0}})",
         "s.json: /primaryNetwork/autoCloseSeconds:"},
        {R"({"primaryNetwork": {"seed": -3}})", "s.json: /primaryNetwork/seed:"},
        {R"({"primaryNetwork": {"nativeImages": 1.5}})", "s.json: /primaryNetwork/nativeImages:"},
        {R"({"primaryNetwork": {"latency": 1}})",
         "s.json: /primaryNetwork/latency: unknown key \"latency\""},
        {R"({"primaryNetwork": []})", "s.json: /primaryNetwork: expected an object"},
        {R"({"secondaryNetwork": {"placements": []}})", "s.json: /secondaryNetwork/placements:"},
        {R"({"secondaryNetwork": {"placements": ["a", "a"]}})",
         "s.json: /secondaryNetwork/placements/1:"},
        {R"({"secondaryNetwork": {"placements": ["a", ""]}})",
         "s.json: /secondaryNetwork/placements/1:"},
        {R"({"storePageUrl": null})", "s.json: /storePageUrl: expected a string"},
        {R"({"parentalGate": "no"})", "s.json: /parentalGate: expected true or false"},
        {R"({"childDirected": 0})", "s.json: /childDirected: expected true or false"},
        {R"({"secondaryNetwork": {"pausesGame": 1}})",
         "s.json: /secondaryNetwork/pausesGame: expected true or false"},
        {R"([1, 2])", "s.json: /: expected an object"},
        {R"({"BannerId": )", "s.json: not valid JSON"},
        {R"({"primaryNetwork": {"latencySeconds": 1e999}})",
         "s.json: /primaryNetwork/latencySeconds: the number 1e999 is beyond the range of a "
         "double"},
        {R"({"secondaryNetwork": {"retrySeconds": -1e999}})",
         "s.json: /secondaryNetwork/retrySeconds: the number -1e999 is beyond the range of a "
         "double"},
        {"{\"BannerId\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}",
         "s.json: "
         "/BannerId/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/"
         "0/"
         "0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: nested deeper than 64 levels"},
        {R"({"primaryNetwork": {"nativeImages": 18446744073709551615}})",
         "s.json: /primaryNetwork/nativeImages: expected a whole number from 0 to 8"},
    };
    for (const BadCase& c : cases) {
        const SettingsResult r = parseSettings(c.text, "s.json");
        // rfind with position 0 can match at the very start and nowhere else, so 0 means the
        // message begins with the expected text; a mismatch gives npos.
        EXPECT_EQ(r.error.rfind(c.where, 0), 0u) << c.text << "\n  gave: " << r.error;
        EXPECT_NE(r.error.find("using the default settings"), std::string::npos) << c.text;
        EXPECT_TRUE(sameAsDefaults(r.settings)) << c.text;
    }
}

// The second argument tells whether the file was asked for by name; the path is absent in both
// calls, so that flag alone makes the difference.
TEST(Settings, MissingFileMattersOnlyWhenNamed) {
    EXPECT_EQ(loadSettings("/nonexistent/settings.json", false).error, "");
    const SettingsResult named = loadSettings("/nonexistent/settings.json", true);
    // Checks the whole message, unlike the prefix checks above, so rewording it means changing
    // this test.
    EXPECT_EQ(named.error,
              "/nonexistent/settings.json: cannot be read; using the default settings");
    EXPECT_TRUE(sameAsDefaults(named.settings));
}

}  // namespace
}  // namespace al
