// The simulated networks as a game sees them: answers after the latency with repeatable
// fill decisions, a banner strip at the top, full-screen ads over the scene that take its
// touches, and a headless ad that closes itself while game time runs on.
#include <gtest/gtest.h>

#include "ads/networks/sim_screen.hpp"
#include "app/list_controls.hpp"
#include "app/pause_causes.hpp"
#include "tests/ads/ad_stage.hpp"

namespace al {
namespace {

using test::AdStage;

// Fills of `n` banner loads made at once, in the order they were made.
std::vector<bool> fills(std::uint64_t seed, double rate, int n) {
    AdStage stage;
    stage.settings.primaryNetwork.network.seed = seed;
    stage.settings.primaryNetwork.network.fillRate = rate;
    stage.tw.scene(0, R"({"objects": []})");
    stage.launch(0);
    std::vector<std::unique_ptr<BannerView>> banners;
    std::vector<int> outcome(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        banners.push_back(
            stage.primary().createBanner("unit", BannerSize::Smart, BannerPosition::Top));
        banners.back()->onAdLoaded += [&outcome, i] { outcome[static_cast<std::size_t>(i)] = 1; };
        banners.back()->onAdFailedToLoad +=
            [&outcome, i](const AdError&) { outcome[static_cast<std::size_t>(i)] = 0; };
        banners.back()->loadAd(test::childRequest());
    }
    stage.tw.runFor(1.0);
    std::vector<bool> out;
    for (int o : outcome) {
        EXPECT_NE(o, -1) << "every load is answered";
        out.push_back(o == 1);
    }
    return out;
}

TEST(SimulatedNetworks, FillDecisionsFollowTheRateAndRepeatForASeed) {
    const auto a = fills(7, 0.5, 60), again = fills(7, 0.5, 60), other = fills(8, 0.5, 60);
    EXPECT_EQ(a, again);
    EXPECT_NE(a, other);
    const auto filled = std::count(a.begin(), a.end(), true);
    EXPECT_GT(filled, 15);
    EXPECT_LT(filled, 45);
    for (double rate : {0.0, 1.0}) {
        const auto all = fills(3, rate, 20);
        EXPECT_EQ(std::count(all.begin(), all.end(), rate == 1.0), 20) << "rate " << rate;
    }
}

TEST(SimulatedNetworks, AnswerComesInTheFirstFrameAfterTheLatency) {
    for (double latency : {0.0, 0.25, 1.0}) {
        AdStage stage;
        stage.settings.primaryNetwork.network.latencySeconds = latency;
        stage.tw.scene(0, R"({"objects": []})");
        stage.launch(0);
        stage.tw.runFor(0.1);
        const double asked = stage.tw.world->time();
        double answered = -1;
        auto ad = stage.primary().createInterstitial("unit");
        ad->onAdLoaded += [&] { answered = stage.tw.world->time(); };
        ad->loadAd(test::childRequest());
        stage.tw.runFor(latency + 0.5);
        // Asked mid-frame: answered at the first frame start at or after asked + latency,
        // but never in the frame that asked.
        const double due = std::max(asked + latency, asked + test::TestWorld::kDt);
        EXPECT_NEAR(answered, std::ceil((due - 1e-6) / test::TestWorld::kDt) * test::TestWorld::kDt,
                    1e-6)
            << "latency " << latency;
    }
}

// A placement that never fills asks again no sooner than once a second, however short the
// setting: a millisecond would ask (and log) every frame.
TEST(SimulatedNetworks, RetryWithoutFillWaitsAtLeastASecond) {
    struct Errors final : SecondaryListener {
        void onReady(const std::string&) override {}
        void onError(const std::string&) override { ++count; }
        void onStarted(const std::string&) override {}
        void onFinished(const std::string&, ShowResult) override {}
        int count = 0;
    } errors;
    for (double retry : {0.001, 0.0, 1.0}) {
        AdStage stage;
        stage.settings.secondaryNetwork.network.fillRate = 0;
        stage.settings.secondaryNetwork.network.latencySeconds = 0;
        stage.settings.secondaryNetwork.placements = {"only"};
        stage.settings.secondaryNetwork.retrySeconds = retry;
        stage.tw.scene(0, R"({"objects": []})");
        stage.launch(0);
        errors.count = 0;
        stage.secondary().addListener(errors);
        stage.secondary().setMetaData({.childDirected = true, .nonBehavioral = true});
        stage.secondary().initialize("game", true);
        stage.tw.runFor(3.5);
        EXPECT_GE(errors.count, 3) << "retry " << retry;
        EXPECT_LE(errors.count, 4) << "retry " << retry;
        stage.secondary().removeListener(errors);
    }
}

class NetworkScreenTest : public ::testing::Test {
   protected:
    void SetUp() override {
        stage.tw.scene(0, R"({"objects": [
            {"name": "AdObject", "behaviours": [{"type": "AdController"}]},
            {"name": "Scene", "behaviours": [{"type": "AdCalls", "fields": {"calls": "RequestBannerAd"}}]},
            {"name": "onButton", "sound": {"clip": "click"}},
            {"name": "under", "position": [0, 0, 0], "sprite": {"image": "next", "size": [4, 4]},
             "collider": {}, "button": {"handler": "LoadAllAds", "target": "AdObject"}}
        ]})");
    }
    std::vector<DrawItem> drawn() {
        DrawList list;
        buildDrawList(*stage.tw.world, list);
        return list.items;
    }
    std::size_t presses() { return stage.tw.trace.of("press").size(); }
    // Windowed, so that the primary interstitial stays up until its close button is pressed.
    void showInterstitialUntilClosed() {
        stage.options.headless = false;
        stage.launch(0);
        stage.tw.runFor(1.0);
        stage.controller().ShowInterstitialAd();
        stage.tw.frames(1);
        ASSERT_TRUE(stage.primary().fullScreenShowing());
    }
    AdStage stage;
};

