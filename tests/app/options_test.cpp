// The command line: every option lands in Options, every bad or missing value is refused
// with a message naming the option.
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace al {
namespace {

// Feeds lists of command-line words to parseOptions and compares what comes back: an Options value
// for a good line, an error text for a bad one. The tests share two small helpers, one that makes
// the call and one that writes the words out for failure messages. Good and bad lines each sit in
// a table that one loop runs through, so a new case is a new row and no new code. The rows hold no
// state in common and each is parsed afresh, so their order does not matter. The help text is
// checked on its own, by searching it for option names.
OptionsResult parse(std::vector<std::string_view> args) {
    return parseOptions(args);
}

// Puts each word in brackets so that a failing row can be told apart even where a word is empty:
// --input followed by an empty word comes out as [--input] [] and not as a lone --input.
std::string joined(const std::vector<std::string_view>& args) {
    std::string out;
    for (std::string_view a : args) {
        out += '[';
        out += a;
        out += "] ";
    }
    return out;
}

TEST(Options, DefaultsWithoutArguments) {
    // No words at all is a valid line, so this must give options and not an error.
    const OptionsResult r = parse({});
    // An ASSERT and not an EXPECT, because the next line dereferences r.options, which must not
    // happen when the parse was refused.
    ASSERT_TRUE(r.options) << r.error;
    const Options& o = *r.options;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.fps, 60);
    EXPECT_EQ(o.seed, 1u);
    EXPECT_EQ(o.scene, 0);
    EXPECT_EQ(o.inputFile, "");
    EXPECT_EQ(o.traceFile, "");
    EXPECT_TRUE(o.watch.empty());
    // Neither stop may count as set when it was not asked for. The table in the next test asks the
    // other half: a given 0 for either one must compare equal to 0.
    EXPECT_FALSE(o.untilScene);
    EXPECT_FALSE(o.maxTimeSeconds);
    EXPECT_EQ(o.settingsFile, "");
    EXPECT_EQ(o.assetsDir, "");
    EXPECT_EQ(o.prefsDir, "");
    EXPECT_FALSE(o.validate);
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.fullscreen);
    EXPECT_EQ(o.screenshotFile, "");
    EXPECT_FALSE(o.reload);
    EXPECT_FALSE(o.monkey);
    // The rate has its value even while the monkey is off; the row with --monkey and --autoplay
    // but no rate expects the same 4.0.
    EXPECT_EQ(o.monkeyRate, 4.0);
    EXPECT_FALSE(o.reportMemory);
}

