// Turns the loaded scenes into the frame's draw list: every visible sprite, label and live
// particle of active objects, ordered by sorting order, then depth (farther z first), then
// scene order.
#pragma once

#include "platform/draw_list.hpp"

namespace al {

class World;

void buildDrawList(const World& world, DrawList& out);

}  // namespace al
