#include "effects/turn_effects.hpp"

namespace al {
namespace {
constexpr Vec3 kTilt{0, 0, 5};  // degrees, about the object's own axes
}  // namespace

void ButtonEffect::start() {
    self().turn(kTilt);
    self().rotate({.z = -5.0f, .speed = 45.0f, .easetype = linear, .looptype = pingPong});
}

void Rotation::start() {
    self().turn(kTilt);
    self().rotate({.z = -15000.0f, .speed = 20.0f, .easetype = linear});
}

}  // namespace al
