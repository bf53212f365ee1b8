// StepRoutine: a scene routine written as a C++20 coroutine. Each `co_await wait(t)` ends a
// step; the scheduler resumes the routine in the first frame at which t seconds of game time
// have passed. A routine may instead await things that happen (core/await.hpp): a tween's
// end, a signal, a timer, the first of several. The routine is created suspended; starting it
// (Behaviour::start) runs step 0 inside the start call.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "core/coroutine.hpp"
#include "core/handle.hpp"

namespace al {

class Scheduler;

class StepRoutine {
   public:
    struct promise_type {
        double waitSeconds = 0;      // length of the wait that ended the last step
        std::exception_ptr failure;  // set when a step threw; the routine is then over

        // Set by the scheduler when it starts the routine, for the awaits of core/await.hpp.
        Scheduler* scheduler = nullptr;
        BehaviourId owner;
        std::uint64_t id = 0;  // unique among the world's routines
        // The await the routine is suspended on: a wait (false) or things that wake it (true).
        bool awaitsEvent = false;
        // Counts the routine's suspensions, so that a wake-up arranged for an earlier await
        // (the losers of a firstOf, a signal fired late) is told apart and ignored.
        std::uint32_t suspension = 0;
        int wokenBy = -1;  // which of the awaited things woke it, by position
        bool ran = false;  // for a tween: it ran to its end (false: cut short)

        StepRoutine get_return_object() {
            return StepRoutine{coro::coroutine_handle<promise_type>::from_promise(*this)};
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { failure = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    StepRoutine() = default;
    explicit StepRoutine(Handle h) : handle_(h) {}
    StepRoutine(StepRoutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    StepRoutine& operator=(StepRoutine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    StepRoutine(const StepRoutine&) = delete;
    StepRoutine& operator=(const StepRoutine&) = delete;
    ~StepRoutine() { reset(); }

    // Hands the coroutine frame to a new owner (the scheduler).
    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

   private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// What `co_await wait(t)` suspends on: records the wait, the scheduler does the rest.
struct Wait {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(StepRoutine::Handle h) const noexcept { h.promise().waitSeconds = seconds; }
    void await_resume() const noexcept {}
};

}  // namespace al
