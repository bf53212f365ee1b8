/*
 * Finds the one picture that lies behind everything else in a scene and fills the screen, as an
 * item that can be drawn on its own. sceneGround gives none when the scene's data does not settle
 * this. groundHint and readGroundHint carry the item as one line of text, whose field order both
 * must share.
 */
#include "app/scene_ground.hpp"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string_view>
#include <utility>

#include "core/scene_data.hpp"
#include "platform/screen_map.hpp"

namespace al {
namespace {

// Active with every parent up its chain (a missing parent ends the chain; a loop counts as
// inactive).
bool activeInHierarchy(const SceneData& scene, std::size_t i) {
    // A chain without a loop visits an object at most once, so more steps than objects means a
    // loop: with 3 objects the fourth pass is the last.
    for (std::size_t steps = 0; steps <= scene.objects.size(); ++steps) {
        const ObjectData& o = scene.objects[i];
        if (!o.active) return false;
        if (o.parent.empty()) return true;
        std::size_t p = 0;
        while (p < scene.objects.size() && scene.objects[p].name != o.parent) ++p;
        if (p == scene.objects.size()) return true;
        i = p;
    }
    return false;
}

}  // namespace

std::optional<DrawItem> sceneGround(const SceneData& scene) {
    // The lowest sorting order of what may draw, and who holds it (none: a tie).
    int lowest = INT_MAX;
    std::optional<std::size_t> holder;
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const ObjectData& o = scene.objects[i];
        if (!o.renderer || !o.renderer->visible || !activeInHierarchy(scene, i)) continue;
        if (o.renderer->sortingOrder < lowest) {
            lowest = o.renderer->sortingOrder;
            holder = i;
        } else if (o.renderer->sortingOrder == lowest) {
            // A tie leaves no holder but keeps lowest, so orders 5, 5, 3 end with the third object
            // and 3, 5, 3 with none.
            holder.reset();
        }
    }
    if (!holder) return std::nullopt;
    const ObjectData& o = scene.objects[*holder];
    // With no parent and no rotation, the object's own position and scale are its place in the
    // world, as the lines below take them.
    if (!o.sprite || o.sprite->tint.a <= 0 || !o.parent.empty() || o.animator ||
        o.rotation.x != 0 || o.rotation.y != 0 || o.rotation.z != 0)
        return std::nullopt;
    DrawItem item;
    item.image = o.sprite->image;
    item.a = o.renderer->size.x * o.scale.x;
    item.d = o.renderer->size.y * o.scale.y;
    item.tx = o.position.x;
    item.ty = o.position.y;
    item.r = o.sprite->tint.r;
    item.g = o.sprite->tint.g;
    item.bl = o.sprite->tint.b;
    item.alpha = o.sprite->tint.a;
    item.control = o.collider && !o.collider->isTrigger;
    // Covers the design screen, centred on the world's origin, to a hundredth of a unit.
    constexpr float kSlack = 0.01f;
    const float halfW = kDesignW / kPixelsPerUnit / 2, halfH = kDesignH / kPixelsPerUnit / 2;
    // An off-centre picture must be larger by twice its offset: with a half width of 5 and tx of
    // 0.5, a must reach 2 * (5 + 0.5 - 0.01) = 10.98. A negative scale makes a or d negative,
    // hence the absolute values.
    const bool covers = std::fabs(item.a) / 2 >= halfW + std::fabs(item.tx) - kSlack &&
                        std::fabs(item.d) / 2 >= halfH + std::fabs(item.ty) - kSlack;
    if (!covers || item.alpha < 1) return std::nullopt;
    return item;
}

std::string groundHint(const DrawItem& ground) {
    std::string line(ground.image);
    for (const float v : {ground.a, ground.b, ground.c, ground.d, ground.tx, ground.ty, ground.r,
                          ground.g, ground.bl, ground.alpha}) {
        char number[32];
        // Nine significant digits are enough to read the same float back.
        std::snprintf(number, sizeof number, " %.9g", static_cast<double>(v));
        line += number;
    }
    line += ground.control ? " 1\n" : " 0\n";
    return line;
}

std::optional<DrawItem> readGroundHint(std::string_view text, std::string& image) {
    std::istringstream in{std::string(text)};
    DrawItem item;
    int control = 0;
    std::string name;
    if (!(in >> name >> item.a >> item.b >> item.c >> item.d >> item.tx >> item.ty >> item.r >>
          item.g >> item.bl >> item.alpha >> control) ||
        (control != 0 && control != 1))
        return std::nullopt;
    // Anything but whitespace after the flag refuses the text; the newline that groundHint ends
    // with is skipped.
    std::string rest;
    if (in >> rest) return std::nullopt;
    image = std::move(name);
    item.image = image;
    item.control = control == 1;
    return item;
}

}  // namespace al
