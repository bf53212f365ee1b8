/*
 * Gathers what the active, visible objects of the world show into one flat list of keyed items,
 * sorts it into back-to-front order and hands it over as the frame's draw list. An object can add
 * a sprite, an image view, a label and its live particles, and these share the object's order and
 * depth and differ in a part number. Frame services append theirs after the sort, so no key can
 * put a scene item above them. A second, separate path works from scene data alone and lists the
 * pictures and sizes a scene will need at its start.
 */
#include "core/draw.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/frame_service.hpp"
#include "core/scene_data.hpp"
#include "core/world.hpp"

namespace al {
namespace {

// One item with its sort keys, compared from `order` down to `sub`. Within an object `sub` is 0
// for the sprite, 1 for the image view, 2 for the label and 3 upwards for particles, so a label
// lies over its own sprite.
struct Keyed {
    int order;
    float depth;
    std::uint64_t sceneOrder;
    std::uint32_t sub;  // particles of one emitter keep their spawn order
    DrawItem item;
};

// Scales the x axis (a, b) by the width and the y axis (c, d) by the height, so a unit square
// comes out w by h before the object's own rotation and scale; the translation stays unscaled.
void setMatrix(DrawItem& d, const Affine2& m, float w, float h) {
    d.a = m.a * w;
    d.b = m.b * w;
    d.c = m.c * h;
    d.d = m.d * h;
    d.tx = m.tx;
    d.ty = m.ty;
}

void setTint(DrawItem& d, Color c) {
    d.r = c.r;
    d.g = c.g;
    d.bl = c.b;
    d.alpha = c.a;
}

// The caller must have checked that `o.sprite` is set, since it is the fallback when no clip runs,
// the clip is unknown or it has no frames. The view returned points into the object's own strings.
std::string_view currentImage(const SceneObject& o, double now) {
    if (o.animator && !o.animator->currentClip.empty()) {
        auto it = o.animator->clips.find(o.animator->currentClip);
        if (it != o.animator->clips.end() && !it->second.frames.empty()) {
            const AnimationClip& clip = it->second;
            const auto n = static_cast<long long>(clip.frames.size());
            auto frame = static_cast<long long>(
                std::floor((now - o.animator->clipStartSeconds) * clip.framesPerSecond));
            // With 4 frames at 10 per second, 0.55 s gives frame 5: a loop shows 5 % 4 = 1, a
            // single run stays on the last, 3. The extra `+ n` keeps a time before the clip's
            // start in range: -1 becomes 3.
            frame = clip.loop ? ((frame % n) + n) % n : std::clamp(frame, 0LL, n - 1);
            return clip.frames[static_cast<std::size_t>(frame)];
        }
    }
    return o.sprite->image;
}

}  // namespace

void buildDrawList(const World& world, DrawList& out) {
    // Kept between calls so that its capacity is reused; it must be cleared first, or the last
    // frame's items would be drawn again.
    static thread_local std::vector<Keyed> keyed;
    keyed.clear();
    World::PlacementPass places(world);
    for (const auto& owned : world.objects()) {
        const SceneObject& o = *owned;
        if (o.gone || !o.renderer || !o.renderer->visible || !world.activeInHierarchy(o)) continue;
        const int order = o.renderer->sortingOrder;
        // Negated so that an ascending sort puts the larger z first: z 5 gives -5 and is drawn
        // before z 0.
        const float depth = -places.z(o);
        const Affine2 m = places.matrix(o);
        if (o.sprite && o.sprite->tint.a > 0) {
            Keyed k{order, depth, o.sceneOrder, 0, {}};
            k.item.kind = DrawItem::Kind::Sprite;
            k.item.image = currentImage(o, world.time());
            setMatrix(k.item, m, o.renderer->size.x, o.renderer->size.y);
            setTint(k.item, o.sprite->tint);
            k.item.control = o.collider && !o.collider->isTrigger;
            // A zero determinant means the shape has collapsed to a line or point, as with a scale
            // of 0 on one axis, so there is nothing to draw.
            if (k.item.a * k.item.d - k.item.b * k.item.c != 0) keyed.push_back(k);
        }
        if (o.imageView && o.imageView->texture && o.imageView->texture->colour.a > 0) {
            // A picture texture draws as a sprite; a swatch as a filled rectangle.
            const Texture& t = *o.imageView->texture;
            Keyed k{order, depth, o.sceneOrder, 1, {}};
            k.item.kind = t.image.empty() ? DrawItem::Kind::Rect : DrawItem::Kind::Sprite;
            k.item.image = t.image;
            setMatrix(k.item, m, o.imageView->size.x, o.imageView->size.y);
            setTint(k.item, t.colour);
            if (k.item.a * k.item.d - k.item.b * k.item.c != 0) keyed.push_back(k);
        }
        if (o.label && !o.label->text.empty() && o.label->color.a > 0) {
            Keyed k{order, depth, o.sceneOrder, 2, {}};
            k.item.kind = DrawItem::Kind::Text;
            k.item.image = o.label->text;
            setMatrix(k.item, m, o.label->heightUnits, o.label->heightUnits);
            setTint(k.item, o.label->color);
            keyed.push_back(k);
        }
        if (o.particles) {
            const EmitterSettings& s = o.particles->settings;
            std::uint32_t sub = 3;
            for (const Particle& p : o.particles->live) {
                // Fraction of life spent, at most 1; a lifetime of 0 counts as fully spent, which
                // avoids dividing by zero. At 0.25, alpha going from 1 to 0 stands at 0.75.
                const float f =
                    p.lifeSeconds > 0 ? std::min(p.ageSeconds / p.lifeSeconds, 1.0f) : 1.0f;
                Keyed k{order, depth, o.sceneOrder, sub++, {}};
                k.item.kind = DrawItem::Kind::Particle;
                k.item.image = s.image;
                // Particle positions are already in world units, so the emitter's matrix is left
                // out: moving or scaling the object does not carry its live particles along.
                setMatrix(k.item, Affine2{1, 0, 0, 1, p.position.x, p.position.y}, s.sizeUnits,
                          s.sizeUnits);
                setTint(k.item, {s.startColor.r + (s.endColor.r - s.startColor.r) * f,
                                 s.startColor.g + (s.endColor.g - s.startColor.g) * f,
                                 s.startColor.b + (s.endColor.b - s.startColor.b) * f,
                                 s.startColor.a + (s.endColor.a - s.startColor.a) * f});
                keyed.push_back(k);
            }
        }
    }
    // The keys are unique (scene order, then the part of the object), so the order is total.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
        if (x.order != y.order) return x.order < y.order;
        if (x.depth != y.depth) return x.depth < y.depth;
        if (x.sceneOrder != y.sceneOrder) return x.sceneOrder < y.sceneOrder;
        return x.sub < y.sub;
    });
    out.clear();
    out.items.reserve(keyed.size());
    for (const Keyed& k : keyed) out.items.push_back(k.item);
    // Frame services (the ad networks) draw over the whole scene.
    for (const FrameService* service : world.frameServices()) service->drawOver(out);
}

