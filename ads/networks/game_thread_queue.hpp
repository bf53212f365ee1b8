// The one queue through which the ad networks' events reach the game thread. Any thread may
// post; the game drains the queue once per frame, at the start of the frame, before any
// handler that changes state or views runs. Events run on the draining thread, in the order
// they were posted (so in order per posting thread).
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace al {

class GameThreadQueue {
   public:
    struct Event {
        const char* name = "";  // static text naming the event, for error lines
        std::function<void()> run;
    };

    // Any thread.
    void post(const char* name, std::function<void()> run);

    // Game thread. Runs the events posted before the call through `invoke(Event&)` (which
    // may guard them); events they post wait for the next drain. Returns how many ran.
    template <class Invoke>
    std::size_t drain(Invoke&& invoke) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_.swap(posted_);
        }
        const std::size_t n = running_.size();
        for (Event& e : running_) invoke(e);
        running_.clear();
        return n;
    }

    // Drops what is queued without running it (shutdown).
    void clear();
    std::size_t size() const;

   private:
    mutable std::mutex mutex_;
    std::vector<Event> posted_;
    std::vector<Event> running_;  // game thread only; kept to spare allocations
};

}  // namespace al
