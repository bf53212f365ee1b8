// Sound through SDL_mixer: one mixer channel per sound source (play restarts the clip,
// stop silences it at once) and a separate music path. Clips are WAV files by name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/platform.hpp"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace al {

class SdlAudio final : public AudioOut {
public:
    // Opens the audio device; without one (or with the dummy driver) the game plays silent.
    SdlAudio(std::filesystem::path soundsDir, LogSink* log);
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
    Mix_Chunk* chunk(std::string_view clip);
    int mixerChannel(std::uint64_t channel);

    std::filesystem::path dir_;
    LogSink* log_;
    bool open_ = false;
    std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
    std::map<std::uint64_t, int> channels_;
    int allocated_ = 0;
    Mix_Music* music_ = nullptr;
    std::string musicName_;
    bool paused_ = false;
    bool muted_ = false;
};

}  // namespace al
