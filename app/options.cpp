/*
 * Turns the command line into one settled set of options, or into a single line of error text. The
 * arguments are read once from left to right: a switch sets its field, and an option with a value
 * takes the argument after it and checks its range on the spot. Rules between options are checked
 * only after the whole line has been read, so the order in which they are typed does not matter.
 * The first fault ends the parsing, and the caller then gets no options at all.
 */
#include "app/options.hpp"

#include <charconv>
#include <cmath>
#include <type_traits>

#include "core/decimal.hpp"

namespace al {
namespace {

// Reads a number that must fill the whole of `text`, and returns false otherwise. It checks no
// range beyond what T can hold; each caller adds its own limits.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        return parseDecimal(text, out);
    } else {
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, out);
        // from_chars stops at the first character it cannot use and still reports success, so the
        // end must be checked too: "60x" parses as 60 with ptr on the x, and is refused. Empty
        // text and a value too large for T come back as an error in ec.
        return ec == std::errc{} && ptr == end;
    }
}

}  // namespace

std::string usage() {
    return "usage: assemblyline [options]\n"
           "  --headless                      no window, no audio device, virtual clock\n"
           "  --fps N                         frames per second of the virtual clock (60)\n"
           "  --seed N                        seed of the random source\n"
           "  --scene N                       start at scene N (launch objects of scene 0 created "
           "first)\n"
           "  --input FILE                    scripted input\n"
           "  --autoplay [--loops N]          play the whole line as a careful child would\n"
           "  --autoplay-miss P               with --autoplay: looks away at a share P of moments\n"
           "  --autoplay-asks                 with --autoplay: touches nothing itself, asks for "
           "each touch (trace ask) and waits for it\n"
           "  --monkey [--monkey-rate N]      with --autoplay: random touches and pauses on top, "
           "N a second (4)\n"
           "  --report-memory                 log the resident memory after loop 1 and at the end\n"
           "  --trace FILE                    write the trace; '-' for stdout\n"
           "  --watch NAME[,NAME...]          add per-frame transform/tint samples of these "
           "objects\n"
           "  --until-scene N                 quit when scene N has loaded (after its start "
           "handlers)\n"
           "  --max-time S                    quit after S seconds of game time\n"
           "  --settings FILE                 settings file\n"
           "  --assets DIR                    folder of the game's assets (default: the shipped "
           "assets)\n"
           "  --prefs DIR                     the player's preferences (default: the user's)\n"
           "  --validate                      check all scene data, print faults, exit 0/1\n"
           "  --list-controls                 per scene, the objects a script can press or drag\n"
           "  --screenshot FILE --at S        save a PNG of the frame at game time S (offscreen in "
           "headless)\n"
           "  --fullscreen                    fill the screen\n"
           "  --reload                        watch the scene files and pictures, show changes\n"
           "  --help                          this text\n";
}

