// The mixer under pause and mute (on SDL's dummy sound device, which mixes without a sound
// card): each holds the music; only both let go let it go on; a mute silences every sound,
// also one started while muted; a pause holds every channel.
#include "platform/sdl/sdl_audio.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/runner.hpp"
#include "platform/headless/headless.hpp"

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

}  // namespace
}  // namespace al
