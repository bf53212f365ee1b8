// The ad controller over the simulated networks: its start, its single instance, the banner
// and interstitial over a run, the reward rule, and the log line of every network event.
#include <gtest/gtest.h>

#include "ads/networks/sim_screen.hpp"
#include "tests/ads/ad_stage.hpp"

namespace al {
namespace {

using test::adScene;
using test::AdStage;

// Gives each test a fresh stage whose scene 0 holds the controller and asks for a banner in its
// start handler.
class AdControllerTest : public ::testing::Test {
   protected:
    // Only registers the scene and launches nothing, so a test can still change settings or
    // register scene 0 anew before its own launch.
    void SetUp() override { stage.tw.scene(0, adScene("RequestBannerAd", true)); }
    AdStage stage;
};

// Registers scene 0 again without a banner call, so the requests and calls checked below come from
// the controller's own start alone. The ids are set before the launch because that start reads
// them.
TEST_F(AdControllerTest, StartSetsUpBothNetworksAndLoadsFourAdsWithTheTestDevices) {
    stage.settings.ids.TestingDeviceId = "12345678-90ab-cdef-1234-567890abcdef";
    stage.settings.ids.SecondaryGameId = "7654321";
    stage.settings.ids.SecondaryTestMode = false;
    stage.tw.scene(0, adScene("", true));
    stage.launch(0);

    SimulatedPrimaryNetwork& p = stage.primary();
    // Compared as a whole vector, so the order counts too: the simulator entry first, then the
    // configured device.
    const std::vector<std::string> devices{"SIMULATOR", "12345678-90ab-cdef-1234-567890abcdef"};
    EXPECT_TRUE(p.appPauseOnFullScreenAds());
    EXPECT_EQ(p.requestConfiguration().testDeviceIds, devices);
    EXPECT_EQ(stage.secondary().listenerCount(), 1u);
    EXPECT_EQ(stage.secondary().gameId(), "7654321");
    EXPECT_FALSE(stage.secondary().testMode());

    const AdIds& ids = stage.settings.ids;
    // Listed in the order of loading, because the loop below compares request i with entry i.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"banner", ids.BannerId},
        {"interstitial", ids.InterstitiaId},
        {"rewarded", ids.RewardedId},
        {"rewarded interstitial", ids.RewardedInterstitialId}};
    // An ASSERT, since the loop would index past the end of a shorter request list.
    ASSERT_EQ(p.requests().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(p.requests()[i].kind, expected[i].first);
        EXPECT_EQ(p.requests()[i].adUnitId, expected[i].second);
        EXPECT_EQ(p.requests()[i].request.testDevices, devices)
            << "every request names the test devices";
    }
    EXPECT_EQ(stage.calls(),
              (std::vector<std::string>{
                  "start", "LoadAllAds", "RequestBannerAd", "CreateAdRequest",
                  "RequestAndLoadInterstitialAd", "CreateAdRequest", "RequestAndLoadRewardedAd",
                  "CreateAdRequest", "RequestAndLoadRewardedInterstitialAd", "CreateAdRequest"}));

    // The answers come after the latency, each traced before its handler writes its line.
    stage.tw.runUntil(0.5 - test::TestWorld::kDt);
    // One step short of half a second neither the banner nor the interstitial has been answered;
    // the step that reaches 0.5 s brings the answers.
    EXPECT_EQ(stage.count("HandleAdLoaded event received"), 0);
    stage.tw.runUntil(0.5);
    EXPECT_EQ(stage.count("HandleAdLoaded event received"), 2) << "banner and interstitial";
    EXPECT_EQ(stage.count("HandleRewardedAdLoaded event received"), 1);
    // Checked through its field, which stays null until a load has succeeded.
    EXPECT_NE(stage.controller().rewardedInterstitialAd, nullptr);
    EXPECT_TRUE(stage.controller().interstitialAd->isLoaded());
    EXPECT_EQ(p.bannersOnScreen(), 1);

    const auto& events = stage.tw.trace.events;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i]["ev"] == "log" && events[i]["text"] == "HandleAdLoaded event received") {
            // Keeps the index i - 1 below from wrapping round when the log line is the very first
            // event.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(events[i - 1]["ev"], "ad");
            EXPECT_EQ(events[i - 1]["event"], "loaded");
            EXPECT_EQ(events[i - 1]["handler"], "HandleOnAdLoaded");
        }
}

