// The shape every station shares, on small fixture scenes: the intro and conveyor advance
// (the timeline of both settle waits, the order of the belt and roller tweens, where belt and
// rollers end, that the control cannot be pressed before the last step, the failure rule
// inside an advance), the "next" pair that follows the scene line, the celebration, and the
// ad calls through a stand-in for the ad subsystem.
#include "scenes/station_controller.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/scene_ads.hpp"
#include "effects/bob_effects.hpp"
#include "support/source_line.hpp"
#include "support/test_world.hpp"

namespace al {
namespace {

using test::TestWorld;

// A station with nothing but the intro: the start handler hides the hand, disables the
// control and starts `foreplay`, as the five stations do. A press counts; a second routine
// runs one more advance, to the next slot.
struct IntroStation : StationController {
    static constexpr std::string_view kType = "IntroStation";
    std::string control = "onLever";
    float settle = 0.1f;
    bool beltFirst = false;
    int presses = 0;

    void fields(FieldVisitor& v) override {
        v.field("control", control);
        v.field("settle", settle);
        v.field("beltFirst", beltFirst);
    }
    BeltOrder order() const { return beltFirst ? BeltOrder::beltFirst : BeltOrder::rollersFirst; }
    void start() override {
        obj("hand").tint(kHidden);
        obj(control).button(false);
        startRoutine<&IntroStation::foreplay>();
    }
    StepRoutine foreplay() { return stationIntro(control, settle, order()); }
    void onControl() { ++presses; }
    StepRoutine nextSlot() {
        conveyorAdvance(2 * kSlotUnits, order());
        co_await wait(kAdvanceSeconds);
        obj("railsSound").stop();
    }
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(IntroStation, foreplay),
                                       AL_METHOD(IntroStation, onControl),
                                       AL_METHOD(IntroStation, nextSlot)};
        return table;
    }
};

// The conveyor and a control; rollers start at assorted angles and the belt off zero, since
// the intro must end in the same place whatever the scene data says. `skip` leaves one
// object out.
std::string introScene(const std::string& fields, const std::string& skip = "") {
    std::string objects =
        R"({"name": "Station", "behaviours": [{"type": "IntroStation", "fields": )" + fields +
        "}]}";
    auto add = [&](const std::string& name, const std::string& body) {
        if (name != skip) objects += ",\n{\"name\": \"" + name + "\"" + body + "}";
    };
    add("bottom2",
        R"(, "position": [-1.5, -1.6, 0], "sprite": {"image": "bottom2", "size": [48, 0.6]})");
    for (int i = 1; i <= 7; ++i)
        add("wheel" + std::to_string(i), R"(, "position": [0, -2.15, 0], "rotation": [0, 0, )" +
                                             std::to_string(50 * i) +
                                             R"(], "sprite": {"image": "wheel1"})");
    add("railsSound", R"(, "sound": {"clip": "railsSound", "loop": true})");
    add("ding", R"(, "sound": {"clip": "ding"})");
    add("hand", R"(, "sprite": {"image": "hand"})");
    for (const char* c : {"onLever", "onPress"})
        add(c, R"(, "sprite": {"image": "button_round", "size": [1.6, 1.2]}, "collider": {},
                   "button": {"handler": "onControl"})");
    return R"({"objects": [)" + objects + "]}";
}

struct IntroFixture {
    TestWorld tw;
    explicit IntroFixture(const std::string& scene) {
        tw.registry.add<IntroStation>();
        tw.scene(0, scene);
        tw.launch(0);
    }
    IntroStation& station() {
        return static_cast<IntroStation&>(*tw.world->require("Station").behaviours.at(0));
    }
    // Time of the first traced event of kind `ev` on object `name` matching `pred`, or -1.
    template <class P>
    double when(std::string_view ev, std::string_view name, P pred) const {
        for (const auto& e : tw.trace.events)
            if (e["ev"] == ev && e.value("name", "") == name && pred(e))
                return e["t"].get<double>();
        return -1;
    }
    double when(std::string_view ev, std::string_view name) const {
        return when(ev, name, [](const auto&) { return true; });
    }
};

