// The processor and screen fitting station played from the shipped scene data: the child's
// drags through the pointer path (a try during the intro, the screen before its processor,
// then the four fits as each part can be dragged), read back from the trace and from the world
// at the hand-overs, and the press on "next" that leads to scene 13. The timeline is held by
// the recording (tests/fixtures/traces/processor_fitting.jsonl).
#include "scenes/processor_fitting.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "drag/drag.hpp"
#include "drag/drag_rules.hpp"
#include "support/station_kit.hpp"

namespace al {
namespace {

using test::is;
using test::plays;
using test::ScriptedRun;
using test::shown;
using test::Trace;

// Tries "cpu" during the intro and, once it can be dragged, the screen before its processor;
// fits the four parts in turn as each can be dragged, taps "next" as it drops in and presses
// it when it works.
const test::LiveScript kPlay = test::LiveScript()
                                   .dragWhileDark("cpu", "react", 0.5)
                                   .waitUntilLive("cpu")
                                   .dragWhileDark("lcd", "react", 0.5)
                                   .drag("cpu")
                                   .drag("lcd")
                                   .drag("cpu1")
                                   .drag("lcd1")
                                   .tapWhileDark("next", 0.3)
                                   .press("next");
enum Step : std::size_t { kOutOfTurn = 2, kFirstFit, kNext = 8 };

// What the world shows at one moment.
struct Sample {
    float beltX = 0;      // local x of "bottom2"
    float boxX = 0;       // local x of "box"
    std::string showing;  // the case's sprites that are shown, of "inBox1 inBox2 cbox hand"
    float nextY = 0;      // world y of "next"
    Vec3 lcd;             // world position of "lcd"
};

struct Fitting {
    ScriptedRun run{{0, 12}, {13}};
    // "start"; "cpu", "cpu1": as each gets Drag; "before", "outOfTurn": just before the drag
    // of "lcd" out of turn and in its middle; "last": the last frame of the scene.
    std::map<std::string, Sample> at;
    int mostDrags = 0;              // objects carrying Drag at once
    std::optional<bool> heldOnTop;  // "cpu", 0.1 s into its fit, drawn over everything else

