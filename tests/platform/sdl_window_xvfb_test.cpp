// The game in a window on a virtual X screen with no window manager, as on a kiosk: the
// picture it draws fullscreen, and what it says about sound. Each run starts its own server
// through xvfb-run and takes real time (about two seconds).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/png_io.hpp"

namespace al {
namespace {

namespace fs = std::filesystem;
const fs::path kFixtures = AL_FIXTURES_DIR;

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    q += '\'';
    return q;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

struct GameRun {
    int exitCode = -1;
    std::string out, err;
};

// A scratch folder per test, kept when the test fails so its screenshots can be looked at.
class VirtualScreen : public testing::Test {
   protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "al_xvfb_XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override {
        if (HasFailure())
            std::cerr << "the run's files are in " << dir_ << '\n';
        else
            fs::remove_all(dir_);
    }

    // Plays the game windowed on a screen of `width` x `height` with `env` (NAME=value)
    // added; the game finds the display through xvfb-run as it would find a real one.
    GameRun run(int width, int height, const std::vector<std::string>& env,
                const std::vector<std::string>& args) {
        std::ostringstream cmd;
        // Under the sanitizer presets the window stack's own libraries (the desktop bus, the
        // GL driver) leave allocations behind at exit; the game's leaks are the other tests'.
        // The desktop bus is one that does not exist: with none set, its library forks a
        // launcher, and a fork beside ThreadSanitizer's threads can hang the child for good.
        cmd << "env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0"
               " DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent";
#if defined(__SANITIZE_THREAD__)
        // The software GL driver's threads synchronise in ways ThreadSanitizer cannot follow
        // and race among themselves: its rasteriser threads signal a frame's fence under a
        // lock the drawing thread may destroy as the thread lets it go, and its shader disk
        // cache's threads leave a barrier as it is destroyed. With no rasteriser threads it
        // draws on the calling thread, and with no disk cache it starts none for it: the same
        // pixels, and nothing of the game's is left unchecked or suppressed.
        cmd << " LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true";
#endif
        for (const std::string& e : env) cmd << ' ' << quoted(e);
        std::ostringstream screen;
        screen << "-screen 0 " << width << 'x' << height << "x24";
        cmd << ' ' << quoted(AL_XVFB_RUN) << " -a -s " << quoted(screen.str()) << ' '
            << quoted(AL_GAME_BINARY);
        for (const std::string& a : args) cmd << ' ' << quoted(a);
        // The player's preferences of a windowed run stay in the scratch folder.
        cmd << " --prefs " << quoted((dir_ / "prefs").string());
        cmd << " >" << quoted((dir_ / "out.txt").string()) << " 2>"
            << quoted((dir_ / "err.txt").string());
        const int status = std::system(cmd.str().c_str());
        GameRun r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readText(dir_ / "out.txt");
        r.err = readText(dir_ / "err.txt");
        return r;
    }