// Rows cover the ends of the ranges as well as plain values: --fps takes 1 and 1000, and the seed
// row uses 18446744073709551615, which is 2^64 - 1, so a seed must keep all 64 bits. Some rows put
// an option before its partner, such as --at before --screenshot or --autoplay-miss before
// --autoplay. Rules about pairs can therefore be judged only after the last word is read.
TEST(Options, EachOptionParses) {
    struct Case {
        // The views point at string literals, which live for the whole program, so keeping them in
        // the table is sound.
        std::vector<std::string_view> args;
        // Each lambda has a type of its own; std::function gives the rows one common type. A
        // predicate looks only at the fields its row is about.
        std::function<bool(const Options&)> holds;
    } cases[] = {
        {{"--headless"}, [](const Options& o) { return o.headless; }},
        {{"--validate"}, [](const Options& o) { return o.validate; }},
        {{"--list-controls"}, [](const Options& o) { return o.listControls; }},
        {{"--help"}, [](const Options& o) { return o.help; }},
        {{"-h"}, [](const Options& o) { return o.help; }},
        {{"--fullscreen"}, [](const Options& o) { return o.fullscreen; }},
        {{"--reload", "--scene", "3"}, [](const Options& o) { return o.reload && o.scene == 3; }},
        {{"--screenshot", "shot.png", "--at", "2.5"},
         [](const Options& o) { return o.screenshotFile == "shot.png" && o.screenshotAt == 2.5; }},
        {{"--at", "0", "--screenshot", "shot.png"},
         [](const Options& o) { return o.screenshotFile == "shot.png" && o.screenshotAt == 0; }},
        {{"--fps", "30"}, [](const Options& o) { return o.fps == 30; }},
        {{"--fps", "1"}, [](const Options& o) { return o.fps == 1; }},
        {{"--fps", "1000"}, [](const Options& o) { return o.fps == 1000; }},
        {{"--seed", "18446744073709551615"},
         [](const Options& o) { return o.seed == 18446744073709551615u; }},
        {{"--seed", "0"}, [](const Options& o) { return o.seed == 0; }},
        {{"--scene", "4"}, [](const Options& o) { return o.scene == 4; }},
        {{"--scene", "0"}, [](const Options& o) { return o.scene == 0; }},
        {{"--input", "taps.txt"}, [](const Options& o) { return o.inputFile == "taps.txt"; }},
        {{"--trace", "-"}, [](const Options& o) { return o.traceFile == "-"; }},
        {{"--trace", "out.jsonl"}, [](const Options& o) { return o.traceFile == "out.jsonl"; }},
        {{"--settings", "s.json"}, [](const Options& o) { return o.settingsFile == "s.json"; }},
        {{"--assets", "/tmp/a"}, [](const Options& o) { return o.assetsDir == "/tmp/a"; }},
        {{"--prefs", "/tmp/p"}, [](const Options& o) { return o.prefsDir == "/tmp/p"; }},
        {{"--until-scene", "5"}, [](const Options& o) { return o.untilScene == 5; }},
        {{"--until-scene", "0"}, [](const Options& o) { return o.untilScene == 0; }},
        {{"--max-time", "12.5"}, [](const Options& o) { return o.maxTimeSeconds == 12.5; }},
        {{"--max-time", "0"}, [](const Options& o) { return o.maxTimeSeconds == 0.0; }},
        {{"--watch", "a,b,,c"},
         [](const Options& o) {
             // The list is split at commas and an empty piece is dropped: a,b,,c has four pieces,
             // the third of them empty, and leaves three names.
             return o.watch == std::vector<std::string>{"a", "b", "c"};
         }},
        {{"--autoplay"}, [](const Options& o) { return o.autoplay && !o.loops; }},
        {{"--autoplay", "--loops", "3"},
         [](const Options& o) { return o.autoplay && o.loops == 3; }},
        {{"--autoplay"}, [](const Options& o) { return o.autoplayMiss == 0.0; }},
        {{"--autoplay-miss", "0.25", "--autoplay"},
         [](const Options& o) { return o.autoplay && o.autoplayMiss == 0.25; }},
        {{"--autoplay", "--autoplay-miss", "1"},
         [](const Options& o) { return o.autoplayMiss == 1.0; }},
        {{"--watch", "part1"},
         [](const Options& o) { return o.watch == std::vector<std::string>{"part1"}; }},
        {{"--monkey", "--autoplay"},
         [](const Options& o) { return o.monkey && o.autoplay && o.monkeyRate == 4.0; }},
        {{"--autoplay", "--monkey", "--monkey-rate", "0.1"},
         [](const Options& o) { return o.monkeyRate == 0.1; }},
        {{"--monkey-rate", "60", "--autoplay", "--monkey"},
         [](const Options& o) { return o.monkeyRate == 60.0; }},
        {{"--report-memory"}, [](const Options& o) { return o.reportMemory; }},
        {{"--autoplay"}, [](const Options& o) { return !o.autoplayAsks; }},
        {{"--autoplay-asks", "--autoplay"},
         [](const Options& o) { return o.autoplay && o.autoplayAsks; }},
        // A later value wins; options combine in any order.
        {{"--fps", "30", "--fps", "50"}, [](const Options& o) { return o.fps == 50; }},
        {{"--trace", "-", "--headless", "--scene", "2", "--max-time", "3", "--input", "in"},
         [](const Options& o) {
             // The fps test at the end shows that an option left out keeps its default while
             // others are set around it.
             return o.traceFile == "-" && o.headless && o.scene == 2 && o.maxTimeSeconds == 3.0 &&
                    o.inputFile == "in" && o.fps == 60;
         }},
    };
    for (const Case& c : cases) {
        // The expectations below are the same source lines for every row, so this is what names
        // the failing row in the report.
        SCOPED_TRACE(joined(c.args));
        const OptionsResult r = parse(c.args);
        // A refused row ends the whole test here and the rows after it are not run, since the
        // predicate below needs options to read.
        ASSERT_TRUE(r.options) << r.error;
        // Success and an error text exclude each other: a parse that gives options must leave the
        // error empty.
        EXPECT_EQ(r.error, "");
        EXPECT_TRUE(c.holds(*r.options));
    }
}

