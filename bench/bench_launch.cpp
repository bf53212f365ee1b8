// Launch to the first presented frame, side by side with the least an SDL2 program can do
// (bare_window: a window, a renderer, one presented frame). Each is started as a fresh
// process, alternately, and timed from spawn to the moment it reports its first frame on
// screen (a byte on fd 3, see AL_FIRST_FRAME_FD); the game runs with --max-time 0, so it
// quits after that frame. The time to exit is printed beside it.
// Without a display it starts its own Xvfb. Target: the game's median at most 1.2 times the
// baseline's. Prints the figures; exits 0 whatever they are (a benchmark, not a test).
//
//   bench_launch [RUNS] [-- game arguments]     (the game launches into its title scene)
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

struct Timing {
    double firstFrameMs = -1;  // spawn to the first presented frame
    double exitMs = -1;        // spawn to exit, teardown included
};

// Runs `argv` to its end. The child writes one byte to fd 3 (AL_FIRST_FRAME_FD) when its
// first frame is on the screen.
Timing timedRun(const std::vector<std::string>& argv) {
    Timing t;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "AL_FIRST_FRAME_FD=", 18) != 0) envText.emplace_back(*e);
    envText.emplace_back("AL_FIRST_FRAME_FD=3");
    std::vector<char*> env;
    for (std::string& e : envText) env.push_back(e.data());
    env.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return t;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The read end may itself be fd 3: close it before the write end takes that number.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return t;
    }
    char byte = 0;
    const bool signalled = read(fds[0], &byte, 1) == 1;
    const auto shown = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !signalled) return t;
    t.firstFrameMs = std::chrono::duration<double, std::milli>(shown - start).count();
    t.exitMs = std::chrono::duration<double, std::milli>(end - start).count();
    return t;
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

    std::vector<double> base, ours, baseExit, oursExit;
    timedRun(baseline);  // warm the file cache for both
    timedRun(game);
    for (int r = 0; r < runs; ++r) {
        if (const Timing t = timedRun(baseline); t.firstFrameMs >= 0) {
            base.push_back(t.firstFrameMs);
            baseExit.push_back(t.exitMs);
        }
        if (const Timing t = timedRun(game); t.firstFrameMs >= 0) {
            ours.push_back(t.firstFrameMs);
            oursExit.push_back(t.exitMs);
        }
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
    std::printf("launch to first presented frame, median of %d runs (to exit in brackets)\n", runs);
    std::printf("  bare SDL2 window   %8.1f ms   (%6.1f ms)\n", b, median(baseExit));
    std::printf("  assemblyline       %8.1f ms   (%6.1f ms)\n", g, median(oursExit));
    std::printf("  ratio              %8.2f x   (target <= 1.20 x)\n", g / b);
    return 0;
}
