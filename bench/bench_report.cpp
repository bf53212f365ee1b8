// The table of make bench: every figure we hold a goal for, beside its anchor, as a ratio,
// read from the results of the bench_* programs of this run (Google Benchmark's JSON, and the
// JSON of bench_launch and bench_compile) and from the package folder.
//
//   table RESULTS_DIR PACKAGE_DIR       (built as build/release/bench/table)
//
// A figure whose results are missing (a bench skipped, tweeny not installed) says so.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A file that can't be opened and one that doesn't parse both come back as nullopt. The lookups
// below accept that and pass it on, so a skipped bench ends as "n/a" in its rows instead of
// stopping the table.
std::optional<json> readJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // Google Benchmark writes NaN for counters of aggregates it cannot form (the spread of a
    // counter that is always 0), which is not JSON.
    static const std::regex notJson(R"(:\s*-?(NaN|nan|inf|Infinity)\b)");
    try {
        // The swap happens on the raw text, before parsing: `"x": NaN,` becomes `"x": null,`.
        // Without it one such counter would make the parser reject the whole file. An empty file
        // throws here too and gives nullopt.
        return json::parse(std::regex_replace(text.str(), notJson, ": null"));
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// A benchmark's entry: its median over the repetitions, or its single run.
const json* entry(const std::optional<json>& results, const std::string& name) {
    // The check has to come first, because operator[] on a const json must not be given an absent
    // key. The pointer returned points into `results`, so it is good for as long as the caller
    // keeps that object.
    if (!results || !results->contains("benchmarks")) return nullptr;
    const json* single = nullptr;
    for (const json& b : (*results)["benchmarks"]) {
        const std::string n = b.value("name", "");
        // The median ends the search at once, while a plain match is just remembered, since the
        // repetitions of a benchmark carry the plain name and may stand before their median.
        if (n == name + "_median") return &b;
        if (n == name) single = &b;
    }
    return single;
}

// Seconds per tween of a case of bench_tweens, in ns.
std::optional<double> perTweenNs(const std::optional<json>& results, const std::string& name) {
    const json* b = entry(results, name);
    if (b == nullptr || !b->contains("per_tween")) return std::nullopt;
    // For example, a counter of 2.5e-9 seconds comes out as 2.5.
    return (*b)["per_tween"].get<double>() * 1e9;
}

std::optional<double> realTimeMs(const std::optional<json>& results, const std::string& name) {
    const json* b = entry(results, name);
    if (b == nullptr) return std::nullopt;
    const std::string unit = b->value("time_unit", "ns");
    // real_time is given in the entry's own time_unit, so it is scaled to milliseconds: 2500 us
    // gives 2.5. A unit not named here is taken as ns.
    const double scale = unit == "ms" ? 1 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1e-6;
    return (*b)["real_time"].get<double>() * scale;
}

// For the flat result files, where the figure sits at the top level; nested ones go through `at`
// in main.
std::optional<double> field(const std::optional<json>& j, const char* key) {
    if (!j || !j->contains(key)) return std::nullopt;
    return (*j)[key].get<double>();
}

// `format` must take exactly one double. A missing value drops the unit along with the number, and
// text beyond 63 characters is cut.
std::string num(std::optional<double> v, const char* format) {
    if (!v) return "n/a";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, *v);
    return buffer;
}

// `met` has three states: an empty one prints "?", so a goal that could not be judged is not
// mistaken for a missed one. The widths must match those of the heading in main; a longer cell is
// not cut but pushes its row out of line.
void row(const std::string& figure, const std::string& ours, const std::string& anchor,
         const std::string& ratio, const std::string& goal, std::optional<bool> met) {
    std::printf("| %-44s | %-18s | %-30s | %-26s | %-34s | %-4s |\n", figure.c_str(), ours.c_str(),
                anchor.c_str(), ratio.c_str(), goal.c_str(),
                !met   ? "?"
                : *met ? "yes"
                       : "NO");
}

// Gives a over b, and nothing when either is missing or b is 0, so an absent figure carries
// through chained ratios up to the verdict. The order of the arguments decides whether a larger or
// a smaller result is the better one.
std::optional<double> ratio(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || *b == 0) return std::nullopt;
    return *a / *b;
}

