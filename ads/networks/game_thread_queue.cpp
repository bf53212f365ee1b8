/*
 * Guards the list of posted events with one mutex, so threads can post while the game thread
 * drains or clears.
 */
#include "ads/networks/game_thread_queue.hpp"

namespace al {

void GameThreadQueue::post(const char* name, std::function<void()> run) {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back({name, std::move(run)});
}

void GameThreadQueue::clear() {
    // Declared outside the locked block: the dropped events' captures are destroyed after the
    // unlock, so a destructor that posts here cannot deadlock.
    std::vector<Event> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(posted_);
    }
}

std::size_t GameThreadQueue::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return posted_.size();
}

}  // namespace al
