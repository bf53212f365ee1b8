// Step routines and delayed calls of a world. Both belong to a behaviour and die with it:
// when the owner is removed or its object destroyed, its routines are destroyed without
// resuming and its pending calls are dropped.
//
// A routine may also await things that happen (core/await.hpp); the scheduler keeps what
// each such routine awaits and wakes it (Scheduler::wake) where the thing happened.
//
// Time: a wait, a delayed call and a repeating call count from the moment they were due, not
// from the frame that happened to run them, so rounding up to whole frames never adds up
// along a timeline. A step or call runs in the first frame at or past its due time; a routine
// runs at most one step, a call at most once, per frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/await.hpp"
#include "core/handle.hpp"
#include "core/method_table.hpp"
#include "core/step_routine.hpp"

namespace al {

class World;

class Scheduler {
   public:
    explicit Scheduler(World& world) : world_(world) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs step 0 of `routine` now, as due at now(); keeps it when it waits.
    void start(BehaviourId owner, StepRoutine routine, std::string_view name);
    void callLater(BehaviourId owner, const Method& method, double dueSeconds,
                   double periodSeconds);

    // The moment game code running now counts its waits, delays and tweens from: while a
    // routine step or a delayed call runs, the time it was due (up to a frame before the
    // world's time; for a step a tween's end began, where that end lies on the timeline, see
    // tweenRan; for one another await ended, the moment it ended); otherwise the world's
    // time.
    double now() const;

    // Runs the delayed calls due at `now`, in order of due time then of scheduling.
    void runDueCalls(double now);
    // Resumes the routines whose wait has passed at `now`, in order of wake time then start.
    void resumeDueRoutines(double now);

    // ---- Awaits (core/await.hpp) ---------------------------------------------------------
    // A timer `seconds` after now() for `w`, due with the delayed calls.
    void awaitSeconds(double seconds, const Waiter& w);
    // `w` waits for the end of tween `serial` (TweenSystem serials): woken at its completion
    // call's place, or with the routine steps of that frame (`withSteps`, see endOf).
    void awaitTween(std::uint64_t serial, const Waiter& w, bool withSteps = false);
    bool awaitsTweens() const { return !tweenWaits_.empty(); }
    // Tween `serial` ran to its end: its routines resume here and now (those awaiting it
    // with the steps: with the routine steps of this frame, when due), their next step
    // counting from `timelineEnd`, the moment the tween was due to end (when it was added by
    // now(), plus its delay, its length and any time it spent paused), or from the due time
    // of the step that awaited it when that is later. So a routine that awaits its tweens
    // keeps to its timeline as one that waits their lengths does: the frame the tween really
    // ended in, up to a frame late, adds nothing to the steps after it.
    void tweenRan(std::uint64_t serial, double timelineEnd);
    // Tween `serial` was cut short (stopped, replaced or dropped, its object gone): its
    // routines resume with the routine steps, counting from now(), the moment it was cut.
    void tweenCut(std::uint64_t serial);
    // Wakes `w`'s routine if it still waits at that suspension: here and now (`now`), else
    // with the next routine steps; either way its next step counts from `due` (unset: now()).
    // Any other thing it awaited is withdrawn.
    void wake(const Waiter& w, bool ran, bool now, std::optional<double> due = std::nullopt);

    void dropOwner(BehaviourId owner);
    // Drops the routines and calls of every owner that no longer resolves, in one look.
    void dropGoneOwners();
    void clear();

    std::size_t routineCount() const { return routines_.size(); }
    std::size_t callCount() const { return calls_.size(); }

   private:
    struct Routine {
        StepRoutine::Handle handle;
        BehaviourId owner;
        std::string name;
        double wakeSeconds = 0;  // when the next step is due
        std::uint64_t seq = 0;
        double suspendedDue = 0;  // the due time of the step that began its current await
    };
    struct Call {
        BehaviourId owner;
        const Method* method = nullptr;  // null: a timer, waking `timer`
        Waiter timer;
        double dueSeconds = 0;
        double periodSeconds = 0;
        std::uint64_t seq = 0;
        bool dead = false;
    };

    struct TweenWait {
        std::uint64_t serial = 0;
        Waiter waiter;
        bool withSteps = false;
    };

    // Resumes one step; returns true when the routine waits again.
    bool step(Routine& r);
    void sweepRoutines();
    // Ends a routine that will not run again, and what it awaited.
    void destroy(Routine& r);
    // Withdraws every timer and tween wait of routine `id`.
    void withdraw(std::uint64_t id);
    void tweenEnded(std::uint64_t serial, bool ran, std::optional<double> timelineEnd);

    World& world_;
    std::vector<Routine> routines_;
    std::vector<Routine> incoming_;  // started while routines are being resumed
    std::vector<Call> calls_;
    std::vector<TweenWait> tweenWaits_;
    std::vector<std::size_t> due_;  // scratch, reused every frame
    std::uint64_t seq_ = 0;
    bool resuming_ = false;
    bool runningCalls_ = false;  // calls_ is walked by index: withdrawn timers are only marked
    std::optional<double> dueSeconds_;  // of the step or call running now
};

}  // namespace al
