/*
 * Watches a running scene frame by frame, queues the moments worth a picture and lists controls
 * and belt load that stand out of place. sceneLoaded() opens a visit, and afterFrame() then
 * compares world positions with those of earlier frames, so that boxes are judged only at rest.
 * Findings pass through list(), which drops repeats; moments wait in a queue until takeDue() hands
 * them out. The visit number ties the parts together: it keys the reported faults and marks queued
 * moments as stale. Calling takeDue() right after afterFrame() lets a picture show the very frame
 * that raised its moment.
 */
#include "tools/contact_sheet/composition.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/autoplay.hpp"
#include "drag/drag.hpp"
#include "drag/drag_rules.hpp"
#include "platform/screen_map.hpp"

namespace al {
namespace {

// Returns the first Drag among the behaviours, or null; afterFrame() passes over an object that
// has neither a Drag nor an enabled button.
const Drag* dragOf(const SceneObject& o) {
    for (const auto& b : o.behaviours)
        if (const auto* d = dynamic_cast<const Drag*>(b.get())) return d;
    return nullptr;
}

// Covers only what buttons and draggable parts have in common: present, touchable and visible.
// Whether the button is enabled or the part still unfitted is tested in afterFrame().
bool usable(World& world, const SceneObject& o) {
    return !o.gone && !o.destroyPending && o.collider && o.collider->enabled &&
           world.activeInHierarchy(o) && shownToAChild(world, o);
}

// Strict on both axes, so a box of zero width or height, or one turned inside out by clipping,
// counts as empty.
bool hasInside(const World::Bounds& b) {
    return b.min.x < b.max.x && b.min.y < b.max.y;
}

// An empty box is left out rather than merged, since its corners would stretch the result towards
// a spot where nothing is.
World::Bounds unite(const World::Bounds& a, const World::Bounds& b) {
    if (!hasInside(a)) return b;
    if (!hasInside(b)) return a;
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

// The picture and the hit area together: what a child sees and where a finger lands.
World::Bounds extent(World& world, const SceneObject& o) {
    // The two may differ in size, so a hit area that reaches past an edge counts even when the
    // picture does not.
    World::Bounds b = world.colliderBounds(o);
    if (o.renderer) b = unite(b, world.rendererBounds(o));
    return b;
}

// Compares x and y only, as depth does not move anything on the screen. The tolerance absorbs
// float noise; a slide slower than 0.0001 units a frame counts as rest.
bool samePlace(Vec3 a, Vec3 b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f;
}

// Rounds to the nearest whole pixel: at 108 px a unit, 0.6 units is 64.8 and reads "65 px". list()
// relies on this "N px" form with its two spaces.
std::string px(float units) {
    return std::to_string(std::lround(units * kPixelsPerUnit)) + " px";
}

}  // namespace

// Positions of the last scene must not be compared with those of the new one, so they are cleared.
// The reported faults stay, since their keys carry the visit, and leftover moments are dropped by
// takeDue().
void MomentWatcher::sceneLoaded(int index, double seconds) {
    scene_ = index;
    ++visit_;
    seen_.clear();
    add(seconds, "start");
}

void MomentWatcher::add(double seconds, std::string label) {
    pending_.push_back({scene_, visit_, seconds, std::move(label)});
}

// The moment is queued ahead of its time; if the scene changes within that second, takeDue()
// discards it.
void MomentWatcher::acted(const std::string& what, double seconds) {
    add(seconds + kAfterSeconds, "after " + what);
}

// The key takes the fault from its second space on: "44 px past the right edge" gives " past the
// right edge". A growing pulse thus adds no new entry for each size, and the entry keeps the size
// and time first seen.
void MomentWatcher::list(World& world, const SceneObject& o, const std::string& kind,
                         std::string fault) {
    // Once per visit, object, kind and edge: a part that goes back and rests again at the same
    // place is the same fault.
    std::string key = std::to_string(visit_) + "|" + o.name + "|" + kind + "|" +
                      fault.substr(fault.find(' ', fault.find(' ') + 1));
    if (reported_.emplace(std::move(key), true).second)
        misplaced_.push_back({scene_, visit_, o.name, kind, world.time(), std::move(fault)});
}

void MomentWatcher::judge(World& world, const SceneObject& o, const std::string& kind,
                          const World::Bounds& box, bool banner) {
    // The origin is the middle of the screen, so half sizes serve as the edges: about 8.889 units
    // to either side and 5 up and down.
    const float halfW = kDesignW / kPixelsPerUnit / 2, halfH = kDesignH / kPixelsPerUnit / 2;
    if (box.min.x < -halfW) list(world, o, kind, px(-halfW - box.min.x) + " past the left edge");
    if (box.max.x > halfW) list(world, o, kind, px(box.max.x - halfW) + " past the right edge");
    if (box.min.y < -halfH) list(world, o, kind, px(-halfH - box.min.y) + " past the bottom edge");
    // Past the top implies under the banner, so only the first is listed. With a banner the limit
    // is 5 - 0.9 = 4.1: a top at 4.7 is 0.6 units over it, "65 px under the banner".
    if (box.max.y > halfH)
        list(world, o, kind, px(box.max.y - halfH) + " past the top edge");
    else if (banner && box.max.y > halfH - kBannerSafeUnits)
        list(world, o, kind, px(box.max.y - (halfH - kBannerSafeUnits)) + " under the banner");
}

// One object must hide the whole visible part by itself; two that cover it only together do not
// count. It must have a strictly higher sorting order, and its rendered rectangle stands for what
// it hides.
bool MomentWatcher::covered(World& world, const SceneObject& load,
                            const World::Bounds& visible) const {
    const int order = load.renderer->sortingOrder;
    for (const auto& owned : world.objects()) {
        const SceneObject& o = *owned;
        if (&o == &load || o.gone || !o.sprite || !o.renderer || o.renderer->sortingOrder <= order)
            continue;
        if (!world.activeInHierarchy(o) || !shownToAChild(world, o)) continue;
        const World::Bounds b = world.rendererBounds(o);
        if (b.min.x <= visible.min.x && b.min.y <= visible.min.y && b.max.x >= visible.max.x &&
            b.max.y >= visible.max.y)
            return true;
    }
    return false;
}

// Finds the load by its ancestry under "bottom2" and judges the picture alone, as the hit area
// does not matter to the eye. A scene without that object is passed over.
void MomentWatcher::judgeLoad(World& world) {
    const SceneObject* belt = world.findObject("bottom2");
    if (belt == nullptr) return;
    const float halfW = kDesignW / kPixelsPerUnit / 2, halfH = kDesignH / kPixelsPerUnit / 2;
    for (const auto& owned : world.objects()) {
        const SceneObject& o = *owned;
        if (o.gone || !o.sprite || !o.renderer || &o == belt) continue;
        bool onBelt = false;
        // Walks up through all the parents, so a piece nested inside another piece of the load is
        // found too.
        for (const SceneObject* up = world.object(o.transform.parent); up != nullptr && !onBelt;
             up = world.object(up->transform.parent))
            onBelt = up == belt;
        if (!onBelt) continue;
        Seen& s = seen_[packId(o.id)];
        const Vec3 at = world.worldPosition(o);
        const bool moved = !samePlace(at, s.lastPosition);
        // Stored before the visibility test, so a hidden piece is followed as well and can be
        // judged as soon as it shows, if it has not moved.
        s.lastPosition = at;
        if (moved || !world.activeInHierarchy(o) || !shownToAChild(world, o)) continue;
        const World::Bounds b = world.rendererBounds(o);
        // The belt itself (longer than the screen) runs past both edges by design.
        if (b.max.x - b.min.x >= 2 * halfW) continue;
        // Clips the picture to the screen. A piece 2 units wide at x 10 spans 9 to 11 and clips to
        // 9 to 8.889, which has no inside: it is wholly off.
        const World::Bounds shown{{std::max(b.min.x, -halfW), std::max(b.min.y, -halfH)},
                                  {std::min(b.max.x, halfW), std::min(b.max.y, halfH)}};
        // Exact float comparison works here because min and max return one of their arguments
        // unchanged.
        const bool whollyOn = shown.min.x == b.min.x && shown.max.x == b.max.x &&
                              shown.min.y == b.min.y && shown.max.y == b.max.y;
        if (!hasInside(shown) || whollyOn || covered(world, o, shown)) continue;
        // The size given runs across the cutting edge: the visible width for a side, the visible
        // height for top or bottom. A piece from 7.5 to 9.5 shows 1.389 units, "150 px". At a
        // corner the side edge wins.
        const bool across = b.min.x < -halfW || b.max.x > halfW;
        const char* edge = b.min.x < -halfW   ? " on the screen, cut by the left edge"
                           : b.max.x > halfW  ? " on the screen, cut by the right edge"
                           : b.min.y < -halfH ? " on the screen, cut by the bottom edge"
                                              : " on the screen, cut by the top edge";
        list(world, o, "load",
             px(across ? shown.max.x - shown.min.x : shown.max.y - shown.min.y) + edge);
    }
}

void MomentWatcher::afterFrame(World& world, bool banner, bool fullScreenAd) {
    if (scene_ < 0) return;
    // An ad suspends only the load's check; the controls below are still followed.
    if (!fullScreenAd) judgeLoad(world);
    std::vector<std::string> cameLive;
    std::vector<std::pair<const SceneObject*, World::Bounds>> drops;
    for (const auto& owned : world.objects()) {
        const SceneObject& o = *owned;
        const Drag* drag = dragOf(o);
        const bool button = o.button && o.button->enabled;
        if (!button && drag == nullptr) continue;
        Seen& s = seen_[packId(o.id)];
        const Vec3 at = world.worldPosition(o);
        const bool moved = !samePlace(at, s.lastPosition);
        s.lastPosition = at;
        // An object with an enabled button stays live whatever its Drag says; without one, the
        // test above guarantees that drag is not null here.
        const bool live = usable(world, o) && (button || !drag->fitted());
        if (!live) {
            // Clearing both flags makes a control that returns count as new: it waits a frame
            // again and gets another moment once at rest.
            s.live = s.judged = false;
            continue;
        }
        const bool fresh = !s.live;
        s.live = true;
        // At rest: where it was the frame before (a new control counts as moving, so that
        // one placed and slid in the same frame is judged where it stops).
        if (fresh || moved) continue;
        // Places are gathered now and judged after the loop, so one shared by several parts has
        // its position compared once a frame. A second comparison would always find it still.
        if (drag != nullptr) collectPlaces(world, o, drops);
        // Judged on every frame at rest: a banner that comes in later, a pulse that grows.
        if (!s.judged) cameLive.push_back(o.name == "next" ? "next shown" : o.name);
        s.judged = true;
        judge(world, o, button ? "press" : "drag", extent(world, o), banner);
    }
    // A place is judged at rest too: a case that slides in carries its places with it.
    for (const auto& [target, box] : drops) {
        Seen& s = seen_[packId(target->id)];
        const Vec3 at = world.worldPosition(*target);
        const bool moved = !samePlace(at, s.lastPosition);
        s.lastPosition = at;
        if (!moved) judge(world, *target, "drop", box, banner);
    }
    // Controls that came to rest in the same frame share one moment, with names sorted and repeats
    // removed, as in "live: a, b". "next shown" stands without the prefix only when it is alone.
    if (cameLive.empty()) return;
    std::sort(cameLive.begin(), cameLive.end());
    cameLive.erase(std::unique(cameLive.begin(), cameLive.end()), cameLive.end());
    std::string label;
    for (const std::string& name : cameLive) label += (label.empty() ? "" : ", ") + name;
    add(world.time(), label == "next shown" ? label : "live: " + label);
}

// Matches the scene's drag rules by object name. The box is the target's picture only, and a
// target already in `out` is not added again.
void MomentWatcher::collectPlaces(World& world, const SceneObject& part,
                                  std::vector<std::pair<const SceneObject*, World::Bounds>>& out) {
    for (const DragRule& rule : dragRulesOf(world.currentSceneIndex())) {
        if (rule.object != part.name) continue;
        const SceneObject* target = world.findObject(rule.target);
        if (target == nullptr || !target->renderer || !world.activeInHierarchy(*target)) continue;
        // A place drawn at scale 0 is not shown yet (the drill's other screws).
        const Vec3 scale = world.worldScale(*target);
        const World::Bounds b = world.rendererBounds(*target);
        if (scale.x == 0 || scale.y == 0 || !hasInside(b)) continue;
        if (std::none_of(out.begin(), out.end(), [&](const auto& p) { return p.first == target; }))
            out.emplace_back(target, b);
    }
}

std::vector<KeyMoment> MomentWatcher::takeDue(double nowSeconds) {
    std::vector<KeyMoment> due;
    // Moments are queued out of order, since acted() dates them ahead. The stable sort keeps those
    // of equal time in the order they were added.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const KeyMoment& a, const KeyMoment& b) { return a.seconds < b.seconds; });
    auto firstLater = std::find_if(pending_.begin(), pending_.end(), [&](const KeyMoment& m) {
        // The small slack keeps a moment from slipping a frame when summed frame times fall just
        // short of it.
        return m.seconds > nowSeconds + 1e-6;
    });
    // A moment of a scene that has since been left is dropped: its picture would show another.
    for (auto it = pending_.begin(); it != firstLater; ++it)
        if (it->visit == visit_) due.push_back(std::move(*it));
    pending_.erase(pending_.begin(), firstLater);
    // Moments not yet due are purged by visit too. The scene number would not do, as the same
    // scene can be loaded again in a later loop.
    std::erase_if(pending_, [&](const KeyMoment& m) { return m.visit != visit_; });
    return due;
}

std::string describe(const Misplaced& m) {
    std::ostringstream out;
    // Fixed notation with two decimals keeps the times uniform: 51.3 prints as "51.30".
    out.setf(std::ios::fixed);
    out.precision(2);
    out << "scene " << m.scene << " (visit " << m.visit << "), " << m.object << " [" << m.kind
        << "], at " << m.seconds << " s: " << m.fault;
    return out.str();
}

}  // namespace al
