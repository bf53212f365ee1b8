#include "scenes/body_picking.hpp"

#include "ads/scene_ads.hpp"
#include "effects/pulse_effects.hpp"

namespace al {

void script3::start() {
    ads(*this).RequestBannerAd();
    obj("next").button(false);
    obj("next").localScale({0, 0, 0});
    obj("hand").tint(kHidden);
    obj("robotic_arm").button(false);
    startRoutine<&script3::preActivation>();
}

// The shared intro with the arm's descent between the belt and the chime, so the station's
// own intro rather than stationIntro.
StepRoutine script3::preActivation() {
    co_await wait(0.3);
    const Tween belt = conveyorAdvance(kSlotUnits, BeltOrder::beltFirst);
    co_await endOf(belt);
    // Step 2.
    obj("railsSound").stop();
    co_await wait(0.2);
    // Step 3: down to the working height.
    obj("machineSound").play();
    const Tween lowered =
        obj("robotic_arm").move({.y = 1.0f, .islocal = true, .time = 1, .easetype = linear});
    co_await endOf(lowered);
    // Step 4.
    obj("machineSound").stop();
    co_await wait(0.2);
    // Step 5.
    obj("ding").play();
    obj("hand").tint(kShown);
    co_await wait(0.2);
    // Step 6.
    obj("robotic_arm").button(true);
}

void script3::pickBodies() {
    obj("btnPressSound").play();
    obj("hand").tint(kHidden);
    obj("robotic_arm").button(false);
    startRoutine<&script3::pickBodies_action>();
}

// One pass. The arm is disabled for all of it, so `bodyCount` cannot change between the
// steps that branch on it.
StepRoutine script3::pickBodies_action() {
    co_await wait(0.3);
    // Step 1: travel to the body.
    obj("machineSound").play();
    if (bodyCount == 0) {
        const Tween toFirst =
            obj("robotic_arm").move({.x = -2.0f, .islocal = true, .time = 1, .easetype = linear});
        co_await endOf(toFirst);
        // Step 2.
        obj("machineSound").stop();
        co_await wait(0.2);
        // Step 3: the body becomes the arm's, where it stands on screen, and shrinks about
        // its own centre into the jaws.
        obj("body1").parent(obj("robotic_arm"));
        obj("body1").localScale({0.8f, 0.8f, 0});
    } else {
        const Tween toSecond =
            obj("robotic_arm").move({.x = 2.5f, .islocal = true, .time = 2, .easetype = linear});
        co_await endOf(toSecond);
        // Step 4.
        obj("machineSound").stop();
        obj("body2").parent(obj("robotic_arm"));
        obj("body2").localScale({0.8f, 0.8f, 0});
    }
    co_await wait(0.2);
    // Step 5: the lift carries the body out of the picture.
    obj("pickingSound").play();
    const Tween lifted =
        obj("robotic_arm").move({.y = 8.0f, .islocal = true, .time = 1, .easetype = linear});
    co_await endOf(lifted);
    // Step 6.
    const bool first = bodyCount == 0;
    obj(first ? "body1" : "body2").destroy();
    co_await wait(0.2);
    if (first) {
        // Step 7: back to where the arm waits.
        obj("machineSound").play();
        const Tween back =
            obj("robotic_arm")
                .move({.x = -3.7f, .y = 1.0f, .islocal = true, .time = 1, .easetype = linear});
        co_await endOf(back);
        // Step 8.
        obj("machineSound").stop();
        co_await wait(0.2);
        // Step 9.
        obj("ding").play();
        obj("hand").tint(kShown);
        co_await wait(0.2);
        // Step 10.
        obj("robotic_arm").button(true);
        bodyCount = bodyCount + 1;
        co_return;
    }
    // Step 11: "next" spins while it grows from the zero scale the start handler gave it.
    // Not cheer(): this station's third sound is the press sound, not the swish.
    obj("welldone").play();
    obj("taskparticles").playParticles();
    obj("btnPressSound").play();
    obj("next").rotate({.z = -1800.0f, .time = 1.5f, .easetype = linear});
    const Tween nextIn =
        obj("next").scale({.x = 1.0f, .y = 1.0f, .time = 1.5f, .easetype = linear});
    co_await endOf(nextIn);
    // Step 12.
    obj("ding").play();
    obj("next").attach<ScaleBtnEffect>();
    co_await wait(0.1);
    // Step 13.
    obj("next").button(true);
}

MethodTable script3::methods() const {
    static const Method table[] = {
        AL_METHOD(script3, preActivation),     AL_METHOD(script3, pickBodies),
        AL_METHOD(script3, pickBodies_action), AL_METHOD(script3, nextFunction),
        AL_METHOD(script3, nextAction),
    };
    return table;
}

void script3::sceneNames(SceneNames& names) const {
    conveyorNames(names);
    nextNames(names);
    names.objects({"hand", "body1", "body2", "taskparticles"});
    names.sounds({"machineSound", "ding", "btnPressSound", "pickingSound", "welldone"});
    names.press("robotic_arm", method<&script3::pickBodies>());
}

}  // namespace al
