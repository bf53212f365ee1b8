// Child-directed advertising: every request to the primary network (the ad controller's and
// the native-ad panel's) carries the child-directed flags, the secondary network starts with
// its child-directed metadata, both show in the trace; the simulated networks refuse what
// lacks them, so a regression fails its loads. With `childDirected` off the requests are
// plain ones and nothing is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ads/ad_stage.hpp"

namespace al {
namespace {

using test::AdStage;

// The ad controller and a native-ad panel waiting to be filled.
const char* kScene = R"({"objects": [
    {"name": "AdObject", "behaviours": [{"type": "AdController"}]},
    {"name": "AdPanel", "behaviours": [{"type": "NativeAdPanel", "fields": {
        "NativePanelChild": "NativePanel", "adIcon": "icon", "BodyImage": "body",
        "adChoices": "choices", "adHeadline": "headline", "adAdvertiser": "advertiser",
        "adCallToAction": "cta"}}]},
    {"name": "NativePanel", "active": false},
    {"name": "icon", "parent": "NativePanel", "imageView": {}},
    {"name": "body", "parent": "NativePanel", "imageView": {}},
    {"name": "choices", "parent": "NativePanel", "imageView": {}},
    {"name": "headline", "parent": "NativePanel", "text": {}},
    {"name": "advertiser", "parent": "NativePanel", "text": {}},
    {"name": "cta", "parent": "NativePanel", "text": {}}
]})";

// All four fields must hold together; one missing flag makes the result false. The rating must be
// exactly "G", so "PG" or an empty string does not count.
bool tagged(const AdRequest& r) {
    return r.tagForChildDirectedTreatment && r.tagForUnderAgeOfConsent &&
           r.maxAdContentRating == "G" && r.nonPersonalizedAds;
}
// Not the negation of tagged(): a request with only some of the flags fails both. A half-tagged
// request is therefore caught whichever way the setting stands.
bool plain(const AdRequest& r) {
    return !r.tagForChildDirectedTreatment && !r.tagForUnderAgeOfConsent &&
           r.maxAdContentRating.empty() && !r.nonPersonalizedAds;
}

// Each pass builds a fresh stage, so the requests and trace entries counted below belong to one
// setting only.
TEST(ChildDirectedAds, EveryRequestCarriesTheFlagsOrNoneWhenTheSettingIsOff) {
    for (bool childDirected : {true, false}) {
        SCOPED_TRACE(childDirected ? "childDirected" : "not childDirected");
        AdStage stage;
        // Has to be set before launch(), which builds the networks from the settings when there is
        // no world yet.
        stage.settings.childDirected = childDirected;
        stage.tw.scene(0, kScene);
        stage.launch(0);
        // Long enough for the panel's first request, half a second in, to be made and answered. A
        // panel left unfilled would ask again two seconds later, and the count of five below would
        // no longer hold.
        stage.tw.runFor(3.0);

        // 1. What the primary network was asked: the controller's four loads and the panel's.
        const auto& requests = stage.primary().requests();
        // Fatal on a wrong count, because back() on an empty list would be undefined behaviour.
        ASSERT_EQ(requests.size(), 5u);
        // The panel waits half a second before it asks, so its request comes after those the
        // controller makes when it starts.
        EXPECT_EQ(requests.back().kind, "native");
        for (const auto& r : requests) {
            SCOPED_TRACE(r.kind);
            EXPECT_TRUE(childDirected ? tagged(r.request) : plain(r.request));
        }
        // 2. The same in the trace of the calls that made them.
        int traced = 0;
        // value() with a default lets entries that have no "call" key, such as the event entries,
        // pass through the filter instead of failing on a missing key.
        for (const auto& e : stage.tw.trace.of("ad")) {
            if (e.value("call", "") != "CreateAdRequest" && e.value("call", "") != "AdRequestBuild")
                continue;
            // Counted because a loop that matched nothing would pass without checking anything.
            // The total must equal the number of requests the network recorded.
            ++traced;
            EXPECT_EQ(e["childDirected"], childDirected);
            EXPECT_EQ(e["underAgeOfConsent"], childDirected);
            EXPECT_EQ(e["maxAdContentRating"], childDirected ? "G" : "");
            EXPECT_EQ(e["nonPersonalizedAds"], childDirected);
        }
        EXPECT_EQ(traced, 5);
        // 3. The secondary network was told before it started, and says so in the trace.
        EXPECT_EQ(stage.secondary().metaData().childDirected, childDirected);
        EXPECT_EQ(stage.secondary().metaData().nonBehavioral, childDirected);
        // The start entry must be the very first one under "ad". It is copied, so it stays valid
        // even if of() hands back a temporary list.
        const auto start = stage.tw.trace.of("ad").front();
        EXPECT_EQ(start["call"], "start");
        EXPECT_EQ(start["secondaryChildDirected"], childDirected);
        EXPECT_EQ(start["secondaryNonBehavioral"], childDirected);
        // 4. Nothing was refused: every ad loaded.
        for (const auto& e : stage.tw.trace.of("ad"))
            EXPECT_NE(e.value("event", ""), "failedToLoad") << e.dump();
        EXPECT_TRUE(stage.secondary().isReady());
        EXPECT_TRUE(stage.tw.errors().empty());
    }
}

