#include "core/behaviour.hpp"

#include "core/scene_ads.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace al {

Behaviour::~Behaviour() = default;

SceneObject& Behaviour::object() const { return *world_->object(object_); }

void Behaviour::loadScene(int index) { world_->loadScene(index); }
int Behaviour::currentSceneIndex() const { return world_->currentSceneIndex(); }
SceneObject& Behaviour::find(std::string_view name) const { return world_->require(name); }
SceneObject* Behaviour::findObject(std::string_view name) const { return world_->findObject(name); }
void Behaviour::destroy(std::string_view name) { world_->destroy(find(name)); }
void Behaviour::parent(std::string_view child, std::string_view newParent) {
    world_->setParent(find(child), &find(newParent));
}
void Behaviour::localScale(std::string_view name, Vec3 s) { world_->setLocalScale(find(name), s); }
void Behaviour::position(std::string_view name, Vec3 p) {
    SceneObject& o = find(name);
    world_->setWorldPosition(o, p);
}
void Behaviour::turn(std::string_view name, Vec3 degrees) { world_->turn(find(name), degrees); }
void Behaviour::active(std::string_view name, bool on) {
    // An inactive object is not found by name, so look among all objects of that name.
    for (const auto& o : world_->objects())
        if (o->name == name && !o->gone) {
            world_->setActive(*o, on);
            return;
        }
    throw NullReference("no object named \"" + std::string(name) + "\"");
}
void Behaviour::keepAcrossLoads() { world_->keepAcrossLoads(object()); }
void Behaviour::log(std::string_view text) { world_->log(text); }
void Behaviour::log(long long value) { world_->log(std::to_string(value)); }
void Behaviour::openStorePage() { world_->openStorePage(); }
float Behaviour::random(float lo, float hi) { return world_->random().range(lo, hi); }
SceneAds& Behaviour::ads() const {
    if (SceneAds* a = world_->service<SceneAds>()) return *a;
    throw NullReference("no AdController (scene 0 brings it)");
}

void Behaviour::play(std::string_view name) { world_->play(find(name)); }
void Behaviour::stop(std::string_view name) { world_->stop(find(name)); }
void Behaviour::colour(std::string_view name, Color tint) { world_->colour(find(name), tint); }
void Behaviour::sorting(std::string_view name, int order) { world_->sorting(find(name), order); }
void Behaviour::visible(std::string_view name, bool on) { world_->visible(find(name), on); }
void Behaviour::collider(std::string_view name, bool on) { world_->collider(find(name), on); }
void Behaviour::button(std::string_view name, bool on) { world_->button(find(name), on); }
void Behaviour::playParticles(std::string_view name) { world_->particles(find(name), true); }
void Behaviour::stopParticles(std::string_view name) { world_->particles(find(name), false); }
void Behaviour::animate(std::string_view name) { world_->animate(find(name), {}); }
void Behaviour::animate(std::string_view name, std::string_view clip) {
    world_->animate(find(name), clip);
}
void Behaviour::stopAnimating(std::string_view name) { world_->stopAnimating(find(name)); }
void Behaviour::text(std::string_view name, std::string_view value) { world_->text(find(name), value); }
void Behaviour::text(std::string_view name, long long value) {
    world_->text(find(name), std::to_string(value));
}

void Behaviour::move(std::string_view name, TweenParams p) {
    world_->tween(find(name), TweenKind::Move, std::move(p));
}
void Behaviour::scale(std::string_view name, TweenParams p) {
    world_->tween(find(name), TweenKind::Scale, std::move(p));
}
void Behaviour::rotate(std::string_view name, TweenParams p) {
    world_->tween(find(name), TweenKind::Rotate, std::move(p));
}
void Behaviour::shakeScale(std::string_view name, TweenParams p) {
    world_->tween(find(name), TweenKind::ShakeScale, std::move(p));
}
void Behaviour::pauseTweens(std::string_view name) { world_->pauseTweens(find(name)); }
void Behaviour::resumeTweens(std::string_view name) { world_->resumeTweens(find(name)); }
void Behaviour::stopTweens(std::string_view name) { world_->stopTweens(find(name)); }

void Behaviour::startMethodRoutine(const Method& m) {
    world_->startRoutine(*this, m.routine(*this), m.name);
}
void Behaviour::startRoutine(StepRoutine routine, std::string_view name) {
    world_->startRoutine(*this, std::move(routine), name);
}
void Behaviour::scheduleCall(const Method& m, double delaySeconds, double periodSeconds) {
    world_->callLater(*this, m, delaySeconds, periodSeconds);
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