// Entries are not merged: a picture used by two objects appears twice, each with its own size.
std::vector<PictureRequest> scenePictures(const SceneData& scene) {
    const std::vector<Vec2> scales = chainScales(scene);
    std::vector<PictureRequest> out;
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const ObjectData& o = scene.objects[i];
        // Tests the object's own flag only, so a child of an inactive parent is still listed.
        if (!o.active || !o.renderer || !o.renderer->visible) continue;
        const Vec2 s = scales[i];
        const Vec2 size{o.renderer->size.x * s.x, o.renderer->size.y * s.y};
        if (o.sprite && o.sprite->tint.a > 0 && size.x > 0 && size.y > 0) {
            out.push_back({o.sprite->image, size.x, size.y});
            // The frames come in addition to the sprite's own image; a default clip that is not
            // found adds nothing.
            if (o.animator)
                if (auto clip = o.animator->clips.find(o.animator->defaultClip);
                    clip != o.animator->clips.end())
                    for (const std::string& frame : clip->second.frames)
                        out.push_back({frame, size.x, size.y});
        }
        if (o.particles) {
            const EmitterSettings& e = o.particles->settings;
            // Not multiplied by the object's scale, matching how particles are drawn above.
            // Emitters that do not play on start are listed too.
            out.push_back({e.image, e.sizeUnits, e.sizeUnits});
        }
    }
    return out;
}

}  // namespace al
