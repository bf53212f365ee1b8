// Launch to the first presented frame, side by side with the least an SDL2 program can do
// (bare_window: a window, a renderer, one presented frame) and with that program showing one
// picture (bare_picture). Each is started as a fresh process, in turn, and timed from spawn to
// the moment it reports its first frame on screen (a byte on fd 3, see AL_FIRST_FRAME_FD),
// and to its exit; the game runs with --max-time 0, so it quits after that frame.
// Without a display it starts its own Xvfb. Targets against bare_picture: first frame and exit
// each at most 1.10 times. Prints the medians with their spread (the middle half of the runs);
// exits 0 whatever they are (a benchmark, not a test). With --json FILE it writes them there
// too (for make bench's table). On a shared machine, pin it and what it starts to two cores
// and put them ahead of the other work there (README, "Benchmarks"):
//
//   bench_launch [RUNS] [--json FILE] [-- game arguments]   (the game starts in its title)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "xvfb.hpp"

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
    // The kernel may finish unmapping a process's memory on a worker of its own after the
    // parent was told of its exit (some milliseconds of work): the next run starts once
    // that is done, not on top of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !signalled) return t;
    t.firstFrameMs = std::chrono::duration<double, std::milli>(shown - start).count();
    t.exitMs = std::chrono::duration<double, std::milli>(end - start).count();
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// "median ms [first quartile-third quartile]"
std::string spread(std::vector<double> v) {
    if (v.empty()) return "-";
    std::sort(v.begin(), v.end());
    char text[64];
    std::snprintf(text, sizeof text, "%6.1f ms [%5.1f-%5.1f]", v[v.size() / 2], v[v.size() / 4],
                  v[v.size() * 3 / 4]);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 21;
    std::vector<std::string> game{AL_GAME_BINARY, "--max-time", "0"};
    std::string jsonFile;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--json") == 0 && i + 1 < argc)
            jsonFile = argv[++i];
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    if (i < argc && std::strcmp(argv[i], "--") == 0)
        for (++i; i < argc; ++i) game.emplace_back(argv[i]);
    const std::vector<std::string> baseline{AL_BARE_WINDOW_BINARY};
    const std::vector<std::string> picture{AL_BARE_PICTURE_BINARY};

    pid_t xvfb = 0;
    if (std::getenv("DISPLAY") == nullptr) {
        xvfb = bench::startXvfb();
        if (xvfb == 0) {
            std::puts("bench_launch: no display and no Xvfb; skipped");
            return 0;
        }
    }
    // No sound device under Xvfb: both run without one, as CI machines do.
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    std::vector<double> base, ours, pic, baseExit, oursExit, picExit;
    timedRun(baseline);  // warm the file cache for all
    timedRun(picture);
    timedRun(game);
    auto take = [](const Timing& t, std::vector<double>& first, std::vector<double>& exit) {
        if (t.firstFrameMs < 0) return;
        first.push_back(t.firstFrameMs);
        exit.push_back(t.exitMs);
    };
    for (int r = 0; r < runs; ++r) {
        take(timedRun(baseline), base, baseExit);
        take(timedRun(picture), pic, picExit);
        take(timedRun(game), ours, oursExit);
    }
    if (xvfb != 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    if (base.empty() || ours.empty()) {
        std::printf("bench_launch: a run failed (baseline %zu/%d, game %zu/%d good)\n", base.size(),
                    runs, ours.size(), runs);
        return 0;
    }
    const double b = median(base), g = median(ours), p = pic.empty() ? 0 : median(pic);
    const double be = median(baseExit), ge = median(oursExit),
                 pe = picExit.empty() ? 0 : median(picExit);
    std::printf(
        "launch, median of %d alternating runs [middle half]: to the first presented frame"
        " | to exit\n",
        runs);
    std::printf("  bare SDL2 window          %s | %s\n", spread(base).c_str(),
                spread(baseExit).c_str());
    std::printf("  bare window + a picture   %s | %s\n", spread(pic).c_str(),
                spread(picExit).c_str());
    std::printf("  assemblyline              %s | %s\n", spread(ours).c_str(),
                spread(oursExit).c_str());
    std::printf("  ratio to the bare window  %6.2f x | %6.2f x\n", g / b, ge / be);
    if (p > 0)
        std::printf(
            "  ratio to window + picture %6.2f x | %6.2f x   targets <= 1.10 x | <= 1.10 x\n",
            g / p, ge / pe);
    if (!jsonFile.empty())
        if (FILE* f = std::fopen(jsonFile.c_str(), "w")) {
            std::fprintf(f,
                         "{\"runs\": %d, \"bare_first_ms\": %.2f, \"bare_exit_ms\": %.2f, "
                         "\"picture_first_ms\": %.2f, \"picture_exit_ms\": %.2f, "
                         "\"game_first_ms\": %.2f, \"game_exit_ms\": %.2f}\n",
                         runs, b, be, p, pe, g, ge);
            std::fclose(f);
        }
    return 0;
}
