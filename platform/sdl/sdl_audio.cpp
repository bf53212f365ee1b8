#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

namespace al {

// The mixer's functions the game calls. With AL_MIXER_AT_RUNTIME the library is opened at
// run time (see SdlAudio::preload): it and the codec libraries it brings are about a fifth
// of the shared libraries the game loads, and loading them before main() delays the window.
struct MixerApi {
    decltype(&Mix_OpenAudio) OpenAudio;
    decltype(&Mix_QuerySpec) QuerySpec;
    decltype(&Mix_AllocateChannels) AllocateChannels;
    decltype(&Mix_CloseAudio) CloseAudio;
    decltype(&Mix_LoadWAV) LoadWAV;
    decltype(&Mix_FreeChunk) FreeChunk;
    decltype(&Mix_PlayChannel) PlayChannel;
    decltype(&Mix_HaltChannel) HaltChannel;
    decltype(&Mix_Pause) Pause;
    decltype(&Mix_Resume) Resume;
    decltype(&Mix_LoadMUS) LoadMUS;
    decltype(&Mix_FreeMusic) FreeMusic;
    decltype(&Mix_PlayMusic) PlayMusic;
    decltype(&Mix_HaltMusic) HaltMusic;
    decltype(&Mix_PauseMusic) PauseMusic;
    decltype(&Mix_ResumeMusic) ResumeMusic;
    decltype(&Mix_Volume) Volume;
    decltype(&Mix_Paused) Paused;
    decltype(&Mix_PausedMusic) PausedMusic;
};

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

struct LoadedMixer {
    std::optional<MixerApi> api;
    std::string error;  // why there is none
};

LoadedMixer loadMixer() {
    LoadedMixer out;
#if AL_MIXER_AT_RUNTIME
    void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        out.error = std::string("the mixer library cannot be loaded: ") + dlerror();
        return out;
    }
    MixerApi api{};
    bool whole = true;
    auto take = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        whole = whole && fn != nullptr;
    };
#define AL_MIXER_TAKE(name) take(api.name, "Mix_" #name)
#else
    MixerApi api{};
    bool whole = true;
#define AL_MIXER_TAKE(name) api.name = &Mix_##name
#endif
    AL_MIXER_TAKE(OpenAudio);
    AL_MIXER_TAKE(QuerySpec);
    AL_MIXER_TAKE(AllocateChannels);
    AL_MIXER_TAKE(CloseAudio);
    AL_MIXER_TAKE(LoadWAV);
    AL_MIXER_TAKE(FreeChunk);
    AL_MIXER_TAKE(PlayChannel);
    AL_MIXER_TAKE(HaltChannel);
    AL_MIXER_TAKE(Pause);
    AL_MIXER_TAKE(Resume);
    AL_MIXER_TAKE(LoadMUS);
    AL_MIXER_TAKE(FreeMusic);
    AL_MIXER_TAKE(PlayMusic);
    AL_MIXER_TAKE(HaltMusic);
    AL_MIXER_TAKE(PauseMusic);
    AL_MIXER_TAKE(ResumeMusic);
    AL_MIXER_TAKE(Volume);
    AL_MIXER_TAKE(Paused);
    AL_MIXER_TAKE(PausedMusic);
#undef AL_MIXER_TAKE
    if (!whole) {
        out.error = "the mixer library lacks a function the game calls";
        return out;
    }
    out.api = api;
    return out;
}

std::mutex gMixerMutex;
std::shared_future<LoadedMixer> gMixer;

const LoadedMixer& mixer() {
    SdlAudio::preload();
    return gMixer.get();
}

// A device that is closing: the close waits for the audio thread, which sleeps out twice a
// buffer's time to let the sound drain (about 50 ms), so it runs on a thread of its own and
// the game does not wait for it when it quits. Opening again waits for it. Never freed: the
// thread may outlive the statics at exit.
struct PendingClose {
    std::mutex mutex;
    std::condition_variable done;
    bool closing = false;
};
PendingClose& pendingClose() {
    static PendingClose* p = new PendingClose;
    return *p;
}

