// The processor and screen fitting station played from the shipped scene data: the child's
// drags through the pointer path (a try during the intro, the screen before its processor,
// then the four fits), read back from the trace and from the world at the hand-overs, and the
// press on "next" that leads to scene 13.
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

using test::hidden;
using test::is;
using test::on;
using test::plays;
using test::ScriptedRun;
using test::shown;
using test::stops;
using test::Trace;
using test::tween;

// Times from the load of scene 12. "cpu" can be dragged from 3.5 s; a processor hands over to
// its screen 1.0 s after its fit, the first screen to "cpu1" 3.5 s after, and "next" works
// 2.8 s after the second screen.
const std::string kPlay = test::Script()
                              .scene(12)
                              .drag(2.0, "cpu", "react", 0.5)  // during the intro
                              .drag(4.0, "lcd", "react", 0.5)  // before its processor
                              .drag(6.0, "cpu", "react", 0.5)
                              .drag(8.0, "lcd", "react", 0.5)
                              .drag(12.5, "cpu1", "react", 0.5)
                              .drag(14.5, "lcd1", "react", 0.5)
                              .press(17.3, "next")  // dropping in, not yet on
                              .press(19.0, "next")
                              .text();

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
    // "start"; "cpu", "cpu1": as each gets Drag; "before", "outOfTurn": round the drag of
    // "lcd" at 4.0 s; "last": the last frame of the scene.
    std::map<std::string, Sample> at;
    int mostDrags = 0;              // objects carrying Drag at once
    std::optional<bool> heldOnTop;  // "cpu", held at 6.1 s, drawn over everything else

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
            if (std::abs(w.time() - 3.9) < 0.5 / 60) at["before"] = sample(w);
            if (std::abs(w.time() - 4.3) < 0.5 / 60) at["outOfTurn"] = sample(w);  // mid-drag
            if (std::abs(w.time() - 6.1) < 0.5 / 60) {
                const SceneObject& held = w.require("cpu");
                heldOnTop = test::drawnOnTop(w, held);
            }
            at["last"] = sample(w);
            return false;
        });
    }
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
    EXPECT_NEAR(downs[0], 6.0, 1e-5);
    EXPECT_TRUE(t.ev("sound").name("incident").empty());
    EXPECT_EQ(f.heldOnTop, true) << "a held part is drawn over everything else";

    // Four fits, in order, one part draggable at a time.
    const Trace fits = t.ev("remove").where(is("behaviour", "Drag"));
    EXPECT_EQ(fits.strings("name"), (std::vector<std::string>{"cpu", "lcd", "cpu1", "lcd1"}));
    EXPECT_EQ(f.mostDrags, 1);

    // "next": the press while it drops in does nothing; the one that counts loads scene 13 a
    // second later, once.
    const auto presses = t.ev("press").name("next").times();
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_NEAR(presses[0], 19.0, 1e-5);
    ASSERT_EQ(f.run.stage.loadTimes(13).size(), 1u);
    EXPECT_NEAR(f.run.stage.loadTimes(13)[0] - presses[0], 1.0, 1e-5);
}

