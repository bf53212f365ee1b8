// A named object of a loaded scene: transform, the components its scene data gives it, and
// the behaviours attached to it. Objects are owned by World and reached by name or by id.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/components.hpp"
#include "core/handle.hpp"
#include "core/math.hpp"

namespace al {

class Behaviour;

struct Transform {
    Vec3 localPosition;
    Vec3 localEuler;  // degrees; only z turns the picture, x and y are kept as data
    Vec3 localScale{1, 1, 1};
    ObjectId parent;
};

// Transforms live apart from their objects, side by side in chunks, so that the tweens of
// many objects walk memory in order. Addresses are stable; a freed slot is reused.
class TransformStore {
   public:
    Transform& take();        // a default transform
    void give(Transform& t);  // back to the store; `t` must come from take()

   private:
    static constexpr std::size_t kChunk = 1024;
    std::vector<std::unique_ptr<Transform[]>> chunks_;
    std::vector<Transform*> free_;
    std::size_t used_ = 0;  // slots handed out from the chunks so far
};

// The components (o.sprite, o.button, ...) come from Components, the one list of kinds.
class SceneObject : public Components {
   public:
    // The object's transform, kept in the world's TransformStore (see there why).
    Transform& transform;
    ObjectId id;

    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    bool keepAcrossLoads = false;
    bool destroyPending = false;   // destroyed this frame: still found until the frame ends
    bool gone = false;             // removed at once (a duplicate single instance)
    std::uint64_t sceneOrder = 0;  // creation order, the last tie-break of drawing and hits
    // Index + 1 into the tween list of the running tween of each kind (0: none); kept by
    // TweenSystem so a starting tween finds the one it takes over without a search.
    std::uint32_t runningTween[4] = {};

    std::vector<std::unique_ptr<Behaviour>> behaviours;
    std::vector<ObjectId> children;

    explicit SceneObject(Transform& storedTransform);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
};

}  // namespace al