// LOOPSTART and LOOPLENGTH (in samples) and the rate of an Ogg Vorbis file written by soundgen
// for a loop: its comments are plain text in the first pages.
struct OggLoop {
    long start = 0, length = 0;
    int rateHz = 0;
};
std::optional<OggLoop> oggLoop(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(16384, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    auto number = [&](std::string_view key) -> std::optional<long> {
        const std::size_t at = head.find(key);
        if (at == std::string::npos) return std::nullopt;
        long v = 0;
        std::size_t i = at + key.size();
        if (i >= head.size() || head[i] < '0' || head[i] > '9') return std::nullopt;
        for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i)
            v = v * 10 + (head[i] - '0');
        return v;
    };
    const auto start = number("LOOPSTART="), length = number("LOOPLENGTH=");
    const std::size_t id = head.find("\x01vorbis");
    if (!start || !length || id == std::string::npos || id + 16 > head.size()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[id + i]); };
    const int rate =
        static_cast<int>(byte(12) | (byte(13) << 8) | (byte(14) << 16) | (byte(15) << 24));
    return OggLoop{*start, *length, rate};
}

}  // namespace

void SdlAudio::preload() {
    std::lock_guard lock(gMixerMutex);
#if defined(__EMSCRIPTEN__)
    // A page has no threads: the (linked) mixer is taken where it is first needed.
    if (!gMixer.valid()) gMixer = std::async(std::launch::deferred, loadMixer).share();
#else
    if (!gMixer.valid()) gMixer = std::async(std::launch::async, loadMixer).share();
#endif
}

SdlAudio::SdlAudio(std::filesystem::path soundsDir, LogSink* log)
    : dir_(std::move(soundsDir)), log_(log) {
    quietSoundLibrary();
    const LoadedMixer& m = mixer();
    if (!m.api) {
        if (log_ != nullptr) log_->line(LogLevel::Error, "no sound: " + m.error);
        return;
    }
    mix_ = &*m.api;
    {
        PendingClose& p = pendingClose();
        std::unique_lock lock(p.mutex);
        p.done.wait(lock, [&] { return !p.closing; });
    }
    // The audio subsystem is started once and kept: quitting it at the end would wait for the
    // closing device, which is what the close on its own thread spares.
    static const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!started || mix_->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        if (log_ != nullptr)
            log_->line(LogLevel::Error, std::string("no sound: ") + SDL_GetError());
        return;
    }
    open_ = true;
    allocated_ = mix_->AllocateChannels(32);
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    // Halting takes the audio lock: once done, the mixer reads none of the sounds freed here.
    mix_->HaltChannel(-1);
    mix_->HaltMusic();
    if (music_ != nullptr) mix_->FreeMusic(music_);
    for (auto& [name, c] : chunks_)
        if (c.chunk != nullptr) {
            c.chunk->abuf = c.buffer;  // a trimmed loop frees the buffer it was decoded into
            c.chunk->alen = c.bufferBytes;
            mix_->FreeChunk(c.chunk);
        }
#if defined(__EMSCRIPTEN__)
    mix_->CloseAudio();  // a page has no threads, and its device closes without a wait
#else
    PendingClose& p = pendingClose();
    {
        std::lock_guard lock(p.mutex);
        p.closing = true;
    }
    std::thread([close = mix_->CloseAudio, &p] {
        close();
        std::lock_guard lock(p.mutex);
        p.closing = false;
        p.done.notify_all();
    }).detach();
#endif
}

std::filesystem::path SdlAudio::fileOf(std::string_view clip) const {
    return dir_ / (std::string(clip) + ".ogg");
}