// The controller outlives scene changes, so loading scene 0 again places a second AdObject beside
// the first. The copy has to go without loading ads or adding another listener to the secondary
// network.
TEST_F(AdControllerTest, CopyFromAReloadOfSceneZeroRemovesItselfAndLoadsNothing) {
    stage.tw.scene(1, adScene("RequestBannerAd", false));
    stage.launch(0);
    AdController* first = &stage.controller();
    stage.tw.world->loadScene(1);
    stage.tw.frames(1);
    stage.tw.world->loadScene(0);
    stage.tw.frames(2);

    int controllers = 0;
    // An object marked gone can still be in the list, so it is left out of the count.
    for (const auto& o : stage.tw.world->objects())
        if (o->name == "AdObject" && !o->gone) ++controllers;
    EXPECT_EQ(controllers, 1);
    // One controller left is not enough: it must be the one from the launch, which holds the
    // loaded ads.
    EXPECT_EQ(&stage.controller(), first);
    const auto calls = stage.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "LoadAllAds"), 1) << "once per launch";
    EXPECT_EQ(stage.secondary().listenerCount(), 1u);
    EXPECT_TRUE(stage.tw.errors().empty());
}

// The line of scenes with the ad calls of each scene's start handler, and how many banners
// are alive (and on the screen) once each scene has settled.
struct SceneAds {
    int index;
    // Method names separated by commas, in the order the start handler calls them; an empty string
    // stands for no ad call.
    const char* calls;
    int banners;
};

// Walks the whole line in one run, so each expected count depends on the scenes before it: scene 6
// calls nothing and shows 1 only because scene 15 left its banner up.
TEST_F(AdControllerTest, ExactlyOneBannerAfterEachBannerSceneAndNoneAfterTheFourThatDestroyIt) {
    const SceneAds line[] = {
        {0, "RequestBannerAd", 1},
        {1, "RequestBannerAd", 1},
        {2, "ShowInterstitialAd,DestroyBannerAd", 0},
        {3, "RequestBannerAd", 1},
        {4, "RequestBannerAd", 1},
        {5, "RequestBannerAd", 1},
        {15, "RequestBannerAd", 1},
        {6, "", 1},  // keeps the banner of scene 15
        {7, "ShowSecondaryInterstitial,DestroyBannerAd", 0},
        {8, "RequestBannerAd", 1},
        {9, "RequestBannerAd", 1},
        {10, "RequestBannerAd", 1},
        {11, "DestroyBannerAd,ShowSecondaryInterstitial", 0},
        {2, "ShowInterstitialAd,DestroyBannerAd", 0},
        {12, "RequestBannerAd", 1},
        {13, "RequestBannerAd", 1},
        {14, "ShowSecondaryInterstitial,DestroyBannerAd", 0},
        {0, "RequestBannerAd", 1},  // home again: a second run begins
    };
    // Scene 0 keeps the fixture's version, since registering it here with false would take the
    // controller away. Scene 2 is registered twice with the same calls, which changes nothing.
    for (const SceneAds& s : line)
        if (s.index != 0) stage.tw.scene(s.index, adScene(s.calls, false));
    stage.launch(0);
    for (const SceneAds& s : line) {
        // Compares addresses, not scene numbers: scene 0 stands at both ends of the line, and only
        // the first entry is already loaded by the launch.
        if (&s != &line[0]) stage.tw.world->loadScene(s.index);
        stage.tw.runFor(3.0);  // loads answered, full-screen ads closed by themselves
        // Several banner scenes follow each other, such as 3, 4, 5 and 15, so a request that left
        // the former banner alive would raise this count to 2.
        EXPECT_EQ(stage.primary().liveBanners(), s.banners) << "after scene " << s.index;
        EXPECT_EQ(stage.primary().bannersOnScreen(), s.banners) << "after scene " << s.index;
        EXPECT_FALSE(stage.primary().fullScreenShowing() || stage.secondary().fullScreenShowing())
            << "after scene " << s.index;
    }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(stage.tw.errors().empty()) << stage.tw.errors().front();
}

