// Pointer routing (camera, hit test, press/drag/release, the multi-touch switch) and
// trigger contacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/pause.hpp"
#include "support/test_world.hpp"

namespace al {
namespace {

using test::TestWorld;

// Writes every hook it hears, with its object's name, into one list. Because all instances share
// the list, a test can check the order of events across objects as well as on one.
struct Recorder : Behaviour {
    static constexpr std::string_view kType = "Recorder";
    static inline std::vector<std::string> events;
    void onPointerDown(const PointerEvent&) override { events.push_back(object().name + " down"); }
    void onPointerDrag(const PointerEvent& e) override {
        // The world x is rounded to a whole number, so the small error of the trip through screen
        // pixels cannot change the text: 1.2 is logged as 1.
        events.push_back(object().name + " drag " +
                         std::to_string(static_cast<int>(std::lround(e.world.x))));
    }
    void onPointerUp(const PointerEvent&) override { events.push_back(object().name + " up"); }
    void onTriggerEnter(SceneObject& other) override {
        events.push_back(object().name + " enter " + other.name);
    }
    void pressed() { events.push_back(object().name + " pressed"); }
    MethodTable methods() const override {
        // The "pressed" handler named by the scene's buttons is found through this table. It is
        // static so that it outlives the call that returns it.
        static const Method table[] = {AL_METHOD(Recorder, pressed)};
        return table;
    }
};

class InputTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // The list is static and survives from one test to the next in the same process.
        Recorder::events.clear();
        // Must come before launch, since the scene names this type and an unregistered type is
        // refused.
        tw.registry.add<Recorder>();
        // The empty colliders take the size of their sprites: "low" covers -2 to 2 both ways,
        // "high" covers x 0 to 2 and y -1 to 1 on top of it, and "later" covers x -6 to -4, clear
        // of both.
        tw.scene(0, R"({"objects": [
            {"name": "low", "position": [0, 0, 0], "sprite": {"image": "a", "size": [4, 4], "order": 1},
             "collider": {}, "button": {"handler": "pressed"}, "behaviours": [{"type": "Recorder"}]},
            {"name": "high", "position": [1, 0, 0], "sprite": {"image": "b", "size": [2, 2], "order": 9},
             "collider": {}, "button": {"handler": "pressed"}, "behaviours": [{"type": "Recorder"}]},
            {"name": "later", "position": [-5, 0, 0], "sprite": {"image": "c", "size": [2, 2], "order": 9},
             "collider": {}, "behaviours": [{"type": "Recorder"}]}
        ]})");
        tw.launch(0);
    }
    // Tests think in world units, while the input queue takes screen pixels, so the point is
    // converted here. The event is only queued; a test runs a frame before it looks at the
    // results.
    void pointer(PointerOp op, Vec2 world, int finger = 0) {
        tw.world->input().push({op, Camera::worldToScreen(world), finger});
    }
    TestWorld tw;
};

