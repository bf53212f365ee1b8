#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cctype>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_limits.hpp"
#include "platform/sdl/runtime_library.hpp"
#include "platform/sound_files.hpp"

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

namespace al {

// The mixer's functions the game calls. With AL_MIXER_AT_RUNTIME the library is opened at
// run time, when the device opens (see SdlAudio::openDeviceSoon): it and the codec libraries
// it brings are about a fifth of the shared libraries the game loads, and loading them before
// main() delays the window.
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
    decltype(&Mix_PlayingMusic) PlayingMusic;
    decltype(&Mix_Playing) Playing;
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
        std::string ignored;  // without it there is nothing to quiet
        void* lib = openRuntimeLibrary("libasound.so.2", ignored);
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
    std::string why;
    void* lib = openRuntimeLibrary("libSDL2_mixer-2.0.so.0", why);
    if (lib == nullptr) {
        out.error = "the mixer library cannot be loaded: " + why;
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
    AL_MIXER_TAKE(PlayingMusic);
    AL_MIXER_TAKE(Playing);
#undef AL_MIXER_TAKE
    if (!whole) {
        out.error = "the mixer library lacks a function the game calls";
        return out;
    }
    out.api = api;
    return out;
}

// Loaded once, by the first device to open, whichever thread opens it.
const LoadedMixer& mixer() {
    static const LoadedMixer loaded = loadMixer();
    return loaded;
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

// The headers of an Ogg Vorbis file as far as its loop needs them: the first logical stream's
// rate and comments, and its length in samples (the position of its last page that has one).
// The pages' checksums are not checked: a file whose pages are damaged does not decode, and a
// loop is only ever cut from what the mixer decoded.
struct VorbisHeaders {
    std::uint32_t rateHz = 0;
    std::vector<std::string> comments;
    std::optional<std::uint64_t> samples;
};

std::uint32_t le32(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 4; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// One page of an Ogg stream, its bounds checked against the bytes it lies in.
struct OggPage {
    std::uint64_t granule = 0;
    std::uint32_t serial = 0;
    std::string_view lacing, body;
    std::size_t end = 0;  // where the next page may start
};
std::optional<OggPage> pageAt(std::string_view b, std::size_t at) {
    constexpr std::size_t kHeader = 27;
    if (b.size() - at < kHeader || b.substr(at, 4) != "OggS" || b[at + 4] != 0) return std::nullopt;
    OggPage p;
    p.granule = le32(b, at + 6) | (std::uint64_t{le32(b, at + 10)} << 32);
    p.serial = le32(b, at + 14);
    const auto segments = static_cast<unsigned char>(b[at + 26]);
    if (b.size() - at - kHeader < segments) return std::nullopt;
    p.lacing = b.substr(at + kHeader, segments);
    std::size_t bodyBytes = 0;
    for (const char c : p.lacing) bodyBytes += static_cast<unsigned char>(c);
    const std::size_t bodyAt = at + kHeader + segments;
    if (b.size() - bodyAt < bodyBytes) return std::nullopt;
    p.body = b.substr(bodyAt, bodyBytes);
    p.end = bodyAt + bodyBytes;
    return p;
}

// The comment packet's fields, each bounded by the packet.
std::optional<std::vector<std::string>> commentsOf(std::string_view packet) {
    if (packet.size() < 11 || packet.substr(0, 7) != "\x03vorbis") return std::nullopt;
    std::size_t at = 7;
    auto field = [&]() -> std::optional<std::string_view> {
        if (packet.size() - at < 4) return std::nullopt;
        const std::uint32_t n = le32(packet, at);
        at += 4;
        if (packet.size() - at < n) return std::nullopt;
        const std::string_view f = packet.substr(at, n);
        at += n;
        return f;
    };
    if (!field()) return std::nullopt;  // the vendor
    if (packet.size() - at < 4) return std::nullopt;
    const std::uint32_t count = le32(packet, at);
    at += 4;
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::optional<std::string_view> f = field();
        if (!f) return std::nullopt;
        out.emplace_back(*f);
    }
    return out;
}

std::optional<VorbisHeaders> vorbisHeaders(std::string_view b) {
    std::optional<std::uint32_t> serial;
    std::string packets[2];  // identification, comments
    std::size_t done = 0;    // packets complete
    VorbisHeaders h;
    for (std::size_t at = 0; at < b.size();) {
        const std::optional<OggPage> p = pageAt(b, at);
        if (!p) {  // not a page here: on to the next capture pattern, as a reader resyncs
            const std::size_t next = b.find("OggS", at + 1);
            if (next == std::string_view::npos) break;
            at = next;
            continue;
        }
        at = p->end;
        if (!serial) serial = p->serial;
        if (p->serial != *serial) continue;
        if (p->granule != ~std::uint64_t{0}) h.samples = p->granule;  // -1: no packet ends here
        std::size_t from = 0;
        for (const char c : p->lacing) {
            const auto n = static_cast<unsigned char>(c);
            if (done < 2) packets[done].append(p->body.substr(from, n));
            from += n;
            if (n < 255 && done < 2) ++done;
        }
    }
    const std::string& id = packets[0];
    if (done < 2 || id.size() < 16 || id.substr(0, 7) != "\x01vorbis") return std::nullopt;
    h.rateHz = le32(id, 12);
    std::optional<std::vector<std::string>> comments = commentsOf(packets[1]);
    if (!comments) return std::nullopt;
    h.comments = std::move(*comments);
    return h;
}

// The largest mark: what a 32-bit count of samples holds (27 hours at 44.1 kHz). Below it a
// mark, the sum of two and their product with a rate up to kMaxRateHz all fit in 64 bits.
constexpr std::uint64_t kMaxMark = 0xFFFFFFFF;
constexpr std::uint64_t kMaxRateHz = 1 << 20;

// The loop a file's marks ask for, in its samples, or why they are refused. No marks: no loop.
struct LoopMarks {
    bool any = false;
    std::string said;  // the marks as the file has them, for a message
    std::uint64_t start = 0;
    std::optional<std::uint64_t> end;  // none: the stream's end
    std::uint32_t rateHz = 0;
    std::optional<std::uint64_t> streamSamples;
    std::string refused;
};

LoopMarks loopMarks(std::string_view fileBytes) {
    LoopMarks m;
    const std::optional<VorbisHeaders> h = vorbisHeaders(fileBytes);
    if (!h) return m;
    m.rateHz = h->rateHz;
    m.streamSamples = h->samples;
    std::optional<std::uint64_t> length, end;
    for (const std::string& c : h->comments) {
        const std::size_t eq = c.find('=');
        std::string key = c.substr(0, eq);
        if (key.size() > 4 && (key[4] == '_' || key[4] == '-')) key.erase(4, 1);
        for (char& k : key) k = static_cast<char>(std::toupper(static_cast<unsigned char>(k)));
        if (key != "LOOPSTART" && key != "LOOPLENGTH" && key != "LOOPEND") continue;
        const std::string_view value =
            eq == std::string::npos ? std::string_view() : std::string_view(c).substr(eq + 1);
        if (m.any) m.said += ", ";
        m.any = true;
        // What the message quotes of a value: enough to see it, not a whole doctored comment.
        constexpr std::size_t kQuoted = 24;
        m.said += key + "=" + std::string(value.substr(0, kQuoted)) +
                  (value.size() > kQuoted ? "..." : "");
        std::uint64_t v = 0;
        bool number = !value.empty();
        for (const char d : value) {
            if (d < '0' || d > '9' || v > (kMaxMark - static_cast<std::uint64_t>(d - '0')) / 10) {
                number = false;
                break;
            }
            v = v * 10 + static_cast<std::uint64_t>(d - '0');
        }
        if (!number) {
            m.refused =
                key + " is not a whole number of samples from 0 to " + std::to_string(kMaxMark);
            continue;
        }
        if (key == "LOOPSTART") {
            m.start = v;
        } else if (key == "LOOPLENGTH") {
            length = v;
            end.reset();
        } else {
            end = v;
            length.reset();
        }
    }
    if (!m.any || !m.refused.empty()) return m;
    if (length) end = m.start + *length;
    m.end = end;
    if (end && *end <= m.start)
        m.refused = "the loop holds no sound";
    else if (m.rateHz == 0 || m.rateHz > kMaxRateHz)
        m.refused = "the stream's rate of " + std::to_string(m.rateHz) + " Hz is out of range";
    return m;
}

std::string refusal(const LoopMarks& m) {
    return "its loop marks (" + m.said + ") are refused: ";
}

}  // namespace

ClipLoop clipLoop(std::string_view fileBytes, std::uint32_t bufferBytes, MixFormat mix) {
    const LoopMarks m = loopMarks(fileBytes);
    ClipLoop out;
    if (!m.any) return out;
    if (!m.refused.empty()) {
        out.refused = refusal(m) + m.refused;
        return out;
    }
    if (mix.rateHz <= 0 || static_cast<std::uint64_t>(mix.rateHz) > kMaxRateHz ||
        mix.frameBytes <= 0) {
        out.refused = refusal(m) + "the device's format is out of range";
        return out;
    }
    const auto frameBytes = static_cast<std::uint64_t>(mix.frameBytes);
    const auto mixRate = static_cast<std::uint64_t>(mix.rateHz);
    const std::uint64_t frames = bufferBytes / frameBytes;
    // The buffer is at the device's rate: a mark moves to the nearest frame of it.
    const auto toFrames = [&](std::uint64_t samples) {
        return (samples * mixRate + m.rateHz / 2) / m.rateHz;
    };
    const std::uint64_t from = toFrames(m.start);
    const std::uint64_t to = m.end ? toFrames(*m.end) : frames;
    if (to > frames || from >= to) {
        const std::uint64_t clipSamples = (frames * m.rateHz + mixRate / 2) / mixRate;
        out.refused = refusal(m) + "the clip ends at sample " + std::to_string(clipSamples);
        return out;
    }
    out.fromBytes = static_cast<std::uint32_t>(from * frameBytes);
    out.bytes = static_cast<std::uint32_t>((to - from) * frameBytes);
    return out;
}

std::string musicLoopFault(std::string_view fileBytes) {
    const LoopMarks m = loopMarks(fileBytes);
    if (!m.any) return {};
    if (!m.refused.empty()) return refusal(m) + m.refused;
    if (!m.streamSamples) return refusal(m) + "the stream's length is unknown";
    const std::uint64_t end = m.end.value_or(*m.streamSamples);
    if (end > *m.streamSamples || m.start >= end)
        return refusal(m) + "the stream ends at sample " + std::to_string(*m.streamSamples);
    return {};
}

SdlAudio::SdlAudio(std::filesystem::path soundsDir, LogSink* log, bool deferred)
    : dir_(std::move(soundsDir)), log_(log) {
    if (!deferred) openDevice();
}

// Touches no member: it may run on a thread of its own while the game plays on.
SdlAudio::Opening SdlAudio::openNow() {
    Opening out;
    quietSoundLibrary();
    const LoadedMixer& m = mixer();
    if (!m.api) {
        out.error = "no sound: " + m.error;
        return out;
    }
    out.mix = &*m.api;
    {
        PendingClose& p = pendingClose();
        std::unique_lock lock(p.mutex);
        p.done.wait(lock, [&] { return !p.closing; });
    }
    // The audio subsystem is started once and kept: quitting it at the end would wait for the
    // closing device, which is what the close on its own thread spares.
    static const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!started || out.mix->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        out.error = std::string("no sound: ") + SDL_GetError();
        return out;
    }
    out.open = true;
    out.channels = out.mix->AllocateChannels(32);
    return out;
}

