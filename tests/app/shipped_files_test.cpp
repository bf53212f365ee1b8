// What the game draws and plays ships with it: every character of every label the whole line
// and the grown-ups' gate draw has its glyph in the label font the build cut down, and every
// clip the line plays loads from the game's sounds folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "app/autoplay.hpp"
#include "app/runner.hpp"
#include "core/draw.hpp"
#include "game/scene_table.hpp"
#include "platform/sdl/font_check.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "scenes/parental_gate.hpp"
#include "support/game_stage.hpp"

namespace al {
namespace {

// The code points of UTF-8 text; a malformed byte counts as itself.
void addCodePoints(std::string_view text, std::set<char32_t>& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t n = b < 0x80       ? 1
                              : b >> 5 == 6  ? 2
                              : b >> 4 == 14 ? 3
                              : b >> 3 == 30 ? 4
                                             : 1;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.insert(c);
        i += n;
    }
}

// Every label of every frame of one loop of the line by the autoplay, then of the gate asked
// often enough to show every question and answer; and every clip played meanwhile.
struct WhatTheLineUses {
    std::set<char32_t> characters;
    std::set<std::string> texts;
    std::set<std::string> clips;

    WhatTheLineUses() {
        std::vector<int> shipped;
        for (const SceneEntry& e : kSceneLine) shipped.push_back(e.index);
        test::GameStage stage(shipped, {});
        Autoplay child(AutoplaySettings{.seed = 3, .loops = 1}, nullptr);
        child.addFinder(makeButtonFinder());
        child.addFinder(makeDragFinder(3));
        World& w = stage.make();
        w.onSceneLoaded = [&](int index) { child.sceneLoaded(w, index); };
        w.onLoadRefused = [&](int index, const std::string& e) { child.loadRefused(w, index, e); };
        DrawList list;
        auto look = [&] {
            buildDrawList(w, list);
            for (const DrawItem& item : list.items)
                if (item.kind == DrawItem::Kind::Text) {
                    addCodePoints(item.image, characters);
                    texts.emplace(item.image);
                }
        };
        w.launch(0);
        while (!child.done() && w.time() < 4000) {
            child.beforeFrame(w, w.time() + test::TestWorld::kDt);
            w.frame(test::TestWorld::kDt);
            look();
        }
        EXPECT_TRUE(child.done());
        w.onSceneLoaded = nullptr;
        w.onLoadRefused = nullptr;
        w.loadScene(0);
        w.frame(test::TestWorld::kDt);
        ParentalGate* gate = ParentalGate::Instance(w);
        EXPECT_NE(gate, nullptr);
        for (int i = 0; gate != nullptr && i < 300; ++i) {
            gate->ask("https://apps.example.com/");
            w.frame(test::TestWorld::kDt);
            look();
            gate->close();
        }
        for (const RecordingAudio::Call& c : stage.tw.platform.audio.calls())
            if (c.play) clips.insert(c.clip);
        for (const std::string& m : stage.tw.platform.audio.music())
            if (!m.empty()) clips.insert(m);
    }
};

const WhatTheLineUses& lineUses() {
    static const WhatTheLineUses uses;
    return uses;
}

TEST(ShippedFiles, LabelFontHasEveryGlyphTheLineAndTheGateDraw) {
    const std::set<char32_t>& used = lineUses().characters;
    // The station's counters, the gate's words and numbers: far more than a handful.
    ASSERT_GT(used.size(), 20u);
    std::vector<char32_t> lacking;
    std::string error;
    ASSERT_TRUE(glyphsLacking(defaultFontFile(), used, lacking, error)) << error;
    std::string named;
    for (char32_t c : lacking) {
        char code[16];
        std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(c));
        named += code;
    }
    EXPECT_TRUE(lacking.empty()) << defaultFontFile() << " has no glyph for" << named;
}

// The cut keeps the outlines, hinting and kerning: every label drawn comes out as the full font
// draws it, at a small and a large size.
TEST(ShippedFiles, LabelFontDrawsEveryLabelAsTheFullFont) {
    const std::set<std::string>& texts = lineUses().texts;
    ASSERT_GT(texts.size(), 10u);
    for (const std::string& text : texts)
        for (int pixelHeight : {24, 97}) {
            std::string error;
            EXPECT_TRUE(
                drawsAlike(AL_LABEL_FONT_SOURCE, defaultFontFile(), text, pixelHeight, error))
                << error;
        }
}

TEST(ShippedFiles, EveryClipTheLinePlaysLoads) {
    const std::set<std::string>& clips = lineUses().clips;
    ASSERT_GT(clips.size(), 10u);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    MemoryLog log;
    SdlAudio audio(defaultSoundsDir(), &log);
    if (!audio.open()) GTEST_SKIP() << "no dummy sound device";
    for (const std::string& clip : clips) {
        audio.play(1, clip, false);
        audio.stop(1);
    }
    audio.playMusic("bgmusic");
    for (const MemoryLog::Line& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

}  // namespace
}  // namespace al
