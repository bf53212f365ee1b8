/*
 * Keeps a time-ordered job list and runs what has fallen due. With a thread, runDue() sets
 * horizon_, raises asked_ and sleeps until loop() has run the due jobs and brought answered_
 * level; without one, it calls runJobsDue() directly. The mutex guards the list and counters but
 * is released while a job runs.
 */
#include "ads/networks/sim_worker.hpp"

#include <algorithm>

#include "core/game_time.hpp"

namespace al {

#if AL_SIM_WORKER_THREAD
SimWorker::SimWorker(std::uint64_t seed) : random_(seed), thread_([this] { loop(); }) {}

SimWorker::~SimWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so the worker cannot miss it between testing its wait condition and
        // falling asleep.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}
#else
SimWorker::SimWorker(std::uint64_t seed) : random_(seed) {}

SimWorker::~SimWorker() = default;
#endif

void SimWorker::post(double dueSeconds, Job job) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry e{dueSeconds, seq_++, std::move(job)};
    // Jobs posted for 2.0, 1.0 and 2.0 with seq 0, 1 and 2 are stored as seq 1, 0, 2.
    auto at = std::upper_bound(jobs_.begin(), jobs_.end(), e, [](const Entry& a, const Entry& b) {
        return a.dueSeconds != b.dueSeconds ? a.dueSeconds < b.dueSeconds : a.seq < b.seq;
    });
    jobs_.insert(at, std::move(e));
}

void SimWorker::runDue(double nowSeconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (jobs_.empty() || jobs_.front().dueSeconds > nowSeconds + kTimeEpsilon) return;
    horizon_ = nowSeconds;
#if AL_SIM_WORKER_THREAD
    const std::uint64_t ticket = ++asked_;
    wake_.notify_one();
    done_.wait(lock, [&] { return answered_ >= ticket; });
#else
    runJobsDue(lock);
#endif
}

void SimWorker::runJobsDue(std::unique_lock<std::mutex>& lock) {
    // Only the game thread posts, and it is waiting: the list changes only here now.
    while (!jobs_.empty() && jobs_.front().dueSeconds <= horizon_ + kTimeEpsilon) {
        Job job = std::move(jobs_.front().job);
        jobs_.erase(jobs_.begin());
        lock.unlock();
        job(random_);
        job = nullptr;  // its captures die here, on the worker, before the answer
        lock.lock();
    }
}

#if AL_SIM_WORKER_THREAD
void SimWorker::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || asked_ > answered_; });
        if (stopping_) return;
        const std::uint64_t ticket = asked_;
        runJobsDue(lock);
        answered_ = ticket;
        done_.notify_all();
    }
}
#endif

}  // namespace al
