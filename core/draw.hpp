// Turns the loaded scenes into the frame's draw list: every visible sprite, label and live
// particle of active objects, ordered by sorting order, then depth (farther z first), then
// scene order.
#pragma once

#include <vector>

#include "platform/draw_list.hpp"

namespace al {

class World;
struct SceneData;

void buildDrawList(const World& world, DrawList& out);

// The pictures a scene shows when it starts, at their sizes: every sprite (and the frames of
// its animator's default clip) and every particle picture, each object's size scaled by its
// parents' scales as the data places them. What code changes at start is not foreseen.
std::vector<PictureRequest> scenePictures(const SceneData& scene);

}  // namespace al
