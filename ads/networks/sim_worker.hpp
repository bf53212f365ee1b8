// The network thread of a simulated ad network. Jobs fall due at a game time. Each frame the
// game thread hands the worker the frame's time and waits until every job due by then has
// run there; the events those jobs post reach the game thread in that same frame's drain.
// So the work and the callbacks really begin on another thread, yet a request is answered in
// the same frame from run to run, however fast the machine is (headless runs race ahead of
// real time). Jobs run in order of due time, then of posting, and draw from one random
// engine seeded from the settings: the fill decisions repeat for a given seed.
//
// A build without threads (the browser page, served without the headers shared memory needs)
// runs the jobs on the game thread inside runDue(), in the same order, from the same engine:
// the answers, and the frames they land in, are the same.
#pragma once

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define AL_SIM_WORKER_THREAD 0
#else
#define AL_SIM_WORKER_THREAD 1
#endif

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace al {

class SimWorker {
   public:
    using Job = std::function<void(std::mt19937_64& random)>;  // runs on the worker

    explicit SimWorker(std::uint64_t seed);
    ~SimWorker();  // pending jobs are dropped unrun
    SimWorker(const SimWorker&) = delete;
    SimWorker& operator=(const SimWorker&) = delete;

    // Game thread: `job` runs on the worker in the first runDue() at or after `dueSeconds`.
    void post(double dueSeconds, Job job);
    // Game thread: returns once every job due by `nowSeconds` has run. Cheap when none is due.
    void runDue(double nowSeconds);

    // A uniform draw in [0, 1) from `random`, the same on every standard library.
    static double uniform(std::mt19937_64& random) {
        return static_cast<double>(random() >> 11) * 0x1.0p-53;
    }

   private:
    void loop();  // the worker's
    // Runs, in order, the jobs due by `horizon_`; `lock` holds `mutex_` and is let go per job.
    void runJobsDue(std::unique_lock<std::mutex>& lock);

    struct Entry {
        double dueSeconds;
        std::uint64_t seq;
        Job job;
    };
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // the worker waits for a request
    std::condition_variable done_;  // the game thread waits for its answer
    std::vector<Entry> jobs_;       // sorted by (due, seq)
    std::uint64_t seq_ = 0;
    double horizon_ = 0;
    std::uint64_t asked_ = 0, answered_ = 0;
    bool stopping_ = false;
    std::mt19937_64 random_;  // worker thread only
    std::thread thread_;      // last: starts when the rest is ready
};

}  // namespace al