void SdlAudio::openDevice() {
    if (opening_.valid()) take(opening_.get());
    if (opened_) return;
    take(openNow());
}

void SdlAudio::openDeviceSoon() {
#if defined(__EMSCRIPTEN__)
    openDevice();
#else
    if (opened_ || opening_.valid()) return;
    opening_ = std::async(std::launch::async, &SdlAudio::openNow);
#endif
}

void SdlAudio::poll() {
    if (opening_.valid() && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        take(opening_.get());
}

void SdlAudio::take(Opening opened) {
    opened_ = true;
    mix_ = opened.mix;
    if (!opened.error.empty() && log_ != nullptr) log_->line(LogLevel::Error, opened.error);
    if (!opened.open) return;
    open_ = true;
    allocated_ = opened.channels;
    // What was asked for meanwhile, under the pause and mute set meanwhile.
    std::map<std::uint64_t, Waiting> waiting;
    waiting.swap(waiting_);
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [channel, w] : waiting)
        if (w.loop ||
            std::chrono::duration<double>(now - w.asked).count() <= kShortSoundWaitSeconds)
            play(channel, w.clip, w.loop);
    if (waitingMusic_) playMusic(*waitingMusic_);
    waitingMusic_.reset();
}

SdlAudio::~SdlAudio() {
    if (opening_.valid()) take(opening_.get());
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

namespace {
// A sound file's bytes, read in large steps (a byte at a time it took a page about 80 ms for
// the music). Callers have checked its size against the limit.
std::string fileBytes(const std::filesystem::path& file) {
    return readFileHead(file, kMaxSoundFileBytes).value_or(std::string());
}
}  // namespace

std::filesystem::path SdlAudio::fileOf(std::string_view clip) const {
    return soundFileOf(dir_, clip);
}

Mix_Chunk* SdlAudio::chunk(std::string_view clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second.chunk;
    const std::filesystem::path path = fileOf(clip);
    Sound s;
    // The size is looked at before the mixer decodes the file whole.
    const bool tooLarge = soundFileTooLarge(path);
    if (!tooLarge) s.chunk = mix_->LoadWAV(path.string().c_str());
    if (s.chunk == nullptr && log_ != nullptr)
        log_->line(LogLevel::Error, "no sound \"" + std::string(clip) + "\" (" + path.string() +
                                        ")" + (tooLarge ? ": " + soundTooLargeFault() : ""));
    if (s.chunk != nullptr) {
        s.buffer = s.chunk->abuf;
        s.bufferBytes = s.chunk->alen;
        // A compressed loop carries the sound around its loop on both sides; a channel loops the
        // whole buffer, so it is cut to the loop. Refused marks leave the clip whole.
        if (path.extension() == ".ogg") {
            int rate = 0, channels = 0;
            Uint16 format = 0;
            mix_->QuerySpec(&rate, &format, &channels);
            const ClipLoop loop = clipLoop(
                fileBytes(path), s.bufferBytes,
                {.rateHz = rate, .frameBytes = channels * (SDL_AUDIO_BITSIZE(format) / 8)});
            if (!loop.refused.empty() && log_ != nullptr)
                log_->line(LogLevel::Error, "sound \"" + std::string(clip) + "\" (" +
                                                path.string() + "): " + loop.refused +
                                                "; it plays whole");
            if (loop.bytes > 0) {
                s.chunk->abuf = s.buffer + loop.fromBytes;
                s.chunk->alen = loop.bytes;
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
    // The channel plays the new clip instead of one that waited.
    if (!opened_) waiting_[channel] = {std::string(clip), loop, std::chrono::steady_clock::now()};
    if (!open_) return;
    Mix_Chunk* c = chunk(clip);
    if (c == nullptr) return;
    const int ch = mixerChannel(channel);
    mix_->Volume(ch, muted_ ? 0 : MIX_MAX_VOLUME);  // a channel keeps its volume across plays
    mix_->PlayChannel(ch, c, loop ? -1 : 0);
    if (paused_) mix_->Pause(ch);
}

void SdlAudio::stop(std::uint64_t channel) {
    waiting_.erase(channel);
    if (!open_) return;
    if (auto it = channels_.find(channel); it != channels_.end()) mix_->HaltChannel(it->second);
}

void SdlAudio::playMusic(std::string_view clip) {
    if (!opened_) waitingMusic_ = clip;
    if (!open_) return;
    if (musicName_ == clip && music_ == nullptr) return;  // refused, or missing: said once
    if (musicName_ != clip) {
        if (music_ != nullptr) mix_->FreeMusic(music_);
        const std::filesystem::path path = fileOf(clip);
        musicName_ = clip;
        music_ = nullptr;
        const bool tooLarge = soundFileTooLarge(path);
        // The mixer loops the music by the file's own marks, which the game cannot set aside:
        // music whose marks are refused does not play.
        if (const std::string fault = !tooLarge && path.extension() == ".ogg"
                                          ? musicLoopFault(fileBytes(path))
                                          : std::string();
            !fault.empty()) {
            if (log_ != nullptr)
                log_->line(LogLevel::Error,
                           "no music \"" + musicName_ + "\" (" + path.string() + "): " + fault);
            return;
        }
        if (!tooLarge) music_ = mix_->LoadMUS(path.string().c_str());
        if (music_ == nullptr) {
            if (log_ != nullptr)
                log_->line(LogLevel::Error, "no music \"" + musicName_ + "\" (" + path.string() +
                                                ")" +
                                                (tooLarge ? ": " + soundTooLargeFault() : ""));
            return;
        }
    }
    mix_->PlayMusic(music_, -1);
    if (paused_ || muted_) mix_->PauseMusic();
}

void SdlAudio::stopMusic() {
    waitingMusic_.reset();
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
    h.musicPlaying = mix_->PlayingMusic() != 0;
    if (auto it = channels_.find(channel); it != channels_.end()) {
        h.channel = mix_->Paused(it->second) != 0;
        h.silent = mix_->Volume(it->second, -1) == 0;
        h.channelPlaying = mix_->Playing(it->second) != 0;
    }
    return h;
}

}  // namespace al
