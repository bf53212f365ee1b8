// The drag behaviour through the pointer path: what a press, a drag and a release do, which
// drops hit (strictly inside, own name, never a zero-scale target), what a hit takes away and
// what a miss puts back.
#include "drag/drag.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/bob_effects.hpp"
#include "effects/pulse_effects.hpp"
#include "game/scene_table.hpp"
#include "support/station_kit.hpp"
#include "support/test_world.hpp"

namespace al {
namespace {

using test::TestWorld;
using test::Trace;

// The controller a hit calls: records each call with what the held object still had then.
struct Fitter : Behaviour, DragCountSource {
    static constexpr std::string_view kType = "Fitter";
    static inline std::vector<std::string> calls;
    int counter = 0;

    void fields(FieldVisitor& v) override { v.field("counter", counter); }
    std::int32_t dragCount() const override { return counter; }
    void called(const char* handler, const char* held) {
        const SceneObject& o = world().require(held);
        bool drag = false;
        for (const auto& b : o.behaviours) drag = drag || dynamic_cast<Drag*>(b.get()) != nullptr;
        calls.push_back(std::string(handler) + (o.collider && drag ? " (collider, Drag)" : ""));
    }
    void part1() { called("part1", "part1"); }
    void part2() { called("part2", "part2"); }
    void drill() { called("drill", "drill"); }
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(Fitter, part1), AL_METHOD(Fitter, part2),
                                       AL_METHOD(Fitter, drill)};
        return table;
    }
};

std::string object(const std::string& name, Vec3 at, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " +
           std::to_string(at.y) + ", " + std::to_string(at.z) + "]" + extra + "}";
}
std::string part(const std::string& name, Vec3 at) {
    return object(name, at, R"(, "sprite": {"image": "p", "order": 11}, "collider": {})");
}
std::string zone(const std::string& name, Vec3 at, const std::string& extra = "") {
    return object(name, at, R"(, "sprite": {"image": "r", "size": [2, 2], "order": 5})" + extra);
}
std::string hint(const std::string& name) {
    return object(name, {0, 4, 0}, R"(, "sprite": {"image": "hand", "tint": [0, 0, 0, 0]},
                                      "behaviours": [{"type": "DownArrowEffect"}])");
}
std::string sounds() {
    return R"({"name": "mouse_down", "sound": {"clip": "a"}},
              {"name": "incident", "sound": {"clip": "b"}})";
}

// Scene 7: "rect1" spans -1..1 round the origin, "part1" and "part2" wait at x 4; the other
// targets of the scene's rules are far off.
std::string sceneSeven() {
    return R"({"objects": [{"name": "Scene_6", "behaviours": [{"type": "Fitter"}]}, )" + sounds() +
           "," + part("part1", {4, 0, 0}) + "," + part("part2", {4, 3, 0}) + "," +
           zone("rect1", {0, 0, 0}) + "," + zone("rect2", {0, 3, 0}) + "," +
           zone("rect3", {-7, -4, 0}) + "," + zone("rect4", {-7, -4, 0}) + "," +
           zone("rect5", {-7, -4, 0}) + "," + hint("hand1") + "," + hint("hand2") + "," +
           hint("hand3") + "," + hint("hand4") + "]}";
}

// Scene 8: the drill at x -4 and its four screw targets along y -3, the first ("rect5", at
// the origin's x) shrunk to nothing, the next at x 3.
std::string sceneEight(int counter) {
    std::string s = R"({"objects": [{"name": "Scene_7", "behaviours": [{"type": "Fitter", )";
    s += R"("fields": {"counter": )" + std::to_string(counter) + "}}]}, ";
    s += sounds() + ",";
    s += part("drill", {-4, 0, 0});
    for (int i = 1; i <= 8; ++i) {
        const float x = i <= 5 ? 0.0f : 3.0f * static_cast<float>(i - 5);
        s += ",";
        s += zone("rect" + std::to_string(i), {x, -3, 0}, i == 5 ? R"(, "scale": [0, 0, 0])" : "");
    }
    for (int i = 1; i <= 7; ++i) {
        s += ",";
        s += hint("hand" + std::to_string(i));
    }
    return s + "]}";
}

