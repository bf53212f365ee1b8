// --list-controls: for each scene file of an assets folder, the objects a scripted input (or
// a finger) can press, and the other objects with a collider (what is dragged and where it is
// dropped), each with its hit area, so a script can be written without reading the scene
// files and a small target shows at once.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace al {

class BehaviourRegistry;
struct SceneData;

// The smallest hit area a child's finger is given, in design pixels each way: 48 dp on a
// landscape phone 640 dp wide, where 1 dp is 3 pixels of the 1920 x 1080 design screen.
inline constexpr float kMinTargetPixels = 144;

// A control a child presses or drags: an object with a collider that is not a trigger.
struct Control {
    std::string name;
    std::string handler;  // its button's; empty for what is dragged or dropped on
    // The collider's size on the design screen as the scene data places it: its size times
    // the object's scale and its parents', in design pixels.
    float widthPixels = 0, heightPixels = 0;
};

// The controls of a scene, in scene order.
std::vector<Control> controlsOf(const SceneData& scene);

// Whether the child's finger touches `c` in scene `sceneIndex`: it has a push button, or the
// drag rules let the child pick it up. The other colliders (drop zones, the circuit game's
// contact areas) are never touched, so no size is asked of them.
bool touchedByChild(int sceneIndex, const Control& c);

// Prints one block per scene, ending with the smallest of the controls the child touches;
// 1 when the folder is missing or a scene file cannot be read or is refused (its fault is
// printed in its place), else 0.
int listControls(const std::filesystem::path& folder, const BehaviourRegistry& registry,
                 std::ostream& out);

}  // namespace al
