// The one way the back end's error lines (a picture or sound that cannot be loaded, a faulty
// preferences file, no sound device) reach everything that judges a run: the platform log
// (stderr), the trace (`error`) and the world's count of errors (the autoplay's loop lines),
// as World::logError does for the game's own lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace al {

class World;

// A LogSink for the back end, in front of the platform log. Error lines that come before a
// world is attached (before the trace is open) go to the log at once and wait; attach() counts
// and traces them in order, at the world's time then (scene -1 before the first load).
// Main thread only, as the world is.
class ErrorLines final : public LogSink {
   public:
    // `log`: the platform log of the world that will be attached.
    explicit ErrorLines(LogSink& log) : log_(log) {}
    void line(LogLevel level, std::string_view text) override;

    // From now on error lines go through `world`. Its trace, if any, should be set first.
    void attach(World& world);
    // The world is going: error lines go to the log only.
    void detach() { world_ = nullptr; }

    // Keeps the lines attached to a world for as long as it lives: declared after the world,
    // it detaches them before the world goes.
    class Attachment {
       public:
        Attachment() = default;
        ~Attachment() {
            if (lines_ != nullptr) lines_->detach();
        }
        Attachment(const Attachment&) = delete;
        Attachment& operator=(const Attachment&) = delete;
        void set(ErrorLines& lines, World& world) {
            lines.attach(world);
            lines_ = &lines;
        }

       private:
        ErrorLines* lines_ = nullptr;
    };

   private:
    LogSink& log_;
    World* world_ = nullptr;
    bool attached_ = false;  // once attached, nothing waits any more
    std::vector<std::string> waiting_;
};

}  // namespace al
