#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

namespace al {
namespace {

#if defined(__linux__) && !defined(__ANDROID__)
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

// The Linux sound library writes its own lines to stderr while SDL probes it (eight of them
// on a machine without a sound card, before the game's one "no sound" line); the game says
// what matters itself. Its error handler is replaced by one that drops them. The library is
// found at run time, as SDL finds it, so the game does not depend on it, and it stays loaded:
// closing it could unload it and bring the default handler back for SDL's own load.
void quietSoundLibrary() {
#if defined(__linux__) && !defined(__ANDROID__)
    static const bool done = [] {
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
        if (set != nullptr) set(&dropAlsaMessage);
        return true;
    }();
    (void)done;
#endif
}

}  // namespace

SdlAudio::SdlAudio(std::filesystem::path soundsDir, LogSink* log) : dir_(std::move(soundsDir)), log_(log) {
    quietSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        if (log_ != nullptr) log_->line(LogLevel::Error, std::string("no sound: ") + SDL_GetError());
        return;
    }
    open_ = true;
    allocated_ = Mix_AllocateChannels(32);
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_ != nullptr) Mix_FreeMusic(music_);
    for (auto& [name, c] : chunks_)
        if (c != nullptr) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::chunk(std::string_view clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    const auto path = dir_ / (std::string(clip) + ".wav");
    Mix_Chunk* c = Mix_LoadWAV(path.string().c_str());
    if (c == nullptr && log_ != nullptr)
        log_->line(LogLevel::Error, "no sound \"" + std::string(clip) + "\" (" + path.string() + ")");
    chunks_.emplace(std::string(clip), c);  // a missing clip is reported once
    return c;
}

int SdlAudio::mixerChannel(std::uint64_t channel) {
    if (auto it = channels_.find(channel); it != channels_.end()) return it->second;
    // Channels of sources that are gone are reused once every channel has been handed out.
    int next = static_cast<int>(channels_.size());
    if (next >= allocated_) {
        allocated_ = Mix_AllocateChannels(allocated_ * 2);
        if (next >= allocated_) next = next % allocated_;
    }
    channels_[channel] = next;
    return next;
}

void SdlAudio::play(std::uint64_t channel, std::string_view clip, bool loop) {
    if (!open_) return;
    Mix_Chunk* c = chunk(clip);
    if (c == nullptr) return;
    const int ch = mixerChannel(channel);
    Mix_Volume(ch, muted_ ? 0 : MIX_MAX_VOLUME);  // a channel keeps its volume across plays
    Mix_PlayChannel(ch, c, loop ? -1 : 0);
    if (paused_) Mix_Pause(ch);
}

void SdlAudio::stop(std::uint64_t channel) {
    if (!open_) return;
    if (auto it = channels_.find(channel); it != channels_.end()) Mix_HaltChannel(it->second);
}

void SdlAudio::playMusic(std::string_view clip) {
    if (!open_) return;
    if (musicName_ != clip || music_ == nullptr) {
        if (music_ != nullptr) Mix_FreeMusic(music_);
        const auto path = dir_ / (std::string(clip) + ".wav");
        music_ = Mix_LoadMUS(path.string().c_str());
        musicName_ = clip;
        if (music_ == nullptr) {
            if (log_ != nullptr) log_->line(LogLevel::Error, "no music \"" + musicName_ + "\" (" + path.string() + ")");
            return;
        }
    }
    Mix_PlayMusic(music_, -1);
    if (paused_ || muted_) Mix_PauseMusic();
}

void SdlAudio::stopMusic() {
    if (open_) Mix_HaltMusic();
}

void SdlAudio::pause(bool paused) {
    paused_ = paused;
    if (!open_) return;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        if (!muted_) Mix_ResumeMusic();
    }
}

void SdlAudio::mute(bool muted) {
    muted_ = muted;
    if (!open_) return;
    Mix_Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
    if (muted)
        Mix_PauseMusic();
    else if (!paused_)
        Mix_ResumeMusic();
}

SdlAudio::Held SdlAudio::held(std::uint64_t channel) const {
    if (!open_) return {};
    Held h;
    h.music = Mix_PausedMusic() != 0;
    if (auto it = channels_.find(channel); it != channels_.end()) {
        h.channel = Mix_Paused(it->second) != 0;
        h.silent = Mix_Volume(it->second, -1) == 0;
    }
    return h;
}

}  // namespace al
