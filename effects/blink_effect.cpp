#include "effects/blink_effect.hpp"

namespace al {
namespace {
constexpr Color kClosed{1, 1, 1, 0};  // the eyelid overlay shows nothing
constexpr Color kOpen{1, 1, 1, 1};
}  // namespace

void BlinkEffect::start() {
    startRoutine<&BlinkEffect::blinkEffect>();
}

StepRoutine BlinkEffect::blinkEffect() {
    self().tint(kClosed);
    time = random(0.8f, 1.2f);
    co_await wait(time);

    self().tint(kOpen);
    time = random(0.1f, 0.5f);
    co_await wait(time);

    // A new instance rather than a loop: its step 0 (the next tint) runs inside this call.
    startRoutine<&BlinkEffect::blinkEffect>();
}

MethodTable BlinkEffect::methods() const {
    static const Method table[] = {AL_METHOD(BlinkEffect, blinkEffect)};
    return table;
}

}  // namespace al
