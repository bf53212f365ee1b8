// A scene's ground: the full-screen picture under everything else it shows, read from the
// scene's data alone. The page draws it as its very first frame, before the run's settings
// are read and the scene is launched; the scene's own first frame then draws it at the same
// place, so nothing on the screen moves when the rest of the scene comes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/draw_list.hpp"

namespace al {

struct SceneData;

// The ground of `scene` as its first frame draws it, or nothing when the data alone cannot
// tell: it is the object drawn below every other one (a sorting order lower than every other
// visible renderer's), a sprite of an object without a parent, unrotated, active, that covers
// the design screen. The item's image points into `scene`.
std::optional<DrawItem> sceneGround(const SceneData& scene);

// The page's data carries the title's ground as a line of text, written at build time from the
// title's data (tools/ground): its picture, its map (a b c d tx ty), its tint (r g b alpha)
// and 1 when it is a control, else 0; floats to the last digit.
std::string groundHint(const DrawItem& ground);
// The ground of a hint; its image is kept in `image`. Nothing when the text is not one.
std::optional<DrawItem> readGroundHint(std::string_view text, std::string& image);

}  // namespace al