// 1080 pixels span 10 units, so one unit is 108 pixels. Screen y grows downward and world y
// upward: pixel row 0 is y = 5 and row 1080 is y = -5.
TEST(Camera, DesignScreenMapsToTenUnitsHighCentredOnZero) {
    struct Case {
        Vec2 px, world;
    } cases[] = {{{960, 540}, {0, 0}},
                 {{960, 0}, {0, 5}},
                 {{960, 1080}, {0, -5}},
                 {{0, 540}, {-960.0f / 108, 0}},
                 {{1920, 1080}, {960.0f / 108, -5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px.x << "," << c.px.y);
        const Vec2 w = Camera::screenToWorld(c.px);
        EXPECT_NEAR(w.x, c.world.x, 1e-4);
        EXPECT_NEAR(w.y, c.world.y, 1e-4);
        const Vec2 back = Camera::worldToScreen(w);
        EXPECT_NEAR(back.x, c.px.x, 1e-3);
        EXPECT_NEAR(back.y, c.px.y, 1e-3);
    }
}

TEST_F(InputTest, HighestSortingOrderWinsTheHit) {
    struct Case {
        Vec2 at;
        const char* hit;
    } cases[] = {{{1, 0}, "high"}, {{-1.5f, 0}, "low"}, {{0.5f, 1.5f}, "low"}, {{8, 4}, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        SceneObject* o = tw.world->input().hitTest(c.at);
        EXPECT_EQ(o != nullptr ? o->name : "(none)", c.hit != nullptr ? c.hit : "(none)");
    }
    ObjectRef(*tw.world, tw.world->require("high")).collider(false);
    EXPECT_EQ(tw.world->input().hitTest({1, 0})->name, "low")
        << "a disabled collider takes no hits";
}

// The drag and the release go to the object that was pressed, even though x = 3 is past its right
// edge at 2. Only the second release, over the button, adds "pressed", and it comes after "up".
TEST_F(InputTest, PressIsARelease_OverThePressedButton) {
    pointer(PointerOp::Down, {1, 0});
    pointer(PointerOp::Move, {3, 0});
    pointer(PointerOp::Up, {3, 0});  // released off "high": drag hooks, no press
    pointer(PointerOp::Down, {1, 0});
    pointer(PointerOp::Up, {1, 0});
    tw.frames(1);
    const std::vector<std::string> want = {"high down", "high drag 3", "high up",
                                           "high down", "high up",     "high pressed"};
    EXPECT_EQ(Recorder::events, want);
    // One trace entry for each of the five pointer events, whether or not it led to a press.
    ASSERT_EQ(tw.trace.of("input").size(), 5u);
    EXPECT_EQ(tw.trace.of("input")[0]["object"], "high");
}

TEST_F(InputTest, MultiTouchOffFollowsTheFirstFingerOnly) {
    pointer(PointerOp::Down, {1, 0}, 0);
    pointer(PointerOp::Down, {-5, 0}, 1);  // a second finger while the first is down
    pointer(PointerOp::Up, {-5, 0}, 1);
    pointer(PointerOp::Up, {1, 0}, 0);
    tw.frames(1);
    EXPECT_EQ(Recorder::events, (std::vector<std::string>{"high down", "high up", "high pressed"}));

    Recorder::events.clear();
    // Each finger now keeps its own target, so "later" hears its touch between the events of
    // "high". It has no button, hence no "pressed" after its release.
    tw.world->input().setMultiTouch(true);
    pointer(PointerOp::Down, {1, 0}, 0);
    pointer(PointerOp::Down, {-5, 0}, 1);
    pointer(PointerOp::Up, {-5, 0}, 1);
    pointer(PointerOp::Up, {1, 0}, 0);
    tw.frames(1);
    EXPECT_EQ(Recorder::events, (std::vector<std::string>{"high down", "later down", "later up",
                                                          "high up", "high pressed"}));
}

// The game goes away with a finger down and its release comes while away (dropped, as every
// touch of a paused game is): the pause lets go of the touch, so the next finger is followed
// again. The pressed object hears the release, but its button is not pressed.
TEST_F(InputTest, APauseLetsGoOfTheTouchesThatAreDown) {
    // Two causes the layers above might define; the cover cause is never set here.
    for (const PauseCause cause : {PauseCause{"away"}, PauseCause{"monkey"}}) {
        SCOPED_TRACE(std::string(cause.name));
        Recorder::events.clear();
        PauseControl pause(*tw.world, PauseCause{"covered"});
        pointer(PointerOp::Down, {1, 0}, 3);
        pointer(PointerOp::Move, {1.2f, 0}, 3);
        tw.frames(1);
        pause.set(cause, true);
        pointer(PointerOp::Up, {1.2f, 0}, 3);  // while away
        pause.set(cause, false);
        pointer(PointerOp::Down, {1, 0}, 0);  // the next touch
        pointer(PointerOp::Up, {1, 0}, 0);
        tw.frames(1);
        EXPECT_EQ(Recorder::events,
                  (std::vector<std::string>{"high down", "high drag 1", "high up", "high down",
                                            "high up", "high pressed"}));
    }
    const auto inputs = tw.trace.of("input");
    const auto cancel = std::find_if(inputs.begin(), inputs.end(),
                                     [](const auto& e) { return e["op"] == "cancel"; });
    ASSERT_NE(cancel, inputs.end());
    EXPECT_EQ((*cancel)["object"], "high");
    EXPECT_EQ((*cancel)["finger"], 3);
    EXPECT_FLOAT_EQ((*cancel)["x"].get<float>(), Camera::worldToScreen({1.2f, 0}).x);
}

TEST_F(InputTest, TriggerEnterFiresOnceWhenContactBegins) {
    World& w = *tw.world;
    SceneObject& board = w.createObject("board");
    board.collider = BoxCollider2D{true, false, {1, 1}, {0, 0}};
    ObjectRef(w, board).attach<Recorder>();
    SceneObject& gate = w.createObject("gate");
    gate.collider = BoxCollider2D{true, true, {1, 1}, {0, 0}};
    gate.transform.localPosition = {0, -4, 0};
    ObjectRef(w, gate).attach<Recorder>();
    tw.frames(1);
    Recorder::events.clear();

    ObjectRef(w, board).tween(TweenKind::Move, {.y = -4.0f, .time = 1, .easetype = linear});
    tw.runFor(2.0);  // passes into the gate and stays there
    EXPECT_EQ(Recorder::events, (std::vector<std::string>{"board enter gate", "gate enter board"}));

    Recorder::events.clear();
    ObjectRef(w, gate).collider(false);
    tw.frames(1);
    ObjectRef(w, gate).collider(true);
    tw.frames(1);
    EXPECT_EQ(Recorder::events.size(), 2u) << "re-enabling starts a new contact";
}

// Counts the reads of its method table: a press that looked its handler up would read it.
struct Pressable : Behaviour {
    static constexpr std::string_view kType = "Pressable";
    static inline int tableReads = 0;
    static inline std::vector<std::string> calls;
    std::string label = "first";
    void pressed() { calls.push_back(object().name + " " + label); }
    MethodTable methods() const override {
        ++tableReads;
        static const Method table[] = {AL_METHOD(Pressable, pressed)};
        return table;
    }
};

// A button keeps the method it calls from when the scene was made, so a press reads no method
// table; where that behaviour has gone the press looks the handler up as it is then, and a
// target the name no longer finds fails with the failure rule's line, nothing called.
TEST(ButtonPress, CallsTheMethodResolvedWhenTheSceneWasMade) {
    TestWorld tw;
    tw.registry.add<Pressable>();
    tw.scene(0, R"({"objects": [
        {"name": "ctl", "position": [5, 0, 0], "behaviours": [{"type": "Pressable"}]},
        {"name": "btn", "collider": {}, "button": {"handler": "pressed", "target": "ctl"}}
    ]})");
    World& w = tw.launch(0);
    Pressable::calls.clear();
    auto press = [&] {
        w.input().push({PointerOp::Down, Camera::worldToScreen({0, 0}), 0});
        w.input().push({PointerOp::Up, Camera::worldToScreen({0, 0}), 0});
        tw.frames(1);
    };
    const int reads = Pressable::tableReads;
    for (int i = 0; i < 3; ++i) press();
    EXPECT_EQ(Pressable::calls, (std::vector<std::string>(3, "ctl first")));
    EXPECT_EQ(Pressable::tableReads, reads) << "no press looked the handler up by name";

    SceneObject& ctl = w.require("ctl");
    ObjectRef(w, ctl).remove(*ctl.behaviours.front());
    tw.frames(1);
    ObjectRef(w, ctl).attach<Pressable>().label = "second";
    press();
    EXPECT_EQ(Pressable::calls.back(), "ctl second");

    ObjectRef(w, ctl).active(false);
    press();
    EXPECT_EQ(Pressable::calls.size(), 4u);
    EXPECT_EQ(tw.errors(), (std::vector<std::string>{
                               "NullReferenceException: no active object named \"ctl\" (in "
                               "button \"btn\")"}));
}

}  // namespace
}  // namespace al
