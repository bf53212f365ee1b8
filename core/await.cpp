#include "core/await.hpp"

#include "core/world.hpp"

namespace al {

bool Tween::running() const {
    return world_ != nullptr && world_->tweens().alive(serial_);
}

bool Tween::over(bool& ran) const {
    if (running()) return false;
    ran = true;
    return true;
}

void Tween::subscribe(const Waiter& w) const {
    w.scheduler->awaitTween(serial_, w);
}

void Tween::subscribeWithSteps(const Waiter& w) const {
    w.scheduler->awaitTween(serial_, w, true);
}

void TweenEnd::subscribe(const Waiter& w) const {
    tween_.subscribeWithSteps(w);
}

bool Seconds::over(bool& ran) const {
    if (value > 0) return false;
    ran = true;
    return true;
}

void Seconds::subscribe(const Waiter& w) const {
    w.scheduler->awaitSeconds(value, w);
}

void Signal::fire() {
    // A routine woken here may await this signal again: that is a later firing's.
    std::vector<Waiter> woken;
    woken.swap(waiters_);
    for (const Waiter& w : woken) w.scheduler->wake(w, true, true);
}

void Signal::subscribe(const Waiter& w) {
    // A routine's earlier awaits of this signal are over: it can await one thing at a time.
    std::erase_if(waiters_, [&](const Waiter& old) {
        return old.scheduler == w.scheduler && old.routine == w.routine;
    });
    waiters_.push_back(w);
}

namespace detail {

void suspendOnEvents(StepRoutine::Handle h) {
    StepRoutine::promise_type& p = h.promise();
    p.awaitsEvent = true;
    ++p.suspension;
}

Waiter waiterOf(StepRoutine::Handle h, int index) {
    const StepRoutine::promise_type& p = h.promise();
    return {p.scheduler, p.owner, p.id, p.suspension, index};
}

}  // namespace detail
}  // namespace al
