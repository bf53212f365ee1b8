/*
 * Sends error lines through the world while one is attached; other lines go straight to the log,
 * early errors also being queued for attach().
 */
#include "app/error_lines.hpp"

#include "core/world.hpp"

namespace al {

void ErrorLines::line(LogLevel level, std::string_view text) {
    if (level == LogLevel::Error && world_ != nullptr) {
        world_->logError(text);
        return;
    }
    log_.line(level, text);
    if (level == LogLevel::Error && !attached_) waiting_.emplace_back(text);
}

void ErrorLines::attach(World& world) {
    world_ = &world;
    attached_ = true;
    // countError, not logError: line() already logged these texts, so logError would print them
    // twice.
    for (const std::string& text : waiting_) world.countError(text);
    waiting_.clear();
}

}  // namespace al
