// The sound button of the title and the finish: a press turns music and effects off, the next
// on again, the picture showing the setting; the music keeper's one track is held, never
// stopped or started again; a run that begins muted shows it and holds the music from the
// first frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_stage.hpp"

namespace al {
namespace {

using nlohmann::ordered_json;
using test::GameStage;

std::vector<std::string> clips(const GameStage& s) {
    std::vector<std::string> out;
    for (const auto& e : s.tw.trace.of("animate"))
        if (e["name"] == "soundButton") out.push_back(e["clip"].get<std::string>());
    return out;
}

std::vector<bool> mutes(const GameStage& s) {
    std::vector<bool> out;
    for (const auto& e : s.tw.trace.of("mute")) out.push_back(e["on"].get<bool>());
    return out;
}

const int kScenes[] = {0, 14};

TEST(SoundButton, PressesTurnTheSoundOffAndOnAndTheMusicGoesOnAsOneTrack) {
    for (int scene : kScenes) {
        SCOPED_TRACE(scene);
        GameStage s({0, 14}, {1});
        s.launch(scene);
        s.tw.runFor(1.0);
        s.tw.tap("soundButton");
        s.tw.runFor(1.0);
        EXPECT_TRUE(s.sound->muted());
        EXPECT_EQ(mutes(s), (std::vector<bool>{true}));
        EXPECT_EQ(s.tw.platform.audio.holds(), (std::vector<std::string>{"mute"}));
        s.tw.tap("soundButton");
        s.tw.runFor(1.0);
        EXPECT_FALSE(s.sound->muted());
        EXPECT_EQ(mutes(s), (std::vector<bool>{true, false}));
        EXPECT_EQ(s.tw.platform.audio.holds(), (std::vector<std::string>{"mute", "unmute"}));
        EXPECT_EQ(clips(s), (std::vector<std::string>{"on", "off", "on"}));
        // The track was asked for once, at launch, and never stopped: unmuting goes on with it.
        EXPECT_EQ(s.tw.platform.audio.music(), (std::vector<std::string>{"bgmusic"}));
        EXPECT_EQ(s.tw.trace.of("press").size(), 2u);
        EXPECT_TRUE(s.tw.errors().empty());
    }
}

TEST(SoundButton, ARunThatBeginsMutedShowsItAndHoldsTheMusicFromTheStart) {
    for (int scene : kScenes) {
        SCOPED_TRACE(scene);
        GameStage s({0, 14}, {1});
        s.startMuted = true;
        s.launch(scene);
        s.tw.runFor(0.5);
        const auto& events = s.tw.trace.events;
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front()["ev"], "mute") << "before anything plays";
        EXPECT_EQ(events.front()["on"], true);
        EXPECT_EQ(s.tw.platform.audio.holds().front(), "mute");
        EXPECT_EQ(clips(s), (std::vector<std::string>{"off"}));
        s.tw.tap("soundButton");
        s.tw.frames(1);
        EXPECT_EQ(mutes(s), (std::vector<bool>{true, false}));
        EXPECT_EQ(clips(s), (std::vector<std::string>{"off", "on"}));
    }
}

TEST(SoundButton, IsBigAndOutOfTheBannerStrip) {
    for (int scene : kScenes) {
        SCOPED_TRACE(scene);
        GameStage s({0, 14}, {1});
        s.launch(scene);
        s.tw.runFor(6.0);  // the scene's own buttons are in place
        const SceneObject& o = s.world().require("soundButton");
        const World::Bounds b = s.world().colliderBounds(o);
        EXPECT_LE(b.max.y, 5.0f - 0.9f);
        EXPECT_GE(b.min.x, -1920.0f / 108 / 2);
        EXPECT_LE(b.max.x, 1920.0f / 108 / 2);
        EXPECT_GE((b.max.x - b.min.x) * 108, 144.0f);
        EXPECT_GE((b.max.y - b.min.y) * 108, 144.0f);
        // No other control overlaps it.
        for (const auto& other : s.world().objects()) {
            if (other.get() == &o || !other->collider || !s.world().activeInHierarchy(*other))
                continue;
            const World::Bounds c = s.world().colliderBounds(*other);
            const bool overlaps =
                c.min.x < b.max.x && b.min.x < c.max.x && c.min.y < b.max.y && b.min.y < c.max.y;
            EXPECT_FALSE(overlaps) << other->name;
        }
    }
}

}  // namespace
}  // namespace al