Mix_Chunk* SdlAudio::chunk(std::string_view clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second.chunk;
    const std::filesystem::path path = fileOf(clip);
    Sound s;
    s.chunk = mix_->LoadWAV(path.string().c_str());
    if (s.chunk == nullptr && log_ != nullptr)
        log_->line(LogLevel::Error,
                   "no sound \"" + std::string(clip) + "\" (" + path.string() + ")");
    if (s.chunk != nullptr) {
        s.buffer = s.chunk->abuf;
        s.bufferBytes = s.chunk->alen;
        // A compressed loop carries the sound around its loop on both sides; a channel loops the
        // whole buffer, so it is cut to the loop.
        if (path.extension() == ".ogg")
            if (const std::optional<OggLoop> loop = oggLoop(path); loop && loop->rateHz > 0) {
                int rate = 0, channels = 0;
                Uint16 format = 0;
                mix_->QuerySpec(&rate, &format, &channels);
                const double scale = static_cast<double>(rate) / loop->rateHz;
                const auto frameBytes =
                    static_cast<Uint32>(channels * (SDL_AUDIO_BITSIZE(format) / 8));
                const auto from =
                    static_cast<Uint32>(std::lround(static_cast<double>(loop->start) * scale)) *
                    frameBytes;
                const auto bytes =
                    static_cast<Uint32>(std::lround(static_cast<double>(loop->length) * scale)) *
                    frameBytes;
                if (frameBytes > 0 && from + bytes <= s.bufferBytes) {
                    s.chunk->abuf = s.buffer + from;
                    s.chunk->alen = bytes;
                }
            }
    }
    chunks_.emplace(std::string(clip), s);  // a missing clip is reported once
    return s.chunk;
}

int SdlAudio::mixerChannel(std::uint64_t channel) {
    if (auto it = channels_.find(channel); it != channels_.end()) return it->second;
    // Channels of sources that are gone are reused once every channel has been handed out.
    int next = static_cast<int>(channels_.size());
    if (next >= allocated_) {
        allocated_ = mix_->AllocateChannels(allocated_ * 2);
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
    mix_->Volume(ch, muted_ ? 0 : MIX_MAX_VOLUME);  // a channel keeps its volume across plays
    mix_->PlayChannel(ch, c, loop ? -1 : 0);
    if (paused_) mix_->Pause(ch);
}

void SdlAudio::stop(std::uint64_t channel) {
    if (!open_) return;
    if (auto it = channels_.find(channel); it != channels_.end()) mix_->HaltChannel(it->second);
}

void SdlAudio::playMusic(std::string_view clip) {
    if (!open_) return;
    if (musicName_ != clip || music_ == nullptr) {
        if (music_ != nullptr) mix_->FreeMusic(music_);
        const std::filesystem::path path = fileOf(clip);
        music_ = mix_->LoadMUS(path.string().c_str());  // loops by the file's own loop marks
        musicName_ = clip;
        if (music_ == nullptr) {
            if (log_ != nullptr)
                log_->line(LogLevel::Error,
                           "no music \"" + musicName_ + "\" (" + path.string() + ")");
            return;
        }
    }
    mix_->PlayMusic(music_, -1);
    if (paused_ || muted_) mix_->PauseMusic();
}

void SdlAudio::stopMusic() {
    if (open_) mix_->HaltMusic();
}

void SdlAudio::pause(bool paused) {
    paused_ = paused;
    if (!open_) return;
    if (paused) {
        mix_->Pause(-1);
        mix_->PauseMusic();
    } else {
        mix_->Resume(-1);
        if (!muted_) mix_->ResumeMusic();
    }
}

void SdlAudio::mute(bool muted) {
    muted_ = muted;
    if (!open_) return;
    mix_->Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
    if (muted)
        mix_->PauseMusic();
    else if (!paused_)
        mix_->ResumeMusic();
}

SdlAudio::Held SdlAudio::held(std::uint64_t channel) const {
    if (!open_) return {};
    Held h;
    h.music = mix_->PausedMusic() != 0;
    if (auto it = channels_.find(channel); it != channels_.end()) {
        h.channel = mix_->Paused(it->second) != 0;
        h.silent = mix_->Volume(it->second, -1) == 0;
    }
    return h;
}

}  // namespace al
