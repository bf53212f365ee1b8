// Sound through SDL_mixer: one mixer channel per sound source (play restarts the clip,
// stop silences it at once) and a separate music path. Clips are files by name: <clip>.ogg,
// Ogg Vorbis as tools/soundgen makes every clip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/platform.hpp"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace al {

struct MixerApi;

class SdlAudio final : public AudioOut {
   public:
    // Starts loading the mixer library on a worker thread, so that it loads while the window
    // opens; the constructor waits for it (and loads it itself without a preload).
    static void preload();

    // Opens the audio device; without one (or with the dummy driver) the game plays silent.
    SdlAudio(std::filesystem::path soundsDir, LogSink* log);
    // Stops every sound at once; the device itself closes on a thread of its own, so the
    // game's exit does not wait for the audio thread's last buffer.
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(std::uint64_t channel, std::string_view clip, bool loop) override;
    void stop(std::uint64_t channel) override;
    void playMusic(std::string_view clip) override;
    void stopMusic() override;
    void pause(bool paused) override;
    void mute(bool muted) override;
    bool open() const { return open_; }

    // What the mixer does now with the music and with one sound source's channel (reports
    // and tests): held where it is, and whether the channel is silent.
    struct Held {
        bool music = false;
        bool channel = false;
        bool silent = false;
    };
    Held held(std::uint64_t channel) const;

   private:
    struct Sound {
        Mix_Chunk* chunk = nullptr;
        std::uint8_t* buffer = nullptr;  // as decoded; a loop plays a part of it
        std::uint32_t bufferBytes = 0;
    };
    std::filesystem::path fileOf(std::string_view clip) const;
    Mix_Chunk* chunk(std::string_view clip);
    int mixerChannel(std::uint64_t channel);

    std::filesystem::path dir_;
    LogSink* log_;
    const MixerApi* mix_ = nullptr;
    bool open_ = false;
    std::map<std::string, Sound, std::less<>> chunks_;
    std::map<std::uint64_t, int> channels_;
    int allocated_ = 0;
    Mix_Music* music_ = nullptr;
    std::string musicName_;
    bool paused_ = false;
    bool muted_ = false;
};

}  // namespace al
