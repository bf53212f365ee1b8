#include "scenes/packaging_station.hpp"

#include "ads/scene_ads.hpp"
#include "drag/drag.hpp"
#include "effects/pulse_effects.hpp"

namespace al {

void script12::start() {
    button("next", false);
    startRoutine<&script12::preActivation>();
    ads(*this).RequestBannerAd();
}

StepRoutine script12::preActivation() {
    co_await wait(0.3);
    // The truck backs in, so its tyres turn the other way than when it drives off; by the
    // near-way rule each turns 720 degrees from an unrotated start.
    play("truckSound");
    move("truck", {.x = 1.8f, .islocal = true, .time = 2, .easetype = linear});
    rotate("tyre1", {.z = 1080.0f, .islocal = true, .time = 2, .easetype = linear});
    rotate("tyre2", {.z = 1080.0f, .islocal = true, .time = 2, .easetype = linear});
    co_await wait(2.0);
    stop("truckSound");
    co_await wait(0.2);
    play("pickingSound");
    move("bars", {.y = -1.49f, .islocal = true, .time = 1, .easetype = linear});
    co_await wait(1.0);
    attach<ScaleBtnEffect>("package1");
    co_await wait(0.2);
    attach<Drag>("package1");
}

// Drag stopped the package's tweens before this call, so pausing the first two finds nothing
// left to pause; the pause stays in the trace as the station's choreography has it.
void script12::packages() {
    play("mouse_up");
    if (packageCount == 0) pauseTweens("package1");
    if (packageCount == 1) pauseTweens("package2");
    pauseTweens("indication");
    startRoutine<&script12::packages_action>();
}

StepRoutine script12::packages_action() {
    colour("indication", kHidden);
    co_await wait(0.3);
    // The first two places are local to the packages' parent, the third is a world place.
    if (packageCount == 0) {
        move("package1", {.x = -0.35f, .y = -1.0f, .islocal = true, .time = 1, .easetype = linear});
        co_await wait(1.0);
        attach<ScaleBtnEffect>("package2");
        co_await wait(0.2);
        attach<Drag>("package2");
        ++packageCount;
        co_return;
    }
    if (packageCount == 1) {
        move("package2", {.x = 0.75f, .y = -1.0f, .islocal = true, .time = 1, .easetype = linear});
        co_await wait(1.0);
        attach<ScaleBtnEffect>("package3");
        co_await wait(0.2);
        attach<Drag>("package3");
        ++packageCount;
        co_return;
    }
    if (packageCount != 2) {  // cannot happen in play: no package is draggable after the third
        ++packageCount;
        co_return;
    }
    move("package3", {.x = 1.7f, .y = -1.0f, .time = 0.5f, .easetype = linear});
    co_await wait(0.5);

    // The bars close in front of the load, then the load is fixed to the truck.
    play("pickingSound");
    sorting("bars", 15);
    move("bars", {.y = -0.3f, .islocal = true, .time = 1, .easetype = linear});
    co_await wait(1.0);
    parent("package3", "truck");
    parent("package1", "truck");
    parent("package2", "truck");
    co_await wait(0.2);

    // The drive lasts 2 s; the celebration starts halfway, with the truck still on its way.
    play("truckSound");
    move("truck", {.x = 8.0f, .islocal = true, .time = 2, .easetype = linear});
    rotate("tyre1", {.z = -1080.0f, .islocal = true, .time = 2, .easetype = linear});
    rotate("tyre2", {.z = -1080.0f, .islocal = true, .time = 2, .easetype = linear});
    co_await wait(1.0);
    stop("truckSound");
    cheer();
    move("next", {.x = 3.95f, .time = 0.8f, .easetype = easeOutBack});
    co_await wait(0.8);
    nextReady();
    ++packageCount;
}

MethodTable script12::methods() const {
    static const Method table[] = {
        AL_METHOD(script12, preActivation),   AL_METHOD(script12, packages),
        AL_METHOD(script12, packages_action), AL_METHOD(script12, nextFunction),
        AL_METHOD(script12, nextAction),
    };
    return table;
}

void script12::namedCalls(NamedCallList& calls) const {
    declareDragCalls(kType, calls);
}

void script12::sceneNames(SceneNames& names) const {
    celebrationNames(names);
    declareDragNames(kType, names);
    names.objects({"bars", "truck", "tyre1", "tyre2"});
    names.sounds({"mouse_up", "pickingSound", "truckSound"});
}

}  // namespace al