std::uintmax_t folderBytes(const fs::path& dir) {
    std::uintmax_t total = 0;
    std::error_code ec;
    // The iterator given `ec` becomes an empty range if the folder can't be opened, which makes
    // the total 0; main therefore checks for the folder first.
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file()) total += e.file_size();
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: table RESULTS_DIR PACKAGE_DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    const auto tweens = readJson(dir / "bench_tweens.json");
    const auto load = readJson(dir / "bench_load.json");
    const auto launch = readJson(dir / "bench_launch.json");
    const auto compile = readJson(dir / "bench_compile.json");
    const auto frames = readJson(dir / "bench_frames.json");

    std::printf("\n| %-44s | %-18s | %-30s | %-26s | %-34s | %-4s |\n", "Figure", "Ours", "Anchor",
                "Ratio", "Goal", "Met");
    // Each run of dashes is its column's width plus the two spaces around the cell, such as 44 + 2
    // = 46.
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(20, '-').c_str(),
                std::string(32, '-').c_str(), std::string(28, '-').c_str(),
                std::string(36, '-').c_str(), std::string(6, '-').c_str());

    for (const char* ease : {"linear", "easeOutExpo"}) {
        const auto ours = perTweenNs(tweens, std::string("TweenStage/") + ease + "_world");
        const auto plain = perTweenNs(tweens, std::string("Anchor/plain_") + ease);
        const auto tweeny = perTweenNs(tweens, std::string("Anchor/tweeny_") + ease);
        // Anchor over ours, the other way round from the rows below, so larger is better: tweeny
        // at 30 ns against our 2 ns is 15x.
        const auto vsTweeny = ratio(tweeny, ours), vsPlain = ratio(plain, ours);
        std::optional<bool> met;
        // The plain loop is needed for a verdict, tweeny is not. With plain at 1.2x and tweeny at
        // 15x the goal is met; without tweeny the 1.2x decides alone.
        if (vsPlain) met = *vsPlain >= 1 && (!vsTweeny || *vsTweeny >= 10);
        row(std::string("tween update, 64k looping moves, ") + ease, num(ours, "%.2f ns"),
            "tweeny " + num(tweeny, "%.1f ns") + ", plain " + num(plain, "%.2f ns"),
            num(vsTweeny, "%.1fx tweeny") + ", " + num(vsPlain, "%.2fx plain"),
            tweeny ? ">= 10x tweeny, >= 1x plain" : ">= 1x plain (tweeny not installed)", met);
    }
    {
        const auto frame = perTweenNs(tweens, "Frame/linear_world");
        const auto stage = perTweenNs(tweens, "TweenStage/linear_world");
        // Both figures are per tween of the same world, so a frame of 2.8 ns over a stage of 2 ns
        // reads 1.4x and meets the goal.
        const auto r = ratio(frame, stage);
        row("a whole frame of the 64k-tween world", num(frame, "%.2f ns a tween"),
            "tween stage " + num(stage, "%.2f ns"), num(r, "%.2fx the stage"),
            "<= 1.5x the tween stage", r ? std::optional<bool>(*r <= 1.5) : std::nullopt);
    }
    {
        // Against the bare window that draws one picture, as the game's first frame does.
        const auto g = field(launch, "game_first_ms"), b = field(launch, "bare_first_ms");
        const auto p = field(launch, "picture_first_ms");
        // bench_launch writes 0 for the picture when none of its picture runs succeeded; ratio()
        // then gives nothing and the row shows "?". The ratio to the bare window is shown but not
        // judged.
        const auto r = ratio(g, p);
        row("launch to the first presented frame", num(g, "%.1f ms"),
            "bare+picture " + num(p, "%.1f ms") + " (bare " + num(b, "%.0f") + ")",
            num(r, "%.2fx") + " (" + num(ratio(g, b), "%.2fx") + " bare)",
            "<= 1.10x the bare window+picture", r ? std::optional<bool>(*r <= 1.10) : std::nullopt);
        const auto ge = field(launch, "game_exit_ms"), pe = field(launch, "picture_exit_ms");
        const auto re = ratio(ge, pe);
        row("launch to exit", num(ge, "%.1f ms"), "bare+picture " + num(pe, "%.1f ms"),
            num(re, "%.2fx"), "<= 1.10x the bare window+picture",
            re ? std::optional<bool>(*re <= 1.10) : std::nullopt);
    }
    if (frames) {
        // Follows the keys down through nested objects: {"cpu", "bare_still"} reads the member
        // bare_still of cpu. A missing step, or an end that is not a number (a null, say), gives
        // nullopt. It dereferences `frames`, hence its place inside this branch.
        auto at = [&](std::initializer_list<const char*> path) -> std::optional<double> {
            const json* j = &*frames;
            for (const char* key : path) {
                if (!j->is_object() || !j->contains(key)) return std::nullopt;
                j = &(*j)[key];
            }
            if (!j->is_number()) return std::nullopt;
            return j->get<double>();
        };
        const auto still = at({"cpu", "bare_still"}), sprites = at({"cpu", "bare_sprites"}),
                   waiting = at({"cpu", "bare_wait"});
        // The three CPU rows all show this full set of anchors, though each is judged against one
        // of them; the wait figure is for reading alone.
        const std::string bare = "still " + num(still, "%.2f") + ", bg+10 " + num(sprites, "%.2f") +
                                 ", wait " + num(waiting, "%.2f");
        struct CpuRow {
            const char* key;
            const char* figure;
            std::optional<double> anchor;
            const char* against;
            double goal;
        };
        // Each row brings its own anchor and goal: a station at 0.055 s against 0.050 s for bg+10
        // is 1.10, within its 1.2, while the other two may not exceed the still window.
        for (const CpuRow& c :
             {CpuRow{"interlude", "CPU a second: the interlude", still, "x still", 1.0},
              CpuRow{"paused", "CPU a second: paused (focus lost)", still, "x still", 1.0},
              CpuRow{"station", "CPU a second: a station waiting", sprites, "x bg+10", 1.2}}) {
            const auto ours = at({"cpu", c.key});
            const auto r = ratio(ours, c.anchor);
            row(c.figure, num(ours, "%.3f s"), bare, num(r, "%.2f") + c.against,
                "<= " + num(c.goal, "%.1f") + c.against,
                r ? std::optional<bool>(*r <= c.goal) : std::nullopt);
        }
        const auto drawn = at({"loop1", "drawn"}), again = at({"loop1", "drawn_again"});
        // A fraction, turned to percent just for printing: 5 of 1,000 presents is 0.005, shown as
        // 0.50%, and is compared with 0.01.
        const auto share = ratio(again, drawn);
        row("identical presents, one windowed loop", num(again, "%.0f"),
            "of " + num(drawn, "%.0f") + " presents", num(share ? *share * 100 : share, "%.2f%%"),
            "<= 1% of all presents", share ? std::optional<bool>(*share <= 0.01) : std::nullopt);
        // Two divisions: total pixels over presents gives pixels a frame, and that over the output
        // size gives screens. At 1280x720, 1,382,400 pixels a frame are 1.5 screens.
        const auto filled = ratio(at({"loop1", "pixels_filled_total"}), drawn);
        const auto screen = at({"loop1", "output_pixels"});
        const auto screens = ratio(filled, screen);
        row("pixels filled a frame (720p)", num(filled ? *filled / 1e6 : filled, "%.2f M"),
            "screen " + num(screen ? *screen / 1e6 : screen, "%.2f M"),
            num(screens, "%.2f screens"), "<= 2 screens (a scene over one)",
            screens ? std::optional<bool>(*screens <= 2.0) : std::nullopt);
        for (const char* size : {"720p", "1080p"}) {
            const auto worst = at({"scene_changes", size, "worst_ms"});
            const auto bareWorst = at({"scene_changes", size, "bare_worst_ms"});
            const auto r = ratio(worst, bareWorst);
            row(std::string("longest frame at a scene change, ") + size, num(worst, "%.1f ms"),
                "bare loop's longest " + num(bareWorst, "%.1f ms"), num(r, "%.2fx"),
                "<= 1.5x the bare loop's", r ? std::optional<bool>(*r <= 1.5) : std::nullopt);
        }
        const auto m1 = at({"memory_kb", "loop1"}), mN = at({"memory_kb", "last"});
        const auto loops = at({"memory_kb", "loops"});
        const auto growth = ratio(mN, m1);
        // The change counts in both directions because of fabs: 40,000 to 41,000 kB is +2.5% and
        // passes, but a drop of 6% would show "NO" as well.
        row("resident memory, windowed loops 1 and " + num(loops, "%.0f"),
            num(mN ? *mN / 1024 : mN, "%.1f MB"), "loop 1 " + num(m1 ? *m1 / 1024 : m1, "%.1f MB"),
            num(growth ? (*growth - 1) * 100 : growth, "%+.1f%%"), "within 5% of loop 1",
            growth ? std::optional<bool>(std::fabs(*growth - 1) <= 0.05) : std::nullopt);
    } else {
        row("window frames (bench_frames)", "n/a", "-", "-", "-", std::nullopt);
    }
    {
        std::optional<double> mb, debMb;
        // Without this check a missing folder would count as 0 bytes and pass the goal. A MB here
        // is 1e6 bytes, unlike the memory row, which divides kB by 1024.
        if (fs::is_directory(argv[2])) mb = static_cast<double>(folderBytes(argv[2])) / 1e6;
        row("package: the folder", num(mb, "%.2f MB"), "-", "-", "<= 2.5 MB",
            mb ? std::optional<bool>(*mb <= 2.5) : std::nullopt);
        // The Debian package make package puts beside the folder.
        std::error_code ec;
        // Looks beside the folder without descending. PACKAGE_DIR should come without a trailing
        // slash, since parent_path() of "out/pkg/" is "out/pkg", the folder itself.
        for (const auto& e : fs::directory_iterator(fs::path(argv[2]).parent_path(), ec))
            if (e.path().extension() == ".deb")
                debMb = static_cast<double>(fs::file_size(e.path(), ec)) / 1e6;
        row("package: the .deb", num(debMb, "%.2f MB"), "-", "-", "<= 2.5 MB",
            debMb ? std::optional<bool>(*debMb <= 2.5) : std::nullopt);
    }
    {
        const auto a = realTimeMs(load, "Load/500"), b = realTimeMs(load, "Load/5000"),
                   c = realTimeMs(load, "Load/50000");
        // About 10x means linear, but this is left to the reader; the verdict rests on the time
        // for 50,000 objects alone. The names must match the sizes registered in bench_load.
        const auto growth = ratio(c, b);
        row("scene load, 500 / 5,000 / 50,000 objects",
            num(a, "%.1f") + " / " + num(b, "%.1f") + " / " + num(c, "%.0f ms"), "-",
            num(growth, "%.1fx") + " for 10x the objects", "linear; 50,000 in <= 100 ms",
            c ? std::optional<bool>(*c <= 100) : std::nullopt);
    }
    {
        const auto b = realTimeMs(load, "LoadChain/10000"),
                   c = realTimeMs(load, "LoadChain/100000");
        row("parent chain, 10,000 / 100,000 deep", num(b, "%.1f") + " / " + num(c, "%.0f ms"), "-",
            num(ratio(c, b), "%.1fx") + " for 10x the depth", "linear; 100,000 in <= 300 ms",
            c ? std::optional<bool>(*c <= 300) : std::nullopt);
    }
    {
        const auto w = field(compile, "world_s"), s = field(compile, "std_s");
        // No verdict is passed, so this row shows "?" in the last column even when both times are
        // there.
        row("compile: a file including core/world.hpp", num(w, "%.2f s"),
            "<vector>+<string> " + num(s, "%.2f s"), num(ratio(w, s), "%.1fx"),
            "no engine header includes the JSON library", std::nullopt);
    }
    std::printf(
        "\nThe machine may be shared: figures are medians; run again before reading much into "
        "10%%.\n");
    // Missed goals and missing results still end in 0; wrong arguments give 2.
    return 0;
}