// Visits scene 2 three times: the first shows the ad from the launch, the second finds it used up
// and requests another, the third shows that one.
TEST_F(AdControllerTest, FirstInterludeShowsTheLaunchInterstitialTheSecondOnlyRequestsOne) {
    stage.tw.scene(2, adScene("ShowInterstitialAd,DestroyBannerAd", false));
    stage.tw.scene(3, adScene("RequestBannerAd", false));
    stage.launch(0);
    stage.tw.runFor(1.0);
    // Counts requests since the launch, whether or not an ad came back, so the launch itself
    // accounts for the first.
    auto interstitialRequests = [&] {
        return std::count_if(stage.primary().requests().begin(), stage.primary().requests().end(),
                             [](const auto& r) { return r.kind == "interstitial"; });
    };

    // First visit: the ad loaded at launch covers the screen, then closes by itself.
    stage.tw.world->loadScene(2);
    stage.tw.frames(1);
    EXPECT_TRUE(stage.primary().fullScreenShowing());
    stage.tw.runFor(3.0);
    EXPECT_EQ(stage.count("HandleAdOpened event received"), 1);
    EXPECT_EQ(stage.count("HandleAdClosed event received"), 1);
    EXPECT_EQ(interstitialRequests(), 1) << "nothing loads after a show";
    EXPECT_FALSE(stage.controller().interstitialAd->isLoaded())
        << "a shown interstitial is used up";

    // Second visit: nothing to show, so it asks for one.
    stage.tw.world->loadScene(3);
    // Scene 3 asks only for a banner, so it does not disturb the interstitial count between the
    // two visits.
    stage.tw.frames(1);
    stage.tw.world->loadScene(2);
    stage.tw.frames(1);
    EXPECT_FALSE(stage.primary().fullScreenShowing());
    stage.tw.runFor(3.0);
    // Still 1: the requested ad loads during these 3 s but does not open by itself.
    EXPECT_EQ(stage.count("HandleAdOpened event received"), 1);
    EXPECT_EQ(interstitialRequests(), 2);
    EXPECT_TRUE(stage.controller().interstitialAd->isLoaded());

    // What that request brought is shown by the next visit.
    stage.tw.world->loadScene(2);
    // Scene 2 is loaded from scene 2 here; its start handler runs again all the same.
    stage.tw.frames(1);
    EXPECT_TRUE(stage.primary().fullScreenShowing());
}

// Follows one pending tag through the possible results of a secondary show: skipped and failed
// leave it, finished pays it out and clears it, and a finish without a tag pays nothing.
TEST_F(AdControllerTest, SecondaryResultsAndTheRewardRule) {
    stage.launch(0);
    stage.tw.runFor(1.0);
    AdController& c = stage.controller();
    // The leading space belongs to the logged line; the line comparisons in later tests show it
    // too.
    const std::string give = " give 100 coins to player";
    const std::string warning = "The ad did not finish due to an error.";

    // Closed early with its own close button: skipped, the tag stays pending.
    c.ShowSecondaryRewarded("100 coins");
    ASSERT_TRUE(stage.secondary().fullScreenShowing());
    stage.tw.frames(1);
    stage.tap(sim::closeButtonBox().centre);
    stage.tw.runFor(0.5);
    EXPECT_FALSE(stage.secondary().fullScreenShowing());
    EXPECT_EQ(stage.count(give), 0);
    EXPECT_EQ(c.reward, "100 coins");

    // A show while another one is up fails: the warning, and the tag still pending.
    c.ShowSecondaryInterstitial();
    // Called in the same frame as the first show, which is therefore still up when this one is
    // refused.
    c.ShowSecondaryInterstitial();
    stage.tw.frames(1);
    EXPECT_EQ(stage.count(warning), 1);
    EXPECT_EQ(c.reward, "100 coins");

    // The first one plays to its end: finished, the reward once, the tag cleared.
    stage.tw.runFor(3.0);
    // The finish of a plain interstitial pays out the tag that the skipped rewarded show left
    // behind: the rule goes by the pending tag, not by the kind of ad that finished.
    EXPECT_EQ(stage.count(give), 1);
    EXPECT_EQ(c.reward, "");

    // A further finish with no tag pending writes nothing.
    c.ShowSecondaryInterstitial();
    stage.tw.runFor(3.0);
    EXPECT_EQ(stage.count(give), 1);
    EXPECT_EQ(stage.count(warning), 1);
    // Each show leaves one event named "finished" whatever its result, so the rewarded show and
    // the three interstitial shows make 4.
    std::size_t finished = 0;
    for (const auto& e : stage.tw.trace.of("ad"))
        if (e.value("event", "") == "finished") ++finished;
    EXPECT_EQ(finished, 4u) << "skipped, failed, finished, finished";
}

TEST_F(AdControllerTest, SecondaryRewardedNotReadyIsLoggedAndSetsNoTag) {
    // Set before the launch, so the placement has had no ad at any time when the show is tried.
    stage.settings.secondaryNetwork.network.fillRate = 0;
    stage.launch(0);
    stage.tw.runFor(1.0);
    stage.controller().ShowSecondaryRewarded("100 coins");
    EXPECT_EQ(stage.count("Secondary rewarded placement is not ready"), 1);
    // The secondary show sets the tag only when it can go ahead; the primary rewarded show, tested
    // further down, leaves its tag set even when it fails.
    EXPECT_EQ(stage.controller().reward, "");
    EXPECT_FALSE(stage.secondary().fullScreenShowing());
}

