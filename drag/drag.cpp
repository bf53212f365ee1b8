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
        SceneObject& controller = find(kCountControllerObject);
        const DragCountSource* source = nullptr;
        for (const auto& b : controller.behaviours)
            if ((source = dynamic_cast<const DragCountSource*>(b.get())) != nullptr) break;
        if (source == nullptr)
            throw NullReference("\"" + controller.name + "\" has no controller that counts");
        count = source->dragCount();
    }
    world().input().setMultiTouch(false);
}

Vec3 Drag::pointerPoint(const PointerEvent& e) const {
    return {e.world.x, e.world.y, screenPoint.z};
}

void Drag::onPointerDown(const PointerEvent& e) {
    if (fitted_) return;
    ++holds_;
    held_ = true;
    World& w = world();
    SceneObject& o = object();
    // 1-3. The grip and the place to go back to.
    const Vec3 at = w.worldPosition(o);
    offset = at - pointerPoint(e);
    setPosOnUP() = {at.x, at.y};
    play("mouse_down");
    // 4. The rule's look while held: pulse frozen at full size, hint shown, drawn on top.
    if (const DragRule* rule = dragRuleFor(currentSceneIndex(), o.name)) {
        w.pauseTweens(o);
        if (const std::string_view hint = dragHint(*rule, count); !hint.empty()) {
            colour(hint, kShown);
            resumeTweens(hint);
        }
        w.setLocalScale(o, {1, 1, 0});
        w.sorting(o, rule->pressOrder);
    }
    ActionDownEvent.call();
}

void Drag::onPointerDrag(const PointerEvent& e) {
    if (fitted_ || !held_) return;
    World& w = world();
    SceneObject& o = object();
    // 1. Follow the finger in this very event, keeping the grip and the depth.
    const Vec3 pos = pointerPoint(e) + offset;
    w.setWorldPosition(o, pos);
    // 2. Every rule of the scene in table order: the drill's targets are all tried.
    for (const DragRule& rule : dragRulesOf(currentSceneIndex())) {
        SceneObject& target = find(rule.target);
        if (!target.renderer) throw NullReference("\"" + target.name + "\" has no Renderer");
        // Strictly inside: a pivot on an edge is out, and a target of zero scale (bounds
        // without inside) is never hit.
        const World::Bounds b = w.rendererBounds(target);
        const bool inside =
            b.min.x < pos.x && pos.x < b.max.x && b.min.y < pos.y && pos.y < b.max.y;
        if (inside && o.name == rule.object) hit(rule);
    }
    ActionMoveEvent.call();
}

void Drag::hit(const DragRule& rule) {
    World& w = world();
    SceneObject& o = object();
    w.stopTweens(o);
    if (!fitted_) {
        // All three go at the end of the frame; the handler below still sees them.
        fitted_ = true;
        w.removeBehaviour(*this);
        const auto pulse = std::find_if(
            o.behaviours.begin(), o.behaviours.end(),
            [](const auto& b) { return dynamic_cast<const ScaleBtnEffect*>(b.get()) != nullptr; });
        if (pulse != o.behaviours.end()) w.removeBehaviour(**pulse);
        if (!fitsAgain(rule)) w.removeCollider(o);
    }
    SceneObject& controller = find(rule.controllerObject);
    for (const auto& b : controller.behaviours)
        if (w.callMethod(*b, rule.handler)) return;
    throw NullReference("no behaviour of \"" + controller.name + "\" has " +
                        std::string(rule.handler));
}

void Drag::onPointerUp(const PointerEvent&) {
    // After a hit the object stays where it was fitted; a hold begun before this instance
    // started is not its own.
    if (fitted_ || !held_) return;
    held_ = false;
    World& w = world();
    SceneObject& o = object();
    w.input().setCursorVisible(true);
    w.setWorldPosition(o, {setPosOnUP().x, setPosOnUP().y, 0});
    play("incident");
    if (const DragRule* rule = dragRuleFor(currentSceneIndex(), o.name)) {
        w.resumeTweens(o);
        if (const std::string_view hint = dragHint(*rule, count); !hint.empty()) {
            colour(hint, kHidden);
            pauseTweens(hint);
        }
        w.sorting(o, rule->releaseOrder);
    }
    ActionUpEvent.call();
}

}  // namespace al
