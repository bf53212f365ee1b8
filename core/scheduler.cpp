#include "core/scheduler.hpp"

#include <algorithm>
#include <limits>

#include "core/game_time.hpp"
#include "core/world.hpp"

namespace al {
namespace {
// While alive, game code counts from `due` (see Scheduler::now); nests.
class DueScope {
   public:
    // `outer_` copies the slot before the body overwrites it, so when a step due at 2.0 starts a
    // routine, leaving the inner scope brings 2.0 back.
    DueScope(std::optional<double>& slot, double due) : slot_(slot), outer_(slot) { slot = due; }
    ~DueScope() { slot_ = outer_; }
    DueScope(const DueScope&) = delete;
    DueScope& operator=(const DueScope&) = delete;

   private:
    std::optional<double>& slot_;
    std::optional<double> outer_;
};

// The wake time of a routine that waits for something to happen, not for a time.
constexpr double kNever = std::numeric_limits<double>::infinity();
}  // namespace

Scheduler::~Scheduler() {
    clear();
}

double Scheduler::now() const {
    return dueSeconds_.value_or(world_.time());
}

void Scheduler::start(BehaviourId owner, StepRoutine routine, std::string_view name) {
    Routine r{routine.release(), owner, std::string(name), now(), seq_++};
    if (!r.handle) return;
    StepRoutine::promise_type& promise = r.handle.promise();
    promise.scheduler = this;
    promise.owner = owner;
    promise.id = r.seq;
    if (step(r)) (resuming_ ? incoming_ : routines_).push_back(std::move(r));
}

bool Scheduler::step(Routine& r) {
    Behaviour* owner = world_.behaviour(r.owner);
    if (owner == nullptr) {
        destroy(r);
        return false;
    }
    {
        // Code of this step counts from when the step was due: its own wait, a routine it
        // starts (step 0 runs inside), a call it schedules.
        DueScope due(dueSeconds_, r.wakeSeconds);
        r.handle.resume();
    }
    StepRoutine::promise_type& promise = r.handle.promise();
    if (promise.failure) {
        // A failed routine is over: its later steps never run.
        world_.reportFailure({owner->typeName(), r.name}, promise.failure);
        destroy(r);
        return false;
    }
    if (r.handle.done()) {
        destroy(r);
        return false;
    }
    if (promise.awaitsEvent) {
        r.suspendedDue = r.wakeSeconds;
        r.wakeSeconds = kNever;
    } else
        r.wakeSeconds += promise.waitSeconds;
    return true;
}

void Scheduler::destroy(Routine& r) {
    withdraw(r.seq);
    r.handle.destroy();
    r.handle = {};
}

void Scheduler::withdraw(std::uint64_t id) {
    std::erase_if(tweenWaits_, [&](const TweenWait& t) { return t.waiter.routine == id; });
    auto timerOf = [&](const Call& c) { return c.method == nullptr && c.timer.routine == id; };
    if (runningCalls_) {
        for (Call& c : calls_)
            if (timerOf(c)) c.dead = true;
    } else {
        std::erase_if(calls_, timerOf);
    }
}

void Scheduler::awaitSeconds(double seconds, const Waiter& w) {
    calls_.push_back({w.owner, nullptr, w, now() + seconds, 0, seq_++, false});
}

void Scheduler::awaitTween(std::uint64_t serial, const Waiter& w, bool withSteps) {
    tweenWaits_.push_back({serial, w, withSteps});
}

void Scheduler::tweenRan(std::uint64_t serial, double timelineEnd) {
    tweenEnded(serial, true, timelineEnd);
}

void Scheduler::tweenCut(std::uint64_t serial) {
    tweenEnded(serial, false, std::nullopt);
}

void Scheduler::tweenEnded(std::uint64_t serial, bool ran, std::optional<double> timelineEnd) {
    std::vector<TweenWait> woken;
    for (const TweenWait& t : tweenWaits_)
        if (t.serial == serial) woken.push_back(t);
    if (woken.empty()) return;
    std::erase_if(tweenWaits_, [&](const TweenWait& t) { return t.serial == serial; });
    // With the steps, a routine is due at the timeline end or, when the tween ended after it,
    // now: it then resumes in the frame a wait of the tween's length would end in, and at the
    // wait's place in it.
    for (const TweenWait& t : woken) wake(t.waiter, ran, ran && !t.withSteps, timelineEnd);
}

void Scheduler::wake(const Waiter& w, bool ran, bool now, std::optional<double> due) {
    for (auto* list : {&routines_, &incoming_}) {
        auto it = std::find_if(list->begin(), list->end(),
                               [&](const Routine& r) { return r.handle && r.seq == w.routine; });
        if (it == list->end()) continue;
        StepRoutine::promise_type& promise = it->handle.promise();
        if (!promise.awaitsEvent || promise.suspension != w.suspension) return;  // stale
        promise.awaitsEvent = false;
        ++promise.suspension;
        promise.wokenBy = w.index;
        promise.ran = ran;
        withdraw(w.routine);
        const double from = due ? std::max(*due, it->suspendedDue) : this->now();
        if (!now) {
            it->wakeSeconds = from;
            return;
        }
        // Out of its list while it runs: the step may start routines or wake others.
        Routine r = std::move(*it);
        r.wakeSeconds = from;
        if (resuming_ && list == &routines_)
            it->handle = {};  // resumeDueRoutines walks routines_ by index; swept after
        else
            list->erase(it);
        if (step(r)) (resuming_ ? incoming_ : routines_).push_back(std::move(r));
        return;
    }
}

void Scheduler::callLater(BehaviourId owner, const Method& method, double dueSeconds,
                          double periodSeconds) {
    calls_.push_back({owner, &method, {}, dueSeconds, periodSeconds, seq_++, false});
}

void Scheduler::runDueCalls(double now) {
    due_.clear();
    for (std::size_t i = 0; i < calls_.size(); ++i)
        if (!calls_[i].dead && calls_[i].dueSeconds <= now + kTimeEpsilon) due_.push_back(i);
    if (due_.empty()) return;
    std::sort(due_.begin(), due_.end(), [&](std::size_t a, std::size_t b) {
        const Call &x = calls_[a], &y = calls_[b];
        return x.dueSeconds != y.dueSeconds ? x.dueSeconds < y.dueSeconds : x.seq < y.seq;
    });
    // Calls scheduled by these calls land after `due_`'s indices and wait for a later frame.
    runningCalls_ = true;
    for (std::size_t i : due_) {
        const Call c = calls_[i];
        if (c.dead) continue;  // dropped by an earlier call of this frame
        if (c.periodSeconds > 0)
            calls_[i].dueSeconds += c.periodSeconds;
        else
            calls_[i].dead = true;
        if (Behaviour* b = world_.behaviour(c.owner)) {
            DueScope due(dueSeconds_, c.dueSeconds);
            if (c.method != nullptr)
                world_.callMethod(*b, *c.method);
            else
                wake(c.timer, true, true);
        } else {
            calls_[i].dead = true;
        }
    }
    runningCalls_ = false;
    std::erase_if(calls_, [](const Call& c) { return c.dead; });
}

void Scheduler::resumeDueRoutines(double now) {
    due_.clear();
    for (std::size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i].handle && routines_[i].wakeSeconds <= now + kTimeEpsilon)
            due_.push_back(i);
    if (!due_.empty()) {
        std::sort(due_.begin(), due_.end(), [&](std::size_t a, std::size_t b) {
            const Routine &x = routines_[a], &y = routines_[b];
            return x.wakeSeconds != y.wakeSeconds ? x.wakeSeconds < y.wakeSeconds : x.seq < y.seq;
        });
        // Routines started by these steps go to `incoming_`, so `routines_` stays put.
        resuming_ = true;
        for (std::size_t i : due_) {
            Routine& r = routines_[i];
            if (r.handle && !step(r)) r.handle = {};
        }
        resuming_ = false;
        sweepRoutines();
    }
    if (!incoming_.empty()) {
        for (Routine& r : incoming_)
            if (r.handle) routines_.push_back(std::move(r));
        incoming_.clear();
    }
}

