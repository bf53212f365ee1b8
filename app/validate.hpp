// --validate: every scene file of an assets folder parsed as a load would parse it.
#pragma once

#include <filesystem>
#include <ostream>

namespace al {

class BehaviourRegistry;

// Checks every scene file in `folder`/scenes and every picture it names (under
// `folder`/sprites); prints each fault with its file and JSON path, then a summary. With
// `holdToSceneLine` (the shipped scenes), each scene must also carry the line's controller.
// 0 when all pass.
int validateScenes(const std::filesystem::path& folder, const BehaviourRegistry& registry,
                   std::ostream& out, bool holdToSceneLine = false);

}  // namespace al
