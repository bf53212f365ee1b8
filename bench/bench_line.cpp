// The whole line, headless, as fast as the machine goes: the game's own autoplay plays the
// line from the title `LOOPS` times on the virtual clock at 60 frames per second, as a fresh
// process per run (`assemblyline --headless --fps 60 --autoplay --loops LOOPS --seed N`).
// Reports the game seconds played per wall second (from the autoplay's loop summary lines
// and the wall time from spawn to exit) and the process's peak resident memory (getrusage of
// the child). Targets: at least 2000 times real time, at most 30 MB. Prints the figures;
// exits 0 whatever they are (a benchmark, not a test).
//
//   bench_line [RUNS] [LOOPS]      (defaults 5 and 4)
//
// While the line does not play to its end (a scene that does not ship yet), the autoplay
// stops there and its unfinished loop is what is timed; the output says so.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    bool ok = false;  // spawned and ended by itself (any exit code)
    int exitCode = -1;
    double wallSeconds = 0;  // spawn to exit
    double gameSeconds = 0;  // summed over the loop summary lines
    int loops = 0;           // summary lines
    int finishedLoops = 0;   // of them, those not marked unfinished
    long peakKiB = 0;        // ru_maxrss of the child
    std::string lastLine;    // the autoplay's last line, for a run that stopped early
};

// Sums the autoplay's "autoplay: loop N[ (unfinished)]: S s of game time, ..." lines.
void readSummaries(const std::string& out, Run& r) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("autoplay: ", 0) == 0) r.lastLine = line;
        if (line.rfind("autoplay: loop ", 0) != 0) continue;
        const std::size_t colon = line.find(": ", 15);
        if (colon == std::string::npos) continue;
        ++r.loops;
        if (line.find("(unfinished)") == std::string::npos) ++r.finishedLoops;
        r.gameSeconds += std::atof(line.c_str() + colon + 2);
    }
}

Run timedRun(const std::vector<std::string>& argv) {
    Run r;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return r;
    }
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    const auto end = std::chrono::steady_clock::now();
    r.ok = WIFEXITED(status);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.wallSeconds = std::chrono::duration<double>(end - start).count();
    r.peakKiB = usage.ru_maxrss;
    readSummaries(out, r);
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int loops = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    // No window and no sound device even where a display is set.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::vector<double> ratios, walls, games;
    long peak = 0;
    Run last;
    for (int i = 0; i < runs; ++i) {
        const std::vector<std::string> command{AL_GAME_BINARY,
                                               "--headless",
                                               "--fps",
                                               "60",
                                               "--autoplay",
                                               "--loops",
                                               std::to_string(loops),
                                               "--seed",
                                               std::to_string(1 + i)};
        last = timedRun(command);
        if (!last.ok || last.loops == 0 || last.wallSeconds <= 0) {
            std::printf("bench_line: run %d did not play (exit %d)\n", i + 1, last.exitCode);
            return 0;
        }
        ratios.push_back(last.gameSeconds / last.wallSeconds);
        walls.push_back(last.wallSeconds);
        games.push_back(last.gameSeconds);
        peak = std::max(peak, last.peakKiB);
    }
    std::printf(
        "whole line, headless at 60 fps, %d loop(s) a run, median of %d runs (seeds 1-%d)\n", loops,
        runs, runs);
    std::printf("  game time played   %8.1f s\n", median(games));
    std::printf("  wall time          %8.3f s   (spawn to exit)\n", median(walls));
    std::printf("  speed              %8.0f x real time   (target >= 2000 x)\n", median(ratios));
    std::printf("  peak memory        %8.1f MB   (largest of the runs; target <= 30 MB)\n",
                static_cast<double>(peak) / 1024.0);
    if (last.finishedLoops < loops)
        std::printf(
            "  note: the line did not play to its end; timed up to where the autoplay "
            "stopped:\n    %s\n",
            last.lastLine.c_str());
    return 0;
}
