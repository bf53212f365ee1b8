#include "effects/control_glow.hpp"

#include "core/world.hpp"

namespace al {

void ControlGlow::start() {
    show(pressable());
}

void ControlGlow::update() {
    const bool now = pressable();
    if (now != shown_) show(now);
}

bool ControlGlow::pressable() const {
    const SceneObject* c = findObject(control);
    if (c == nullptr || c->destroyPending || !c->button || !c->button->enabled) return false;
    return !c->sprite || c->sprite->tint.a > 0;
}

void ControlGlow::show(bool on) {
    shown_ = on;
    if (object().sprite) self().tint(on ? kShown : kHidden);
}

}  // namespace al
