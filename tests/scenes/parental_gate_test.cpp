// The grown-ups' gate: rate on the title and the finish writes "rate" and plays its sound at
// once, then asks; only a right answer opens the store page. Every way out goes through it;
// the scene behind it takes no touches and goes on; a question goes with the scene it was
// asked over; the question comes from the seeded random source.
#include "scenes/parental_gate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_stage.hpp"

namespace al {
namespace {

using nlohmann::ordered_json;
using test::GameStage;

constexpr const char* kStore = "https://apps.example.com/assemblyline";

// Returns a copy of the matching trace events, so a list taken before a tap keeps its size and
// contents while later frames add to the trace.
std::vector<ordered_json> events(const GameStage& s, std::string_view ev) {
    return s.tw.trace.of(ev);
}

std::vector<ordered_json> named(const GameStage& s, std::string_view ev, std::string_view name) {
    std::vector<ordered_json> out;
    for (const auto& e : s.tw.trace.of(ev))
        if (e.value("name", "") == name) out.push_back(e);
    return out;
}

// Objects already marked gone are skipped, so a removed gate can't answer for a live one. With no
// live "gateScreen" at all the gate counts as down.
bool gateUp(GameStage& s) {
    for (const auto& o : s.world().objects())
        if (o->name == "gateScreen" && !o->gone) return o->active;
    return false;
}

// The button of the last question that shows a wrong number.
std::string wrongButton(const ordered_json& shown) {
    // The last digit gives a zero-based index, and the step to the next button wraps round:
    // "gateAnswer3" gives 2 and so "gateAnswer4", while "gateAnswer4" gives 3 and so
    // "gateAnswer1". One digit is enough for the four buttons.
    const int right = shown["button"].get<std::string>().back() - '1';
    return "gateAnswer" + std::to_string((right + 1) % 4 + 1);
}

struct Outcome {
    const char* name;
    const char* op;  // the gate's trace op after the tap
    bool opens;
};
// `op` does double duty: it picks the button to tap and is the op expected in the trace. A changed
// string must still match the comparisons in the first test, where anything but "passed" and
// "failed" taps "gateClose".
const Outcome kOutcomes[] = {{"right answer", "passed", true},
                             {"wrong answer", "failed", false},
                             {"close", "closed", false}};

struct Place {
    int scene;
    double ready;        // the rate button works from here
    const char* button;  // one of the scene's own buttons, still working afterwards
};
const Place kPlaces[] = {{0, 4.3, "playButton"}, {14, 5.8, "homeBtn"}};

// Plays each outcome in both places, six runs in all, with a new stage each time so that no trace
// events or opened addresses carry over.
TEST(ParentalGate, RateAsksFirstAndOnlyARightAnswerOpensTheStorePage) {
    for (const Place& place : kPlaces)
        for (const Outcome& outcome : kOutcomes) {
            SCOPED_TRACE("scene " + std::to_string(place.scene) + ", " + outcome.name);
            GameStage s({0, 14}, {1});
            s.launch(place.scene);
            s.tw.runUntil(place.ready);
            s.tw.tap("rateButton");
            s.tw.frames(1);

            // At the press: its sound, "rate" in the log, the question; nothing opened.
            const double pressed = named(s, "press", "rateButton").at(0)["t"];
            const auto shownAll = events(s, "gate");
            // The times below are compared exactly, not within a tolerance: the press, its sound,
            // the log line and the question must all carry the time of one and the same frame.
            ASSERT_EQ(shownAll.size(), 1u);
            const ordered_json shown = shownAll[0];
            EXPECT_EQ(shown["op"], "shown");
            EXPECT_EQ(shown["t"], pressed);
            EXPECT_EQ(named(s, "sound", "onBtnSound").back()["t"], pressed);
            ASSERT_FALSE(events(s, "log").empty());
            EXPECT_EQ(events(s, "log").back()["text"], "rate");
            EXPECT_EQ(events(s, "log").back()["t"], pressed);
            EXPECT_TRUE(gateUp(s));
            EXPECT_TRUE(events(s, "open_url").empty());

            // The grown-up (or the child) answers.
            const std::string tapped = std::string(outcome.op) == "passed"
                                           ? shown["button"].get<std::string>()
                                       : std::string(outcome.op) == "failed" ? wrongButton(shown)
                                                                             : "gateClose";
            // The half second after the tap leaves room for anything late to show up, such as a
            // second question after a wrong answer or an address opened with a delay.
            s.tw.runFor(0.5);
            s.tw.tap(tapped);
            s.tw.runFor(0.5);
            const auto after = events(s, "gate");
            // One event for the question and one for its end. The ending event repeats the right
            // answer whichever button was tapped, so it can be matched to its question.
            ASSERT_EQ(after.size(), 2u);
            EXPECT_EQ(after[1]["op"], outcome.op);
            EXPECT_EQ(after[1]["answer"], shown["answer"]);
            EXPECT_FALSE(gateUp(s));
            EXPECT_EQ(s.tw.platform.urls.opened().size(), outcome.opens ? 1u : 0u);
            if (outcome.opens) {
                EXPECT_EQ(s.tw.platform.urls.opened()[0], kStore);
                EXPECT_EQ(events(s, "open_url").at(0)["t"], after[1]["t"]);
            }
            EXPECT_TRUE(s.tw.errors().empty()) << s.tw.errors().front();

            // Back in the game, which is still ready.
            const std::size_t presses = events(s, "press").size();
            s.tw.tap(place.button);
            s.tw.frames(1);
            EXPECT_EQ(events(s, "press").size(), presses + 1);
        }
}

TEST(ParentalGate, TheSceneBehindTakesNoTouchesAndGoesOn) {
    GameStage s({0}, {1});
    s.launch(0);
    s.tw.runUntil(4.3);
    s.tw.tap("playButton");  // scene 1 in half a second: a delayed call under the gate
    s.tw.runFor(0.1);
    s.tw.tap("rateButton");
    s.tw.frames(1);
    ASSERT_TRUE(gateUp(s));
    const float pulseBefore = s.world().require("playButton").transform.localScale.x;

    const std::size_t presses = events(s, "press").size();
    for (const char* behind : {"playButton", "rateButton", "soundButton"}) {
        SCOPED_TRACE(behind);
        const World::Bounds b = s.world().colliderBounds(s.world().require(behind));
        s.tw.tapWorld({(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2});
        s.tw.frames(1);
        EXPECT_EQ(events(s, "input").back()["object"], "gateScreen");
    }
    EXPECT_EQ(events(s, "press").size(), presses) << "nothing behind the gate was pressed";
    EXPECT_TRUE(events(s, "mute").empty());
    s.tw.runFor(0.1);
    EXPECT_NE(s.world().require("playButton").transform.localScale.x, pulseBefore)
        << "the pulse's tween goes on";

    s.tw.runFor(0.5);
    EXPECT_EQ(s.world().currentSceneIndex(), 1) << "the delayed load went on";
    EXPECT_TRUE(s.tw.platform.urls.opened().empty());
}

// Rate pressed while its scene is already leaving (Play on the title, home on the finish, then
// rate within the half second): rate is taken as always, and the question goes with the scene
// it was asked over, so the child can play the next one. Without the gate the store page opens
// at the press, as before.
TEST(ParentalGate, GoesWithItsSceneWhenThatSceneIsUnloaded) {
    struct Case {
        int scene;
        double ready;       // its buttons work from here
        const char* leave;  // the press that loads the next scene half a second later
        int next;
        const char* control;  // a control of the next scene, and when it works there
        double controlReady;
        bool gate;  // the run asks the grown-ups' question
    };
    const Case cases[] = {
        {0, 4.3, "playButton", 1, "buttonOn", 3.8, true},
        {14, 5.8, "homeBtn", 0, "playButton", 4.3, true},
        {0, 4.3, "playButton", 1, "buttonOn", 3.8, false},
        {14, 5.8, "homeBtn", 0, "playButton", 4.3, false},
    };
    // One row; a failed ASSERT ends only its own row.
    auto row = [](const Case& c) {
        GameStage s({0, 1, 14}, {2});
        s.tw.parentalGate = c.gate;
        s.launch(c.scene);
        s.tw.runUntil(c.ready);
        s.tw.tap(c.leave);
        s.tw.runFor(0.3);
        s.tw.tap("rateButton");
        s.tw.frames(1);
        const double pressed = named(s, "press", "rateButton").at(0)["t"];
        EXPECT_EQ(events(s, "log").back()["text"], "rate");
        EXPECT_EQ(gateUp(s), c.gate);

        s.tw.runFor(0.5);
        ASSERT_EQ(s.world().currentSceneIndex(), c.next);
        const double loaded = s.loadTimes(c.next).at(0);
        const auto gate = events(s, "gate");
        if (c.gate) {
            ASSERT_EQ(gate.size(), 2u);
            EXPECT_EQ(gate[0]["op"], "shown");
            EXPECT_EQ(gate[1]["op"], "dismissed");
            EXPECT_EQ(gate[1]["answer"], gate[0]["answer"]);
            EXPECT_EQ(gate[1]["t"], loaded) << "at the load";
            EXPECT_EQ(gate[1]["scene"], c.scene) << "as its scene goes, before the next comes";
            EXPECT_FALSE(gateUp(s));
            EXPECT_TRUE(s.tw.platform.urls.opened().empty());
        } else {
            EXPECT_TRUE(gate.empty());
            ASSERT_EQ(events(s, "open_url").size(), 1u);
            EXPECT_EQ(events(s, "open_url")[0]["t"], pressed) << "at the press, as before";
        }

        // The next scene takes the child's press.
        s.tw.runUntil(loaded + c.controlReady);
        s.tw.tap(c.control);
        s.tw.frames(1);
        ASSERT_EQ(named(s, "press", c.control).size(), 1u);
        EXPECT_EQ(named(s, "press", c.control).back()["scene"], c.next);
        EXPECT_TRUE(s.tw.errors().empty()) << s.tw.errors().front();
        if (!c.gate) return;

        // A later way out asks afresh, and closing it still works.
        s.world().leaveGame(kStore);
        s.tw.frames(1);
        ASSERT_EQ(events(s, "gate").size(), 3u) << "the dismissed question is not still asking";
        EXPECT_TRUE(gateUp(s));
        s.tw.tap("gateClose");
        s.tw.frames(1);
        EXPECT_EQ(events(s, "gate").back()["op"], "closed");
        EXPECT_FALSE(gateUp(s));
        EXPECT_TRUE(s.tw.platform.urls.opened().empty());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.scene) + (c.gate ? ", gate" : ", no gate"));
        row(c);
    }
}

TEST(ParentalGate, ItsControlsAreBigAndOutOfTheBannerStrip) {
    GameStage s({0}, {});
    s.launch(0);
    ParentalGate::Instance(s.world())->ask(kStore);
    s.tw.frames(1);
    // World units at 108 pixels each: the 1080 pixel height is 10 units, from -5 to 5, and the
    // half width is about 8.89. The strip takes the top 0.9, so controls must end at 4.1 or lower.
    // The 144 pixel minimum below is about 1.33 units.
    constexpr float kStripBottom = 5.0f - 0.9f, kHalfWidth = 1920.0f / 108 / 2;
    for (const char* name :
         {"gateAnswer1", "gateAnswer2", "gateAnswer3", "gateAnswer4", "gateClose"}) {
        SCOPED_TRACE(name);
        const SceneObject& o = s.world().require(name);
        const World::Bounds b = s.world().colliderBounds(o);
        EXPECT_LE(b.max.y, kStripBottom);
        EXPECT_GE(b.min.y, -5.0f);
        EXPECT_LE(b.max.x, kHalfWidth);
        EXPECT_GE(b.min.x, -kHalfWidth);
        EXPECT_GE((b.max.x - b.min.x) * 108, 144.0f);
        EXPECT_GE((b.max.y - b.min.y) * 108, 144.0f);
        // The finger reaches it: the gate's own backdrop lies under every button.
        EXPECT_EQ(s.world().input().hitTest({(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2}),
                  &o);
    }
}

// The numbers a question in words names: "What is seven plus five?" -> 7, 5.
std::array<int, 2> operands(const std::string& question) {
    static const char* kWords[] = {"zero", "one", "two",   "three", "four",
                                   "five", "six", "seven", "eight", "nine"};
    std::istringstream in(question);
    std::string what, is, a, plus, b;
    in >> what >> is >> a >> plus >> b;
    EXPECT_EQ(what + " " + is + " _ " + plus, "What is _ plus");
    // The last word still carries the question mark, "five?", and would match no entry with it.
    // The check for an empty word comes first because back() on an empty string is undefined.
    if (!b.empty() && b.back() == '?') b.pop_back();
    // A word outside the list leaves -1, which then fails the caller's lower bound of 2.
    std::array<int, 2> out{-1, -1};
    for (int i = 0; i < 10; ++i) {
        if (a == kWords[i]) out[0] = i;
        if (b == kWords[i]) out[1] = i;
    }
    return out;
}

// `n` questions asked one after another (each closed), with the run's random source seeded.
std::vector<std::string> askMany(std::uint64_t seed, int n, std::array<int, 4>* rightAt) {
    GameStage s({0}, {});
    // Seeded before the launch, so that numbers drawn from the launch on come from this seed too.
    s.tw.platform.random = SeededRandom(seed);
    s.launch(0);
    ParentalGate& gate = *ParentalGate::Instance(s.world());
    std::vector<std::string> questions;
    for (int k = 0; k < n; ++k) {
        // Emptied for each question, so that at(0) below finds this question's events and not the
        // first one's. No frame is run in the loop: asking has to write its events at once.
        s.tw.trace.events.clear();
        gate.ask(kStore);
        const auto shown = events(s, "gate");
        EXPECT_EQ(shown.size(), 1u);
        const std::string question = shown.at(0)["question"];
        const int answer = shown.at(0)["answer"];
        questions.push_back(question);
        const std::array<int, 2> ab = operands(question);
        EXPECT_GE(std::min(ab[0], ab[1]), 2) << question;
        EXPECT_LE(std::max(ab[0], ab[1]), 9) << question;
        EXPECT_EQ(ab[0] + ab[1], answer) << question;
        // The four buttons: distinct, smallest first, the right one among them, none far off.
        std::vector<int> shownNumbers;
        for (int i = 1; i <= 4; ++i)
            shownNumbers.push_back(
                std::stoi(named(s, "text", "gateAnswer" + std::to_string(i) + "Label")
                              .at(0)["value"]
                              .get<std::string>()));
        // For "seven plus five" the labels 10, 11, 12, 13 pass, with "gateAnswer3" as the right
        // button (index 2). Sorting alone would let equal neighbours through, so the set checks
        // that all four differ.
        EXPECT_TRUE(std::is_sorted(shownNumbers.begin(), shownNumbers.end())) << question;
        EXPECT_EQ(std::set<int>(shownNumbers.begin(), shownNumbers.end()).size(), 4u) << question;
        for (int x : shownNumbers) EXPECT_LE(std::abs(x - answer), 3) << question;
        const int at = shown.at(0)["button"].get<std::string>().back() - '1';
        EXPECT_EQ(shownNumbers.at(static_cast<std::size_t>(at)), answer) << question;
        if (rightAt != nullptr) ++(*rightAt)[static_cast<std::size_t>(at)];
        // An address handed over while the gate is up is dropped, as the last test shows, so each
        // question is closed before the next.
        gate.close();
    }
    return questions;
}

TEST(ParentalGate, TheQuestionComesFromTheSeededRandomSource) {
    std::array<int, 4> rightAt{};
    const auto a = askMany(7, 200, &rightAt);
    EXPECT_EQ(askMany(7, 200, nullptr), a) << "the same seed asks the same";
    EXPECT_NE(askMany(8, 200, nullptr), a);
    // Operands from 2 to 9 make 64 ordered pairs, and 200 questions must reach more than 40 of
    // them. An even spread would put the right answer on each button about 50 times, so the bound
    // of 10 leaves wide room for chance.
    EXPECT_GT(std::set<std::string>(a.begin(), a.end()).size(), 40u);
    for (int n : rightAt) EXPECT_GT(n, 10) << "the right answer sits on every button";
}

struct WayOut {
    const char* name;
    bool withGate;        // the run has the grown-ups' gate (scene 0 brings it)
    const char* address;  // handed to leaveGame
    bool asks;            // the gate shows
    // Error lines expected from the whole run: one when the address is refused, none when the gate
    // asks.
    std::size_t errors;
};

TEST(ParentalGate, EveryWayOutGoesThroughTheGate) {
    const WayOut cases[] = {
        {"another address", true, "https://example.org/more-games", true, 0},
        {"not a web address", true, "file:///etc/passwd", false, 1},
        {"no gate in the run", false, "https://example.org/more-games", false, 1},
    };
    for (const WayOut& c : cases) {
        SCOPED_TRACE(c.name);
        GameStage s({0}, {});
        // Replaces scene 0 before the launch with a scene of one plain object, so nothing brings
        // the gate into the run.
        if (!c.withGate) s.tw.scene(0, R"({"objects": [{"name": "o"}]})");
        s.launch(0);
        s.world().leaveGame(c.address);
        // Had this second address been taken, there would be two gate events, or the right answer
        // would open it in place of the first.
        if (c.asks) s.world().leaveGame("https://example.org/asked-while-up");  // dropped
        s.tw.frames(1);
        const auto gate = events(s, "gate");
        ASSERT_EQ(gate.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(s.tw.errors().size(), c.errors);
        // Holds for every case: an address waits for the answer, and without a gate it is refused
        // rather than opened directly.
        EXPECT_TRUE(s.tw.platform.urls.opened().empty());
        if (!c.asks) continue;
        s.tw.tap(gate[0]["button"].get<std::string>());
        s.tw.frames(1);
        ASSERT_EQ(s.tw.platform.urls.opened().size(), 1u);
        EXPECT_EQ(s.tw.platform.urls.opened()[0], c.address);
    }
}

}  // namespace
}  // namespace al
