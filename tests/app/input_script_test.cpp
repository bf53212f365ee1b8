// Scripted input: the line forms, the faults (each naming its line), and the player driving a
// headless world through the pointer path, with times counted from scene loads.
#include "app/input_script.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "support/test_world.hpp"

namespace al {
namespace {

using test::TestWorld;
using Kind = ScriptAction::Kind;

// ---- Parsing ---------------------------------------------------------------------------

TEST(InputScript, EveryLineFormParses) {
    const ScriptResult r = parseInputScript(
        "# the intro\n"
        "scene 3\n"
        "\n"
        "  3.8 press onLever   # the big lever\n"
        "12 drag part1 rect1 0.5\n"
        "\t\n"
        "5.0 down 960 540\n"
        "5.1\tmove 100.5 -20\r\n"
        "5.2 up 0 1080\n"
        "scene 0\n"
        "6 pause\n"
        "66.5 resume",
        "taps.txt");
    ASSERT_EQ(r.error, "");
    // An assertion, since the checks below index up to `a[8]`. The twelve lines give nine actions,
    // as one is a comment and two are blank.
    ASSERT_EQ(r.actions.size(), 9u);
    const auto& a = r.actions;

    EXPECT_EQ(a[0].kind, Kind::Scene);
    EXPECT_EQ(a[0].line, 2);
    EXPECT_EQ(a[0].scene, 3);

    EXPECT_EQ(a[1].kind, Kind::Press);
    EXPECT_EQ(a[1].line, 4);
    EXPECT_DOUBLE_EQ(a[1].at, 3.8);
    EXPECT_EQ(a[1].object, "onLever");

    EXPECT_EQ(a[2].kind, Kind::Drag);
    EXPECT_EQ(a[2].line, 5);
    EXPECT_DOUBLE_EQ(a[2].at, 12);
    EXPECT_EQ(a[2].object, "part1");
    EXPECT_EQ(a[2].target, "rect1");
    EXPECT_DOUBLE_EQ(a[2].duration, 0.5);

    // The three raw pointer forms differ only in kind and numbers, so they are checked from a
    // table. The move to y -20 shows that the parser takes points outside the screen.
    struct Raw {
        Kind kind;
        int line;
        double at;
        Vec2 screen;
    } raw[] = {{Kind::Down, 7, 5.0, {960, 540}},
               {Kind::Move, 8, 5.1, {100.5f, -20}},
               {Kind::Up, 9, 5.2, {0, 1080}}};
    // The raw actions follow the scene, the press and the drag, so they start at index 3.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[3 + i].kind, raw[i].kind);
        EXPECT_EQ(a[3 + i].line, raw[i].line);
        EXPECT_DOUBLE_EQ(a[3 + i].at, raw[i].at);
        EXPECT_EQ(a[3 + i].screen, raw[i].screen);
    }

    EXPECT_EQ(a[6].kind, Kind::Scene);
    EXPECT_EQ(a[6].line, 10);
    EXPECT_EQ(a[6].scene, 0);

