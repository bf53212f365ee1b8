// --validate: every scene file of an assets folder parsed as a load would parse it.
#pragma once

#include <filesystem>
#include <ostream>

namespace al {

class BehaviourRegistry;

// Checks every scene file in `folder`/scenes; prints each fault and a summary. 0 when all pass.
int validateScenes(const std::filesystem::path& folder, const BehaviourRegistry& registry,
                   std::ostream& out);

}  // namespace al
