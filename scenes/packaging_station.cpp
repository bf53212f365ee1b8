#include "scenes/packaging_station.hpp"

#include "ads/scene_ads.hpp"
#include "drag/drag.hpp"
#include "effects/pulse_effects.hpp"

namespace al {

void script12::start() {
    obj("next").button(false);
    startRoutine<&script12::preActivation>();
    ads(*this).RequestBannerAd();
}

StepRoutine script12::preActivation() {
    co_await wait(0.3);
    // The truck backs in, so its tyres turn the other way than when it drives off; by the
    // near-way rule each turns 720 degrees from an unrotated start.
    obj("truckSound").play();
    obj("truck").move({.x = 1.8f, .islocal = true, .time = 2, .easetype = linear});
    obj("tyre1").rotate({.z = 1080.0f, .islocal = true, .time = 2, .easetype = linear});
    const Tween parked =
        obj("tyre2").rotate({.z = 1080.0f, .islocal = true, .time = 2, .easetype = linear});
    co_await endOf(parked);
    obj("truckSound").stop();
    co_await wait(0.2);
    obj("pickingSound").play();
    const Tween opened =
        obj("bars").move({.y = -1.49f, .islocal = true, .time = 1, .easetype = linear});
    co_await endOf(opened);
    obj("package1").attach<ScaleBtnEffect>();
    co_await wait(0.2);
    obj("package1").attach<Drag>();
}

// Drag stopped the package's tweens before this call, so pausing the first two finds nothing
// left to pause; the pause stays in the trace as the station's choreography has it.
void script12::packages() {
    obj("mouse_up").play();
    if (packageCount == 0) obj("package1").pauseTweens();
    if (packageCount == 1) obj("package2").pauseTweens();
    obj("indication").pauseTweens();
    startRoutine<&script12::packages_action>();
}

StepRoutine script12::packages_action() {
    obj("indication").tint(kHidden);
    co_await wait(0.3);
    // The first two places are local to the packages' parent, the third is a world place.
    if (packageCount == 0) {
        const Tween placed =
            obj("package1")
                .move({.x = -0.35f, .y = -1.0f, .islocal = true, .time = 1, .easetype = linear});
        co_await endOf(placed);
        obj("package2").attach<ScaleBtnEffect>();
        co_await wait(0.2);
        obj("package2").attach<Drag>();
        ++packageCount;
        co_return;
    }
    if (packageCount == 1) {
        const Tween placed =
            obj("package2")
                .move({.x = 0.75f, .y = -1.0f, .islocal = true, .time = 1, .easetype = linear});
        co_await endOf(placed);
        obj("package3").attach<ScaleBtnEffect>();
        co_await wait(0.2);
        obj("package3").attach<Drag>();
        ++packageCount;
        co_return;
    }
    if (packageCount != 2) {  // cannot happen in play: no package is draggable after the third
        ++packageCount;
        co_return;
    }
    const Tween loaded =
        obj("package3").move({.x = 1.7f, .y = -1.0f, .time = 0.5f, .easetype = linear});
    co_await endOf(loaded);

    // The bars close in front of the load, then the load is fixed to the truck.
    obj("pickingSound").play();
    obj("bars").sorting(15);
    const Tween closed =
        obj("bars").move({.y = -0.3f, .islocal = true, .time = 1, .easetype = linear});
    co_await endOf(closed);
    obj("package3").parent(obj("truck"));
    obj("package1").parent(obj("truck"));
    obj("package2").parent(obj("truck"));
    co_await wait(0.2);

    // The drive lasts 2 s; the celebration starts halfway, with the truck still on its way.
    obj("truckSound").play();
    obj("truck").move({.x = 8.0f, .islocal = true, .time = 2, .easetype = linear});
    obj("tyre1").rotate({.z = -1080.0f, .islocal = true, .time = 2, .easetype = linear});
    obj("tyre2").rotate({.z = -1080.0f, .islocal = true, .time = 2, .easetype = linear});
    co_await wait(1.0);
    obj("truckSound").stop();
    cheer();
    const Tween nextIn = obj("next").move({.x = 3.95f, .time = 0.8f, .easetype = easeOutBack});
    co_await endOf(nextIn);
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
