// Scripted input: one action per line, '#' starts a comment.
//   scene 3                    wait until scene 3 has (next) loaded; later times count from it
//   3.8 press onLever          pointer down and up on the centre of the object's collider
//   12.0 drag part1 rect1 0.5  press part1, move to rect1's centre over 0.5 s, release
//   5.0 down 960 540           raw pointer in design-screen pixels; also move, up
//   6.0 pause / 66.0 resume    the game goes away and comes back (as on losing the focus)
// Every action goes through the same pointer path as a finger. Times are on the run's clock
// (core/pause.hpp), which goes on while the game is paused: in a script without pauses that
// is the game time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/math.hpp"

namespace al {

class World;
class PauseControl;

struct ScriptAction {
    enum class Kind { Scene, Press, Drag, Down, Move, Up, Pause, Resume } kind = Kind::Press;
    int line = 0;
    double at = 0;        // seconds after the block's scene load (or launch)
    int scene = 0;        // Scene
    std::string object;   // Press, Drag
    std::string target;   // Drag
    double duration = 0;  // Drag
    Vec2 screen;          // Down, Move, Up
};

struct ScriptResult {
    std::vector<ScriptAction> actions;
    std::string error;  // "FILE:LINE: what" when the script is refused
};

ScriptResult parseInputScript(std::string_view text, const std::string& file);

// Plays a parsed script into a world, one frame at a time.
class InputPlayer {
   public:
    // `file` names the script in the error lines of actions that cannot be played.
    explicit InputPlayer(std::vector<ScriptAction> actions, std::string file = "input")
        : actions_(std::move(actions)), file_(std::move(file)) {}

    // What `pause` and `resume` lines work; without one they are errors of the script.
    void setPause(PauseControl* pause) { pause_ = pause; }

    // Call from the world's scene-loaded hook, with the run's clock.
    void sceneLoaded(int index, double timeSeconds);
    // Call before each step of the run's clock with the time it steps to: queues the pointer
    // events due, pauses or resumes.
    void beforeFrame(World& world, double frameTimeSeconds);
    bool finished() const { return next_ >= actions_.size() && drags_.empty(); }

   private:
    struct Load {
        int index;
        double time;
        std::size_t seq;
    };
    struct ActiveDrag {
        std::string target;
        Vec2 from;
        double start, end;
        int line;
    };
    void perform(World& world, const ScriptAction& a);
    std::optional<Vec2> centreOf(World& world, const std::string& name, bool needCollider,
                                 int line);

    std::vector<ScriptAction> actions_;
    std::string file_;
    std::size_t next_ = 0;
    double base_ = 0;
    std::vector<Load> loads_;
    std::size_t armedSeq_ = 0;  // loads before this one do not satisfy a `scene` line
    std::vector<ActiveDrag> drags_;
    PauseControl* pause_ = nullptr;
};

}  // namespace al