TEST_F(NetworkScreenTest, BannerIsAStripAcrossTheTopOverTheScene) {
    stage.launch(0);
    const std::size_t sceneItems = drawn().size();
    stage.tw.runFor(1.0);
    const auto items = drawn();
    ASSERT_GT(items.size(), sceneItems);
    const DrawItem& strip = items[sceneItems];  // after every item of the scene
    EXPECT_EQ(strip.kind, DrawItem::Kind::Rect);
    EXPECT_NEAR(strip.a, 2 * sim::kHalfWidth, 1e-4) << "the full width of the screen";
    EXPECT_NEAR(strip.ty + strip.d / 2, sim::kHalfHeight, 1e-4) << "its top edge is the screen's";
    EXPECT_NEAR(strip.tx, 0, 1e-6);

    stage.controller().DestroyBannerAd();
    EXPECT_EQ(drawn().size(), sceneItems);
}

TEST_F(NetworkScreenTest, FullScreenAdCoversTheSceneAndTakesItsTouchesUntilClosed) {
    stage.options.headless = false;  // stays until its close button is pressed
    stage.launch(0);
    stage.tw.runFor(1.0);
    stage.controller().ShowInterstitialAd();
    stage.tw.runFor(10.0);
    ASSERT_TRUE(stage.primary().fullScreenShowing()) << "windowed, it waits for the player";

    const auto items = drawn();
    const auto cover = std::find_if(items.begin(), items.end(), [](const DrawItem& d) {
        return d.kind == DrawItem::Kind::Rect && d.a >= 2 * sim::kHalfWidth - 1e-4 &&
               d.d >= 2 * sim::kHalfHeight - 1e-4;
    });
    ASSERT_NE(cover, items.end());
    EXPECT_TRUE(std::any_of(cover, items.end(), [](const DrawItem& d) {
        return d.kind == DrawItem::Kind::Text && d.image == "X";
    })) << "its own close button, drawn over the cover";

    stage.tap({0, 0});  // on the ad, over the scene's button
    stage.tw.frames(2);
    EXPECT_EQ(presses(), 0u) << "the scene never sees a touch on the ad";
    EXPECT_EQ(stage.tw.trace.of("input").back()["object"], "full-screen ad");
    EXPECT_EQ(stage.count("HandleAdLeavingApplication event received"), 1)
        << "a tap on the ad itself";

    stage.tap(sim::closeButtonBox().centre);
    stage.tw.frames(2);
    EXPECT_FALSE(stage.primary().fullScreenShowing());
    EXPECT_EQ(stage.count("HandleAdClosed event received"), 1);
    stage.tap({0, 0});
    stage.tw.frames(2);
    EXPECT_EQ(presses(), 1u) << "the scene has its touches back";
}

