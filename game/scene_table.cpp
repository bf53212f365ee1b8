/*
 * Searches a scene's objects for the controller its build index calls for, and words the fault as
 * file, place and reason.
 */
#include "game/scene_table.hpp"

#include <cstddef>
#include <vector>

#include "core/scene_data.hpp"

namespace al {

std::string sceneLineFault(const SceneData& scene, int index) {
    const SceneEntry* entry = sceneEntry(index);
    if (entry == nullptr) return {};
    std::vector<std::string> holders;
    // One entry per matching behaviour, not per object: two controllers on object 3 give
    // "/objects/3" twice and are refused as a second one.
    for (std::size_t i = 0; i < scene.objects.size(); ++i)
        for (const BehaviourData& b : scene.objects[i].behaviours)
            if (b.type == entry->controller) holders.push_back("/objects/" + std::to_string(i));
    const std::string controller(entry->controller);
    if (holders.empty())
        return scene.file + ": /objects: no object carries " + controller +
               ", the controller of scene " + std::to_string(index);
    if (holders.size() > 1)
        return scene.file + ": " + holders[1] + ": a second " + controller + " (the first is on " +
               holders[0] + ")";
    return {};
}

}  // namespace al
