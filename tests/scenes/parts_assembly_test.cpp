// The parts assembly station played from the shipped scene data: the child's drags through the
// pointer path (a try during the intro, a miss, a part out of turn, then the five fits as each
// part can be dragged), read back from the trace, and the press on "next" that leads to scene
// 8. The timeline is held by the recording (tests/fixtures/traces/parts_assembly.jsonl).
#include "scenes/parts_assembly.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/scene_data.hpp"
#include "drag/drag_rules.hpp"
#include "support/station_kit.hpp"

namespace al {
namespace {

using test::is;
using test::ScriptedRun;
using test::shown;
using test::Trace;

// Tries "part1" during the intro, then once it can be dragged drops it on the wrong place
// (a miss), tries "part2" before its turn once "part1" is back, fits the five parts in turn as each
// can be dragged, taps "next" as it slides in and presses it when it works.
const test::LiveScript kPlay = test::LiveScript()
                                   .dragWhileDark("part1", "rect1", 0.5)
                                   .dragTo("part1", "rect2", 0.5)
                                   .dragWhileDark("part2", "rect2", 0.5, 0.5)
                                   .drag("part1")
                                   .drag("part2")
                                   .drag("part3")
                                   .drag("part4")
                                   .drag("part5")
                                   .tapWhileDark("next", 0.3)
                                   .press("next");
enum Step : std::size_t { kDuringIntro, kMiss, kOutOfTurn, kFirstFit, kNext = 9 };
constexpr double kTryDragSeconds = 0.5;  // the tries' and the miss's drags

// Where "part1" and "part2" stood at the end of a frame.
struct Places {
    double t;
    Vec3 part1, part2;
};

struct Assembly {
    ScriptedRun run{{0, 7}, {8}};
    std::vector<Places> places;     // every frame of scene 7
    int mostDrags = 0;              // objects carrying Drag at once
    std::optional<bool> heldOnTop;  // "part1", 0.1 s into its fit, drawn over everything else