// The close button is a target a child's finger finds: as drawn, at least the game's smallest
// target each way, on the screen, and a tap near its edge closes the ad.
TEST_F(NetworkScreenTest, TheCloseButtonIsAtLeastTheSmallestTargetEachWay) {
    showInterstitialUntilClosed();
    const auto items = drawn();
    const auto x = std::find_if(items.begin(), items.end(), [](const DrawItem& d) {
        return d.kind == DrawItem::Kind::Text && d.image == "X";
    });
    ASSERT_NE(x, items.end());
    ASSERT_NE(x, items.begin());
    const DrawItem& button = *(x - 1);  // the button under its X
    ASSERT_EQ(button.kind, DrawItem::Kind::Rect);
    EXPECT_GE(button.a * Camera::kPixelsPerUnit, kMinTargetPixels);
    EXPECT_GE(button.d * Camera::kPixelsPerUnit, kMinTargetPixels);
    EXPECT_LE(button.tx + button.a / 2, sim::kHalfWidth);
    EXPECT_LE(button.ty + button.d / 2, sim::kHalfHeight);

    stage.tap({button.tx - button.a / 2 + 0.05f, button.ty - button.d / 2 + 0.05f});
    stage.tw.frames(2);
    EXPECT_FALSE(stage.primary().fullScreenShowing()) << "its whole drawn area takes the tap";
}

// A finger on the ad when the game goes away, lifted while away (the release is dropped): the
// pause lets go of it, so the ad does not take that finger's next release from the scene.
TEST_F(NetworkScreenTest, APauseLetsGoOfAFingerOnTheAd) {
    showInterstitialUntilClosed();
    InputRouter& input = stage.tw.world->input();
    const Vec2 middle = Camera::worldToScreen({0, 0});
    input.push({PointerOp::Down, middle, 2});
    stage.tw.frames(1);
    PauseControl pause(*stage.tw.world, kPauseAd);
    pause.set(kPauseAway, true);
    input.push({PointerOp::Up, middle, 2});  // while away
    pause.set(kPauseAway, false);
    stage.tap(sim::closeButtonBox().centre);
    stage.tw.frames(2);
    ASSERT_FALSE(stage.primary().fullScreenShowing());

    input.push({PointerOp::Down, middle, 2});  // the same finger, on the scene's button
    input.push({PointerOp::Up, middle, 2});
    stage.tw.frames(1);
    EXPECT_EQ(presses(), 1u);
}

// A finger that went down on one ad's close button and is lifted after that ad has gone and
// the next one is up does not close the next one.
TEST_F(NetworkScreenTest, AFingerHeldFromOneAdDoesNotCloseTheNext) {
    showInterstitialUntilClosed();
    InputRouter& input = stage.tw.world->input();
    const Vec2 close = Camera::worldToScreen(sim::closeButtonBox().centre);
    input.push({PointerOp::Down, close, 1});
    stage.tap(sim::closeButtonBox().centre);  // another finger closes the first ad
    stage.tw.frames(2);
    ASSERT_FALSE(stage.primary().fullScreenShowing());
    stage.controller().ShowInterstitialAd();  // used up: asks for the next one
    stage.tw.runFor(1.0);
    stage.controller().ShowInterstitialAd();
    stage.tw.frames(1);
    ASSERT_TRUE(stage.primary().fullScreenShowing());

    input.push({PointerOp::Up, close, 1});
    stage.tw.frames(2);
    EXPECT_TRUE(stage.primary().fullScreenShowing()) << "the finger belonged to the first ad";
    stage.tap(sim::closeButtonBox().centre);
    stage.tw.frames(2);
    EXPECT_FALSE(stage.primary().fullScreenShowing());
}

TEST_F(NetworkScreenTest, HeadlessFullScreenAdClosesItselfWhileGameTimeRunsOn) {
    stage.settings.primaryNetwork.network.autoCloseSeconds = 1.5;
    stage.launch(0);
    stage.tw.runFor(1.0);
    const double shownAt = stage.tw.world->time();
    stage.controller().ShowInterstitialAd();
    stage.tw.runUntil(shownAt + 1.5 - test::TestWorld::kDt);
    EXPECT_TRUE(stage.primary().fullScreenShowing());
    stage.tw.frames(1);
    EXPECT_FALSE(stage.primary().fullScreenShowing());
    EXPECT_NEAR(stage.tw.world->time(), shownAt + 1.5, 1e-6) << "game time was never held";
    stage.tw.frames(1);
    EXPECT_EQ(stage.count("HandleAdClosed event received"), 1);
}

}  // namespace
}  // namespace al
