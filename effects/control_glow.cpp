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
    // The control is named by the scene data, not by code: it is the scene checker's to
    // check, so the lookup is not one of the names a behaviour declares.
    const SceneObject* c = world().findObject(control);
    if (c == nullptr || c->destroyPending || !c->button || !c->button->enabled) return false;
    // A control without a sprite counts as visible.
    return !c->sprite || c->sprite->tint.a > 0;
}

void ControlGlow::show(bool on) {
    shown_ = on;
    if (object().sprite) self().tint(on ? kShown : kHidden);
}

}  // namespace al
