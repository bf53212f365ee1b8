// ground_hint writes the title's ground (app/scene_ground.hpp) as the page's hint file:
//   ground_hint SCENES_DIR OUT_FILE
// Exit 0: written; 1: the title has no ground the data alone can tell, or a file fault.
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "app/behaviour_table.hpp"
#include "app/scene_ground.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: ground_hint SCENES_DIR OUT_FILE\n";
        return 2;
    }
    al::BehaviourRegistry registry;
    al::addGameBehaviours(registry);
    al::SceneLibrary scenes(argv[1], registry);
    std::string error;
    const al::SceneData* title = scenes.get(0, error);
    if (title == nullptr) {
        std::cerr << "ground_hint: " << error << '\n';
        return 1;
    }
    const std::optional<al::DrawItem> ground = al::sceneGround(*title);
    if (!ground) {
        std::cerr << "ground_hint: the title has no full-screen picture under everything else\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << al::groundHint(*ground);
    out.close();
    if (!out) {
        std::cerr << "ground_hint: " << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