    EXPECT_EQ(a[7].kind, Kind::Pause);
    EXPECT_EQ(a[7].line, 11);
    EXPECT_DOUBLE_EQ(a[7].at, 6);
    EXPECT_EQ(a[8].kind, Kind::Resume);
    EXPECT_DOUBLE_EQ(a[8].at, 66.5);
}

TEST(InputScript, EmptyOrCommentOnlyScriptHasNoActions) {
    // A script with nothing to do is valid: no error and no actions, whether it is empty, only
    // line ends or only comments.
    for (const char* text : {"", "\n\n", "# nothing yet\n   # still nothing"}) {
        SCOPED_TRACE(text);
        const ScriptResult r = parseInputScript(text, "taps.txt");
        EXPECT_EQ(r.error, "");
        EXPECT_TRUE(r.actions.empty());
    }
}

TEST(InputScript, FaultyLineIsNamedWithFileAndLine) {
    // `line` is the faulty line alone, and `error` the message without its "file:line: " prefix,
    // which the loop adds. The cases include words that common number parsers accept, such as
    // "nan", "inf" and "-1", and 2147483648, one more than the largest scene index.
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"1 jump btn", "unknown action \"jump\" (press, drag, down, move, up, pause, resume)"},
        {"1 Press btn", "unknown action \"Press\" (press, drag, down, move, up, pause, resume)"},
        {"1", "expected an action after the time"},
        {"1 press", "expected \"TIME press OBJECT\""},
        {"1 press a b", "expected \"TIME press OBJECT\""},
        {"1 drag a b", "expected \"TIME drag OBJECT TARGET SECONDS\""},
        {"1 drag a b soon", "expected \"TIME drag OBJECT TARGET SECONDS\""},
        {"1 drag a b -0.5", "expected \"TIME drag OBJECT TARGET SECONDS\""},
        {"1 down 960", "expected \"TIME down X Y\" in screen pixels"},
        {"1 move x 5", "expected \"TIME move X Y\" in screen pixels"},
        {"1 up 1 2 3", "expected \"TIME up X Y\" in screen pixels"},
        {"1 pause now", "expected \"TIME pause\""},
        {"1 resume 2", "expected \"TIME resume\""},
        {"soon press btn", "expected a time in seconds or \"scene N\", got \"soon\""},
        {"press btn", "expected a time in seconds or \"scene N\", got \"press\""},
        {"1.5s press btn", "expected a time in seconds or \"scene N\", got \"1.5s\""},
        {"-1 press btn", "expected a time in seconds or \"scene N\", got \"-1\""},
        {"nan press btn", "expected a time in seconds or \"scene N\", got \"nan\""},
        {"inf press btn", "expected a time in seconds or \"scene N\", got \"inf\""},
        {"scene", "expected \"scene N\" with a scene index"},
        {"scene -1", "expected \"scene N\" with a scene index"},
        {"scene 1.5", "expected \"scene N\" with a scene index"},
        {"scene two", "expected \"scene N\" with a scene index"},
        {"scene 1 2", "expected \"scene N\" with a scene index"},
        {"scene 2147483648", "a scene index runs from 0 to 2147483647, got 2147483648"},
        {"scene 1e300", "a scene index runs from 0 to 2147483647, got 1e300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Good lines, a comment and a blank line before the fault, a good one after it.
        const std::string text = "scene 0\n# warm up\n0.5 press btn\n\n" + std::string(c.line) +
                                 "  # here\n2 press btn\n";
        // The faulty line is the fifth: a scene line, a comment, a press and a blank line come
        // before it. It carries a comment of its own, which must not be counted as one of its
        // words.
        const ScriptResult r = parseInputScript(text, "dir/taps.txt");
        // The path appears in the message just as it was passed in, folder included.
        EXPECT_EQ(r.error, std::string("dir/taps.txt:5: ") + c.error);
        EXPECT_TRUE(r.actions.empty());  // a faulty script is refused as a whole
    }
}

// ---- Playing into a world --------------------------------------------------------------

// A scene controller: records button presses with the scene and time, and loads `toScene`
// `delay` seconds after "onGo".
struct Panel : Behaviour {
    static constexpr std::string_view kType = "Panel";
    // One handler run, with the scene and the game time at which it happened.
    struct Call {
        std::string what;
        int scene;
        double time;
    };
    // Static, so the records outlive the Panel that made them when its scene is replaced. They
    // outlive a test as well, which is why SetUp clears them.
    static inline std::vector<Call> calls;
    int toScene = 0;
    float delay = 0;

    // A field left out of the scene data keeps its default: scene 1 gives no `delay`, so it stays
    // 0 and "back" loads at once.
    void fields(FieldVisitor& v) override {
        v.field("toScene", toScene);
        v.field("delay", delay);
    }
    void record(const char* what) { calls.push_back({what, currentSceneIndex(), world().time()}); }
    void onPress() { record("press"); }
    void onGo() {
        // Recorded before the load is asked for, so the entry carries the scene in which the
        // button was pressed.
        record("go");
        if (delay > 0) {
            CallLater<&Panel::go>(delay);
        } else {
            go();
        }
    }
    void go() { loadScene(toScene); }
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(Panel, onPress), AL_METHOD(Panel, onGo),
                                       AL_METHOD(Panel, go)};
        return table;
    }
};