// `args` holds the arguments without the program's name. When an option that takes one value is
// given twice, the later value replaces the earlier.
OptionsResult parseOptions(std::span<const std::string_view> args) {
    Options o;
    // These remember that an option was given where its field cannot tell: a rate typed as the
    // default looks the same as none typed.
    bool sawAt = false;
    bool sawMiss = false;
    bool sawMonkeyRate = false;
    // The options read so far are dropped here, so a branch may parse straight into a field of `o`
    // before checking its range.
    auto fail = [](std::string message) { return OptionsResult{std::nullopt, std::move(message)}; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Moves `i` on to the value, so the loop's own step then passes it. Whatever follows is
        // taken, even if it looks like an option: "--trace --fps" names a trace file "--fps". At
        // the end of the line it returns false and leaves `i` alone.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string_view v;
        auto needs = [&](const char* what) {
            return "option " + std::string(a) + " needs " + what;
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--validate") {
            o.validate = true;
        } else if (a == "--list-controls") {
            o.listControls = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--reload") {
            o.reload = true;
        } else if (a == "--autoplay-asks") {
            o.autoplayAsks = true;
        } else if (a == "--monkey") {
            o.monkey = true;
        } else if (a == "--report-memory") {
            o.reportMemory = true;
        } else if (a == "--monkey-rate") {
            // Written as !(x >= 0.1) and not x < 0.1 because every comparison with a NaN is false:
            // this form refuses one, the other would let it through.
            if (!value(v) || !parseNumber(v, o.monkeyRate) || !(o.monkeyRate >= 0.1) ||
                o.monkeyRate > 60)
                return fail(needs("actions per second from 0.1 to 60"));
            sawMonkeyRate = true;
        } else if (a == "--loops") {
            int n = 0;
            if (!value(v) || !parseNumber(v, n) || n < 1)
                return fail(needs("a count of 1 or more"));
            o.loops = n;
        } else if (a == "--autoplay-miss") {
            if (!value(v) || !parseNumber(v, o.autoplayMiss) || !(o.autoplayMiss >= 0) ||
                o.autoplayMiss > 1)
                return fail(needs("a share from 0 to 1"));
            sawMiss = true;
        } else if (a == "--at") {
            // Zero is a valid time. The test for a finite value is needed because infinity would
            // pass the one for a negative.
            if (!value(v) || !parseNumber(v, o.screenshotAt) || !std::isfinite(o.screenshotAt) ||
                o.screenshotAt < 0)
                return fail(needs("a time in seconds"));
            sawAt = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--fps") {
            if (!value(v) || !parseNumber(v, o.fps) || o.fps < 1 || o.fps > 1000)
                return fail(needs("a frame rate from 1 to 1000"));
        } else if (a == "--seed") {
            if (!value(v) || !parseNumber(v, o.seed)) return fail(needs("a whole number"));
        } else if (a == "--scene") {
            if (!value(v) || !parseNumber(v, o.scene) || o.scene < 0)
                return fail(needs("a scene index"));
        } else if (a == "--until-scene") {
            int n = 0;
            if (!value(v) || !parseNumber(v, n) || n < 0) return fail(needs("a scene index"));
            o.untilScene = n;
        } else if (a == "--max-time") {
            double s = 0;
            if (!value(v) || !parseNumber(v, s) || !std::isfinite(s) || s < 0)
                return fail(needs("a time in seconds"));
            o.maxTimeSeconds = s;
        } else if (a == "--input" || a == "--trace" || a == "--settings" || a == "--assets" ||
                   a == "--screenshot") {
            // An empty name is refused here, since an empty screenshotFile means further down that
            // no screenshot was asked for.
            if (!value(v) || v.empty()) return fail(needs("a file name"));
            // The last arm takes whatever the others do not name, so an option added to the
            // condition above needs an arm of its own or its value lands in assetsDir.
            std::string& dest = a == "--input"        ? o.inputFile
                                : a == "--trace"      ? o.traceFile
                                : a == "--settings"   ? o.settingsFile
                                : a == "--screenshot" ? o.screenshotFile
                                                      : o.assetsDir;
            dest = v;
        } else if (a == "--prefs") {
            if (!value(v) || v.empty()) return fail(needs("a folder name"));
            o.prefsDir = v;
        } else if (a == "--watch") {
            if (!value(v) || v.empty()) return fail(needs("object names"));
            // Cuts one name off the front each time round: "Box,,Lamp" gives Box, then an empty
            // piece that is skipped, then Lamp. A second --watch adds to the names of the first.
            while (!v.empty()) {
                const std::size_t comma = v.find(',');
                const std::string_view name = v.substr(0, comma);
                if (!name.empty()) o.watch.emplace_back(name);
                v = comma == std::string_view::npos ? std::string_view{} : v.substr(comma + 1);
            }
        } else {
            return fail("unknown option " + std::string(a));
        }
    }
    // True when just one of the two was given: --at alone compares true with false and fails,
    // while both or neither compare equal.
    if (sawAt != !o.screenshotFile.empty()) return fail("--screenshot FILE and --at S go together");
    if (o.loops && !o.autoplay) return fail("--loops N goes with --autoplay");
    if (sawMiss && !o.autoplay) return fail("--autoplay-miss P goes with --autoplay");
    // The monkey only bangs on the screen; the autoplay is what takes the line on meanwhile.
    if (o.monkey && !o.autoplay) return fail("--monkey goes with --autoplay");
    if (sawMonkeyRate && !o.monkey) return fail("--monkey-rate N goes with --monkey");
    if (o.autoplayAsks && !o.autoplay) return fail("--autoplay-asks goes with --autoplay");
    // The asking autoplay takes any finger that comes down for the touch it asked for.
    if (o.autoplayAsks && o.monkey) return fail("--autoplay-asks and --monkey exclude each other");
    // Equal times pass: --at 5 with --max-time 5 is accepted, --at 5.5 is not.
    if (!o.screenshotFile.empty() && o.maxTimeSeconds && o.screenshotAt > *o.maxTimeSeconds)
        return fail("--at S lies after --max-time: the run ends before the screenshot");
    if (o.autoplay && !o.inputFile.empty())
        return fail("--autoplay and --input exclude each other");
    // An empty error goes with filled options; the caller tells success by the options being
    // there.
    return {o, {}};
}

}  // namespace al