void Scheduler::sweepRoutines() {
    std::erase_if(routines_, [](const Routine& r) { return !r.handle; });
}

void Scheduler::dropOwner(BehaviourId owner) {
    for (auto* list : {&routines_, &incoming_})
        std::erase_if(*list, [&](Routine& r) {
            if (r.owner != owner) return false;
            if (r.handle) r.handle.destroy();
            return true;
        });
    std::erase_if(calls_, [&](const Call& c) { return c.owner == owner; });
    std::erase_if(tweenWaits_, [&](const TweenWait& t) { return t.waiter.owner == owner; });
}

void Scheduler::dropGoneOwners() {
    auto gone = [&](BehaviourId owner) { return world_.behaviour(owner) == nullptr; };
    for (auto* list : {&routines_, &incoming_})
        std::erase_if(*list, [&](Routine& r) {
            if (!gone(r.owner)) return false;
            if (r.handle) r.handle.destroy();
            return true;
        });
    std::erase_if(calls_, [&](const Call& c) { return gone(c.owner); });
    std::erase_if(tweenWaits_, [&](const TweenWait& t) { return gone(t.waiter.owner); });
}

void Scheduler::clear() {
    for (auto* list : {&routines_, &incoming_}) {
        for (Routine& r : *list)
            if (r.handle) r.handle.destroy();
        list->clear();
    }
    calls_.clear();
    tweenWaits_.clear();
}

}  // namespace al