class InputPlayerTest : public ::testing::Test {
   protected:
    static constexpr double kDt = TestWorld::kDt;

    void SetUp() override {
        // The list is shared by all tests in this process; without this, the counts would include
        // presses of earlier tests.
        Panel::calls.clear();
        tw.registry.add<Panel>();
        // Scene 0: "btn" records a press, "go" loads scene 1 one second later.
        tw.scene(0, R"({"objects": [
            {"name": "Scene",
             "behaviours": [{"type": "Panel", "fields": {"toScene": 1, "delay": 1}}]},
            {"name": "btn", "position": [-4, 0, 0], "sprite": {"image": "b", "size": [2, 2]},
             "collider": {}, "button": {"handler": "onPress"}},
            {"name": "go", "position": [4, 0, 0], "sprite": {"image": "g", "size": [2, 2]},
             "collider": {}, "button": {"handler": "onGo"}},
            {"name": "falling", "position": [0, 7, 0], "sprite": {"image": "f", "size": [2, 2]},
             "collider": {}, "button": {"handler": "onPress"}}
        ]})");
        // Scene 1: "back" loads scene 0 at once.
        tw.scene(1, R"({"objects": [
            {"name": "Scene", "behaviours": [{"type": "Panel", "fields": {"toScene": 0}}]},
            {"name": "back", "position": [0, 3, 0], "sprite": {"image": "k", "size": [2, 2]},
             "collider": {}, "button": {"handler": "onGo"}}
        ]})");
    }

    // Parses `script`, launches scene 0 and plays until `seconds` of game time, the way the
    // headless runner does.
    void play(std::string_view script, double seconds) {
        // A failed assertion here leaves only `play`, not the test that called it, and in that
        // case there is no world and no player.
        const ScriptResult parsed = parseInputScript(script, "taps.txt");
        ASSERT_EQ(parsed.error, "");
        // The player has to exist before the launch, because the hook below calls it for the
        // launched scene.
        player.emplace(parsed.actions, "taps.txt");
        World& w = tw.make();
        // The launch comes through here as well, so `loads[0]` is the launch of scene 0 and the
        // first load caused by a press is `loads[1]`.
        w.onSceneLoaded = [this](int index) {
            player->sceneLoaded(index, tw.world->time());
            loads.push_back({index, tw.world->time()});
        };
        w.launch(0);
        // The epsilon keeps a rounding error in the summed frame times from adding one frame too
        // many at the end.
        while (w.time() + kTimeEpsilon < seconds) {
            // The player gets the end time of the coming frame and hands over its input before
            // that frame runs, so an action is carried out in the frame that reaches its time.
            player->beforeFrame(w, w.time() + kDt);
            w.frame(kDt);
        }
    }
    // Expects `t` in the first frame at or after `due`.
    static void expectFrameOf(double t, double due) {
        // Allows one frame's width, shifted by the epsilon: for a `due` of 0.5, `t` may be 0.5 or
        // later but must be less than 0.5 + kDt. One frame too early or too late fails.
        EXPECT_GE(t, due - kTimeEpsilon);
        EXPECT_LT(t, due + kDt - kTimeEpsilon);
    }

    struct Load {
        int index;
        double time;
    };
    TestWorld tw;
    // Optional because a player is built from parsed actions, which exist only once `play` has
    // run.
    std::optional<InputPlayer> player;
    std::vector<Load> loads;
};

TEST_F(InputPlayerTest, PressRunsTheHandlerOnceInTheFrameOfItsTime) {
    play("0.5 press btn\n", 2);
    // Exactly one call: the press is a finger down and up on the object, and the handler must not
    // run for each of them.
    ASSERT_EQ(Panel::calls.size(), 1u);
    EXPECT_EQ(Panel::calls[0].what, "press");
    expectFrameOf(Panel::calls[0].time, 0.5);
    EXPECT_TRUE(player->finished());
    EXPECT_TRUE(tw.errors().empty());
}

