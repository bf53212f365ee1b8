#include "core/behaviour.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace al {
namespace {

// Carries out a verb called from `name.site`: a failure leaving it takes that site along to
// the error line (the innermost verb's, should one verb use another).
template <class F>
decltype(auto) at(const ObjectName& name, F&& action) {
    try {
        return action();
    } catch (NullReference& e) {
        e.noteSite(name.site);
        throw;
    }
}

}  // namespace

Behaviour::~Behaviour() = default;

SceneObject& Behaviour::object() const {
    return *world_->object(object_);
}

void Behaviour::loadScene(int index) {
    world_->loadScene(index);
}
int Behaviour::currentSceneIndex() const {
    return world_->currentSceneIndex();
}
SceneObject& Behaviour::find(ObjectName name) const {
    noteName(NameUse::object, name.name);
    return at(name, [&]() -> SceneObject& { return world_->require(name); });
}
SceneObject* Behaviour::findObject(std::string_view name) const {
    noteName(NameUse::object, name);
    return world_->findObject(name);
}
void Behaviour::destroy(ObjectName name) {
    at(name, [&] { world_->destroy(find(name)); });
}
void Behaviour::parent(ObjectName child, ObjectName newParent) {
    at(child, [&] { world_->setParent(find(child), &find(newParent)); });
}
void Behaviour::localScale(ObjectName name, Vec3 s) {
    at(name, [&] { world_->setLocalScale(find(name), s); });
}
void Behaviour::position(ObjectName name, Vec3 p) {
    at(name, [&] { world_->setWorldPosition(find(name), p); });
}
void Behaviour::turn(ObjectName name, Vec3 degrees) {
    at(name, [&] { world_->turn(find(name), degrees); });
}
void Behaviour::active(ObjectName name, bool on) {
    noteName(NameUse::object, name.name);
    // An inactive object is not found by name, so look among all objects of that name.
    for (const auto& o : world_->objects())
        if (o->name == name.name && !o->gone) {
            world_->setActive(*o, on);
            return;
        }
    throw NullReference("no object named \"" + std::string(name.name) + "\"", name.site);
}
void Behaviour::keepAcrossLoads() {
    world_->keepAcrossLoads(object());
}
void Behaviour::log(std::string_view text) {
    world_->log(text);
}
void Behaviour::log(long long value) {
    world_->log(std::to_string(value));
}
void Behaviour::openStorePage() {
    world_->openStorePage();
}
float Behaviour::random(float lo, float hi) {
    return world_->random().range(lo, hi);
}

void Behaviour::play(ObjectName name) {
    noteName(NameUse::sound, name.name);
    at(name, [&] { world_->play(find(name)); });
}
void Behaviour::stop(ObjectName name) {
    noteName(NameUse::sound, name.name);
    at(name, [&] { world_->stop(find(name)); });
}
void Behaviour::colour(ObjectName name, Color tint) {
    at(name, [&] { world_->colour(find(name), tint); });
}
void Behaviour::sorting(ObjectName name, int order) {
    at(name, [&] { world_->sorting(find(name), order); });
}
void Behaviour::visible(ObjectName name, bool on) {
    at(name, [&] { world_->visible(find(name), on); });
}
void Behaviour::collider(ObjectName name, bool on) {
    at(name, [&] { world_->collider(find(name), on); });
}
void Behaviour::button(ObjectName name, bool on) {
    at(name, [&] { world_->button(find(name), on); });
}
void Behaviour::playParticles(ObjectName name) {
    at(name, [&] { world_->particles(find(name), true); });
}
void Behaviour::stopParticles(ObjectName name) {
    at(name, [&] { world_->particles(find(name), false); });
}
void Behaviour::animate(ObjectName name) {
    at(name, [&] { world_->animate(find(name), {}); });
}
void Behaviour::animate(ObjectName name, std::string_view clip) {
    at(name, [&] { world_->animate(find(name), clip); });
}
void Behaviour::stopAnimating(ObjectName name) {
    at(name, [&] { world_->stopAnimating(find(name)); });
}
void Behaviour::text(ObjectName name, std::string_view value) {
    at(name, [&] { world_->text(find(name), value); });
}
void Behaviour::text(ObjectName name, long long value) {
    at(name, [&] { world_->text(find(name), std::to_string(value)); });
}

Tween Behaviour::move(ObjectName name, TweenParams p) {
    return {*world_,
            at(name, [&] { return world_->tween(find(name), TweenKind::Move, std::move(p)); })};
}
Tween Behaviour::scale(ObjectName name, TweenParams p) {
    return {*world_,
            at(name, [&] { return world_->tween(find(name), TweenKind::Scale, std::move(p)); })};
}
Tween Behaviour::rotate(ObjectName name, TweenParams p) {
    return {*world_,
            at(name, [&] { return world_->tween(find(name), TweenKind::Rotate, std::move(p)); })};
}
Tween Behaviour::shakeScale(ObjectName name, TweenParams p) {
    return {*world_, at(name, [&] {
                return world_->tween(find(name), TweenKind::ShakeScale, std::move(p));
            })};
}
void Behaviour::pauseTweens(ObjectName name) {
    at(name, [&] { world_->pauseTweens(find(name)); });
}
void Behaviour::resumeTweens(ObjectName name) {
    at(name, [&] { world_->resumeTweens(find(name)); });
}
void Behaviour::stopTweens(ObjectName name) {
    at(name, [&] { world_->stopTweens(find(name)); });
}

void Behaviour::startMethodRoutine(const Method& m) {
    world_->startRoutine(*this, m.routine(*this), m.name);
}
void Behaviour::startRoutine(StepRoutine routine, std::string_view name) {
    world_->startRoutine(*this, std::move(routine), name);
}
void Behaviour::scheduleCall(const Method& m, double delaySeconds, double periodSeconds) {
    world_->callLater(*this, m, delaySeconds, periodSeconds);
}
void Behaviour::noteName(NameUse use, std::string_view name) const {
    if (NameWatch* watch = world_->service<NameWatch>()) watch->touched(*this, use, name, {});
}
void Behaviour::wrongClass(std::string_view method) const {
    // A programmer error: the member pointer names a method of a class this behaviour is not.
    std::fprintf(stderr, "%.*s: method \"%.*s\" belongs to another class; name a member of %.*s\n",
                 static_cast<int>(typeName_.size()), typeName_.data(),
                 static_cast<int>(method.size()), method.data(), static_cast<int>(typeName_.size()),
                 typeName_.data());
    std::abort();
}

const Method* findMethod(MethodTable table, std::string_view name) {
    for (const Method& m : table)
        if (m.name == name) return &m;
    return nullptr;
}

}  // namespace al
