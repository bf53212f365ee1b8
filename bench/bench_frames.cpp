// What the game's window costs while it plays, beside bare SDL2 programs (bare_loop) doing the
// least of the same: each a fresh process under Xvfb (its own when there is no display).
//
//  1. CPU seconds a second on the interlude, on a station waiting for its button and paused
//     (focus lost), against a bare loop redrawing a still picture, a bare loop drawing a
//     full-screen background and ten sprites, and a program waiting on events.
//  2. The autoplay's windowed loops (AL_FRAME_CLOCK=unpaced: the virtual clock, frames not held
//     to the screen's pace): frames drawn the same as the one on screen out of all drawn,
//     pixels filled a frame against the screen's, resident memory after loop 1 and the last.
//  3. The longest frame at each scene change (the frame that loads the scene and the few after
//     it, AL_FRAME_STATS) held to the screen's pace, at 720p and at 1080p, against the longest
//     frame of the bare loop drawing a background and ten sprites at that size.
//
//   bench_frames [--loops N] [--seconds S] [--json FILE] [--game BINARY]
//
// Prints the figures; exits 0 whatever they are (a benchmark, not a test). Ten loops take
// some 15 minutes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "xvfb.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Process {
    pid_t pid = 0;
    fs::path out;  // its stdout
};

Process spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const fs::path& out) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Process p{0, out};
    if (posix_spawn(&p.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) p.pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return p;
}

// User and system CPU seconds of a running process.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int finish(Process& p, bool stop) {
    if (p.pid == 0) return -1;
    if (stop) kill(p.pid, SIGTERM);
    int status = 0;
    waitpid(p.pid, &status, 0);
    p.pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// CPU a second of a process between `settle` seconds after its start and `seconds` later.
std::optional<double> cpuPerSecond(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env, double settle,
                                   double seconds, const fs::path& scratch) {
    Process p = spawn(argv, env, scratch / "cpu.out");
    if (p.pid == 0) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const double before = cpuSeconds(p.pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double after = cpuSeconds(p.pid);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    finish(p, true);
    return (after - before) / wall;
}

// The kB of a `memory: N kB resident WHEN` line of the game's output.
std::optional<double> memoryKb(const std::string& out, const std::string& when) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("memory: ", 0) == 0 && line.find(when) != std::string::npos)
            return std::atof(line.c_str() + 8);
    return std::nullopt;
}

// The AL_FRAME_STATS line written `when`.
std::optional<json> statsLine(const fs::path& file, const std::string& when) {
    std::istringstream in(readText(file));
    for (std::string line; std::getline(in, line);) try {
            json j = json::parse(line);
            if (j.value("when", "") == when) return j;
        } catch (const json::exception&) {
        }
    return std::nullopt;
}

// The longest frame of the bare loop drawing a background and ten sprites at w x h.
std::optional<double> bareWorstMs(int w, int h, double seconds, const fs::path& scratch) {
    Process p = spawn({AL_BARE_LOOP_BINARY, "sprites", std::to_string(seconds), std::to_string(w),
                       std::to_string(h)},
                      {}, scratch / "bare.out");
    if (finish(p, false) != 0) return std::nullopt;
    return std::atof(readText(scratch / "bare.out").c_str());
}

