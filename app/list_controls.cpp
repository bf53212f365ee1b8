#include "app/list_controls.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/read_file.hpp"
#include "core/scene_data.hpp"

namespace al {

int listControls(const std::filesystem::path& folder, const BehaviourRegistry& registry,
                 std::ostream& out) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "scenes", ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    int code = 0;
    for (const auto& f : files) {
        std::string text;
        const std::string name = f.filename().string();
        SceneResult r;
        if (!readFile(f, text)) r.error = name + ": cannot be read";
        else r = parseScene(text, name, registry);
        if (!r.data) {
            out << r.error << "\n\n";
            code = 1;
            continue;
        }
        std::string press, other;
        for (const ObjectData& o : r.data->objects) {
            if (!o.collider) continue;
            if (o.button)
                press += "    press " + o.name + "    (" + o.button->handler + ")\n";
            else
                other += " " + o.name;
        }
        out << name << "\n" << (press.empty() ? "    nothing to press\n" : press);
        if (!other.empty()) out << "    dragged or dropped on:" << other << "\n";
        out << "\n";
    }
    return code;
}

}  // namespace al
