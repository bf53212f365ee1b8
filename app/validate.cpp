#include "app/validate.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/registry.hpp"
#include "core/scene_data.hpp"
#include "core/scene_names.hpp"
#include "game/scene_table.hpp"
#include "platform/file_limits.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/svg_check.hpp"
#include "platform/sound_files.hpp"

namespace al {
namespace {

// Every picture a scene names, with the JSON path that names it.
std::vector<std::pair<std::string, std::string>> picturesOf(const SceneData& scene) {
    // Holds pairs of JSON path and image name. Repeats are kept, so every place that names a bad
    // picture gets its own line.
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const ObjectData& o = scene.objects[i];
        const std::string at = "/objects/" + std::to_string(i);
        if (o.sprite) out.emplace_back(at + "/sprite/image", o.sprite->image);
        if (o.animator)
            for (const auto& [clip, c] : o.animator->clips)
                for (std::size_t f = 0; f < c.frames.size(); ++f)
                    out.emplace_back(
                        at + "/animator/clips/" + clip + "/frames/" + std::to_string(f),
                        c.frames[f]);
        if (o.particles) out.emplace_back(at + "/particles/image", o.particles->settings.image);
        // An image view may have no texture or an empty image name; neither names a file, so both
        // are left out.
        if (o.imageView && o.imageView->texture && !o.imageView->texture->image.empty())
            out.emplace_back(at + "/imageView/image", o.imageView->texture->image);
    }
    return out;
}

// The faults of the pictures `scene` names, one line each; each file is looked at once.
void checkPictures(const SceneData& scene, const std::filesystem::path& spritesDir,
                   std::map<std::string, std::string>& faults, std::vector<std::string>& lines) {
    for (const auto& [path, image] : picturesOf(scene)) {
        // The map holds the fault text by image name, with an empty string for a picture that
        // passed. A bad picture used in two scenes is examined once but reported twice.
        auto it = faults.find(image);
        if (it == faults.end())
            it = faults.emplace(image, pictureFileFault(spritesDir / (image + ".svg"))).first;
        if (!it->second.empty())
            lines.push_back(scene.file + ": " + path + ": picture \"" + image + "\" (sprites/" +
                            image + ".svg): " + it->second);
    }
}

// Why the sound file at `file` would not play as it is: what soundFileFault says, else loop
// marks an Ogg clip carries that the game refuses (read from the file as the window reads them,
// against the stream's length).
std::string soundFault(const std::filesystem::path& file) {
    if (std::string why = soundFileFault(file); !why.empty()) return why;
    if (file.extension() != ".ogg") return {};
    std::string bytes;
    if (std::string why = readFileFault(file, kMaxSoundFileBytes, "a sound file", bytes);
        !why.empty())
        return why;
    return musicLoopFault(bytes);
}

// The faults of the sounds `scene`'s sound components play, one line each, resolved in
// `soundsDir` as the mixer resolves them; each clip is looked at once.
void checkSounds(const SceneData& scene, const std::filesystem::path& soundsDir,
                 std::map<std::string, std::string>& faults, std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const ObjectData& o = scene.objects[i];
        if (!o.sound) continue;
        const std::string& clip = o.sound->clip;
        const std::filesystem::path file = soundFileOf(soundsDir, clip);
        auto it = faults.find(clip);
        if (it == faults.end()) it = faults.emplace(clip, soundFault(file)).first;
        if (!it->second.empty())
            lines.push_back(scene.file + ": /objects/" + std::to_string(i) +
                            "/sound/clip: sound \"" + clip + "\" (" + file.string() +
                            "): " + it->second);
    }
}