TEST(StationIntro, TimelineBeltAndRollersForBothSettleWaits) {
    struct Case {
        const char* fields;
        const char* control;
        double handAt, controlAt;
        bool beltFirst;
    } cases[] = {
        {R"({"control": "onLever", "settle": 0.1})", "onLever", 3.4, 3.6, false},
        {R"({"control": "onPress", "settle": 0.2})", "onPress", 3.5, 3.7, false},
        {R"({"control": "onPress", "settle": 0.2, "beltFirst": true})", "onPress", 3.5, 3.7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        IntroFixture f(introScene(c.fields));
        f.tw.runUntil(4.0);
        ASSERT_TRUE(f.tw.errors().empty()) << f.tw.errors().front();
        const auto near = [](double t, double expected) { EXPECT_NEAR(t, expected, 1e-6); };

        near(f.when("sound", "railsSound", [](const auto& e) { return e["op"] == "play"; }), 0.3);
        near(f.when("sound", "railsSound", [](const auto& e) { return e["op"] == "stop"; }), 3.3);
        near(f.when("sound", "ding"), c.handAt);
        near(f.when("tint", "hand", [](const auto& e) { return e["rgba"][3] == 1.0; }), c.handAt);
        near(f.when("button", c.control, [](const auto& e) { return e["on"] == true; }),
             c.controlAt);

        // Eight tweens in one step: the belt first or last, the rollers in number order.
        std::vector<std::string> order;
        for (const auto& e : f.tw.trace.of("tween")) {
            EXPECT_NEAR(e["t"].get<double>(), 0.3, 1e-6) << e.dump();
            EXPECT_EQ(e["time"], 3.0) << e.dump();
            EXPECT_EQ(e["easetype"], "linear") << e.dump();
            EXPECT_EQ(e["islocal"], true) << e.dump();
            order.push_back(e["name"].get<std::string>() + " " + e["kind"].get<std::string>());
        }
        std::vector<std::string> rollers;
        for (int i = 1; i <= 7; ++i) rollers.push_back("wheel" + std::to_string(i) + " rotate");
        std::vector<std::string> expected = rollers;
        if (c.beltFirst)
            expected.insert(expected.begin(), "bottom2 move");
        else
            expected.push_back("bottom2 move");
        EXPECT_EQ(order, expected);

        // Wherever the scene data put them: the belt at 9.6, every roller at -1500 (300).
        EXPECT_NEAR(f.tw.world->require("bottom2").transform.localPosition.x, 9.6f, 1e-4f);
        EXPECT_FLOAT_EQ(f.tw.world->require("bottom2").transform.localPosition.y, -1.6f);
        for (int i = 1; i <= 7; ++i) {
            const SceneObject& w = f.tw.world->require("wheel" + std::to_string(i));
            EXPECT_NEAR(normalizeDegrees(f.tw.world->worldEuler(w).z), 300.0f, 0.01f) << w.name;
        }
    }
}

TEST(StationIntro, ControlWorksOnlyAfterTheLastStep) {
    IntroFixture f(introScene(R"({"control": "onPress", "settle": 0.2})"));
    f.tw.runUntil(3.68);
    f.tw.tap("onPress");  // delivered in the frame at 3.7 s, before the step that enables it
    f.tw.frames(1);
    EXPECT_EQ(f.station().presses, 0);
    f.tw.runUntil(3.75);
    f.tw.tap("onPress");
    f.tw.frames(1);
    EXPECT_EQ(f.station().presses, 1);
}

TEST(StationIntro, AFurtherAdvanceTurnsTheRollersFromWhereTheyStand) {
    IntroFixture f(introScene(R"({"control": "onLever", "settle": 0.1})"));
    f.tw.runUntil(4.0);
    SceneObject& w = f.tw.world->require("wheel3");
    f.tw.world->startRoutine(f.station(), f.station().nextSlot(), "nextSlot");
    // From 300 the near-way target of -1500 is -1140: four whole turns in 3 s, 48 degrees
    // in the first 0.1 s. (Turning from the raw angle left by the intro would not move it.)
    f.tw.runFor(0.1);
    EXPECT_NEAR(normalizeDegrees(f.tw.world->worldEuler(w).z), 252.0f, 1.0f);
    f.tw.runFor(1.4);
    EXPECT_NEAR(f.tw.world->require("bottom2").transform.localPosition.x, 14.4f, 0.05f);
    f.tw.runFor(1.6);
    EXPECT_NEAR(f.tw.world->require("bottom2").transform.localPosition.x, 19.2f, 1e-4f);
    EXPECT_NEAR(normalizeDegrees(f.tw.world->worldEuler(w).z), 300.0f, 0.01f);
    EXPECT_EQ(f.tw.trace.of("sound").back()["op"], "stop");
}

TEST(StationIntro, MissingRollerStopsTheIntroInsideTheAdvance) {
    IntroFixture f(introScene(R"({"control": "onLever", "settle": 0.1})", "wheel4"));
    f.tw.runUntil(5.0);
    const auto errors = f.tw.errors();
    ASSERT_EQ(errors.size(), 1u);
    // The routine the engine resumed, and the line of the shared advance that failed.
    EXPECT_EQ(errors[0],
              "NullReferenceException: no active object named \"wheel4\" (in "
              "IntroStation.foreplay at " +
                  test::sourceSite("scenes/station_controller.cpp", "obj(roller).rotate(") + ")");
    // The actions before the missing roller took place; nothing after it did.
    EXPECT_GE(f.when("sound", "railsSound"), 0);
    EXPECT_GE(f.when("tween", "wheel3"), 0);
    EXPECT_LT(f.when("tween", "bottom2"), 0);
    EXPECT_LT(f.when("sound", "ding"), 0);
    EXPECT_LT(f.when("button", "onLever", [](const auto& e) { return e["on"] == true; }), 0);
    EXPECT_FLOAT_EQ(f.tw.world->require("bottom2").transform.localPosition.x, -1.5f);
}

// A station that stands where the lever press stands in the line (its controller's name),
// with a stand-in for the ads: it asks for a banner at its start and celebrates on a press.
struct LineStation : StationController {
    static constexpr std::string_view kType = "script2";
    void start() override {
        ads(*this).RequestBannerAd();
        obj("next").button(false);
    }
    void onControl() {
        cheer();
        nextReady();
    }
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(LineStation, onControl),
                                       AL_METHOD(LineStation, nextFunction),
                                       AL_METHOD(LineStation, nextAction)};
        return table;
    }
};

