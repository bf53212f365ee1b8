/*
 * Stands in for the log, sound and random source with memory and a seeded engine.
 */
#include "platform/headless/headless.hpp"

#include <algorithm>

namespace al {

void MemoryLog::line(LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) ++errors_;
    if (keep_) lines_.push_back({level, std::string(text)});
    // An error goes to one stream, not both: errorEcho_ if given, else echo_, which may be null
    // too.
    std::ostream* to = level == LogLevel::Error && errorEcho_ != nullptr ? errorEcho_ : echo_;
    if (to != nullptr) *to << (level == LogLevel::Error ? "error: " : "") << text << '\n';
}

void RecordingAudio::play(std::uint64_t channel, std::string_view clip, bool loop) {
    if (keep_) calls_.push_back({true, channel, std::string(clip), loop});
}

void RecordingAudio::stop(std::uint64_t channel) {
    if (keep_) calls_.push_back({false, channel, {}, false});
}

// The draw's top 53 bits fit a double exactly; over [2, 4], u = 0 gives 2 and u = 1 gives 4.
float SeededRandom::range(float lo, float hi) {
    // A closed range: the top of the engine's output maps to exactly `hi`.
    const double u = static_cast<double>(engine_() >> 11) / static_cast<double>((1ULL << 53) - 1);
    return static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
}

}  // namespace al
