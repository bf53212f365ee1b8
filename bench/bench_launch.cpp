// Launch to the first presented frame, side by side with the least an SDL2 program can do
// (bare_window: a window, a renderer, one presented frame). Each is started as a fresh
// process, alternately, and timed from spawn to exit; the game runs with --max-time 0, so it
// launches, draws and presents its first frame and quits. Both pay for their teardown.
// Without a display it starts its own Xvfb. Target: the game's median at most 1.2 times the
// baseline's. Prints the figures; exits 0 whatever they are (a benchmark, not a test).
//
//   bench_launch [RUNS] [-- game arguments]
#include <fcntl.h>
#include <spawn.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Runs `argv` to its end; the wall time in milliseconds, or -1 when it failed.
double timedRun(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &quiet, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Starts Xvfb on a free display number; its pid, or 0.
pid_t startXvfb() {
    for (int n = 91; n < 120; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (std::filesystem::exists(socket)) continue;
        const std::string display = ":" + std::to_string(n);
        std::vector<std::string> argv{"/usr/bin/Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return 0;
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!std::filesystem::exists(socket)) return 0;
        setenv("DISPLAY", display.c_str(), 1);
        return pid;
    }
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 15;
    std::vector<std::string> game{AL_GAME_BINARY, "--max-time", "0"};
    int i = 1;
    if (i < argc && std::strcmp(argv[i], "--") != 0) runs = std::max(1, std::atoi(argv[i++]));
    if (i < argc && std::strcmp(argv[i], "--") == 0)
        for (++i; i < argc; ++i) game.emplace_back(argv[i]);
    else
        game.insert(game.end(), {"--assets", AL_LAUNCH_ASSETS});
    const std::vector<std::string> baseline{AL_BARE_WINDOW_BINARY};

    pid_t xvfb = 0;
    if (std::getenv("DISPLAY") == nullptr) {
        xvfb = startXvfb();
        if (xvfb == 0) {
            std::puts("bench_launch: no display and no Xvfb; skipped");
            return 0;
        }
    }
    // No sound device under Xvfb: both run without one, as CI machines do.
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    std::vector<double> base, ours;
    timedRun(baseline);  // warm the file cache for both
    timedRun(game);
    for (int r = 0; r < runs; ++r) {
        if (const double t = timedRun(baseline); t >= 0) base.push_back(t);
        if (const double t = timedRun(game); t >= 0) ours.push_back(t);
    }
    if (xvfb != 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    if (base.empty() || ours.empty()) {
        std::printf("bench_launch: a run failed (baseline %zu/%d, game %zu/%d good)\n", base.size(), runs,
                    ours.size(), runs);
        return 0;
    }
    const double b = median(base), g = median(ours);
    std::printf("launch to first presented frame, median of %d runs\n", runs);
    std::printf("  bare SDL2 window   %8.1f ms\n", b);
    std::printf("  assemblyline       %8.1f ms\n", g);
    std::printf("  ratio              %8.2f x   (target <= 1.20 x)\n", g / b);
    return 0;
}
