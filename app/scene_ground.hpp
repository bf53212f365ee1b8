// A scene's ground: the full-screen picture under everything else it shows, read from the
// scene's data alone. The page draws it as its very first frame, before the run's settings
// are read and the scene is launched; the scene's own first frame then draws it at the same
// place, so nothing on the screen moves when the rest of the scene comes.
#pragma once

#include <optional>

#include "platform/draw_list.hpp"

namespace al {

struct SceneData;

// The ground of `scene` as its first frame draws it, or nothing when the data alone cannot
// tell: it is the object drawn below every other one (a sorting order lower than every other
// visible renderer's), a sprite of an object without a parent, unrotated, active, that covers
// the design screen. The item's image points into `scene`.
std::optional<DrawItem> sceneGround(const SceneData& scene);

}  // namespace al