TEST(ProcessorScreenFitting, EveryActionAtItsTime) {
    Fitting f;
    f.play();
    ASSERT_TRUE(f.run.stage.tw.errors().empty()) << f.run.stage.tw.errors().front();
    const Trace t = f.run.trace();
    const Trace fits = t.ev("remove").where(is("behaviour", "Drag"));
    ASSERT_EQ(fits.size(), 4u);
    std::map<std::string, double> bases{{"start", f.run.stage.loadTimes(12).at(0)},
                                        {"next", t.ev("press").name("next").first()}};
    const char* parts[] = {"cpu", "lcd", "cpu1", "lcd1"};
    for (int n = 0; n < 4; ++n) bases[parts[n]] = fits[n]["t"].get<double>();

    std::vector<test::TimelineRow> rows = {
        // Start handler and intro.
        {"start", 0, "button", "next", test::off},
        {"start", 0, "ad", "", is("call", "RequestBannerAd")},
        {"start", 0.3, "sound", "railsSound", plays()},
        {"start", 0.3, "tween", "wheel1", tween("rotate", "z", -1500, 3, "linear", true)},
        {"start", 0.3, "tween", "bottom2", tween("move", "x", 5.6, 3, "linear", true)},
        {"start", 3.3, "sound", "railsSound", stops()},
        {"start", 3.3, "attach", "cpu", is("behaviour", "ScaleBtnEffect")},
        {"start", 3.5, "attach", "cpu", is("behaviour", "Drag")},
        // The first screen: the finished case goes out and an empty one comes back while the
        // belt brings the second pair.
        {"lcd", 0.8, "tint", "cbox", shown},
        {"lcd", 1.0, "tint", "inBox1", hidden},
        {"lcd", 1.0, "tint", "inBox2", hidden},
        {"lcd", 1.1, "sound", "swish_ding", plays()},
        {"lcd", 1.1, "tween", "box", tween("move", "x", 8, 0.5, "linear", true)},
        {"lcd", 1.6, "tint", "cbox", hidden},
        {"lcd", 1.6, "tween", "box", tween("move", "x", 0, 1, "easeOutBack", true)},
        {"lcd", 1.6, "sound", "swish", plays()},
        {"lcd", 1.8, "sound", "railsSound", plays()},
        {"lcd", 1.8, "tween", "wheel7", tween("rotate", "z", -1500, 1.5, "linear", true)},
        {"lcd", 1.8, "tween", "bottom2", tween("move", "x", 9.5, 1.5, "linear", true)},
        {"lcd", 3.3, "sound", "railsSound", stops()},
        {"lcd", 3.3, "destroy", "lcd", nullptr},
        {"lcd", 3.3, "attach", "cpu1", is("behaviour", "ScaleBtnEffect")},
        {"lcd", 3.5, "attach", "cpu1", is("behaviour", "Drag")},
        // The second screen: the case leaves for good, the celebration, "next" drops in.
        {"lcd1", 0.8, "tint", "cbox", shown},
        {"lcd1", 1.0, "tint", "inBox2", hidden},
        {"lcd1", 1.1, "tween", "box", tween("move", "x", 8, 0.5, "linear", true)},
        {"lcd1", 1.6, "tint", "cbox", hidden},
        {"lcd1", 1.6, "destroy", "lcd1", nullptr},
        {"lcd1", 1.8, "sound", "welldone", plays()},
        {"lcd1", 1.8, "particles", "taskparticles", plays()},
        {"lcd1", 1.8, "sound", "btnPressSound", plays()},
        {"lcd1", 1.8, "tween", "next", tween("move", "y", 1.2, 1, "easeOutBounce", false)},
        {"lcd1", 2.8, "attach", "next", is("behaviour", "LeftArrowEffect")},
        {"lcd1", 2.8, "button", "next", on},
        {"next", 0, "sound", "onButton", plays()},
    };
    // Every fit: the drop accepted, the hint hidden at once, the part shown in the case 0.3 s
    // on; a processor hands over to its screen 0.8 s (pulse) and 1.0 s (Drag) on.
    struct Fit {
        const char *part, *inside, *next;
    } each[] = {{"cpu", "inBox1", "lcd"},
                {"lcd", "inBox2", nullptr},
                {"cpu1", "inBox1", "lcd1"},
                {"lcd1", "inBox2", nullptr}};
    for (const Fit& fit : each) {
        rows.push_back({fit.part, 0, "sound", "mouse_up", plays()});
        rows.push_back({fit.part, 0, "tween", fit.part, is("kind", "pause")});
        rows.push_back({fit.part, 0, "tween", "hand", is("kind", "pause")});
        rows.push_back({fit.part, 0, "tint", "hand", hidden});
        rows.push_back({fit.part, 0.3, "sound", "wheelSound", plays()});
        rows.push_back({fit.part, 0.3, "tint", fit.part, hidden});
        rows.push_back({fit.part, 0.3, "tint", fit.inside, shown});
        if (fit.next == nullptr) continue;
        rows.push_back({fit.part, 0.8, "destroy", fit.part, nullptr});
        rows.push_back({fit.part, 0.8, "attach", fit.next, is("behaviour", "ScaleBtnEffect")});
        rows.push_back({fit.part, 1.0, "attach", fit.next, is("behaviour", "Drag")});
    }
    test::expectTimeline(t, bases, rows);

    // Sounds that come twice in one fitting: the part in and the case finished; the case out
    // and the celebration.
    const Trace sounds = t.ev("sound").where(plays());
    EXPECT_EQ(test::offsetsMs(sounds.name("wheelSound").between(bases["lcd"], bases["cpu1"]),
                              bases["lcd"]),
              (std::vector<long>{300, 800}));
    EXPECT_EQ(test::offsetsMs(sounds.name("swish_ding").between(bases["lcd1"], bases["next"]),
                              bases["lcd1"]),
              (std::vector<long>{1100, 1800}));
    // The case never comes back after the second screen, and the hint shows only while a
    // part is held: each time at a press, never during a fitting.
    EXPECT_EQ(t.ev("tween").name("box").kind("move").between(bases["lcd1"], 1e9).size(), 1u);
    EXPECT_EQ(t.ev("tint").name("hand").where(shown).times(),
              t.ev("sound").name("mouse_down").times());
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
