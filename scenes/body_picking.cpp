#include "scenes/body_picking.hpp"

#include "ads/scene_ads.hpp"
#include "effects/pulse_effects.hpp"

namespace al {

void script3::start() {
    ads(*this).RequestBannerAd();
    button("next", false);
    localScale("next", {0, 0, 0});
    colour("hand", kHidden);
    button("robotic_arm", false);
    startRoutine<&script3::preActivation>();
}

// The shared intro with the arm's descent between the belt and the chime, so the station's
// own intro rather than stationIntro.
StepRoutine script3::preActivation() {
    co_await wait(0.3);
    conveyorAdvance(kSlotUnits, BeltOrder::beltFirst);
    co_await wait(kAdvanceSeconds);
    // Step 2.
    stop("railsSound");
    co_await wait(0.2);
    // Step 3: down to the working height.
    play("machineSound");
    move("robotic_arm", {.y = 1.0f, .islocal = true, .time = 1, .easetype = linear});
    co_await wait(1.0);
    // Step 4.
    stop("machineSound");
    co_await wait(0.2);
    // Step 5.
    play("ding");
    colour("hand", kShown);
    co_await wait(0.2);
    // Step 6.
    button("robotic_arm", true);
}

void script3::pickBodies() {
    play("btnPressSound");
    colour("hand", kHidden);
    button("robotic_arm", false);
    startRoutine<&script3::pickBodies_action>();
}

// One pass. The arm is disabled for all of it, so `bodyCount` cannot change between the
// steps that branch on it.
StepRoutine script3::pickBodies_action() {
    co_await wait(0.3);
    // Step 1: travel to the body.
    play("machineSound");
    if (bodyCount == 0) {
        move("robotic_arm", {.x = -2.0f, .islocal = true, .time = 1, .easetype = linear});
        co_await wait(1.0);
        // Step 2.
        stop("machineSound");
        co_await wait(0.2);
        // Step 3: the body becomes the arm's, where it stands on screen, and shrinks about
        // its own centre into the jaws.
        parent("body1", "robotic_arm");
        localScale("body1", {0.8f, 0.8f, 0});
    } else {
        move("robotic_arm", {.x = 2.5f, .islocal = true, .time = 2, .easetype = linear});
        co_await wait(2.0);
        // Step 4.
        stop("machineSound");
        parent("body2", "robotic_arm");
        localScale("body2", {0.8f, 0.8f, 0});
    }
    co_await wait(0.2);
    // Step 5: the lift carries the body out of the picture.
    play("pickingSound");
    move("robotic_arm", {.y = 8.0f, .islocal = true, .time = 1, .easetype = linear});
    co_await wait(1.0);
    // Step 6.
    const bool first = bodyCount == 0;
    destroy(first ? "body1" : "body2");
    co_await wait(0.2);
    if (first) {
        // Step 7: back to where the arm waits.
        play("machineSound");
        move("robotic_arm",
             {.x = -3.7f, .y = 1.0f, .islocal = true, .time = 1, .easetype = linear});
        co_await wait(1.0);
        // Step 8.
        stop("machineSound");
        co_await wait(0.2);
        // Step 9.
        play("ding");
        colour("hand", kShown);
        co_await wait(0.2);
        // Step 10.
        button("robotic_arm", true);
        bodyCount = bodyCount + 1;
        co_return;
    }
    // Step 11: "next" spins while it grows from the zero scale the start handler gave it.
    // Not cheer(): this station's third sound is the press sound, not the swish.
    play("welldone");
    playParticles("taskparticles");
    play("btnPressSound");
    rotate("next", {.z = -1800.0f, .time = 1.5f, .easetype = linear});
    scale("next", {.x = 1.0f, .y = 1.0f, .time = 1.5f, .easetype = linear});
    co_await wait(1.5);
    // Step 12.
    play("ding");
    attach<ScaleBtnEffect>("next");
    co_await wait(0.1);
    // Step 13.
    button("next", true);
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
