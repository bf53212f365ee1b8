// The native-ad panel over the simulated primary network: when it asks, what it shows, and
// what a failure leaves on the screen.
#include <gtest/gtest.h>

#include "tests/ads/ad_stage.hpp"

namespace al {
namespace {

using test::AdStage;

// A panel whose child starts active or not; the views are children of the panel child, so
// they are inactive with it. The body view shows a placeholder swatch from the scene data.
std::string panelScene(bool childActive) {
    // NativeAdPanel sits on AdPanel, outside the NativePanel object it shows and hides, so it can
    // go on asking while that object is inactive. Its fields refer to the other objects by name,
    // so a renamed view has to change in both places. Only body has a colour, hence a texture,
    // before an ad arrives; icon and choices start without one.
    return R"({"objects": [
        {"name": "AdPanel", "behaviours": [{"type": "NativeAdPanel", "fields": {
            "NativePanelChild": "NativePanel", "adIcon": "icon", "BodyImage": "body",
            "adChoices": "choices", "adHeadline": "headline", "adAdvertiser": "advertiser",
            "adCallToAction": "cta"}}]},
        {"name": "NativePanel", "active": )" +
           std::string(childActive ? "true" : "false") +
           R"(, "imageView": {"size": [8, 4], "colour": [1, 1, 1, 1]}},
        {"name": "icon", "parent": "NativePanel", "imageView": {"size": [1, 1], "order": 1}},
        {"name": "body", "parent": "NativePanel", "imageView": {"size": [4, 2], "order": 1, "colour": [0.5, 0.5, 0.5, 1]}},
        {"name": "choices", "parent": "NativePanel", "imageView": {"size": [0.3, 0.3], "order": 1}},
        {"name": "headline", "parent": "NativePanel", "text": {"value": "", "order": 1}},
        {"name": "advertiser", "parent": "NativePanel", "text": {"value": "", "order": 1}},
        {"name": "cta", "parent": "NativePanel", "text": {"value": "", "order": 1}}
    ]})";
}

// gtest builds a new fixture for each test, so settings, world and log start afresh. A test
// changes the settings and adds its scene first and then launches, since launch() creates the
// networks from the settings when there is no world yet.
class NativeAdPanelTest : public ::testing::Test {
   protected:
    // Searches the world's whole object list, which still holds inactive objects, so a hidden
    // panel can be looked up too. It needs a launched world, and an unknown name throws, which
    // fails the test instead of handing back a null.
    SceneObject& object(const std::string& name) {
        for (const auto& o : stage.tw.world->objects())
            if (o->name == name) return *o;
        throw std::runtime_error("no " + name);
    }
    // Lists when native ads were asked for, in request order; requests of other kinds are left
    // out.
    std::vector<double> nativeRequestTimes() {
        std::vector<double> out;
        for (const auto& r : stage.primary().requests())
            if (r.kind == "native") out.push_back(r.atSeconds);
        return out;
    }
    AdStage stage;
};

TEST_F(NativeAdPanelTest, PanelActiveInTheSceneDataNeverAsks) {
    stage.tw.scene(0, panelScene(true));
    stage.launch(0);
    // Ten seconds would cover five calls of a repeat at 0.5, 2.5, 4.5, 6.5 and 8.5 s, so an empty
    // list is no matter of stopping too early.
    stage.tw.runFor(10.0);
    EXPECT_EQ(stage.primary().appId(), stage.settings.ids.AppId)
        << "the app id is handed over all the same";
    EXPECT_TRUE(nativeRequestTimes().empty());
    const auto calls = stage.calls();
    // The trace records the call itself, not the request, so this also rules out a call that ran
    // and returned without asking.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Requestnative"), 0)
        << "no repeating call at all";
    EXPECT_TRUE(stage.tw.errors().empty());
}