TEST_F(AdControllerTest, FailedRewardedInterstitialLoadLeavesTheFieldAsItWas) {
    stage.launch(0);
    stage.tw.runFor(1.0);
    AdController& c = stage.controller();
    // Holding a shared pointer keeps the first ad alive, so a later ad cannot take over its
    // address and pass for it in the comparisons.
    const std::shared_ptr<RewardedInterstitialAd> loaded = c.rewardedInterstitialAd;
    ASSERT_NE(loaded, nullptr);

    // Changed on the running network after the launch loads were answered, so only the request
    // below fails.
    stage.primary().setFillRate(0);
    c.RequestAndLoadRewardedInterstitialAd();
    stage.tw.runFor(1.0);
    EXPECT_EQ(c.rewardedInterstitialAd, loaded);
    // The last ad event after the wait must be the failure, handled by the load callback.
    const auto ads = stage.tw.trace.of("ad");
    EXPECT_EQ(ads.back().value("event", ""), "failedToLoad");
    EXPECT_EQ(ads.back().value("handler", ""), "adLoadCallback");

    stage.primary().setFillRate(1);
    c.RequestAndLoadRewardedInterstitialAd();
    stage.tw.runFor(1.0);
    EXPECT_NE(c.rewardedInterstitialAd, loaded) << "a load that succeeds does replace it";
}

// The fill rate of 0 makes all four launch loads fail. The banner and the interstitial write the
// same line, hence 2; the rewarded ad has its own, hence 1; the rewarded interstitial shows its
// failure by a field that stays null.
TEST_F(AdControllerTest, FailedLoadsLogTheNetworksMessageAndAreNotRetried) {
    stage.settings.primaryNetwork.network.fillRate = 0;
    stage.settings.primaryNetwork.network.failureMessage = "Nothing to show";
    stage.tw.scene(0, adScene("", true));
    stage.launch(0);
    // Ten times the half second an answer takes, which leaves room for a retry to show up in the
    // request count.
    stage.tw.runFor(5.0);
    EXPECT_EQ(stage.count("HandleFailedToReceiveAd event received with message: Nothing to show"),
              2);
    EXPECT_EQ(
        stage.count("HandleRewardedAdFailedToLoad event received with message: Nothing to show"),
        1);
    EXPECT_EQ(stage.primary().requests().size(), 4u) << "no load is retried";
    EXPECT_EQ(stage.controller().rewardedInterstitialAd, nullptr);
}

TEST_F(AdControllerTest, RewardedAdEventsInOrderAndAUsedUpAdFailsToShow) {
    stage.launch(0);
    stage.tw.runFor(1.0);
    // Marks the end of the launch's own log lines, so that the comparison covers just the two
    // shows.
    const std::size_t before = stage.lines().size();
    stage.controller().ShowRewardedAd("100 coins");
    stage.tw.runFor(3.0);  // closes by itself: watched
    stage.controller().ShowRewardedAd("100 coins");
    stage.tw.runFor(0.5);
    // Two different amounts appear: 100 coins is the tag passed to the show, 10 coins is what the
    // network reports as its reward. The tag's line comes first.
    EXPECT_EQ(stage.linesFrom(before),
              (std::vector<std::string>{
                  "HandleRewardedAdOpening event received",
                  " give 100 coins to player",
                  "HandleRewardedAdRewarded event received for 10 coins",
                  "HandleRewardedAdClosed event received",
                  "HandleRewardedAdFailedToShow event received with message: The ad is not "
                  "ready to be shown.",
              }));
    // The first show's reward had cleared the tag; the second show set it again before it failed.
    EXPECT_EQ(stage.controller().reward, "100 coins") << "set by the second show, no reward came";
}

