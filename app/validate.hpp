// --validate: every scene file of an assets folder parsed as a load would parse it.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace al {

class BehaviourRegistry;

// Checks every scene file in `folder`/scenes and every picture it names (under
// `folder`/sprites); prints each fault with its file and JSON path, then a summary. With
// `holdToSceneLine` (the shipped scenes), each scene must also carry the line's controller.
// Every name a behaviour the scene places declares it touches (Behaviour::sceneNames) must
// be an object of the scene, with a sound for a sound it plays and a button bound to it for a
// handler it is pressed by; the game itself loads a scene that lacks one.
// With `soundsDir`, the sound of every sound component must be there (and within its size).
// 0 when all pass; a missing `folder` is a fault.
int validateScenes(const std::filesystem::path& folder, const BehaviourRegistry& registry,
                   std::ostream& out, bool holdToSceneLine = false,
                   const std::filesystem::path& soundsDir = {});

// "FOLDER: no such assets folder", or nothing when it is a folder.
std::string assetsFolderFault(const std::filesystem::path& folder);

}  // namespace al
