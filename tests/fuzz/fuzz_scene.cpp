// libFuzzer target: scene text through the scene reader with the game's own behaviour types.
// Any text gives either checked data or one message that names the file; nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/behaviour_table.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"
#include "game/scene_table.hpp"

namespace {

const al::BehaviourRegistry& registry() {
    static const al::BehaviourRegistry r = [] {
        al::BehaviourRegistry game;
        al::addGameBehaviours(game);
        return game;
    }();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const al::SceneResult r = al::parseScene(text, "scene01.json", registry());
    if (r.data.has_value() == !r.error.empty()) __builtin_trap();  // exactly one of the two
    if (!r.error.empty() && !r.error.starts_with("scene01.json: ")) __builtin_trap();
    if (r.data) (void)al::sceneLineFault(*r.data, 1);
    return 0;
}