// Why the scene's objects do not give behaviour `type` what it declares it touches in `d`,
// as "PATH: what" with the JSON path of the object (or of /objects when there is none), or
// nothing.
std::string nameFault(const SceneData& scene,
                      const std::unordered_map<std::string_view, std::size_t>& index,
                      const ObjectData& owner, std::string_view type, const DeclaredName& d) {
    const std::string quoted = "\"" + d.name + "\"";
    const std::string who = d.use == NameUse::object ? std::string(type) + " touches it"
                            : d.use == NameUse::sound
                                ? std::string(type) + " plays it"
                                : std::string(type) + "." + d.handler + " is pressed there";
    const auto it = index.find(d.name);
    if (it == index.end()) return "/objects: no object named " + quoted + " (" + who + ")";
    const ObjectData& o = scene.objects[it->second];
    const std::string at = "/objects/" + std::to_string(it->second);
    if (d.use == NameUse::sound && !o.sound)
        return at + ": " + quoted + " has no sound (" + who + ")";
    if (d.use != NameUse::press) return {};
    if (!o.button) return at + ": " + quoted + " has no button (" + who + ")";
    const PushButton& bt = *o.button;
    if (bt.handler == d.handler && bt.target == owner.name) return {};
    return at + (bt.handler != d.handler ? "/button/handler" : "/button/target") + ": " + quoted +
           " calls \"" + bt.handler + "\" on \"" + bt.target + "\" (" + who + ")";
}

// The names every behaviour the scene places declares it touches (Behaviour::sceneNames),
// looked for among the scene's objects: one line for each that is not there as declared.
void checkNames(const SceneData& scene, const BehaviourRegistry& registry,
                std::vector<std::string>& lines) {
    std::unordered_map<std::string_view, std::size_t> index;
    for (std::size_t i = 0; i < scene.objects.size(); ++i) index.emplace(scene.objects[i].name, i);
    for (const ObjectData& o : scene.objects)
        for (const BehaviourData& b : o.behaviours) {
            const BehaviourType* type = registry.find(b.type);
            if (type == nullptr) continue;  // refused by the reader already
            const auto instance = type->make();
            applyFields(*instance, b.fields);
            SceneNames names;
            instance->sceneNames(names);
            for (const DeclaredName& d : names.list())
                if (std::string fault = nameFault(scene, index, o, b.type, d); !fault.empty())
                    lines.push_back(scene.file + ": " + fault);
        }
}

}  // namespace

std::string assetsFolderFault(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return {};
    return folder.string() + ": no such assets folder";
}

int validateScenes(const std::filesystem::path& folder, const BehaviourRegistry& registry,
                   std::ostream& out, bool holdToSceneLine,
                   const std::filesystem::path& soundsDir) {
    if (std::string fault = assetsFolderFault(folder); !fault.empty()) {
        out << fault << "\nchecked 0 scenes, 1 fault\n";
        return 1;
    }
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (std::filesystem::is_directory(folder / "scenes", ec))
        for (const auto& entry : std::filesystem::directory_iterator(folder / "scenes", ec))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    int faulty = 0;
    std::map<std::string, std::string> pictureFaults, soundFaults;
    for (const auto& f : files) {
        std::string text;
        std::vector<std::string> errors;
        if (std::string why = readFileFault(f, kMaxSceneFileBytes, kSceneFileKind, text);
            !why.empty()) {
            errors.push_back(f.filename().string() + ": " + why);
        } else {
            SceneResult r = parseScene(text, f.filename().string(), registry);
            int index = -1;
            if (r.data && holdToSceneLine &&
                std::sscanf(f.filename().string().c_str(), "scene%d.json", &index) == 1)
                r.error = sceneLineFault(*r.data, index);
            if (!r.error.empty()) errors.push_back(r.error);
            if (r.data) checkNames(*r.data, registry, errors);
            if (r.data) checkPictures(*r.data, folder / "sprites", pictureFaults, errors);
            if (r.data && !soundsDir.empty()) checkSounds(*r.data, soundsDir, soundFaults, errors);
        }
        for (const std::string& e : errors) out << e << '\n';
        faulty += static_cast<int>(errors.size());
    }
    out << "checked " << files.size() << (files.size() == 1 ? " scene" : " scenes") << ", "
        << faulty << (faulty == 1 ? " fault" : " faults") << '\n';
    return faulty == 0 ? 0 : 1;
}

}  // namespace al