    fs::path dir_;
};

struct Rgb {
    int r, g, b;
};
Rgb fixtureColour(float r, float g, float b) {
    return {static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
            static_cast<int>(std::lround(b * 255))};
}

// tests/fixtures/corners paints each quarter of the design screen in its own colour, so a
// picture drawn into part of the window, shifted, flipped or stretched out of shape shows
// as wrong pixels somewhere.
TEST_F(VirtualScreen, FullscreenFillsTheScreenWithTheLetterboxedPicture) {
    const Rgb black{0, 0, 0};
    const Rgb topLeft = fixtureColour(0.9f, 0.1f, 0.1f), topRight = fixtureColour(0.1f, 0.8f, 0.2f),
              bottomLeft = fixtureColour(0.1f, 0.2f, 0.9f),
              bottomRight = fixtureColour(0.95f, 0.85f, 0.1f);
    struct Case {
        int width, height;
        int barRows;  // black rows above the picture and as many below it
    };
    for (const Case c : {Case{1920, 1080, 0}, Case{1024, 768, 96}}) {
        std::ostringstream name;
        name << "shot_" << c.width << 'x' << c.height << ".png";
        const std::string shotFile = (dir_ / name.str()).string();
        SCOPED_TRACE(name.str());
        const GameRun r = run(c.width, c.height, {"SDL_AUDIODRIVER=dummy"},
                              {"--assets", (kFixtures / "corners").string(), "--fullscreen",
                               "--screenshot", shotFile, "--at", "1", "--max-time", "2"});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        RgbaImage shot;
        std::string error;
        ASSERT_TRUE(readPng(shotFile, shot, error)) << error << '\n' << r.out << r.err;
        ASSERT_EQ(shot.width, c.width);
        ASSERT_EQ(shot.height, c.height);

        const int pictureH = c.height - 2 * c.barRows;
        const int midX = c.width / 2, midY = c.barRows + pictureH / 2;
        int wrong = 0;
        std::ostringstream first;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                if (std::abs(x - midX) <= 2 || std::abs(y - midY) <= 2) continue;  // blended seams
                const bool bar = y < c.barRows || y >= c.height - c.barRows;
                const Rgb want = bar        ? black
                                 : y < midY ? (x < midX ? topLeft : topRight)
                                 : x < midX ? bottomLeft
                                            : bottomRight;
                const std::uint8_t* p =
                    &shot.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) +
                                  static_cast<std::size_t>(x)) *
                                 4];
                if (std::abs(p[0] - want.r) > 6 || std::abs(p[1] - want.g) > 6 ||
                    std::abs(p[2] - want.b) > 6) {
                    if (wrong++ == 0)
                        first << '(' << x << ", " << y << ") is " << int{p[0]} << ',' << int{p[1]}
                              << ',' << int{p[2]} << ", not " << want.r << ',' << want.g << ','
                              << want.b;
                }
            }
        EXPECT_EQ(wrong, 0) << "first wrong pixel " << first.str();
    }
}

// The sound library's configuration is replaced for the run (ALSA_CONFIG_PATH), so the
// machine's own cards and sound server play no part.
TEST_F(VirtualScreen, SoundSaysOnlyTheGamesLine) {
    struct Case {
        const char* what;
        const char* config;  // under tests/fixtures/sound
        int noSoundLines;
    };
    for (const Case c : {Case{"no sound card", "no_card.conf", 1},
                         Case{"a working device", "null_device.conf", 0}}) {
        SCOPED_TRACE(c.what);
        const GameRun r = run(1280, 720,
                              {"SDL_AUDIODRIVER=alsa",
                               "ALSA_CONFIG_PATH=" + (kFixtures / "sound" / c.config).string()},
                              {"--max-time", "1"});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        int noSound = 0;
        for (const std::string& line : lines(r.out + r.err))
            if (line.find("no sound:") != std::string::npos) ++noSound;
        EXPECT_EQ(noSound, c.noSoundLines) << r.out << r.err;
        // The game's line may go to either stream; nothing else may reach stderr.
        for (const std::string& line : lines(r.err))
            EXPECT_TRUE(line.find("no sound:") != std::string::npos) << "on stderr: " << line;
    }
}

// A still scene is drawn and presented once; the frames after it, the same, are left alone
// while the game goes on at its pace (AL_FRAME_STATS tells what the frames did).
TEST_F(VirtualScreen, AStillSceneIsPresentedOnce) {
    const std::string stats = (dir_ / "frames.json").string();
    const GameRun r = run(1280, 720, {"SDL_AUDIODRIVER=dummy", "AL_FRAME_STATS=" + stats},
                          {"--assets", (kFixtures / "corners").string(), "--max-time", "1.5"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string text = readText(stats);
    auto count = [&](const std::string& key) {
        const std::size_t at = text.find("\"" + key + "\":");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 3);
    };
    // Drawn: the first frame, and once more for each time the server uncovered the window.
    EXPECT_GE(count("drawn"), 1) << text;
    EXPECT_LE(count("drawn"), 3) << text;
    EXPECT_GE(count("unchanged"), 30) << "1.5 s of frames at the screen's pace: " << text;
    EXPECT_EQ(count("main_thread_rasters"), 0) << text;
}

}  // namespace
}  // namespace al
