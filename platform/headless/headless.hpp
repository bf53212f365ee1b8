// The headless platform: a virtual clock stepped at a fixed rate, no drawing, sound calls
// recorded instead of played, a seeded random source, and a log kept in memory and
// optionally echoed to a stream. Deterministic for a given seed.
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace al {

class VirtualClock {
   public:
    explicit VirtualClock(int framesPerSecond) : fps_(framesPerSecond > 0 ? framesPerSecond : 60) {}
    double step() const { return 1.0 / fps_; }
    int framesPerSecond() const { return fps_; }

   private:
    int fps_;
};

class MemoryLog final : public LogSink {
   public:
    // Lines are echoed to `echo`; error lines to `errorEcho` when one is given.
    explicit MemoryLog(std::ostream* echo = nullptr, std::ostream* errorEcho = nullptr)
        : echo_(echo), errorEcho_(errorEcho) {}
    void line(LogLevel level, std::string_view text) override;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    std::size_t errorCount() const { return errors_; }
    void clear() {
        lines_.clear();
        errors_ = 0;
    }
    // Off: lines are echoed and counted but not kept (a long run whose lines nobody reads
    // back would otherwise grow by every one of them). On by default.
    void keepLines(bool on) { keep_ = on; }

   private:
    std::ostream* echo_;
    std::ostream* errorEcho_;
    std::vector<Line> lines_;
    std::size_t errors_ = 0;
    bool keep_ = true;
};

class RecordingAudio final : public AudioOut {
   public:
    struct Call {
        bool play;
        std::uint64_t channel;
        std::string clip;
        bool loop;
    };
    void play(std::uint64_t channel, std::string_view clip, bool loop) override;
    void stop(std::uint64_t channel) override;
    void playMusic(std::string_view clip) override {
        if (keep_) music_.emplace_back(clip);
    }
    void stopMusic() override {
        if (keep_) music_.emplace_back();
    }
    void pause(bool paused) override {
        if (keep_) holds_.push_back(paused ? "pause" : "resume");
    }
    void mute(bool muted) override {
        if (keep_) holds_.push_back(muted ? "mute" : "unmute");
    }
    const std::vector<Call>& calls() const { return calls_; }
    // Music requests in order; an empty name is a stop.
    const std::vector<std::string>& music() const { return music_; }
    // Forgets what was recorded (a long benchmark keeps its memory from growing).
    void clear() {
        calls_.clear();
        music_.clear();
    }
    // Pauses and mutes in order: "pause", "resume", "mute", "unmute".
    const std::vector<std::string>& holds() const { return holds_; }
    // Off: nothing is recorded (a run nobody reads it back from, which would otherwise grow
    // by every sound it plays). On by default.
    void keepCalls(bool on) { keep_ = on; }

   private:
    std::vector<Call> calls_;
    std::vector<std::string> music_;
    std::vector<std::string> holds_;
    bool keep_ = true;
};

class SeededRandom final : public RandomSource {
   public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    float range(float lo, float hi) override;

   private:
    std::mt19937_64 engine_;
};

// Records the addresses it was asked to open; a headless run opens nothing.
class RecordingUrlOpener final : public UrlOpener {
   public:
    bool open(std::string_view url) override {
        opened_.emplace_back(url);
        return true;
    }
    const std::vector<std::string>& opened() const { return opened_; }

   private:
    std::vector<std::string> opened_;
};

// Everything a headless world needs, in one place.
struct HeadlessPlatform {
    explicit HeadlessPlatform(std::uint64_t seed, std::ostream* logEcho = nullptr,
                              std::ostream* errorEcho = nullptr)
        : log(logEcho, errorEcho), random(seed) {}
    MemoryLog log;
    RecordingAudio audio;
    SeededRandom random;
    RecordingUrlOpener urls;

    Platform platform() { return {&log, &audio, &random, &urls}; }
};

}  // namespace al
