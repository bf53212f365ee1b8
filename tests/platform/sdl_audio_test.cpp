// The mixer under pause and mute (on SDL's dummy sound device, which mixes without a sound
// card): each holds the music; only both let go let it go on; a mute silences every sound,
// also one started while muted; a pause holds every channel. And the loop marks of a
// compressed clip, as read and as played.
#include "platform/sdl/sdl_audio.hpp"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <unistd.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/runner.hpp"
#include "platform/headless/headless.hpp"
#include "tests/support/doctored_ogg.hpp"

namespace al {
namespace {

struct Step {
    const char* what;  // "pause", "resume", "mute", "unmute", "play"
    bool musicHeld, channelHeld, silent;
};

void apply(SdlAudio& audio, std::string_view what) {
    if (what == "pause") audio.pause(true);
    if (what == "resume") audio.pause(false);
    if (what == "mute") audio.mute(true);
    if (what == "unmute") audio.mute(false);
    if (what == "play") audio.play(1, "falling", true);
}

TEST(SdlAudio, PauseAndMuteHoldTheMusicTogetherAndMuteSilencesEverySound) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    MemoryLog log;
    SdlAudio audio(defaultSoundsDir(), &log);
    if (!audio.open()) GTEST_SKIP() << "no dummy sound device";
    // The mixer marks a paused channel with SDL's tick count, which is 0 in SDL's first
    // millisecond: a pause then would not show.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    audio.playMusic("bgmusic");
    audio.play(1, "falling", true);
    const Step steps[] = {
        {"mute", true, false, true},     {"pause", true, true, true},
        {"unmute", true, true, false},   {"mute", true, true, true},
        {"resume", true, false, true},   {"play", true, false, true},
        {"unmute", false, false, false}, {"pause", true, true, false},
        {"play", true, true, false},     {"resume", false, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        apply(audio, s.what);
        const SdlAudio::Held h = audio.held(1);
        EXPECT_EQ(h.music, s.musicHeld);
        EXPECT_EQ(h.channel, s.channelHeld);
        EXPECT_EQ(h.silent, s.silent);
    }
    EXPECT_EQ(log.errorCount(), 0u);
}

// A device opened later, at once (as a page opens it once its sounds have come) or on a
// thread of its own (as a window opens it after its first frame): the music, the looping
// sounds and a short sound asked for just before start then, under the pause asked for
// meanwhile; a short sound asked too long before (it would come late), a loop stopped
// meanwhile, or one replaced by such a short sound does not.
TEST(SdlAudio, ADeferredDeviceStartsWhatWasAskedForMeanwhile) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const bool onItsThread : {false, true}) {
        SCOPED_TRACE(onItsThread ? "openDeviceSoon" : "openDevice");
        MemoryLog log;
        SdlAudio audio(defaultSoundsDir(), &log, true);
        EXPECT_FALSE(audio.open()) << "not before it is asked to open";
        audio.play(2, "falling", false);
        audio.play(4, "laserHum", true);
        audio.play(4, "ding", false);
        std::this_thread::sleep_for(
            std::chrono::duration<double>(SdlAudio::kShortSoundWaitSeconds + 0.05));
        audio.playMusic("bgmusic");
        audio.play(1, "railsSound", true);
        audio.play(3, "laserHum", true);
        audio.stop(3);
        audio.play(5, "falling", false);
        audio.pause(true);
        if (onItsThread) {
            audio.openDeviceSoon();
            audio.play(6, "ding", false);  // while it opens
            for (int i = 0; i < 500 && !audio.open(); ++i) {
                audio.poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        } else {
            audio.openDevice();
        }
        if (!audio.open()) GTEST_SKIP() << "no dummy sound device";
        const SdlAudio::Held loop = audio.held(1);
        EXPECT_TRUE(loop.musicPlaying);
        EXPECT_TRUE(loop.music) << "the music is held by the pause";
        EXPECT_TRUE(loop.channelPlaying);
        EXPECT_TRUE(loop.channel) << "the loop is held by the pause";
        for (const std::uint64_t channel : {2, 3, 4})
            EXPECT_FALSE(audio.held(channel).channelPlaying) << "channel " << channel;
        std::vector<std::uint64_t> shortOnes{5};
        if (onItsThread) shortOnes.push_back(6);
        for (const std::uint64_t channel : shortOnes) {
            EXPECT_TRUE(audio.held(channel).channelPlaying) << "channel " << channel;
            EXPECT_TRUE(audio.held(channel).channel) << "held by the pause: channel " << channel;
        }
        audio.openDevice();  // once open, nothing more
        audio.openDeviceSoon();
        EXPECT_TRUE(audio.held(1).channelPlaying);
        EXPECT_EQ(log.errorCount(), 0u);
    }
    // Gone while its device opens: the opening is waited for, and the device closed.
    MemoryLog log;
    {
        SdlAudio audio(defaultSoundsDir(), &log, true);
        audio.playMusic("bgmusic");
        audio.openDeviceSoon();
    }
    EXPECT_EQ(log.errorCount(), 0u);
}

namespace fs = std::filesystem;

long samplesOf(const fs::path& file) {
    OggVorbis_File vf;
    if (ov_fopen(file.string().c_str(), &vf) != 0) return -1;
    const long n = static_cast<long>(ov_pcm_total(&vf, -1));
    ov_clear(&vf);
    return n;
}

struct SoundsDir {
    fs::path path = fs::temp_directory_path() / ("al_loop_marks_" + std::to_string(::getpid()));
    SoundsDir() { fs::create_directories(path); }
    ~SoundsDir() { fs::remove_all(path); }
};

// Loop marks the file could carry, through the window's sound path on the dummy device (which
// mixes as a sound card would): a loop inside the clip plays, anything else is one error line
// naming the clip, and no mark makes the mixer read outside the clip while it plays.
TEST(SdlAudio, LoopMarksOutsideTheClipAreRefusedWithTheClipsName) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path source = defaultSoundsDir() / "railsSound.ogg";
    const long total = samplesOf(source);
    ASSERT_GT(total, 8192) << source;
    const auto at = [](long sample) { return std::to_string(sample); };
    struct Case {
        const char* name;
        std::vector<std::string> marks;
        long fromSample = -1, lengthSamples = 0;  // the loop; -1: refused
    } cases[] = {
        {"wraps32", {"LOOPSTART=1073741823", "LOOPLENGTH=2"}},
        {"length4g", {"LOOPSTART=4096", "LOOPLENGTH=4294967295"}},
        {"digits26", {"LOOPSTART=12345678901234567890123456", "LOOPLENGTH=100"}},
        {"negative", {"LOOPSTART=-1", "LOOPLENGTH=100"}},
        {"nondigit", {"LOOPSTART=4x", "LOOPLENGTH=100"}},
        {"empty", {"LOOPSTART=", "LOOPLENGTH=100"}},
        {"emptyloop", {"LOOPSTART=4096", "LOOPLENGTH=0"}},
        {"startsatend", {"LOOPSTART=" + at(total), "LOOPLENGTH=1"}},
        {"endspast", {"LOOPSTART=4096", "LOOPEND=" + at(total + 1)}},
        {"endsatend", {"LOOPSTART=" + at(total - 4096), "LOOPLENGTH=4096"}, total - 4096, 4096},
        {"good", {"LOOPSTART=4096", "LOOPLENGTH=" + at(total - 8192)}, 4096, total - 8192},
        // The other spellings the mixer reads for music, and the later of length and end.
        {"spelt", {"Loop_Start=4096", "loop-end=" + at(total - 4096)}, 4096, total - 8192},
        {"startonly", {"LOOPSTART=4096"}, 4096, total - 4096},
        {"laterwins", {"LOOPLENGTH=5", "LOOPEND=8192", "LOOPSTART=4096"}, 4096, 4096},
    };
    SoundsDir dir;
    for (const Case& c : cases) {
        std::vector<std::string> comments = {"ENCODER=test"};
        comments.insert(comments.end(), c.marks.begin(), c.marks.end());
        std::ofstream(dir.path / (std::string(c.name) + ".ogg"), std::ios::binary)
            << test::doctoredOgg(source, comments);
    }
    // The reading itself, on the decoded buffer of a mono clip at the device's rate.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ifstream in(dir.path / (std::string(c.name) + ".ogg"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        const auto bufferBytes = static_cast<std::uint32_t>(total * 4);
        const ClipLoop loop = clipLoop(bytes, bufferBytes, {.rateHz = 44100, .frameBytes = 4});
        const bool refused = c.fromSample < 0;
        EXPECT_EQ(loop.refused.empty(), !refused) << loop.refused;
        EXPECT_EQ(musicLoopFault(bytes).empty(), !refused) << musicLoopFault(bytes);
        EXPECT_EQ(loop.fromBytes, refused ? 0 : c.fromSample * 4);
        EXPECT_EQ(loop.bytes, c.lengthSamples * 4);
    }
    MemoryLog log;
    SdlAudio audio(dir.path, &log);
    if (!audio.open()) GTEST_SKIP() << "no dummy sound device";
    std::uint64_t channel = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        audio.play(channel++, c.name, true);
        // A few of the device's buffers (1024 frames, 23 ms each) mixed from the clip.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        // As music: the mixer reads the marks itself, so refused ones keep it from playing.
        audio.playMusic(c.name);
        audio.playMusic(c.name);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        ASSERT_EQ(log.errorCount(), c.fromSample < 0 ? 2u : 0u);
        for (const MemoryLog::Line& line : log.lines()) {
            EXPECT_NE(line.text.find(std::string("\"") + c.name + "\""), std::string::npos)
                << line.text;
        }
    }
}

}  // namespace
}  // namespace al
