// Scene data: one JSON file per scene (assets/scenes/sceneNN.json), parsed and checked once
// into SceneData. Every fault names the file and the JSON path of the offending value; a
// faulty scene is refused as a whole and the game keeps running.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/components.hpp"
#include "core/math.hpp"

namespace al {

class Behaviour;
class BehaviourRegistry;

// One field value a behaviour gets from scene data, of the type the behaviour declares.
struct FieldSetting {
    std::string name;
    std::variant<int, float, bool, std::string> value;
};

struct BehaviourData {
    std::string type;
    std::vector<FieldSetting> fields;  // checked against the fields the behaviour declares
    std::string path;                  // JSON path, for messages at instantiation
};

// One object as its scene file gives it; its components as SceneObject holds them.
struct ObjectData : Components {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position;  // local to the parent
    Vec3 rotation;
    Vec3 scale{1, 1, 1};
    std::string parent;
    std::vector<BehaviourData> behaviours;
};

struct SceneData {
    std::string file;
    std::vector<ObjectData> objects;
};

// The result of reading a scene: the data, or the one message that refuses it.
struct SceneResult {
    std::optional<SceneData> data;
    std::string error;
};

// Parses and checks scene text; `file` names it in messages.
SceneResult parseScene(std::string_view text, const std::string& file,
                       const BehaviourRegistry& registry);

// A rule a game holds its scenes to beyond what parseScene checks: the fault of scene `index`,
// naming the file and the JSON path, or an empty text when it passes.
using SceneRule = std::string (*)(const SceneData& scene, int index);

// For each object, |scale| multiplied along its parent chain as the data places it (a missing
// parent or a loop ends a chain); each object's is made once from its parent's, so this is
// linear however deep the chains.
std::vector<Vec2> chainScales(const SceneData& scene);

// Fills a behaviour's fields from checked scene data.
void applyFields(Behaviour& b, const std::vector<FieldSetting>& fields);

// Where scenes come from: files under a folder, each read and checked once, or text given
// directly (tests). Faults are not cached, so a mended file is read again.
class SceneLibrary {
   public:
    SceneLibrary(std::filesystem::path folder, const BehaviourRegistry& registry);

    static std::string fileName(int index);  // "scene03.json"
    // The checked data of scene `index`, or nullptr with `error` set.
    const SceneData* get(int index, std::string& error);
    // Reads scene `index` anew (live reload). Accepted: its data replaces what was cached, in
    // place, and true. Refused: false with `error` set, and the data read before stays in use.
    bool reload(int index, std::string& error);
    void setText(int index, std::string text);  // replaces the file for this index
    // Holds every scene read from now on to `rule` (none: nullptr); a scene it faults is
    // refused. The game's shipped scenes follow its scene line, a test's small scenes need not.
    void holdTo(SceneRule rule) { rule_ = rule; }
    const std::filesystem::path& folder() const { return folder_; }

   private:
    std::optional<SceneData> read(int index, std::string& error) const;

    std::filesystem::path folder_;
    const BehaviourRegistry& registry_;
    std::map<int, SceneData> cache_;
    std::map<int, std::string> texts_;
    SceneRule rule_ = nullptr;
};

}  // namespace al