TEST_F(AdControllerTest, RewardedInterstitialKeepsReportingWhileItsSuccessorLoads) {
    // A fraction that differs from the 10 coins seen above, and one a double holds exactly, so the
    // equality check below is sound.
    stage.settings.primaryNetwork.rewardAmount = 2.5;
    stage.launch(0);
    stage.tw.runFor(1.0);
    const std::size_t before = stage.lines().size();
    AdController& c = stage.controller();
    // Keeps the shown ad alive for the comparison after the controller's field has moved on to its
    // successor.
    const auto shown = c.rewardedInterstitialAd;
    c.ShowRewardedInterstitialAd("100 coins");
    stage.tw.runFor(3.0);
    EXPECT_NE(c.rewardedInterstitialAd, shown) << "the request after the show brought a new one";
    EXPECT_EQ(stage.linesFrom(before), (std::vector<std::string>{
                                           "Rewarded interstitial ad has presented.",
                                           " give 100 coins to player",
                                           "Rewarded interstitial ad has received a paid event.",
                                           "Rewarded interstitial ad has dismissed presentation.",
                                       }));
    // Stays false when no reward callback is traced; with several, the last one would decide.
    bool rewardTraced = false;
    for (const auto& e : stage.tw.trace.of("ad"))
        if (e.value("handler", "") == "userEarnedRewardCallback") rewardTraced = e["amount"] == 2.5;
    EXPECT_TRUE(rewardTraced);
}

TEST_F(AdControllerTest, TapOnTheBannerReportsOpenedLeavingAndClosed) {
    stage.launch(0);
    stage.tw.runFor(1.0);
    stage.tap(sim::bannerBox().centre);
    stage.tw.runFor(0.2);
    const auto all = stage.lines();
    // Guards the end() - 3 below, which needs at least three lines.
    ASSERT_GE(all.size(), 3u);
    // Only the tail is compared, because the launch loads have written lines of their own before
    // the tap.
    EXPECT_EQ(std::vector<std::string>(all.end() - 3, all.end()),
              (std::vector<std::string>{"HandleAdOpened event received",
                                        "HandleAdLeavingApplication event received",
                                        "HandleAdClosed event received"}));
}

// Goes through three cases in turn: the primary has an ad, only the secondary has one, and neither
// has one.
TEST_F(AdControllerTest, PrimaryFirstFallsBackToTheSecondaryAndAsksForAnInterstitial) {
    stage.launch(0);
    stage.tw.runFor(1.0);
    AdController& c = stage.controller();
    c.ShowInterstitialPrimaryFirst();
    EXPECT_EQ(stage.count("interstitial loaded"), 1);
    EXPECT_TRUE(stage.primary().fullScreenShowing());
    stage.tw.runFor(3.0);
    c.ShowInterstitialPrimaryFirst();  // used up: the secondary placement, and a new request
    EXPECT_TRUE(stage.secondary().fullScreenShowing());
    // The latest traced call is the building of a request, so the fallback has also asked the
    // primary for a new interstitial.
    EXPECT_EQ(stage.calls().back(), "CreateAdRequest");
    stage.tw.runFor(3.0);
    // Leaves the ad that is already loaded usable, so one more show is needed to empty the
    // placement.
    stage.secondary().setFillRate(0);
    c.ShowSecondaryInterstitial();  // uses the placement up; it cannot load again
    stage.tw.runFor(3.0);
    stage.primary().setFillRate(0);
    // Drops the interstitial that the fallback's request brought in; with the fill rate at 0 no
    // other can take its place.
    c.DestroyInterstitialAd();
    c.ShowInterstitialPrimaryFirst();
    // Counted over the whole run, so the earlier fallback, which found the secondary ready, must
    // not have written this line.
    EXPECT_EQ(stage.count("interstitial not loaded"), 1);
}

// Covers two setups that lack something: a scene that calls for a banner with no controller in the
// run, and a controller whose start finds no network. Each has to end in exactly one recorded
// error.
TEST_F(AdControllerTest, WithoutAControllerOrNetworksTheCallFailsByTheFailureRule) {
    stage.tw.scene(0, adScene("", false));
    stage.tw.scene(3, adScene("RequestBannerAd", false));
    // Starts straight in scene 3, so its start handler makes the call with no earlier scene that
    // could have brought a controller.
    stage.launch(3);
    // An ASSERT, because the next check reads element 0.
    ASSERT_EQ(stage.tw.errors().size(), 1u);
    EXPECT_NE(stage.tw.errors()[0].find("no AdController"), std::string::npos)
        << stage.tw.errors()[0];

    AdStage bare;  // a controller, but no networks installed
    bare.tw.scene(0, adScene("", true));
    // Launches through the inner test world instead of AdStage's own launch, which the other tests
    // use. The scene makes no ad call, so the error comes from the controller's start.
    bare.tw.launch(0);
    ASSERT_EQ(bare.tw.errors().size(), 1u);
    EXPECT_NE(bare.tw.errors()[0].find("no primary ad network"), std::string::npos)
        << bare.tw.errors()[0];
}

}  // namespace
}  // namespace al
