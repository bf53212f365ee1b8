// The seam between the game and the machine it runs on. The game's model (core/) talks only
// to these interfaces; platform/headless and platform/sdl implement them.
#pragma once

#include <cstdint>
#include <string_view>

namespace al {

enum class LogLevel { Info, Error };

// The platform log: one line per call, no trailing newline.
class LogSink {
   public:
    virtual ~LogSink() = default;
    virtual void line(LogLevel level, std::string_view text) = 0;
};

// Sound output. A channel is one SoundSource (keyed by the caller); `play` restarts the clip
// from the beginning, `stop` silences the channel at once.
class AudioOut {
   public:
    virtual ~AudioOut() = default;
    virtual void play(std::uint64_t channel, std::string_view clip, bool loop) = 0;
    virtual void stop(std::uint64_t channel) = 0;
    // The music path: one track at a time, apart from the channels of sound sources.
    virtual void playMusic(std::string_view clip) = 0;
    virtual void stopMusic() = 0;
    // Holds every channel and the music where they are (the game is away), or lets them go
    // on from there.
    virtual void pause(bool paused) { (void)paused; }
    // Silences every channel and holds the music where it is (the player turned the sound
    // off), or lets them sound again; what plays meanwhile goes on silently. Independent of
    // pause: the music goes on only when neither holds it.
    virtual void mute(bool muted) { (void)muted; }
};

// Seeded random numbers; `range` is uniform on the closed range [lo, hi].
class RandomSource {
   public:
    virtual ~RandomSource() = default;
    virtual float range(float lo, float hi) = 0;
};

// Opens an address outside the game (the store page).
// True for an http or https address with a host and no spaces or control characters: the
// only kind of address the game ever hands to the system.
inline bool isWebAddress(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://"))
        rest = url.substr(8);
    else if (url.starts_with("http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    return true;
}

// Opens an address outside the game; implementations open only what isWebAddress accepts.
class UrlOpener {
   public:
    virtual ~UrlOpener() = default;
    virtual bool open(std::string_view url) = 0;
};

// What the world needs of its platform; every pointer must outlive the world.
struct Platform {
    LogSink* log = nullptr;
    AudioOut* audio = nullptr;
    RandomSource* random = nullptr;
    UrlOpener* urls = nullptr;
};

}  // namespace al
