// Things a step routine can await besides a wait (core/step_routine.hpp):
//
//   const Tween down = move("press", {...});
//   co_await down;                             // the tween's end; true when it ran to its end
//   co_await seconds(2.0);                     // a timer
//   co_await pressed;                          // a Signal the behaviour fires
//   int k = co_await firstOf(pressed, seconds(2.0));  // the first of several: its position
//
// Where each resumes the routine decides the order of events within a frame, so each resumes
// where the handler it stands for would have run:
//  - a tween's end: in the tween stage, at the place of its completion call (after it), as
//    the completion handler it stands for; `endOf(tween)`: with the routine steps of that
//    frame, as the wait of its length it stands for;
//  - a tween cut short (stopped, replaced or dropped by the tween rules, its object gone):
//    the wait ends at that moment, and the routine resumes with the routine steps of the
//    frame (of the next frame when those have passed); a paused tween holds the wait;
//  - a timer: with the delayed calls of its frame, in their order, as a CallLater would
//    (a `wait` resumes with the routine steps, after every delayed call of the frame);
//  - a signal: inside fire(), as a handler called there would run.
// A tween is awaited by name, never as the temporary its verb returns: GCC 12, the desktop
// compiler, destroys the temporaries of a co_await's operand wrongly (the verb's parameters
// with their texts are freed twice), so `co_await move(...)` does not compile.
//
// The routine's next step counts from that moment (Scheduler::now), except after a tween
// that ran to its end: then it counts from where that end lies on the timeline (when the
// tween was added, by the adder's due time, plus its delay, length and time paused), as a
// `wait` of the tween's delay + length would, so awaiting tweens does not drift with uneven
// frames; the tween itself is counted from its adder's due time (core/tween.hpp), so it ends
// in the frame that wait would end in. A tween cut short gives the moment it was cut, as it
// is no point of the timeline. The first of several
// takes the first in that order, a tie within a frame included, and withdraws the rest:
// a loser never wakes the routine later. A routine whose owner goes (a scene load among
// others) ends without resuming, as with a wait.
#pragma once

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/step_routine.hpp"

namespace al {

class World;

// Whom a source wakes: routine `routine` at its suspension `suspension`, reporting
// position `index` of what it awaits.
struct Waiter {
    Scheduler* scheduler = nullptr;
    BehaviourId owner;
    std::uint64_t routine = 0;
    std::uint32_t suspension = 0;
    int index = 0;
};

// A tween as its verb returned it. Awaiting it yields whether it ran to its end; a tween
// already over when the await begins gives true at once.
class Tween {
   public:
    Tween() = default;
    Tween(World& world, std::uint64_t serial) : world_(&world), serial_(serial) {}
    // False when the tween ended; true while it waits out its delay, runs or is paused.
    bool running() const;

    // The source protocol of firstOf (below).
    bool over(bool& ran) const;
    void subscribe(const Waiter& w) const;
    void subscribeWithSteps(const Waiter& w) const;  // for endOf

   private:
    World* world_ = nullptr;
    std::uint64_t serial_ = 0;
};

// A tween's end as a step of the routine's timeline (endOf, below).
class TweenEnd {
   public:
    explicit TweenEnd(const Tween& t) : tween_(t) {}
    bool over(bool& ran) const { return tween_.over(ran); }
    void subscribe(const Waiter& w) const;

   private:
    Tween tween_;
};

// A tween's end awaited in place of a wait of its delay + length: the routine resumes with
// the routine steps of the frame the tween ended in, where that wait would have resumed it,
// and counts on as the wait would have. What the stations' timelines are written with:
//   const Tween down = obj("machine").move({..., .time = 1.5f});
//   co_await endOf(down);
// Yields whether the tween ran to its end; cut short, it ends the wait as `co_await tween`.
inline TweenEnd endOf(const Tween& t) {
    return TweenEnd(t);
}

// A timer of `value` seconds from Scheduler::now() at the moment it is awaited.
struct Seconds {
    double value = 0;
    bool over(bool& ran) const;
    void subscribe(const Waiter& w) const;
};

// Something a behaviour makes happen (`fire`) and its routines await. It keeps no memory:
// only the routines awaiting it when it fires wake. Keep it in the behaviour whose routines
// await it (it must outlive their awaits).
class Signal {
   public:
    // Wakes the routines awaiting this signal, in the order they began to, before returning.
    void fire();

    bool over(bool&) const { return false; }
    void subscribe(const Waiter& w);

   private:
    std::vector<Waiter> waiters_;
};

namespace detail {
// Fills a routine's Waiter for position `index` of its current suspension.
Waiter waiterOf(StepRoutine::Handle h, int index);
void suspendOnEvents(StepRoutine::Handle h);
}  // namespace detail

// The first of several sources (Tween, Seconds, Signal); yields its position.
template <class... Sources>
class FirstOf {
   public:
    explicit FirstOf(Sources&&... s) : sources_(std::forward<Sources>(s)...) {}

    bool await_ready() {
        ready_ = -1;
        std::apply(
            [&](auto&... s) {
                int k = 0;
                bool ran = false;
                ((ready_ < 0 && s.over(ran) ? void(ready_ = k) : void(), ++k), ...);
            },
            sources_);
        return ready_ >= 0;
    }
    void await_suspend(StepRoutine::Handle h) {
        detail::suspendOnEvents(h);
        handle_ = h;
        std::apply(
            [&](auto&... s) {
                int k = 0;
                ((s.subscribe(detail::waiterOf(h, k)), ++k), ...);
            },
            sources_);
    }
    int await_resume() const { return ready_ >= 0 ? ready_ : handle_.promise().wokenBy; }

   private:
    std::tuple<Sources...> sources_;
    StepRoutine::Handle handle_;
    int ready_ = -1;
};

template <class... Sources>
FirstOf<Sources...> firstOf(Sources&&... s) {
    static_assert(sizeof...(Sources) >= 2, "firstOf needs two things or more to wait for");
    static_assert(!(std::is_same_v<Sources, Tween> || ...),
                  "name the tween first: a verb's temporaries in a co_await are unsafe (GCC 12)");
    return FirstOf<Sources...>(std::forward<Sources>(s)...);
}

// One source on its own: `co_await tween` yields whether it ran to its end.
template <class Source>
class AwaitOne {
   public:
    explicit AwaitOne(Source&& s) : source_(std::forward<Source>(s)) {}
    bool await_ready() { return source_.over(ran_); }
    void await_suspend(StepRoutine::Handle h) {
        detail::suspendOnEvents(h);
        handle_ = h;
        ready_ = false;
        source_.subscribe(detail::waiterOf(h, 0));
    }
    bool await_resume() const { return ready_ ? ran_ : handle_.promise().ran; }

   private:
    Source source_;
    StepRoutine::Handle handle_;
    bool ran_ = false;
    bool ready_ = true;
};

inline AwaitOne<Tween> operator co_await(const Tween& t) {
    return AwaitOne<Tween>(Tween(t));
}
AwaitOne<Tween> operator co_await(Tween&&) = delete;  // name the tween first (above)
inline AwaitOne<TweenEnd> operator co_await(TweenEnd e) {
    return AwaitOne<TweenEnd>(std::move(e));
}
inline AwaitOne<Seconds> operator co_await(Seconds s) {
    return AwaitOne<Seconds>(std::move(s));
}
inline AwaitOne<Signal&> operator co_await(Signal& s) {
    return AwaitOne<Signal&>(s);
}

}  // namespace al
