/*
 * Prints, for each scene file of an assets folder, the controls a child can press or drag and
 * their sizes in pixels. Each scene is parsed, its solid colliders are measured with the scale of
 * their parents applied, and the smallest one that a finger has to hit is named last.
 */
#include "app/list_controls.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/validate.hpp"
#include "core/scene_data.hpp"
#include "drag/drag_rules.hpp"
#include "platform/file_limits.hpp"
#include "platform/screen_map.hpp"

namespace al {
namespace {

std::string area(const Control& c) {
    return std::to_string(std::lround(c.widthPixels)) + " x " +
           std::to_string(std::lround(c.heightPixels)) + " px";
}

}  // namespace

std::vector<Control> controlsOf(const SceneData& scene) {
    // One scale per object, in the order of `scene.objects`, so the same index serves both.
    const std::vector<Vec2> scales = chainScales(scene);
    std::vector<Control> out;
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const ObjectData& o = scene.objects[i];
        // Triggers are left out, as are objects without a collider.
        if (!o.collider || o.collider->isTrigger) continue;
        const Vec2 s = scales[i];
        out.push_back({o.name, o.button ? o.button->handler : std::string(),
                       o.collider->size.x * s.x * kPixelsPerUnit,
                       o.collider->size.y * s.y * kPixelsPerUnit});
    }
    return out;
}

// Colliders with neither a handler nor a drag rule are still listed, but do not count for the
// smallest target.
bool touchedByChild(int sceneIndex, const Control& c) {
    return !c.handler.empty() || dragRuleFor(sceneIndex, c.name) != nullptr;
}

int listControls(const std::filesystem::path& folder, const BehaviourRegistry& registry,
                 std::ostream& out) {
    if (std::string fault = assetsFolderFault(folder); !fault.empty()) {
        out << fault << "\n";
        return 1;
    }
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "scenes", ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the output the same between runs. It goes by
    // text, so scene10 comes before scene2.
    std::sort(files.begin(), files.end());
    int code = 0;
    for (const auto& f : files) {
        std::string text;
        const std::string name = f.filename().string();
        SceneResult r;
        if (std::string why = readFileFault(f, kMaxSceneFileBytes, kSceneFileKind, text);
            !why.empty())
            r.error = name + ": " + why;
        else
            r = parseScene(text, name, registry);
        // A faulty scene makes the exit code 1, but the rest are still listed.
        if (!r.data) {
            out << r.error << "\n\n";
            code = 1;
            continue;
        }
        std::string press, other;
        const std::vector<Control> controls = controlsOf(*r.data);
        for (const Control& c : controls) {
            if (!c.handler.empty())
                press += "    press " + c.name + "    (" + c.handler + ")    " + area(c) + "\n";
            else
                other += " " + c.name + " (" + area(c) + ")";
        }
        out << name << "\n" << (press.empty() ? "    nothing to press\n" : press);
        if (!other.empty()) out << "    dragged or dropped on:" << other << "\n";
        int index = -1;
        // A name that does not fit leaves -1 as the index for the drag rule lookup.
        std::sscanf(name.c_str(), "scene%d.json", &index);
        // The shorter side decides how hard a control is to hit: 200 x 60 counts as 60. On a tie
        // the first in scene order stays.
        auto side = [](const Control& c) { return std::min(c.widthPixels, c.heightPixels); };
        const Control* smallest = nullptr;
        for (const Control& c : controls)
            if (touchedByChild(index, c) && (smallest == nullptr || side(c) < side(*smallest)))
                smallest = &c;
        if (smallest != nullptr)
            out << "    smallest target: " << smallest->name << ", " << area(*smallest) << "\n";
        out << "\n";
    }
    return code;
}

}  // namespace al
