#include "tools/soundgen/recipe.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "tools/soundgen/synth.hpp"

namespace al::soundgen {
namespace {

Recipes parse(const std::string& text) {
    std::istringstream in(text);
    return parseRecipes(in);
}

std::string describe(const std::vector<RecipeError>& errors) {
    std::string s;
    for (const RecipeError& e : errors) s += std::to_string(e.line) + ": " + e.message + "\n";
    return s;
}

// One faulty line inside an otherwise good clip: it must give exactly its own message, on
// its own line, and nothing else.
TEST(Recipe, FaultyLineGivesItsMessage) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"bleep", "unknown line 'bleep'"},
        {"tone at=0", "a tone needs dur="},
        {"tone dur=0.1 colour=red", "unknown key 'colour'"},
        {"tone dur=0.1 dur=0.2", "key 'dur' given twice"},
        {"tone dur=0.1 wave=buzz",
         "wave 'buzz' is none of sine, square, triangle, saw, noise, crackle"},
        {"tone dur=0.1 gain=loud", "gain: 'loud' is not a number"},
        {"tone dur=0.1 duty=1", "duty must be from 0.05 to 0.95"},
        {"tone dur=-1", "dur must be at least 0"},
        {"tone dur=1b", "dur: beats need a clip with bpm="},
        {"tone dur=0.1 freq=H4", "freq: 'H4' is not a number"},
        {"tone dur=0.1 freq=C#", "freq: 'C#' is not a note name (like C5, F#4, Bb3)"},
        {"tone dur=0.1 lowpass=5", "lowpass must be at least 10"},
        {"tone dur=0.1 vib=5", "vib (rate Hz, depth semitones) takes two values: '5'"},
        {"tone dur=0.1 echo=0.1", "echo takes delay,feedback: '0.1'"},
        {"tone dur=0.1 seed=1.5", "seed must be a whole number"},
        {"tone voice=nope dur=0.1", "no voice named 'nope'"},
        {"tone at=1 dur=0.1", "a sound starts at 1 s, at or after the end of the clip (1 s)"},
        {"tone dur=0.98 r=50ms",
         "a sound rings until 1.03 s, past the end of the clip (1 s): shorten it or lengthen "
         "the clip"},
        {"tone dur=0.1 freq=30000", "a sound reaches 30000 Hz, more than half the clip's rate"},
        {"notes step=0.1 C5", "notes need ': NOTE NOTE ...' after the keys"},
        {"notes : C5", "notes need step= (the length of one step)"},
        {"notes step=0.1 : C5:0", "note steps must be above 0: 'C5:0'"},
        {"notes step=0.1 : C5@9", "note gain must be from 0 to 4"},
        {"notes step=0.1 : C5 C5 | C5 C5:2", "bar 2 has 3 steps, bar 1 has 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Recipes r = parse(std::string("clip c length=1\n") + c.line + "\nend\n");
        EXPECT_EQ(r.errors.size(), 1u) << describe(r.errors);
        if (r.errors.empty()) continue;
        EXPECT_EQ(r.errors[0].line, 2);
        EXPECT_EQ(r.errors[0].message, c.message);
    }
}

// Faults of the file's structure: each gives one message, and none drags further messages
// about the lines after it.
TEST(Recipe, FaultyStructureGivesOneMessage) {
    struct Case {
        const char* recipe;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"tone dur=0.1\n", 1, "'tone' outside a clip"},
        {"end\n", 1, "'end' outside a clip"},
        {"clip c length=1\ntone dur=0.1\n", 1, "clip 'c' has no 'end'"},
        {"clip c length=1\nend\n", 2, "clip 'c' has no sounds"},
        {"clip c length=1\nend\nclip d length=1\ntone dur=0.1\nend\n", 2, "clip 'c' has no sounds"},
        {"clip c length=1\ntone dur=0.1\nend extra\n", 3, "'end' takes nothing after it"},
        // A faulty clip line: the clip's body is skipped, its 'end' still closes it.
        {"clip c\ntone dur=0.1\nend\n", 1, "clip 'c' needs length="},
        {"clip c length=1 loud\ntone dur=0.1\nend\n", 1, "unknown flag 'loud'"},
        {"clip c length=1 tempo=90\ntone dur=2b\nend\n", 1, "unknown key 'tempo' for a clip"},
        {"clip c- length=1\ntone dur=0.1\nend\n", 1,
         "a clip needs a name of letters, digits and '_'"},
        {"clip c length=1\ntone dur=0.1\nend\nclip c length=1\ntone dur=0.1\nend\n", 4,
         "clip 'c' is defined twice"},
        {"clip c length=1\ntone dur=0.1\nclip d length=1\ntone dur=0.1\nend\n", 3,
         "clip starts before the 'end' of clip 'c'"},
        {"voice v gain=1\nvoice v gain=2\n", 2, "voice 'v' is defined twice"},
        // A clip's own voices end with it.
        {"clip c length=1\nvoice v gain=0.5\ntone voice=v dur=0.1\nend\nvoice w voice=v\n", 5,
         "no voice named 'v'"},
        {"clip c length=1\nvoice v gain=0.5\ntone voice=v dur=0.1\nend\n"
         "clip d length=1\ntone voice=v dur=0.1\nend\n",
         6, "no voice named 'v'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        const Recipes r = parse(c.recipe);
        EXPECT_EQ(r.errors.size(), 1u) << describe(r.errors);
        if (r.errors.empty()) continue;
        EXPECT_EQ(r.errors[0].line, c.line);
        EXPECT_EQ(r.errors[0].message, c.message);
    }
}