// Every case starts from a fully tagged request, and its strip function takes something away. With
// the setting on, the load must fail and name what is missing; with it off, the same request must
// load.
TEST(ChildDirectedAds, ThePrimaryNetworkRefusesARequestThatLacksAFlag) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing. A
        // null `lacks` marks the case in which nothing is missing and the load succeeds either
        // way.
        void (*strip)(AdRequest&);
        const char* lacks;  // what the message names
    } cases[] = {
        {"child-directed", [](AdRequest& r) { r.tagForChildDirectedTreatment = false; },
         "lacks the child-directed treatment tag."},
        {"under age", [](AdRequest& r) { r.tagForUnderAgeOfConsent = false; },
         "lacks the under-age-of-consent tag."},
        {"rated PG", [](AdRequest& r) { r.maxAdContentRating = "PG"; },
         "lacks the maximum content rating \"G\"."},
        {"personalised", [](AdRequest& r) { r.nonPersonalizedAds = false; },
         "lacks the request for non-personalised ads."},
        {"plain", [](AdRequest& r) { r = {}; },
         "lacks the child-directed treatment tag, the under-age-of-consent tag, the maximum "
         "content rating \"G\", the request for non-personalised ads."},
        {"nothing missing", [](AdRequest&) {}, nullptr},
    };
    for (const Case& c : cases)
        for (bool required : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (required ? ", required" : ", not required"));
            AdStage stage;
            stage.settings.childDirected = required;
            stage.tw.scene(0, R"({"objects": []})");
            stage.launch(0);
            AdRequest request = test::childRequest();
            c.strip(request);
            std::string failure;
            bool loaded = false;
            // Created after `failure` and `loaded`, so it is destroyed before the variables its
            // handlers refer to. The handlers are attached before loadAd() so that no answer can
            // be missed.
            auto ad = stage.primary().createInterstitial("unit");
            ad->onAdLoaded += [&] { loaded = true; };
            ad->onAdFailedToLoad += [&](const AdError& e) { failure = e.message; };
            ad->loadAd(request);
            stage.tw.runFor(1.0);
            // Refusal needs both conditions. For example, "rated PG" is refused when the flags are
            // required and loads when they are not, while "nothing missing" loads in both passes.
            const bool refused = required && c.lacks != nullptr;
            EXPECT_EQ(loaded, !refused);
            if (refused) {
                // rfind() with position 0 only matches at the start, so this is a prefix test. The
                // missing flags may stand anywhere in the rest of the message.
                EXPECT_EQ(
                    failure.rfind("Request refused: the app is registered as child-directed", 0),
                    0u)
                    << failure;
                EXPECT_NE(failure.find(c.lacks), std::string::npos) << failure;
            }
        }
}

// Records what the secondary network tells its listeners.
struct Listener : SecondaryListener {
    // Keeps every message in order, so that the test can check both the wording and how often the
    // network complained.
    std::vector<std::string> errors;
    int ready = 0;
    void onReady(const std::string&) override { ++ready; }
    void onError(const std::string& message) override { errors.push_back(message); }
    void onStarted(const std::string&) override {}
    void onFinished(const std::string&, ShowResult) override {}
};

// The scene is empty, so there is no ad controller to start the network; the test itself sets the
// metadata and initialises it.
TEST(ChildDirectedAds, TheSecondaryNetworkRefusesToLoadWithoutTheMetadata) {
    struct Case {
        const char* name;
        SecondaryMetaData metaData;
        const char* lacks;
    } cases[] = {
        {"none", {}, "without the child-directed flag and the no-behavioural-targeting flag"},
        {"targeted", {.childDirected = true}, "without the no-behavioural-targeting flag"},
        {"both", {.childDirected = true, .nonBehavioral = true}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdStage stage;
        stage.tw.scene(0, R"({"objects": []})");
        stage.launch(0);
        Listener listener;
        SimulatedSecondaryNetwork& net = stage.secondary();
        // Registered before initialize(), so that errors from the first load attempts are recorded
        // too.
        net.addListener(listener);
        // The metadata has to be in place before initialize(), since the loads that follow are
        // judged by it.
        net.setMetaData(c.metaData);
        net.initialize("1234567", true);
        stage.tw.runFor(30.0);  // past any retry
        // The listener is declared after the stage and so is destroyed before it. Removing it here
        // keeps the network from calling an object that has gone.
        net.removeListener(listener);
        // Null means the metadata is complete: no error may have come, and the refusal checks
        // below do not apply.
        if (c.lacks == nullptr) {
            EXPECT_TRUE(listener.errors.empty());
            EXPECT_TRUE(net.isReady());
            continue;
        }
        EXPECT_FALSE(net.isReady());
        EXPECT_EQ(listener.ready, 0);
        // Fatal, because errors[0] is read next. Two errors after thirty seconds means one for
        // each default placement; a retry would have added more.
        ASSERT_EQ(listener.errors.size(), 2u) << "each placement once, never asked again";
        EXPECT_NE(listener.errors[0].find(c.lacks), std::string::npos) << listener.errors[0];
    }
}

}  // namespace
}  // namespace al