    static bool hasDrag(const SceneObject& o) {
        return std::any_of(o.behaviours.begin(), o.behaviours.end(),
                           [](const auto& b) { return dynamic_cast<Drag*>(b.get()) != nullptr; });
    }
    static Sample sample(World& w) {
        Sample s;
        s.beltX = w.require("bottom2").transform.localPosition.x;
        s.boxX = w.require("box").transform.localPosition.x;
        for (const char* name : {"inBox1", "inBox2", "cbox", "hand"})
            if (w.require(name).sprite->tint.a > 0) s.showing += std::string(" ") + name;
        s.nextY = w.worldPosition(w.require("next")).y;
        if (const SceneObject* lcd = w.findObject("lcd")) s.lcd = w.worldPosition(*lcd);
        return s;
    }
    void play() {
        run.play(kPlay, 12, [this](World& w) {
            if (w.currentSceneIndex() != 12) return test::untilLoaded(13, 0.5, run)(w);
            mostDrags = std::max(mostDrags, run.stage.carrying("Drag"));
            if (!at.contains("start")) at["start"] = sample(w);
            for (const char* part : {"cpu", "cpu1"})
                if (const SceneObject* o = w.findObject(part);
                    o && hasDrag(*o) && !at.contains(part))
                    at[part] = sample(w);
            const std::vector<double>& acted = run.live->actedAt();
            if (acted.size() <= kOutOfTurn) at["before"] = sample(w);
            if (acted.size() > kOutOfTurn && test::crossed(w.time(), acted[kOutOfTurn] + 0.3))
                at["outOfTurn"] = sample(w);
            if (acted.size() > kFirstFit && test::crossed(w.time(), acted[kFirstFit] + 0.1))
                heldOnTop = test::drawnOnTop(w, w.require("cpu"));
            at["last"] = sample(w);
            return false;
        });
    }
    double acted(std::size_t step) const { return run.live->actedAt().at(step); }
};

TEST(ProcessorScreenFitting, FourFitsInTurnThenNextLeadsToSceneThirteen) {
    Fitting f;
    f.play();
    ASSERT_TRUE(f.run.stage.tw.errors().empty()) << f.run.stage.tw.errors().front();
    EXPECT_EQ(f.run.stage.loads(), (std::vector<int>{12, 13}));
    const Trace t = f.run.trace();

    // The case's inside views, the finished case and the hint start hidden (the controller
    // leaves them to the scene data); the belt stops at 5.6 after the intro and at 9.5 after
    // the first screen, with the case back and empty.
    ASSERT_TRUE(f.at.contains("cpu") && f.at.contains("cpu1"));
    EXPECT_EQ(f.at["start"].showing, "");
    EXPECT_NEAR(f.at["cpu"].beltX, 5.6, 1e-4);
    EXPECT_NEAR(f.at["cpu1"].beltX, 9.5, 1e-4);
    EXPECT_NEAR(f.at["cpu1"].boxX, 0, 1e-4);
    EXPECT_EQ(f.at["cpu1"].showing, "");
    // After the second screen the case stays away and "next" stands at world y 1.2.
    EXPECT_NEAR(f.at["last"].boxX, 8, 1e-4);
    EXPECT_NEAR(f.at["last"].nextY, 1.2, 1e-4);
    EXPECT_EQ(f.at["last"].showing, "");

    // The screen dragged before its processor is in stays put and makes no sound; so does
    // the processor during the intro.
    ASSERT_TRUE(f.at.contains("before") && f.at.contains("outOfTurn"));
    EXPECT_EQ(f.at["outOfTurn"].lcd, f.at["before"].lcd);
    const auto downs = t.ev("sound").name("mouse_down").times();
    ASSERT_EQ(downs.size(), 4u) << "one press per fit, none for a part out of turn";
    EXPECT_NEAR(downs[0], f.acted(kFirstFit), 1e-6);
    EXPECT_TRUE(t.ev("sound").name("incident").empty());
    EXPECT_EQ(f.heldOnTop, true) << "a held part is drawn over everything else";

    // Four fits, in order, one part draggable at a time.
    const Trace fits = t.ev("remove").where(is("behaviour", "Drag"));
    EXPECT_EQ(fits.strings("name"), (std::vector<std::string>{"cpu", "lcd", "cpu1", "lcd1"}));
    EXPECT_EQ(f.mostDrags, 1);

    // Sounds that come twice in one fitting: the part in and the case finished; the case out
    // and the celebration. The case never comes back after the second screen, and the hint
    // shows only while a part is held: each time at a press, never during a fitting.
    const Trace sounds = t.ev("sound").where(plays());
    ASSERT_EQ(fits.size(), 4u);
    const auto fitAt = [&](std::size_t n) { return fits[n]["t"].get<double>(); };
    EXPECT_EQ(sounds.name("wheelSound").between(fitAt(1), fitAt(2)).size(), 2u);
    EXPECT_EQ(sounds.name("swish_ding").between(fitAt(3), f.acted(kNext)).size(), 2u);
    EXPECT_EQ(t.ev("tween").name("box").kind("move").between(fitAt(3), 1e9).size(), 1u);
    EXPECT_EQ(t.ev("tint").name("hand").where(shown).times(),
              t.ev("sound").name("mouse_down").times());

    // "next": the tap while it drops in does nothing; the press that counts loads scene 13 a
    // second later, once.
    test::expectTimes(t.ev("press").name("next").times(), {f.acted(kNext)});
    EXPECT_EQ(t.ev("input").where(is("op", "up")).where(is("object", "next")).size(), 2u);
    ASSERT_EQ(f.run.stage.loadTimes(13).size(), 1u);
    EXPECT_NEAR(f.run.stage.loadTimes(13)[0] - f.acted(kNext), 1.0, 1e-5);
}

// The scene file holds every object the rules of its scene name, where the drag behaviour
// needs them: each part draggable at scale 1, the zone and the hint.
TEST(ProcessorScreenFitting, SceneDataHoldsWhatTheDragRulesName) {
    ScriptedRun run{{0, 12}, {}};
    run.play("", 12, [](World& w) { return w.currentSceneIndex() == 12; });
    World& w = run.world();
    for (const DragRule& r : dragRulesOf(12)) {
        SCOPED_TRACE(r.object);
        const SceneObject* part = w.findObject(r.object);
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->collider && part->renderer && part->sprite);
        EXPECT_EQ(part->transform.localScale, (Vec3{1, 1, 1}));
        EXPECT_NE(w.findObject(r.hint), nullptr);
        ASSERT_NE(w.findObject(r.target), nullptr);
        EXPECT_TRUE(w.findObject(r.target)->renderer);
    }
    for (const char* sound : {"mouse_down", "incident"})
        EXPECT_NE(w.findObject(sound), nullptr) << sound;
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/processor_fitting.jsonl).
TEST(ProcessorScreenFitting, PlaysItsRecordedTimeline) {
    Fitting f;
    f.play();
    f.run.expectRecorded("processor_fitting");
}

}  // namespace
}  // namespace al