TEST(Recipe, ClipAfterAMissingEndIsStillRead) {
    const Recipes r = parse("clip c length=1\ntone dur=0.1\nclip d length=1\ntone dur=0.1\nend\n");
    ASSERT_EQ(r.clips.size(), 1u);
    EXPECT_EQ(r.clips[0].name, "d");
    EXPECT_EQ(r.clips[0].events.size(), 1u);
}

// Notes land on their steps (beats of the clip's tempo), hold for gate of their steps, take
// their pitch and gain, and a repeat follows the whole row; a tone sounds every voice named.
TEST(Recipe, NotesAndTonesBecomeEvents) {
    const Recipes r = parse(
        "voice a gain=0.5\n"
        "voice b wave=saw\n"
        "clip c length=4 bpm=120\n"
        "notes step=0.5b gate=0.5 repeat=2 at=1 : C5:2 - A4+E5@0.5 |\n"
        "tone voice=a,b at=3 dur=100ms\n"
        "end\n");
    ASSERT_TRUE(r.errors.empty()) << describe(r.errors);
    ASSERT_EQ(r.clips.size(), 1u);
    const std::vector<Event>& ev = r.clips[0].events;
    struct Want {
        double at, gate, hz, velocity;
    };
    const double c5 = 440.0 * std::pow(2.0, 3.0 / 12.0), e5 = 440.0 * std::pow(2.0, 7.0 / 12.0);
    const Want want[] = {
        {1.0, 0.25, c5, 1}, {1.75, 0.125, 440, 0.5}, {1.75, 0.125, e5, 0.5},
        {2.0, 0.25, c5, 1}, {2.75, 0.125, 440, 0.5}, {2.75, 0.125, e5, 0.5},
    };
    ASSERT_EQ(ev.size(), std::size(want) + 2);
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(ev[i].atSeconds, want[i].at, 1e-9);
        EXPECT_NEAR(ev[i].gateSeconds, want[i].gate, 1e-9);
        EXPECT_NEAR(ev[i].pitchScale * 440.0, want[i].hz, 1e-6);
        EXPECT_EQ(ev[i].velocity, want[i].velocity);
    }
    EXPECT_EQ(ev[6].voice.gain, 0.5);
    EXPECT_EQ(ev[7].voice.wave, Wave::Saw);
    EXPECT_NEAR(ev[7].atSeconds, 3.0, 1e-9);
    EXPECT_NEAR(ev[7].gateSeconds, 0.1, 1e-9);
}

Clip onlyClip(const std::string& text) {
    const Recipes r = parse(text);
    EXPECT_TRUE(r.errors.empty()) << describe(r.errors);
    EXPECT_EQ(r.clips.size(), 1u);
    return r.clips.empty() ? Clip{} : r.clips[0];
}

TEST(Render, SmallRecipeIsDeterministicAudibleAndOfItsLength) {
    const std::string text =
        "clip c length=0.25 rate=22050 peak=-6\n"
        "tone wave=noise s=1 dur=0.25 r=0 lowpass=3000>500\n"
        "notes wave=square duty=0.3 step=40ms : C5 E5 G5\n"
        "end\n";
    const Clip clip = onlyClip(text);
    const std::vector<double> a = renderClip(clip);
    ASSERT_EQ(a.size(), 5513u);  // 0.25 s at 22050 Hz, rounded
    EXPECT_NEAR(toDb(peakOf(a)), -6.0, 1e-9);
    EXPECT_GT(rmsOf(a), 0.05);
    // Still sounding at its end, the clip is faded out there, so it does not stop in a click.
    EXPECT_EQ(a.back(), 0.0);
    EXPECT_LT(std::abs(a[a.size() - 2]), 0.05);
    // The same text gives the very same samples, noise included.
    EXPECT_EQ(renderClip(onlyClip(text)), a);
}

TEST(Render, LoopClipFoldsItsTailOntoItsStart) {
    // The only sound starts at 80 ms and rings to 120 ms: its last 20 ms come in at the start.
    const Clip clip = onlyClip(
        "clip c length=0.1 loop\n"
        "tone freq=300 at=80ms dur=10ms r=30ms\n"
        "end\n");
    const std::vector<double> x = renderClip(clip);
    ASSERT_EQ(x.size(), 4410u);
    auto rms = [&](double from, double to) {
        const auto lo = static_cast<std::size_t>(from * 44100),
                   hi = static_cast<std::size_t>(to * 44100);
        return rmsOf(std::vector<double>(x.begin() + lo, x.begin() + hi));
    };
    EXPECT_GT(rms(0.0, 0.015), 0.01);
    EXPECT_EQ(rms(0.025, 0.079), 0.0);
    EXPECT_GT(rms(0.08, 0.1), 0.01);
    EXPECT_NE(x.back(), 0.0);  // no end fade on a loop: it would click at the loop point
}

// A pulse wave of any duty is centred on zero.
TEST(Render, SquareOfAnyDutyHasNoOffset) {
    for (double duty : {0.1, 0.3, 0.5, 0.8}) {
        SCOPED_TRACE(duty);
        Event e;
        e.voice.wave = Wave::Square;
        e.voice.duty = duty;
        e.voice.freqHz.points = {900.0};  // 49 samples a cycle at 44100 Hz
        e.voice.env =
            Envelope{.attackSeconds = 0, .decaySeconds = 0, .sustainLevel = 1, .releaseSeconds = 0};
        e.gateSeconds = 0.25;  // 225 whole cycles
        const std::vector<double> x = renderEvent(e, 44100);
        const double mean =
            std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
        EXPECT_NEAR(mean, 0.0, 0.02);  // uncentred, a duty of 0.1 sits at -0.8
        EXPECT_GT(rmsOf(x), 0.5);
    }
}

}  // namespace
}  // namespace al::soundgen