    void play() {
        run.play(kPlay, 7, [this](World& w) {
            mostDrags = std::max(mostDrags, run.stage.carrying("Drag"));
            if (w.currentSceneIndex() == 7) {
                places.push_back({w.time(), w.worldPosition(w.require("part1")),
                                  w.worldPosition(w.require("part2"))});
                const std::vector<double>& acted = run.live->actedAt();
                if (acted.size() > kFirstFit && test::crossed(w.time(), acted[kFirstFit] + 0.1))
                    heldOnTop = test::drawnOnTop(w, w.require("part1"));
            }
            return test::untilLoaded(8, 0.5, run)(w);
        });
    }
    Trace trace() const { return run.trace(); }
    double acted(std::size_t step) const { return run.live->actedAt().at(step); }
    // The places at the end of the last frame at or before `t`.
    const Places& at(double t) const {
        const Places* last = &places.front();
        for (const Places& p : places)
            if (p.t <= t + 1e-9) last = &p;
        return *last;
    }
};

TEST(PartsAssemblyStation, FivePartsInTurnThenNextLeadsToSceneEight) {
    Assembly a;
    a.play();
    ASSERT_TRUE(a.run.stage.tw.errors().empty()) << a.run.stage.tw.errors().front();
    EXPECT_EQ(a.run.stage.loads(), (std::vector<int>{7, 8}));
    const Trace t = a.trace();

    // During the intro and out of turn a part does not move and makes no sound.
    const Places& first = a.places.front();
    const double introDragEnd = a.acted(kDuringIntro) + kTryDragSeconds;
    EXPECT_EQ(a.at(introDragEnd + 0.1).part1, first.part1);
    EXPECT_EQ(a.at(introDragEnd + 0.1).part2, first.part2);
    const Places& beforeOutOfTurn = a.at(a.acted(kOutOfTurn) - 0.02);
    const Places& afterOutOfTurn = a.at(a.acted(kOutOfTurn) + kTryDragSeconds);
    EXPECT_EQ(afterOutOfTurn.part2, beforeOutOfTurn.part2);
    EXPECT_EQ(afterOutOfTurn.part1, first.part1);
    const auto downs = t.ev("sound").name("mouse_down").times();
    ASSERT_EQ(downs.size(), 6u) << "the miss and the five fits";
    EXPECT_NEAR(downs[0], a.acted(kMiss), 1e-6);

    // The miss: back in its place with "incident" as it is let go, its hint shown only while
    // held.
    const double missLetGo = a.acted(kMiss) + kTryDragSeconds;
    test::expectTimes(t.ev("sound").name("incident").times(), {missLetGo});
    EXPECT_EQ(a.at(missLetGo + 0.2).part1, first.part1);
    EXPECT_EQ(a.heldOnTop, true) << "a held part is drawn over everything else";
    const Trace hand1 = t.ev("tint").name("hand1").between(a.acted(kMiss), missLetGo + 0.1);
    ASSERT_EQ(hand1.size(), 2u);
    EXPECT_EQ(hand1[0]["rgba"][3], 1.0);
    EXPECT_EQ(hand1[1]["rgba"][3], 0.0);

    // Five fits, in order, one part draggable at a time; no fitted part shows before its own
    // fit.
    const Trace fits = t.ev("remove").where(is("behaviour", "Drag"));
    EXPECT_EQ(fits.strings("name"),
              (std::vector<std::string>{"part1", "part2", "part3", "part4", "part5"}));
    EXPECT_EQ(a.mostDrags, 1);
    const char* fitted[] = {"bp1", "bp2", "bp3", "bp4", "bp5"};
    ASSERT_EQ(fits.size(), 5u);
    for (std::size_t n = 0; n < 5; ++n)
        EXPECT_GE(t.ev("tint").name(fitted[n]).where(shown).first(), fits[n]["t"].get<double>())
            << fitted[n];

    // "next": the tap while it slides in does nothing; the press that counts loads scene 8 a
    // second later, once.
    test::expectTimes(t.ev("press").name("next").times(), {a.acted(kNext)});
    EXPECT_EQ(t.ev("input").where(is("op", "up")).where(is("object", "next")).size(), 2u);
    ASSERT_EQ(a.run.stage.loadTimes(8).size(), 1u);
    EXPECT_NEAR(a.run.stage.loadTimes(8)[0] - a.acted(kNext), 1.0, 1e-5);
}

// The scene file holds every object the rules of its scene name, and the checker refuses a
// file whose controller is not where the drag behaviour will call it.
TEST(PartsAssemblyStation, SceneDataHoldsWhatTheDragRulesName) {
    const std::string text = test::shippedScene(7);
    BehaviourRegistry registry;
    addGameBehaviours(registry);
    const SceneResult scene = parseScene(text, "scene07.json", registry);
    ASSERT_EQ(scene.error, "");
    auto has = [&](std::string_view name) {
        return std::any_of(scene.data->objects.begin(), scene.data->objects.end(),
                           [&](const ObjectData& o) { return o.name == name; });
    };
    for (const DragRule& r : dragRulesOf(7)) {
        SCOPED_TRACE(r.object);
        EXPECT_TRUE(has(r.object));
        EXPECT_TRUE(has(r.hint));
        EXPECT_TRUE(has(r.target));
    }
    for (const char* sound : {"mouse_down", "incident"}) EXPECT_TRUE(has(sound)) << sound;

    std::string moved = text;
    moved.replace(moved.find("\"Scene_6\""), 9, "\"Scene_X\"");
    const SceneResult refused = parseScene(moved, "scene07.json", registry);
    EXPECT_NE(refused.error.find("no object named \"Scene_6\" in this scene"), std::string::npos)
        << refused.error;
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/parts_assembly.jsonl).
TEST(PartsAssemblyStation, PlaysItsRecordedTimeline) {
    Assembly a;
    a.play();
    a.run.expectRecorded("parts_assembly");
}

}  // namespace
}  // namespace al
