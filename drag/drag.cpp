#include "drag/drag.hpp"

#include <algorithm>
#include <string>

#include "effects/pulse_effects.hpp"

namespace al {

int DragEvent::add(std::function<void()> listener) {
    listeners_.emplace_back(nextKey_, std::move(listener));
    return nextKey_++;
}

void DragEvent::remove(int key) {
    std::erase_if(listeners_, [&](const auto& l) { return l.first == key; });
}

void DragEvent::call() const {
    const auto listeners = listeners_;  // a listener may add or remove listeners
    for (const auto& [key, listener] : listeners) listener();
}

void Drag::start() {
    if (currentSceneIndex() == kCountScene) {
        const SceneObject& controller = find(kCountControllerObject);
        const DragCountSource* source = nullptr;
        for (const auto& b : controller.behaviours)
            if ((source = dynamic_cast<const DragCountSource*>(b.get())) != nullptr) break;
        if (source == nullptr)
            throw NullReference("\"" + controller.name + "\" has no controller that counts");
        count = source->dragCount();
    }
    multiTouch(false);
}

Vec3 Drag::pointerPoint(const PointerEvent& e) const {
    return {e.world.x, e.world.y, screenPoint.z};
}

void Drag::onPointerDown(const PointerEvent& e) {
    if (fitted_) return;
    ++holds_;
    held_ = true;
    const SceneObject& o = object();
    // 1-3. The grip and the place to go back to.
    const Vec3 at = self().position();
    offset = at - pointerPoint(e);
    setPosOnUP() = {at.x, at.y};
    obj("mouse_down").play();
    // 4. The rule's look while held: pulse frozen at full size, hint shown, drawn on top.
    if (const DragRule* rule = dragRuleFor(currentSceneIndex(), o.name)) {
        self().pauseTweens();
        if (const std::string_view hint = dragHint(*rule, count); !hint.empty()) {
            obj(hint).tint(kShown);
            obj(hint).resumeTweens();
        }
        self().localScale({1, 1, 0});
        self().sorting(rule->pressOrder);
    }
    ActionDownEvent.call();
}

void Drag::onPointerDrag(const PointerEvent& e) {
    if (fitted_ || !held_) return;
    const SceneObject& o = object();
    // 1. Follow the finger in this very event, keeping the grip and the depth.
    const Vec3 pos = pointerPoint(e) + offset;
    self().position(pos);
    // 2. Every rule of the scene in table order: the drill's targets are all tried.
    for (const DragRule& rule : dragRulesOf(currentSceneIndex())) {
        const ObjectRef target = obj(rule.target);
        const SceneObject& found = target.object();
        if (!found.renderer) throw NullReference("\"" + found.name + "\" has no Renderer");
        // Strictly inside: a pivot on an edge is out, and a target of zero scale (bounds
        // without inside) is never hit.
        const Bounds b = target.bounds();
        const bool inside =
            b.min.x < pos.x && pos.x < b.max.x && b.min.y < pos.y && pos.y < b.max.y;
        if (inside && o.name == rule.object) hit(rule);
    }
    ActionMoveEvent.call();
}

void Drag::hit(const DragRule& rule) {
    const SceneObject& o = object();
    self().stopTweens();
    if (!fitted_) {
        // All three go at the end of the frame; the handler below still sees them.
        fitted_ = true;
        self().remove(*this);
        const auto pulse = std::find_if(
            o.behaviours.begin(), o.behaviours.end(),
            [](const auto& b) { return dynamic_cast<const ScaleBtnEffect*>(b.get()) != nullptr; });
        if (pulse != o.behaviours.end()) self().remove(**pulse);
        if (!fitsAgain(rule)) self().removeCollider();
    }
    const ObjectRef controller = obj(rule.controllerObject);
    if (controller.call(rule.handler)) return;
    throw NullReference("no behaviour of \"" + controller.object().name + "\" has " +
                        std::string(rule.handler));
}

void Drag::onPointerUp(const PointerEvent&) {
    // After a hit the object stays where it was fitted; a hold begun before this instance
    // started is not its own.
    if (fitted_ || !held_) return;
    held_ = false;
    const SceneObject& o = object();
    cursorVisible(true);
    self().position({setPosOnUP().x, setPosOnUP().y, 0});
    obj("incident").play();
    if (const DragRule* rule = dragRuleFor(currentSceneIndex(), o.name)) {
        self().resumeTweens();
        if (const std::string_view hint = dragHint(*rule, count); !hint.empty()) {
            obj(hint).tint(kHidden);
            obj(hint).pauseTweens();
        }
        self().sorting(rule->releaseOrder);
    }
    ActionUpEvent.call();
}

}  // namespace al
