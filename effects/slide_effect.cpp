#include "effects/slide_effect.hpp"

#include <stdexcept>

namespace al {

void SlideEffect::slideEffect(float angle, float time, float speed, std::string axis) {
    startRoutine(slideSteps(angle, time, speed, std::move(axis)), "slideEffect");
}

StepRoutine SlideEffect::slideSteps(float angle, float time, float speed, std::string axis) {
    TweenParams rotation{.time = time,
                         .oncomplete = std::string(method<&SlideEffect::rotateDone>())};
    if (axis == "x")
        rotation.x = angle;
    else if (axis == "y")
        rotation.y = angle;
    else if (axis == "z")
        rotation.z = angle;
    else
        throw std::invalid_argument("SlideEffect axis must be \"x\", \"y\" or \"z\", not \"" +
                                    axis + "\"");
    // A speed of zero or less would make the duration infinite or zero; `time` decides then.
    if (speed > 0) rotation.speed = speed;

    isSlideEffectDone() = false;
    co_await wait(0.5);

    // No curve given: the default easeOutExpo. The completion goes to the own object.
    self().rotate(std::move(rotation));
    co_await wait(time);

    self().remove(*this);
}

MethodTable SlideEffect::methods() const {
    static const Method table[] = {AL_METHOD(SlideEffect, rotateDone)};
    return table;
}

}  // namespace al
