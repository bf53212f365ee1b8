// What a child looks at along the line, frame by frame: the key moments of each scene (its
// first frame, a control coming live, a short while after each press or fitted part, "next"
// shown) and the composition rule at each moment a control is live. A control (something
// the child can press or drag) and a place it must drop something on are live while enabled,
// shown and at rest; at that moment its picture and its hit area must lie wholly on the design
// screen and, in a scene that shows a banner, below the banner's safe area. A control that
// slides in is judged where it stops, never on its way.
//
// The belt's load (whatever rides on "bottom2") is held to the rule for the eye: at rest it is
// wholly on the screen or wholly off it, unless what shows of it is covered by something drawn
// in front (the housing the belt runs into). A full-screen ad covers everything.
//
// The moments come from the scene's own timeline as the autoplay reaches it, so the watcher
// knows no scene: call afterFrame() once per world frame.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/handle.hpp"
#include "core/math.hpp"
#include "core/world.hpp"

namespace al {

// The top strip every banner covers, in world units (97 design px).
inline constexpr float kBannerSafeUnits = 0.9f;

struct KeyMoment {
    int scene = -1;
    int visit = 0;       // loads so far, counting this one (1 for the first scene)
    double seconds = 0;  // game time at which the picture is due
    std::string label;   // "start", "next shown", "live: part_fan", "after onLever", ...
};

// One control out of place at one moment.
struct Misplaced {
    int scene = -1;
    int visit = 0;
    std::string object;
    std::string kind;    // "press", "drag", "drop" or "load"
    double seconds = 0;  // when it was judged
    std::string fault;   // "43 px past the right edge", "12 px under the banner", ...
};

class MomentWatcher {
   public:
    // After a scene has loaded (World::onSceneLoaded).
    void sceneLoaded(int index, double seconds);
    // After each world frame. `banner`: the scene shows (or has asked for) a banner.
    // `fullScreenAd`: a full-screen ad covers the scene.
    void afterFrame(World& world, bool banner, bool fullScreenAd = false);
    // The child did something at `seconds`: "onLever" (a press), "fitting part1" (a part that
    // hit its place); its picture is taken kAfterSeconds later.
    void acted(const std::string& what, double seconds);

    // The moments due by now, in time order, taken out of the queue.
    std::vector<KeyMoment> takeDue(double nowSeconds);
    const std::vector<Misplaced>& misplaced() const { return misplaced_; }

    // Seconds after an action at which its "after" picture is taken.
    static constexpr double kAfterSeconds = 1.0;

   private:
    struct Seen {
        Vec3 lastPosition{};
        bool live = false;    // live this frame (at rest or not)
        bool judged = false;  // judged since it came live
    };
    void judge(World& world, const SceneObject& o, const std::string& kind,
               const World::Bounds& box, bool banner);
    void add(double seconds, std::string label);
    void judgeLoad(World& world);
    // Whether the part `visible` of `load` is hidden by something drawn in front of it.
    bool covered(World& world, const SceneObject& load, const World::Bounds& visible) const;
    // Records one fault (once per visit, object, kind and edge).
    void list(World& world, const SceneObject& o, const std::string& kind, std::string fault);
    // The places `part` may be dropped on that are shown now, once each, into `out`.
    void collectPlaces(World& world, const SceneObject& part,
                       std::vector<std::pair<const SceneObject*, World::Bounds>>& out);

    int scene_ = -1;
    int visit_ = 0;
    std::map<std::uint64_t, Seen> seen_;    // by packed object id, this visit only
    std::map<std::string, bool> reported_;  // visit|object|fault already listed
    std::vector<KeyMoment> pending_;
    std::vector<Misplaced> misplaced_;
};

// "scene 8 (visit 10), next [press], at 51.30 s: 23 px under the banner"
std::string describe(const Misplaced& m);

}  // namespace al
