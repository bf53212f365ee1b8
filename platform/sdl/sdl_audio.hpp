// Sound through SDL_mixer: one mixer channel per sound source (play restarts the clip,
// stop silences it at once) and a separate music path. Clips are files by name: <clip>.ogg,
// Ogg Vorbis as tools/soundgen makes every clip.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace al {

struct MixerApi;

// The loop marks of a compressed clip. A looped Ogg Vorbis file carries the sound around its
// loop on both sides, and its LOOPSTART, LOOPLENGTH or LOOPEND comments say where the loop lies,
// in the file's samples (the key read as the mixer reads it for music: any case, with an
// optional '_' or '-' after "LOOP"; a later comment wins). A mark is a plain decimal number of
// samples from 0 to 4294967295; the loop must hold at least one sample and lie inside the clip.

// The decoded buffer's format: the device's rate and the bytes of one frame.
struct MixFormat {
    int rateHz = 44100;
    int frameBytes = 4;
};

// Where a sound's loop lies in the buffer the mixer decoded the file into.
struct ClipLoop {
    std::uint32_t fromBytes = 0;  // from the buffer's start
    std::uint32_t bytes = 0;      // 0: the clip plays whole (no marks, or refused ones)
    std::string refused;          // why the marks were refused; empty when read or absent
};

// The loop of the clip whose file holds `fileBytes`, decoded into `bufferBytes` of `mix`. A
// loop it gives lies inside the buffer and is a whole number of frames. Any bytes are read
// without fault: what is not an Ogg Vorbis stream with loop marks has none.
ClipLoop clipLoop(std::string_view fileBytes, std::uint32_t bufferBytes, MixFormat mix);

// Music loops by the file's own marks, which the mixer reads as it streams: why they would be
// refused (read as clipLoop reads them, against the stream's length in its last page); empty
// when they lie inside it or there are none.
std::string musicLoopFault(std::string_view fileBytes);

class SdlAudio final : public AudioOut {
   public:
    // Opens the audio device; without one (or with the dummy driver) the game plays silent.
    // `deferred`: not yet, but at openDevice() or openDeviceSoon() (a window opens it once its
    // first frame is on the screen, a page once its sounds have arrived too). Until then the
    // music and the looping sounds asked for are remembered, and start when the device opens;
    // so does a short sound asked at most kShortSoundWaitSeconds before (an older one would
    // come late, and is not heard).
    SdlAudio(std::filesystem::path soundsDir, LogSink* log, bool deferred = false);
    // Stops every sound at once; the device itself closes on a thread of its own, so the
    // game's exit does not wait for the audio thread's last buffer. A device still being
    // opened (openDeviceSoon) is waited for, then closed so.
    ~SdlAudio() override;
    static constexpr double kShortSoundWaitSeconds = 0.25;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(std::uint64_t channel, std::string_view clip, bool loop) override;
    void stop(std::uint64_t channel) override;
    void playMusic(std::string_view clip) override;
    void stopMusic() override;
    void pause(bool paused) override;
    void mute(bool muted) override;
    // Opens a deferred device; nothing once it was opened (or failed to).
    void openDevice();
    // Opens a deferred device on a thread of its own, the mixer library's load with it
    // (some tens of milliseconds), while the frames go on; poll() takes it once it is open
    // (where there are no threads: at once, as openDevice). Nothing once asked.
    void openDeviceSoon();
    // Once a device opened by openDeviceSoon() is open, takes it and starts what was asked
    // for meanwhile. Called once a frame; nothing otherwise.
    void poll();
    bool open() const { return open_; }

    // What the mixer does now with the music and with one sound source's channel (reports
    // and tests): held where it is, and whether the channel is silent.
    struct Held {
        bool music = false;
        bool channel = false;
        bool silent = false;
        bool musicPlaying = false;    // a track is on (held or not)
        bool channelPlaying = false;  // the channel has a sound on (held or not)
    };
    Held held(std::uint64_t channel) const;

   private:
    struct Sound {
        Mix_Chunk* chunk = nullptr;
        std::uint8_t* buffer = nullptr;  // as decoded; a loop plays a part of it
        std::uint32_t bufferBytes = 0;
    };
    // What opening the device came to; made on whichever thread opens it, taken on the game's.
    struct Opening {
        const MixerApi* mix = nullptr;
        bool open = false;
        int channels = 0;
        std::string error;  // why there is no sound
    };
    static Opening openNow();
    void take(Opening opened);
    std::filesystem::path fileOf(std::string_view clip) const;
    Mix_Chunk* chunk(std::string_view clip);
    int mixerChannel(std::uint64_t channel);

    std::filesystem::path dir_;
    LogSink* log_;
    const MixerApi* mix_ = nullptr;
    bool open_ = false;
    bool opened_ = false;           // the device was opened or failed to (open_ says which)
    std::future<Opening> opening_;  // under way on its own thread (openDeviceSoon)
    // Asked for before a deferred device opened: the track, and the sounds by channel.
    struct Waiting {
        std::string clip;
        bool loop = false;
        std::chrono::steady_clock::time_point asked;
    };
    std::optional<std::string> waitingMusic_;
    std::map<std::uint64_t, Waiting> waiting_;
    std::map<std::string, Sound, std::less<>> chunks_;
    std::map<std::uint64_t, int> channels_;
    int allocated_ = 0;
    Mix_Music* music_ = nullptr;
    std::string musicName_;
    bool paused_ = false;
    bool muted_ = false;
};

}  // namespace al
