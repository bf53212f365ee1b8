// --list-controls: for each scene file of an assets folder, the objects a scripted input (or
// a finger) can press, and the other objects with a collider (what is dragged and where it is
// dropped), so a script can be written without reading the scene files.
#pragma once

#include <filesystem>
#include <ostream>

namespace al {

class BehaviourRegistry;

// Prints one block per scene; 1 when a scene file cannot be read or is refused (its fault is
// printed in its place), else 0.
int listControls(const std::filesystem::path& folder, const BehaviourRegistry& registry,
                 std::ostream& out);

}  // namespace al