json toJson(const std::optional<double>& v) {
    return v ? json(*v) : json(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    int loops = 10;
    double seconds = 10;
    std::string jsonFile;
    std::string gameBinary = AL_GAME_BINARY;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--loops") == 0 && i + 1 < argc)
            loops = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::max(1.0, std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--json") == 0 && i + 1 < argc)
            jsonFile = argv[++i];
        else if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc)
            gameBinary = argv[++i];
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes
    pid_t xvfb = 0;
    if (std::getenv("DISPLAY") == nullptr) {
        xvfb = bench::startXvfb();
        if (xvfb == 0) {
            std::puts("bench_frames: no display and no Xvfb; skipped");
            return 0;
        }
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char scratchName[] = "/tmp/al_bench_frames_XXXXXX";
    if (mkdtemp(scratchName) == nullptr) return 1;
    const fs::path scratch = scratchName;
    const std::string prefs = (scratch / "prefs").string();
    std::ofstream(scratch / "pause.txt") << "2.0 pause\n";
    auto game = [&](std::vector<std::string> args) {
        args.insert(args.begin(), gameBinary);
        args.insert(args.end(), {"--prefs", prefs, "--seed", "3"});
        return args;
    };
    json out;

    // 1. CPU a second.
    std::puts("CPU seconds a second (a window of 1280x720)");
    struct CpuCase {
        const char* name;
        std::vector<std::string> argv;
        double settle;
        double most;  // the longest the case lasts from its settling (the interlude's own)
    };
    const std::string forever = "100000";
    const std::vector<CpuCase> cpuCases{
        // The interlude shows its picture and dots for some 4.8 s, then loads scene 3.
        {"interlude", game({"--scene", "2"}), 1, 3.5},
        // Scene 3 waits for its lever from about 8 s on, its glow pulsing.
        {"station", game({"--scene", "3"}), 10, 1e9},
        {"paused", game({"--scene", "3", "--input", (scratch / "pause.txt").string()}), 4, 1e9},
        {"bare_still", {AL_BARE_LOOP_BINARY, "still", forever}, 2, 1e9},
        {"bare_sprites", {AL_BARE_LOOP_BINARY, "sprites", forever}, 2, 1e9},
        {"bare_wait", {AL_BARE_LOOP_BINARY, "wait", forever}, 2, 1e9},
    };
    for (const CpuCase& c : cpuCases) {
        const auto cpu = cpuPerSecond(c.argv, {}, c.settle, std::min(seconds, c.most), scratch);
        out["cpu"][c.name] = toJson(cpu);
        std::printf("  %-14s %6.3f\n", c.name, cpu.value_or(-1));
    }

    // 2. The windowed loops, unpaced.
    std::printf("%d windowed loops of the autoplay (1280x720, unpaced)\n", loops);
    {
        const fs::path stats = scratch / "loops.jsonl";
        Process p = spawn(game({"--autoplay", "--loops", std::to_string(loops), "--report-memory"}),
                          {"AL_FRAME_CLOCK=unpaced", "AL_FRAME_STATS=" + stats.string()},
                          scratch / "loops.out");
        const int code = finish(p, false);
        const std::string text = readText(scratch / "loops.out");
        const auto first = memoryKb(text, "after loop 1"), last = memoryKb(text, "at the end");
        out["memory_kb"] = {{"loop1", toJson(first)}, {"last", toJson(last)}, {"loops", loops}};
        if (const auto s = statsLine(stats, "after loop 1"); s && code == 0) {
            const double drawn = (*s)["drawn"].get<double>();
            out["loop1"] = *s;
            std::printf(
                "  loop 1: %.0f frames drawn, %.0f of them the same as the one shown; "
                "%.2f screens of pixels filled a frame\n",
                drawn, (*s)["drawn_again"].get<double>(),
                (*s)["pixels_filled_total"].get<double>() / std::max(drawn, 1.0) /
                    (*s)["output_pixels"].get<double>());
        } else {
            std::printf("  the run failed (exit %d)\n", code);
        }
        std::printf("  resident memory: %.1f MB after loop 1, %.1f MB after loop %d\n",
                    first.value_or(0) / 1024, last.value_or(0) / 1024, loops);
    }

    // 3. Scene changes held to the screen's pace, against the bare loop's worst frame.
    for (const auto& [w, h, label] : {std::tuple{1280, 720, "720p"}, {1920, 1080, "1080p"}}) {
        const fs::path stats = scratch / (std::string(label) + ".jsonl");
        std::vector<std::string> args{"--autoplay", "--until-scene", "6"};
        if (h == 1080) args.emplace_back("--fullscreen");  // the screen is 1920x1080
        Process p =
            spawn(game(args), {"AL_FRAME_CLOCK=virtual", "AL_FRAME_STATS=" + stats.string()},
                  scratch / "changes.out");
        finish(p, false);
        const auto s = statsLine(stats, "at the end");
        const auto bare = bareWorstMs(w, h, seconds, scratch);
        json& o = out["scene_changes"][label];
        o["bare_worst_ms"] = toJson(bare);
        if (s) {
            o["changes_ms"] = (*s)["scene_change_worst_ms"];
            o["main_thread_rasters"] = (*s)["main_thread_rasters"];
        }
        double worst = 0;
        if (s)
            for (const json& v : (*s)["scene_change_worst_ms"])
                worst = std::max(worst, v.get<double>());
        o["worst_ms"] = s ? json(worst) : json(nullptr);
        std::printf("  %s: longest frame at a scene change %.1f ms, bare loop's longest %.1f ms\n",
                    label, worst, bare.value_or(0));
    }

    if (xvfb != 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    fs::remove_all(scratch);
    if (!jsonFile.empty()) std::ofstream(jsonFile) << out.dump(2) << '\n';
    return 0;
}