struct RecordingAds final : SceneAds {
    std::vector<std::string> calls;
    void RequestBannerAd() override { calls.push_back("RequestBannerAd"); }
    void DestroyBannerAd() override { calls.push_back("DestroyBannerAd"); }
    void ShowInterstitialAd() override { calls.push_back("ShowInterstitialAd"); }
    void ShowSecondaryInterstitial() override { calls.push_back("ShowSecondaryInterstitial"); }
};

constexpr const char* kLineStationScene = R"({"objects": [
    {"name": "Station", "behaviours": [{"type": "script2"}]},
    {"name": "control", "sprite": {"image": "button_round"}, "collider": {},
     "button": {"handler": "onControl"}},
    {"name": "next", "position": [3.95, -3, 0], "sprite": {"image": "next"}, "collider": {},
     "button": {"handler": "nextFunction"}},
    {"name": "onButton", "sound": {"clip": "onButton"}},
    {"name": "welldone", "sound": {"clip": "welldone"}},
    {"name": "swish_ding", "sound": {"clip": "swish_ding"}},
    {"name": "taskparticles", "particles": {}}
]})";

TEST(StationShape, CelebrationThenTwoNextPressesLoadTheLinesNextSceneOnceASecondLater) {
    TestWorld tw;
    tw.registry.add<LineStation>().add<LeftArrowEffect>();
    tw.scene(0, R"({"objects": []})");
    tw.scene(3, kLineStationScene);
    tw.scene(4, R"({"objects": []})");
    RecordingAds ads;
    tw.make().provide<SceneAds>(&ads);
    tw.launch(3);
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"RequestBannerAd"}));

    tw.tap("control");
    tw.frames(2);
    std::vector<std::string> celebration;
    for (const auto& e : tw.trace.events)
        if (e["ev"] == "sound" || e["ev"] == "particles" || e["ev"] == "attach" ||
            e["ev"] == "button")
            celebration.push_back(e["ev"].get<std::string>() + " " + e["name"].get<std::string>());
    EXPECT_EQ(celebration,
              (std::vector<std::string>{"button next", "sound welldone", "particles taskparticles",
                                        "sound swish_ding", "attach next", "button next"}));

    tw.tap("next");
    tw.frames(1);
    const double pressed = tw.world->time();
    tw.runFor(0.3);
    tw.tap("next");
    tw.runFor(2.0);
    std::vector<double> loads;
    for (const auto& e : tw.trace.of("load"))
        if (e["index"] == 4) loads.push_back(e["t"].get<double>());
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_NEAR(loads[0] - pressed, 1.0, 1e-6);
    EXPECT_EQ(tw.trace.of("press").size(), 3u);
    EXPECT_TRUE(tw.errors().empty()) << tw.errors().front();
}

TEST(StationShape, WithoutAnAdControllerTheStartHandlerFailsAtItsAdCall) {
    TestWorld tw;
    tw.registry.add<LineStation>().add<LeftArrowEffect>();
    tw.scene(0, R"({"objects": []})");
    tw.scene(3, kLineStationScene);
    tw.launch(3);
    const auto errors = tw.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("NullReferenceException: no AdController", 0), 0u) << errors[0];
    EXPECT_TRUE(tw.trace.of("button").empty()) << "the handler stopped at the ad call";
}

}  // namespace
}  // namespace al