TEST_F(InputPlayerTest, TimesAfterASceneLineCountFromThatLoad) {
    play(
        "0.1 press go     # scene 1 loads a second later\n"
        "scene 1\n"
        "0.2 press back   # straight back to scene 0\n"
        "scene 0          # this load, not the launch\n"
        "0.5 press btn\n",
        4);
    // The launch, scene 1 and scene 0 again. The course is roughly "go" at 0.1 s, scene 1 at 1.1
    // s, "back" and scene 0 at 1.3 s and "btn" at 1.8 s, well within the four seconds played.
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[1].index, 1);
    EXPECT_EQ(loads[2].index, 0);
    ASSERT_EQ(Panel::calls.size(), 3u);
    EXPECT_EQ(Panel::calls[0].what, "go");
    expectFrameOf(Panel::calls[0].time, 0.1);
    // Measured from the recorded press, not from 0.1, because the one-second delay starts in the
    // frame in which the press was handled.
    expectFrameOf(loads[1].time, Panel::calls[0].time + 1);

    EXPECT_EQ(Panel::calls[1].what, "go");
    EXPECT_EQ(Panel::calls[1].scene, 1);
    expectFrameOf(Panel::calls[1].time, loads[1].time + 0.2);

    EXPECT_EQ(Panel::calls[2].what, "press");
    EXPECT_EQ(Panel::calls[2].scene, 0);
    // Counted from the launch, this press would have been due at 0.5 s, before scene 1 had even
    // loaded.
    expectFrameOf(Panel::calls[2].time, loads[2].time + 0.5);
    EXPECT_TRUE(player->finished());
    EXPECT_TRUE(tw.errors().empty());
}

TEST_F(InputPlayerTest, SceneLineWaitsForALoadAfterThePreviousAction) {
    // Scene 1 loads at 1.1 s, before the press at 1.5 s that leaves it: the scene line waits
    // for a later load of scene 1, which never comes.
    play(
        "0.1 press go\n"
        "1.5 press back\n"
        "scene 1\n"
        "0 press btn\n",
        4);
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[1].index, 1);
    EXPECT_EQ(loads[2].index, 0);
    // Only "go" and "back" ran. Had the scene line accepted the load of scene 1 that was already
    // past, the press at 0 after it would have been due at once and made a third call.
    ASSERT_EQ(Panel::calls.size(), 2u);
    EXPECT_EQ(Panel::calls[1].scene, 1);
    expectFrameOf(Panel::calls[1].time, 1.5);
    // The player is still waiting at its scene line, so a script that gets stuck can be told from
    // one that was played to its end.
    EXPECT_FALSE(player->finished());
    EXPECT_TRUE(tw.errors().empty());
}

TEST_F(InputPlayerTest, PressOnMissingOrOffScreenObjectLogsItsLineAndGoesOn) {
    play(
        "# a name that is not in the scene\n"
        "0.2 press ghost\n"
        "# above the top edge, where no finger reaches\n"
        "0.3 press falling\n"
        "0.5 press btn\n",
        2);
    // The lines named are 2 and 4 because the comment lines count. The second message gives the
    // centre in screen pixels, where y grows downwards: the object at height 7 in the scene comes
    // out at -216, above the top edge at 0.
    EXPECT_EQ(tw.errors(), (std::vector<std::string>{
                               "taps.txt:2: no active object \"ghost\" with a collider",
                               "taps.txt:4: \"falling\" is off the screen (its centre is at 960, "
                               "-216)"}));
    // The two failed presses ran no handler and did not shift the third, which still comes at its
    // own time.
    ASSERT_EQ(Panel::calls.size(), 1u);
    expectFrameOf(Panel::calls[0].time, 0.5);
    // An action that failed counts as done, so the script still reaches its end.
    EXPECT_TRUE(player->finished());
}

}  // namespace
}  // namespace al