TEST_F(NativeAdPanelTest, AsksFromHalfASecondShowsTheAdAndRegistersItsViews) {
    stage.tw.scene(0, panelScene(false));
    stage.launch(0);
    stage.tw.runFor(5.0);
    ASSERT_EQ(nativeRequestTimes().size(), 1u)
        << "once shown, the repeating call finds the panel active";
    EXPECT_NEAR(nativeRequestTimes()[0], 0.5, 1e-6);
    EXPECT_TRUE(stage.primary().requests().back().request.testDevices.empty()) << "a plain request";
    const auto calls = stage.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Requestnative"), 3)
        << "at 0.5, 2.5 and 4.5 s";

    EXPECT_TRUE(object("NativePanel").active);
    NativeAdPanel& panel = *NativeAdPanel::Instance(*stage.tw.world);
    // An ASSERT leaves the test here, so the dereference below is not reached with a null ad.
    ASSERT_NE(panel.adNative, nullptr);
    NativeAd& ad = *panel.adNative;
    EXPECT_EQ(object("icon").imageView->texture, ad.iconTexture());
    EXPECT_EQ(object("choices").imageView->texture, ad.adChoicesLogoTexture());
    EXPECT_EQ(object("body").imageView->texture, ad.imageTextures().at(0));
    EXPECT_EQ(object("headline").label->text, ad.headlineText());
    EXPECT_EQ(object("advertiser").label->text, ad.advertiserText());
    EXPECT_EQ(object("cta").label->text, ad.callToActionText());

    // Casting to a reference throws if the ad is not the simulated one, so a wrong type fails the
    // test at once.
    const auto& registered = dynamic_cast<SimulatedNativeAd&>(ad).registrations();
    std::vector<std::pair<std::string, std::string>> got;
    // Registrations hold object ids; turning them into names lets the list be compared with the
    // scene text.
    for (const auto& [part, id] : registered)
        got.emplace_back(part, stage.tw.world->object(id)->name);
    // Comparing vectors checks the order as well as the pairs: the image comes first and the
    // advertiser last.
    EXPECT_EQ(got,
              (std::vector<std::pair<std::string, std::string>>{{"image", "body"},
                                                                {"icon", "icon"},
                                                                {"adChoices", "choices"},
                                                                {"headline", "headline"},
                                                                {"callToAction", "cta"},
                                                                {"advertiser", "advertiser"}}));

    // The panel's views are drawn: the icon swatch among the draw list's rectangles.
    DrawList list;
    buildDrawList(*stage.tw.world, list);
    const Color icon = ad.iconTexture().colour;
    // The match is exact, without a tolerance, so the icon's red, green and blue must reach the
    // draw list unchanged.
    EXPECT_TRUE(std::any_of(list.items.begin(), list.items.end(), [&](const DrawItem& d) {
        return d.kind == DrawItem::Kind::Rect && d.r == icon.r && d.g == icon.g && d.bl == icon.b;
    }));
}

TEST_F(NativeAdPanelTest, AdWithoutImagesLeavesTheBodyImageAsItWas) {
    stage.settings.primaryNetwork.nativeImages = 0;
    stage.tw.scene(0, panelScene(false));
    stage.launch(0);
    // Copied after launch but before the first request at 0.5 s, so it holds the placeholder from
    // the scene data.
    const std::optional<Texture> before = object("body").imageView->texture;
    stage.tw.runFor(2.0);
    ASSERT_TRUE(object("NativePanel").active);
    EXPECT_EQ(object("body").imageView->texture, before);
    // Without this the equality above would also pass if the body had no texture before or after.
    EXPECT_TRUE(before.has_value());
    for (const auto& [part, id] :
         dynamic_cast<SimulatedNativeAd&>(*NativeAdPanel::Instance(*stage.tw.world)->adNative)
             .registrations())
        EXPECT_NE(part, "image");
}

TEST_F(NativeAdPanelTest,
       FailureShowsItsTextHidesThePanelAndTheNextRequestFollowsWithinTwoSeconds) {
    stage.settings.primaryNetwork.network.fillRate = 0;
    stage.tw.scene(0, panelScene(false));
    stage.launch(0);
    stage.tw.runUntil(1.0);  // the request of 0.5 s is answered
    const std::string failure = "Native ad failed to load: No fill";
    EXPECT_EQ(stage.count(failure), 1);
    EXPECT_EQ(object("headline").label->text, failure);
    EXPECT_FALSE(object("NativePanel").active);

    // The network already exists, so the rate is changed on it directly and not through the
    // settings.
    stage.primary().setFillRate(1);
    stage.tw.runUntil(3.0);
    const auto times = nativeRequestTimes();
    ASSERT_EQ(times.size(), 2u);
    // The run stood at 1.0 s when the failure was checked; a repeat at 2.5 s gives 1.5, inside the
    // limit of 2.
    EXPECT_LE(times[1] - 1.0, 2.0 + 1e-6);
    EXPECT_TRUE(object("NativePanel").active) << "the next request brought an ad";
    EXPECT_EQ(object("headline").label->text, "Test ad: Stacking Blocks");
}

