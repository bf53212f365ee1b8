// A virtual X screen for the benchmarks that open windows, when there is no display.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bench {

// Starts Xvfb (1920x1080) on a free display number and points DISPLAY at it; its pid, or 0.
inline pid_t startXvfb() {
    for (int n = 91; n < 120; ++n) {
        // Appended, not added: GCC 12 warns (-Wrestrict) about `literal + to_string` inlined.
        const std::string number = std::to_string(n);
        const std::string socket = std::string("/tmp/.X11-unix/X").append(number);
        if (std::filesystem::exists(socket)) continue;
        const std::string display = std::string(":").append(number);
        std::vector<std::string> argv{"/usr/bin/Xvfb", display,     "-screen", "0",
                                      "1920x1080x24",  "-nolisten", "tcp"};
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

}  // namespace bench
