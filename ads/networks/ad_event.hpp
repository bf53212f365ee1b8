// An event of an ad object: handlers added with += are called in the order they were added.
// Game thread only: networks raise events from the game-thread queue, never from their own
// threads.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace al {

template <class... Args>
class AdEvent {
   public:
    using Handler = std::function<void(Args...)>;

    AdEvent& operator+=(Handler handler) {
        handlers_.push_back(std::move(handler));
        return *this;
    }

    // Calls every handler with `args`. Works on a copy, so a handler may add handlers (they
    // wait for the next raise) or release the object that owns this event: the caller must
    // not touch that object after raise() returns.
    void raise(Args... args) const {
        const std::vector<Handler> now = handlers_;
        for (const Handler& h : now) h(args...);
    }

   private:
    std::vector<Handler> handlers_;
};

}  // namespace al
