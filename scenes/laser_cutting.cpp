#include "scenes/laser_cutting.hpp"

#include <array>
#include <string>
#include <string_view>

#include "ads/scene_ads.hpp"

namespace al {
namespace {

// What each pass works on, by `cutCount` (0 or 1) as the heads finish.
struct CutPass {
    std::string_view first, second;  // the pieces just cut
    float beltX;                     // where the belt goes after the pass
};

constexpr std::array<CutPass, 2> kPasses{{
    {"cut_piece1", "cut_piece2", 19.2f},
    {"cut_piece3", "cut_piece4", 28.8f},
}};

// The local (x, y) both heads go to in one 0.7 s move. Move 1 brings them from where the
// scene data parks them to the outer top corner; moves 2 to 5 trace the outer, bottom, inner
// and top edges of each head's own rectangle, back to that corner.
struct HeadMove {
    float x1, y1;  // "welder1", the left head
    float x2, y2;  // "welder2", the right head
};

constexpr std::array<HeadMove, 5> kTrace{{
    {-3.01f, -0.75f, 3.35f, -0.75f},
    {-3.01f, -1.4f, 3.35f, -1.41f},
    {-1.7f, -1.4f, 2.2f, -1.41f},
    {-1.7f, -0.75f, 2.2f, -0.75f},
    {-3.01f, -0.75f, 3.35f, -0.75f},
}};

// "light1" ... "light6".
std::string light(int k) {
    return "light" + std::to_string(k);
}

}  // namespace

void script8::start() {
    button("onPress", false);
    colour("hand", kHidden);
    startRoutine<&script8::foreplay>();
    ads(*this).RequestBannerAd();
}

StepRoutine script8::foreplay() {
    return stationIntro("onPress", 0.2, BeltOrder::beltFirst);
}

void script8::onPressFunction() {
    play("btnPressSound");
    button("onPress", false);
    colour("hand", kHidden);
    startRoutine<&script8::onPressFunctionAction>();
}

StepRoutine script8::onPressFunctionAction() {
    // Step 0: the warning, and the first light.
    play("danger");
    int lit = 1;
    animate(light(lit));
    co_await wait(0.2);
    // Step 1, repeated: one more light every 0.2 s; after the sixth the beams come on.
    for (;;) {
        lit = lit + 1;
        if (lit > kLights) break;
        animate(light(lit));
        co_await wait(0.2);
    }
    colour("lazer1", kShown);
    colour("lazer2", kShown);
    co_await wait(0.1);
    // Step 2.
    playParticles("welding_particles1");
    playParticles("welding_particles2");
    play("cuttingSound");
    co_await wait(0.1);
    // Steps 3 to 7: the heads trace their rectangles.
    for (const HeadMove& m : kTrace) {
        move("welder1", {.x = m.x1, .y = m.y1, .islocal = true, .time = 0.7f, .easetype = linear});
        move("welder2", {.x = m.x2, .y = m.y2, .islocal = true, .time = 0.7f, .easetype = linear});
        co_await wait(0.7);
    }
    // Step 8: everything stops; the two pieces of this pass come loose.
    colour("lazer1", kHidden);
    colour("lazer2", kHidden);
    stop("cuttingSound");
    stopParticles("welding_particles1");
    stopParticles("welding_particles2");
    for (int k = 1; k <= kLights; ++k) stopAnimating(light(k));
    stop("danger");
    // The ending is chosen by the count as it is now; a count past the second cut (which
    // the button never allows) ends the pass here.
    if (cutCount != 0 && cutCount != 1) co_return;
    const bool first = cutCount == 0;
    const CutPass& pass = kPasses[first ? 0 : 1];
    play("wheelSound");
    localScale(pass.first, {0.95f, 0.95f, 0});
    localScale(pass.second, {0.95f, 0.95f, 0});
    co_await wait(0.3);
    // Steps 9 or 14: the belt brings the next work piece in (after the second, carries the
    // last one off).
    conveyorAdvance(pass.beltX, BeltOrder::beltFirst);
    co_await wait(kAdvanceSeconds);
    if (first) {
        // Steps 10 to 13: ready for the second work piece.
        stop("railsSound");
        co_await wait(0.2);
        play("ding");
        colour("hand", kShown);
        co_await wait(0.2);
        button("onPress", true);
        co_await wait(0.1);
        cutCount = cutCount + 1;
        co_return;
    }
    // Steps 15 and 16: the celebration; "next" slides in.
    stop("railsSound");
    cheer();
    move("next", {.x = 3.95f, .time = 0.8f, .easetype = easeOutBack});
    co_await wait(0.8);
    nextReady();
    cutCount = cutCount + 1;
}

MethodTable script8::methods() const {
    static const Method table[] = {
        AL_METHOD(script8, foreplay),
        AL_METHOD(script8, onPressFunction),
        AL_METHOD(script8, onPressFunctionAction),
        AL_METHOD(script8, nextFunction),
        AL_METHOD(script8, nextAction),
    };
    return table;
}

void script8::sceneNames(SceneNames& names) const {
    introNames(names, "onPress");
    celebrationNames(names);
    names.numbered("cut_piece", 1, 4);
    names.numbered("light", 1, 6);
    names.objects(
        {"lazer1", "lazer2", "welder1", "welder2", "welding_particles1", "welding_particles2"});
    names.sounds({"btnPressSound", "cuttingSound", "danger", "wheelSound"});
    names.press("onPress", method<&script8::onPressFunction>());
}

}  // namespace al