TEST_F(NativeAdPanelTest, FailureOfARequestStillOutHidesAShownPanel) {
    // The requests leave at 0.5 and 2.5 s and are answered at 3.0 and 5.0 s. The second goes out
    // because the panel is still hidden at 2.5 s; the call at 4.5 s finds it shown.
    stage.settings.primaryNetwork.network.latencySeconds = 2.5;  // two requests out at once
    stage.tw.scene(0, panelScene(false));
    stage.launch(0);
    stage.tw.runUntil(1.0);
    // The first request is already out and still has to succeed, so the test relies on the fill
    // rate counting when a request is made, not when it is answered.
    stage.primary().setFillRate(0);  // for the request of 2.5 s
    stage.tw.runUntil(3.0);
    EXPECT_TRUE(object("NativePanel").active) << "the request of 0.5 s brought an ad";
    stage.tw.runUntil(5.0);
    EXPECT_FALSE(object("NativePanel").active);
    EXPECT_EQ(object("headline").label->text, "Native ad failed to load: No fill");
}

// The UI layer's image view as scene data gives it, and as it is drawn: a picture texture as
// a sprite, a swatch as a filled rectangle, nothing before it has a texture.
TEST(ImageView, SceneDataAndDrawing) {
    BehaviourRegistry registry;
    struct Bad {
        const char* view;
        const char* message;
    };
    // Each message gives the file name, the path to the faulty value and the reason. The misspelt
    // key is deliberate: an unknown key must be an error, not be ignored.
    const Bad faults[] = {
        {R"({"image": ""})", "s.json: /objects/0/imageView/image: the image name is empty"},
        {R"({"colour": [2, 0, 0, 1]})",
         "s.json: /objects/0/imageView/colour/0: a colour value must lie in 0..1"},
        {R"({"sise": [1, 1]})", "s.json: /objects/0/imageView/sise: unknown key \"sise\""},
        {R"({"size": [-1, 1]})", "s.json: /objects/0/imageView/size: a size cannot be negative"},
    };
    for (const Bad& b : faults) {
        const std::string text =
            std::string(R"({"objects": [{"name": "v", "imageView": )") + b.view + "}]}";
        EXPECT_EQ(parseScene(text, "s.json", registry).error, b.message) << b.view;
    }

    test::TestWorld tw;
    tw.scene(0, R"({"objects": [
        {"name": "picture", "position": [1, 2, 0], "imageView": {"size": [2, 1], "image": "hand", "order": 3}},
        {"name": "swatch", "imageView": {"size": [1, 1], "colour": [0.2, 0.4, 0.6, 1]}},
        {"name": "empty", "imageView": {"size": [1, 1]}},
        {"name": "plain"}
    ]})");
    tw.launch(0);
    DrawList list;
    buildDrawList(*tw.world, list);
    ASSERT_EQ(list.items.size(), 2u) << "an image view without a texture draws nothing";
    // The swatch has no order and comes first, although the picture stands before it in the scene.
    EXPECT_EQ(list.items[0].kind, DrawItem::Kind::Rect);
    EXPECT_FLOAT_EQ(list.items[0].bl, 0.6f);
    EXPECT_EQ(list.items[1].kind, DrawItem::Kind::Sprite) << "order 3 is drawn over order 0";
    EXPECT_EQ(list.items[1].image, "hand");
    // The picture's width of 2 arrives in a and its x position of 1 in tx.
    EXPECT_FLOAT_EQ(list.items[1].a, 2);
    EXPECT_FLOAT_EQ(list.items[1].tx, 1);

    ObjectRef(*tw.world, tw.world->require("empty")).showTexture(Texture{"", {1, 0, 0, 1}, 8, 8});
    // The same list is filled again and ends with 3 items, not 2 + 3 = 5, so building replaces the
    // old contents.
    buildDrawList(*tw.world, list);
    EXPECT_EQ(list.items.size(), 3u);
    const auto image = tw.trace.of("image");
    // Textures that came with the scene data leave no image event; the one here is from
    // showTexture.
    ASSERT_EQ(image.size(), 1u);
    EXPECT_EQ(image[0]["name"], "empty");
    EXPECT_THROW(ObjectRef(*tw.world, tw.world->require("plain")).showTexture(Texture{}),
                 NullReference)
        << "an object without an image view fails by the failure rule";
}

}  // namespace
}  // namespace al