// Two sorts of refusal are covered: a value that is missing or out of range, and options that do
// not fit together. Values must be numbers to their last character, so 30fps fails. In --fps
// --headless the second word does not save the first: the error is still the one for --fps. The
// nan rows matter because comparisons with nan are false, so a check that only asks whether a
// value is too small or too large would let it pass.
TEST(Options, BadOrMissingValuesAreRefused) {
    struct Case {
        std::vector<std::string_view> args;
        // The full expected message. Where a line breaks more than one rule it also fixes which is
        // told: --monkey --monkey-rate 2 without --autoplay complains about --monkey, not about
        // the rate.
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"headless"}, "unknown option headless"},
        {{"--headless", "--fps", "30", "extra"}, "unknown option extra"},
        {{"--fps"}, "option --fps needs a frame rate from 1 to 1000"},
        {{"--fps", "0"}, "option --fps needs a frame rate from 1 to 1000"},
        {{"--fps", "1001"}, "option --fps needs a frame rate from 1 to 1000"},
        {{"--fps", "x"}, "option --fps needs a frame rate from 1 to 1000"},
        {{"--fps", "30fps"}, "option --fps needs a frame rate from 1 to 1000"},
        {{"--fps", "--headless"}, "option --fps needs a frame rate from 1 to 1000"},
        {{"--seed"}, "option --seed needs a whole number"},
        {{"--seed", "-1"}, "option --seed needs a whole number"},
        {{"--seed", "1.5"}, "option --seed needs a whole number"},
        {{"--scene"}, "option --scene needs a scene index"},
        {{"--scene", "-1"}, "option --scene needs a scene index"},
        {{"--scene", "two"}, "option --scene needs a scene index"},
        {{"--until-scene", "-2"}, "option --until-scene needs a scene index"},
        {{"--until-scene"}, "option --until-scene needs a scene index"},
        {{"--max-time", "abc"}, "option --max-time needs a time in seconds"},
        {{"--max-time", "-1"}, "option --max-time needs a time in seconds"},
        {{"--max-time", "inf"}, "option --max-time needs a time in seconds"},
        {{"--max-time", "nan"}, "option --max-time needs a time in seconds"},
        {{"--max-time"}, "option --max-time needs a time in seconds"},
        {{"--input"}, "option --input needs a file name"},
        {{"--input", ""}, "option --input needs a file name"},
        {{"--trace"}, "option --trace needs a file name"},
        {{"--settings"}, "option --settings needs a file name"},
        {{"--assets", ""}, "option --assets needs a file name"},
        {{"--prefs"}, "option --prefs needs a folder name"},
        {{"--prefs", ""}, "option --prefs needs a folder name"},
        {{"--watch"}, "option --watch needs object names"},
        {{"--watch", ""}, "option --watch needs object names"},
        {{"--screenshot"}, "option --screenshot needs a file name"},
        {{"--at", "x", "--screenshot", "a.png"}, "option --at needs a time in seconds"},
        {{"--screenshot", "a.png", "--at", "-1"}, "option --at needs a time in seconds"},
        {{"--screenshot", "a.png"}, "--screenshot FILE and --at S go together"},
        {{"--at", "2"}, "--screenshot FILE and --at S go together"},
        {{"--autoplay", "--loops", "0"}, "option --loops needs a count of 1 or more"},
        {{"--screenshot", "a.png", "--at", "10", "--max-time", "5"},
         "--at S lies after --max-time: the run ends before the screenshot"},
        {{"--autoplay", "--loops"}, "option --loops needs a count of 1 or more"},
        {{"--loops", "2"}, "--loops N goes with --autoplay"},
        {{"--autoplay-miss", "0.5"}, "--autoplay-miss P goes with --autoplay"},
        {{"--autoplay", "--autoplay-miss", "1.5"},
         "option --autoplay-miss needs a share from 0 to 1"},
        {{"--autoplay", "--autoplay-miss", "-0.1"},
         "option --autoplay-miss needs a share from 0 to 1"},
        {{"--autoplay", "--autoplay-miss", "nan"},
         "option --autoplay-miss needs a share from 0 to 1"},
        {{"--autoplay", "--autoplay-miss"}, "option --autoplay-miss needs a share from 0 to 1"},
        {{"--autoplay", "--input", "in.txt"}, "--autoplay and --input exclude each other"},
        {{"--monkey"}, "--monkey goes with --autoplay"},
        {{"--monkey", "--monkey-rate", "2"}, "--monkey goes with --autoplay"},
        {{"--autoplay", "--monkey-rate", "2"}, "--monkey-rate N goes with --monkey"},
        {{"--autoplay-asks"}, "--autoplay-asks goes with --autoplay"},
        {{"--autoplay", "--autoplay-asks", "--monkey"},
         "--autoplay-asks and --monkey exclude each other"},
        {{"--autoplay", "--monkey", "--monkey-rate"},
         "option --monkey-rate needs actions per second from 0.1 to 60"},
        {{"--autoplay", "--monkey", "--monkey-rate", "0"},
         "option --monkey-rate needs actions per second from 0.1 to 60"},
        {{"--autoplay", "--monkey", "--monkey-rate", "60.5"},
         "option --monkey-rate needs actions per second from 0.1 to 60"},
        {{"--autoplay", "--monkey", "--monkey-rate", "nan"},
         "option --monkey-rate needs actions per second from 0.1 to 60"},
        {{"--autoplay", "--monkey", "--monkey-rate", "4/s"},
         "option --monkey-rate needs actions per second from 0.1 to 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const OptionsResult r = parse(c.args);
        // An EXPECT is enough here, as nothing reads the options afterwards; a row wrongly
        // accepted is reported and the remaining rows still run.
        EXPECT_FALSE(r.options);
        // Compares the whole text, so a change of wording in the parser has to be made in this
        // table too.
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(Options, UsageListsEveryOption) {
    const std::string text = usage();
    // This list is kept by hand: a new option is looked for in the help only once its name is
    // added here.
    for (const char* option : {"--headless",      "--fps",      "--seed",          "--scene",
                               "--input",         "--trace",    "--watch",         "--until-scene",
                               "--max-time",      "--settings", "--assets",        "--validate",
                               "--screenshot",    "--at",       "--fullscreen",    "--help",
                               "--autoplay",      "--loops",    "--list-controls", "--reload",
                               "--autoplay-miss", "--prefs",    "--monkey",        "--monkey-rate",
                               "--report-memory"}) {
        SCOPED_TRACE(option);
        // The space after the name keeps a longer option from standing in for a shorter one:
        // without it, --monkey would be found inside --monkey-rate, and --autoplay inside
        // --autoplay-miss. The help text must therefore follow each of these names with a space,
        // not with a comma or a line end.
        EXPECT_NE(text.find(std::string(option) + " "), std::string::npos);
    }
}

}  // namespace
}  // namespace al