class DragTest : public ::testing::Test {
   protected:
    void SetUp() override {
        Fitter::calls.clear();
        tw.registry.add<Fitter>().add<DownArrowEffect>();
        tw.scene(0, R"({"objects": []})");
    }
    // Loads `scene` from `text` and makes `held` draggable as a controller does: pulse, then
    // Drag; both have started when this returns.
    World& play(int scene, const std::string& text, const char* held) {
        tw.trace.events.clear();
        tw.scene(scene, text);
        World& w = tw.make();
        w.launch(scene);
        SceneObject& o = w.require(held);
        ObjectRef(w, o).attach<ScaleBtnEffect>();
        ObjectRef(w, o).attach<Drag>();
        tw.frames(1);
        return w;
    }
    void pointer(PointerOp op, Vec2 at, int finger = 0) {
        tw.world->input().push({op, Camera::worldToScreen(at), finger});
    }
    // Moves the finger from `from` to `to` in `steps` events, one frame each.
    void dragTo(Vec2 from, Vec2 to, int steps = 4) {
        for (int i = 1; i <= steps; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            pointer(PointerOp::Move, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
            tw.frames(1);
        }
    }
    Vec3 at(const char* name) { return tw.world->worldPosition(tw.world->require(name)); }
    // Pointer points make a round trip through design-screen pixels, exact only for some.
    void expectAt(const char* name, Vec3 want) {
        const Vec3 got = at(name);
        EXPECT_NEAR(got.x, want.x, 1e-4) << name;
        EXPECT_NEAR(got.y, want.y, 1e-4) << name;
        EXPECT_EQ(got.z, want.z) << name;
    }
    Drag* dragOn(const char* name) {
        for (auto& b : tw.world->require(name).behaviours)
            if (auto* d = dynamic_cast<Drag*>(b.get())) return d;
        return nullptr;
    }
    Trace trace() const { return Trace(tw.trace.events); }

    TestWorld tw;
};

TEST_F(DragTest, AHitNeedsThePivotStrictlyInsideItsOwnLiveTarget) {
    struct Case {
        const char* what;
        int scene;
        const char* held;
        Vec2 to;  // where the pointer (and, gripped at the pivot, the pivot) ends up
        std::vector<std::string> calls;
    } cases[] = {
        {"on the right edge", 7, "part1", {1, 0}, {}},
        {"on the top edge", 7, "part1", {0, 1}, {}},
        {"on a corner", 7, "part1", {1, 1}, {}},
        {"just inside", 7, "part1", {0.99f, 0.5f}, {"part1 (collider, Drag)"}},
        {"another part's target", 7, "part2", {0, 0}, {}},
        {"its own target", 7, "part2", {0, 3}, {"part2 (collider, Drag)"}},
        {"a target shrunk to nothing", 8, "drill", {0, -3}, {}},
        {"the next live target", 8, "drill", {3, -3}, {"drill (collider, Drag)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fitter::calls.clear();
        play(c.scene, c.scene == 7 ? sceneSeven() : sceneEight(0), c.held);
        const Vec3 start = at(c.held);
        pointer(PointerOp::Down, {start.x, start.y});
        tw.frames(1);
        dragTo({start.x, start.y}, c.to);
        EXPECT_EQ(Fitter::calls, c.calls);
        expectAt(c.held, {c.to.x, c.to.y, 0});  // the last event, or the hit, put it there
        EXPECT_TRUE(tw.errors().empty()) << tw.errors().front();
    }
}

TEST_F(DragTest, AHitFitsInTheDragEventAndTakesDragPulseAndColliderAtTheEndOfTheFrame) {
    World& w = play(7, sceneSeven(), "part1");
    pointer(PointerOp::Down, {4, 0});
    tw.frames(1);
    // In one frame: into the target (the hit), on beyond it, and the finger lifted.
    pointer(PointerOp::Move, {2, 0});
    pointer(PointerOp::Move, {0.5f, 0});
    pointer(PointerOp::Move, {-3, 2});
    pointer(PointerOp::Up, {-3, 2});
    tw.frames(1);

    EXPECT_EQ(Fitter::calls, (std::vector<std::string>{"part1 (collider, Drag)"}))
        << "the handler runs in the event, with all three still there";
    EXPECT_EQ(at("part1"), (Vec3{0.5f, 0, 0})) << "stays where the hit was found";
    SceneObject& o = w.require("part1");
    EXPECT_FALSE(o.collider.has_value());
    EXPECT_EQ(dragOn("part1"), nullptr);
    EXPECT_TRUE(o.behaviours.empty()) << "the pulse is gone too";
    EXPECT_TRUE(trace().ev("sound").name("incident").empty()) << "lifting after a hit does nothing";
    EXPECT_EQ(trace().ev("tween").name("part1").kind("stop").size(), 1u);
    EXPECT_EQ(o.renderer->sortingOrder, 20);

    // The part can no longer be taken.
    pointer(PointerOp::Down, {0.5f, 0});
    pointer(PointerOp::Move, {-3, -3});
    tw.frames(1);
    EXPECT_EQ(at("part1"), (Vec3{0.5f, 0, 0}));
    EXPECT_EQ(trace().ev("sound").name("mouse_down").size(), 1u);
}

TEST_F(DragTest, AMissPutsThePartBackWithItsPulseOrderAndHintAsBefore) {
    World& w = play(7, sceneSeven(), "part1");
    w.require("part1").transform.localPosition.z = -2;
    tw.runFor(0.3);  // the pulse is under way
    const std::size_t before = tw.trace.events.size();
    pointer(PointerOp::Down, {4.3f, -0.2f});  // gripped off the pivot
    tw.frames(1);
    EXPECT_EQ(runState(w).drag.setPosOnUP, (Vec2{4, 0}));
    EXPECT_EQ(w.require("part1").transform.localScale, (Vec3{1, 1, 0}));
    const Vec3 scaleHeld = w.require("part1").transform.localScale;

    // The part follows the finger in the frame of each event, keeping the grip and its depth.
    pointer(PointerOp::Move, {3.3f, 0.3f});
    tw.frames(1);
    expectAt("part1", {3, 0.5f, -2});
    tw.runFor(0.5);
    EXPECT_EQ(w.require("part1").transform.localScale, scaleHeld) << "the pulse waits while held";
    pointer(PointerOp::Up, {3.3f, 0.3f});
    tw.frames(1);

    EXPECT_EQ(at("part1"), (Vec3{4, 0, 0})) << "back at the press-time x and y, z 0";
    EXPECT_TRUE(Fitter::calls.empty());
    EXPECT_EQ(w.require("part1").renderer->sortingOrder, 11);
    EXPECT_EQ(w.require("hand1").sprite->tint, kHidden);
    tw.runFor(0.2);
    EXPECT_NE(w.require("part1").transform.localScale, scaleHeld) << "the pulse goes on";

    // Press, then release, each in the order of the rule.
    std::vector<std::string> seen;
    for (std::size_t i = before; i < tw.trace.events.size(); ++i) {
        const auto& e = tw.trace.events[i];
        const std::string ev = e["ev"];
        if (ev == "input" || ev == "watch" || ev == "remove") continue;
        std::string line = ev + " " + e.value("name", "");
        if (e.contains("kind")) line += " " + e["kind"].get<std::string>();
        if (e.contains("op")) line += " " + e["op"].get<std::string>();
        if (e.contains("order")) line += " " + std::to_string(e["order"].get<int>());
        if (e.contains("rgba")) line += e["rgba"][3] == 1.0 ? " shown" : " hidden";
        seen.push_back(line);
    }
    const std::vector<std::string> want = {
        "sound mouse_down play", "tween part1 pause",  "tint hand1 shown",
        "tween hand1 resume",    "set part1",          "sorting part1 20",
        "sound incident play",   "tween part1 resume", "tint hand1 hidden",
        "tween hand1 pause",     "sorting part1 11"};
    EXPECT_EQ(seen, want);
}

TEST_F(DragTest, InASceneWithoutRulesThePartOnlyFollowsSoundsAndGoesBack) {
    const std::string scene = R"({"objects": [)" + sounds() + "," + part("widget", {2, 1, 0}) +
                              "," + hint("hand1") + "]}";
    World& w = play(3, scene, "widget");
    pointer(PointerOp::Down, {2, 1});
    tw.frames(1);
    dragTo({2, 1}, {-2, -1});
    EXPECT_EQ(at("widget"), (Vec3{-2, -1, 0}));
    pointer(PointerOp::Up, {-2, -1});
    tw.frames(1);
    EXPECT_EQ(at("widget"), (Vec3{2, 1, 0}));
    EXPECT_EQ(trace().ev("sound").strings("name"),
              (std::vector<std::string>{"mouse_down", "incident"}));
    EXPECT_TRUE(trace().ev("sorting").empty());
    EXPECT_TRUE(trace().ev("tint").empty());
    EXPECT_TRUE(trace().ev("tween").name("widget").kind("pause").empty());
    EXPECT_EQ(w.require("widget").renderer->sortingOrder, 11);
}

TEST_F(DragTest, OnlyTheFirstFingerDrivesTheHeldPart) {
    World& w = play(7, sceneSeven(), "part1");
    w.input().setMultiTouch(true);  // Drag's start turns it off; this one starts now
    ObjectRef(w, w.require("part2")).attach<Drag>();
    tw.frames(1);
    EXPECT_FALSE(w.input().multiTouch());

    pointer(PointerOp::Down, {4, 0}, 0);
    pointer(PointerOp::Down, {4, 3}, 1);  // a second finger, on the other part
    pointer(PointerOp::Move, {6, 3}, 1);
    tw.frames(1);
    EXPECT_EQ(at("part2"), (Vec3{4, 3, 0}));
    EXPECT_EQ(at("part1"), (Vec3{4, 0, 0}));
    pointer(PointerOp::Move, {5, -1}, 0);
    tw.frames(1);
    EXPECT_EQ(at("part1"), (Vec3{5, -1, 0}));
    EXPECT_EQ(trace().ev("sound").name("mouse_down").size(), 1u);
}

TEST_F(DragTest, TheDrillsHintIsPickedByTheScrewsAlreadyDriven) {
    struct Case {
        int counter;
        const char* hint;  // nullptr: none
    } cases[] = {{0, "hand4"}, {1, "hand5"}, {3, "hand7"}, {4, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        tw.trace.events.clear();
        play(8, sceneEight(c.counter), "drill");
        EXPECT_EQ(dragOn("drill")->count, c.counter);
        pointer(PointerOp::Down, {-4, 0});
        pointer(PointerOp::Up, {-4, 0});
        tw.frames(1);
        const Trace tints = trace().ev("tint");
        if (c.hint == nullptr) {
            EXPECT_TRUE(tints.empty());
        } else {
            EXPECT_EQ(tints.strings("name"), (std::vector<std::string>{c.hint, c.hint}));
        }
        EXPECT_EQ(trace().ev("sorting").ints("order"), (std::vector<int>{20, 11}));
    }
}

// The drill is fitted once per screw, each time with a fresh Drag: a hit leaves it the collider
// the next Drag needs, and a finger still down from the last screw drives nothing until it is
// lifted and the drill pressed again.
TEST_F(DragTest, TheDrillIsPickedUpAgainByEachFreshDrag) {
    World& w = play(8, sceneEight(0), "drill");
    pointer(PointerOp::Down, {-4, 0});
    tw.frames(1);
    dragTo({-4, 0}, {3, -3});
    ASSERT_EQ(Fitter::calls, (std::vector<std::string>{"drill (collider, Drag)"}));
    tw.frames(1);
    EXPECT_EQ(dragOn("drill"), nullptr);
    ASSERT_TRUE(w.require("drill").collider.has_value()) << "kept for the next screw";
    EXPECT_TRUE(trace().ev("remove").where(test::is("component", "BoxCollider2D")).empty());

    // The controller puts the drill back and hands it a fresh Drag while the finger is down.
    ObjectRef(w, "drill").position({-4, 0, 0});
    ObjectRef(w, w.require("drill")).attach<Drag>();
    tw.frames(1);
    dragTo({3, -3}, {0, 2});
    pointer(PointerOp::Up, {0, 2});
    tw.frames(1);
    expectAt("drill", {-4, 0, 0});
    EXPECT_EQ(trace().ev("sound").name("mouse_down").size(), 1u);
    EXPECT_TRUE(trace().ev("sound").name("incident").empty());

    // A new hold is the fresh Drag's own: it follows, and let go it goes back.
    pointer(PointerOp::Down, {-4, 0});
    tw.frames(1);
    dragTo({-4, 0}, {-2, 1});
    expectAt("drill", {-2, 1, 0});
    pointer(PointerOp::Up, {-2, 1});
    tw.frames(1);
    expectAt("drill", {-4, 0, 0});
    EXPECT_EQ(trace().ev("sound").name("mouse_down").size(), 2u);
    EXPECT_EQ(trace().ev("sound").name("incident").size(), 1u);
    EXPECT_TRUE(tw.errors().empty()) << tw.errors().front();
}

TEST_F(DragTest, ListenersAreCalledAtTheEndOfEachEvent) {
    play(7, sceneSeven(), "part1");
    Drag& drag = *dragOn("part1");
    std::vector<std::string> heard;
    drag.ActionDownEvent.add([&] { heard.push_back("down"); });
    const int move = drag.ActionMoveEvent.add([&] { heard.push_back("move"); });
    drag.ActionUpEvent.add(
        [&] { heard.push_back("up at " + std::to_string(static_cast<int>(at("part1").x))); });
    pointer(PointerOp::Down, {4, 0});
    pointer(PointerOp::Move, {5, 0});
    tw.frames(1);
    drag.ActionMoveEvent.remove(move);
    pointer(PointerOp::Move, {6, 0});
    pointer(PointerOp::Up, {6, 0});
    tw.frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "move", "up at 4"}));
}

TEST(DragRules, EachSceneKeepsItsRowsTogetherAndCallsItsOwnController) {
    std::vector<int> scenes;
    for (const DragRule& r : kDragRules) {
        SCOPED_TRACE(std::string(r.object) + " in scene " + std::to_string(r.scene));
        if (scenes.empty() || scenes.back() != r.scene) {
            EXPECT_EQ(std::count(scenes.begin(), scenes.end(), r.scene), 0) << "rows split";
            scenes.push_back(r.scene);
        }
        const SceneEntry* entry = sceneEntry(r.scene);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(r.controller, entry->controller);
    }
    NamedCallList calls;
    declareDragCalls("script7", calls);
    ASSERT_EQ(calls.size(), 5u) << "the four drill rows make one call";
    EXPECT_EQ(calls.back().target, "Scene_7");
    EXPECT_EQ(calls.back().method, "drill");
}

}  // namespace
}  // namespace al
