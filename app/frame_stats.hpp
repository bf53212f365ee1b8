// What a windowed run's frames cost, for benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/sdl/sdl_renderer.hpp"

namespace al {

// For benchmarks: the time between the starts of window frames, the longest overall and the
// longest around each scene change (the frame that loads the scene and the few after it).
class FrameTimes {
   public:
    void frameStarts() {
        const auto now = std::chrono::steady_clock::now();
        if (started_) {
            const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
            worstMs = std::max(worstMs, ms);
            if (watched_ > 0) {
                changeWorstMs.back() = std::max(changeWorstMs.back(), ms);
                --watched_;
            }
        }
        started_ = true;
        last_ = now;
    }
    void sceneLoaded() {
        changeWorstMs.push_back(0);
        watched_ = 3;
    }
    double worstMs = 0;
    std::vector<double> changeWorstMs;
    bool statsWritten = false;

   private:
    std::chrono::steady_clock::time_point last_;
    bool started_ = false;
    int watched_ = 0;
};

// With AL_FRAME_STATS set to a file name, a windowed run writes there what its frames cost
// so far, one JSON line each time (`when`: after the autoplay's first loop, at the end):
// frames drawn and left alone, pixels filled, pictures made, frame times.
void writeFrameStats(const SdlFrameRenderer& renderer, FrameTimes& times, const char* when);

}  // namespace al
