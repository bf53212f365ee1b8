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
    obj("onPress").button(false);
    obj("hand").tint(kHidden);
    startRoutine<&script8::foreplay>();
    ads(*this).RequestBannerAd();
}

StepRoutine script8::foreplay() {
    return stationIntro("onPress", 0.2, BeltOrder::beltFirst);
}

void script8::onPressFunction() {
    obj("btnPressSound").play();
    obj("onPress").button(false);
    obj("hand").tint(kHidden);
    startRoutine<&script8::onPressFunctionAction>();
}

StepRoutine script8::onPressFunctionAction() {
    // Step 0: the warning, and the first light.
    obj("danger").play();
    int lit = 1;
    obj(light(lit)).animate();
    co_await wait(0.2);
    // Step 1, repeated: one more light every 0.2 s; after the sixth the beams come on.
    for (;;) {
        lit = lit + 1;
        if (lit > kLights) break;
        obj(light(lit)).animate();
        co_await wait(0.2);
    }
    obj("lazer1").tint(kShown);
    obj("lazer2").tint(kShown);
    co_await wait(0.1);
    // Step 2.
    obj("welding_particles1").playParticles();
    obj("welding_particles2").playParticles();
    obj("cuttingSound").play();
    co_await wait(0.1);
    // Steps 3 to 7: the heads trace their rectangles.
    for (const HeadMove& m : kTrace) {
        obj("welder1").move(
            {.x = m.x1, .y = m.y1, .islocal = true, .time = 0.7f, .easetype = linear});
        const Tween traced = obj("welder2").move(
            {.x = m.x2, .y = m.y2, .islocal = true, .time = 0.7f, .easetype = linear});
        co_await endOf(traced);
    }
    // Step 8: everything stops; the two pieces of this pass come loose.
    obj("lazer1").tint(kHidden);
    obj("lazer2").tint(kHidden);
    obj("cuttingSound").stop();
    obj("welding_particles1").stopParticles();
    obj("welding_particles2").stopParticles();
    for (int k = 1; k <= kLights; ++k) obj(light(k)).stopAnimating();
    obj("danger").stop();
    // The ending is chosen by the count as it is now; a count past the second cut (which
    // the button never allows) ends the pass here.
    if (cutCount != 0 && cutCount != 1) co_return;
    const bool first = cutCount == 0;
    const CutPass& pass = kPasses[first ? 0 : 1];
    obj("wheelSound").play();
    obj(pass.first).localScale({0.95f, 0.95f, 0});
    obj(pass.second).localScale({0.95f, 0.95f, 0});
    co_await wait(0.3);
    // Steps 9 or 14: the belt brings the next work piece in (after the second, carries the
    // last one off).
    const Tween belt = conveyorAdvance(pass.beltX, BeltOrder::beltFirst);
    co_await endOf(belt);
    if (first) {
        // Steps 10 to 13: ready for the second work piece.
        obj("railsSound").stop();
        co_await wait(0.2);
        obj("ding").play();
        obj("hand").tint(kShown);
        co_await wait(0.2);
        obj("onPress").button(true);
        co_await wait(0.1);
        cutCount = cutCount + 1;
        co_return;
    }
    // Steps 15 and 16: the celebration; "next" slides in.
    obj("railsSound").stop();
    cheer();
    const Tween nextIn = obj("next").move({.x = 3.95f, .time = 0.8f, .easetype = easeOutBack});
    co_await endOf(nextIn);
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
