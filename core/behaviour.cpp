/*
 * Carries out a behaviour's verbs by forwarding them to the World it is placed in, which does the
 * work. The forwarding members dereference world_ unchecked, so they may run only once placed() is
 * true, not on an instance made for inspection. Calls that start routines or timers also pass
 * *this, so the world knows which behaviour they belong to.
 */
#include "core/behaviour.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace al {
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
// The name is noted before the lookup, so a NameWatch also hears of names for which nullptr comes
// back.
const SceneObject* Behaviour::findObject(std::string_view name) const {
    noteName(NameUse::object, name);
    return world_->findObject(name);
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
void Behaviour::openAddress(std::string_view address) {
    world_->openAddress(address);
}
void Behaviour::multiTouch(bool on) {
    world_->input().setMultiTouch(on);
}
void Behaviour::cursorVisible(bool on) {
    world_->input().setCursorVisible(on);
}
bool Behaviour::claimSingleInstance(std::type_index type) {
    return world_->claimSingleInstance(*this, type);
}
void Behaviour::trace(std::string_view ev, TraceFields fields) {
    world_->emit(ev, std::move(fields));
}
// m.routine(*this) creates the routine bound to this instance; m.name goes along as its label.
void Behaviour::startMethodRoutine(const Method& m) {
    world_->startRoutine(*this, m.routine(*this), m.name);
}
void Behaviour::startRoutine(StepRoutine routine, std::string_view name) {
    world_->startRoutine(*this, std::move(routine), name);
}
// CallLater passes a period of 0, CallRepeating its own period.
void Behaviour::scheduleCall(const Method& m, double delaySeconds, double periodSeconds) {
    world_->callLater(*this, m, delaySeconds, periodSeconds);
}
void Behaviour::noteName(NameUse use, std::string_view name) const {
    if (NameWatch* watch = world_->nameWatch()) watch->touched(*this, use, name, {});
}
// The names are string_views, which need not end in a null, hence the explicit lengths for %.*s.
void Behaviour::wrongClass(std::string_view method) const {
    // A programmer error: the member pointer names a method of a class this behaviour is not.
    std::fprintf(stderr, "%.*s: method \"%.*s\" belongs to another class; name a member of %.*s\n",
                 static_cast<int>(typeName_.size()), typeName_.data(),
                 static_cast<int>(method.size()), method.data(), static_cast<int>(typeName_.size()),
                 typeName_.data());
    std::abort();
}

// Linear search: the first entry wins if a name is listed twice, and an unknown name gives
// nullptr.
const Method* findMethod(MethodTable table, std::string_view name) {
    for (const Method& m : table)
        if (m.name == name) return &m;
    return nullptr;
}

}  // namespace al
