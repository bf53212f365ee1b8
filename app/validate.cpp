#include "app/validate.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/read_file.hpp"
#include "core/scene_data.hpp"

namespace al {

int validateScenes(const std::filesystem::path& folder, const BehaviourRegistry& registry,
                   std::ostream& out) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (std::filesystem::is_directory(folder / "scenes", ec))
        for (const auto& entry : std::filesystem::directory_iterator(folder / "scenes", ec))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    int faulty = 0;
    for (const auto& f : files) {
        std::string text;
        std::string error;
        if (!readFile(f, text)) {
            error = f.filename().string() + ": cannot be read";
        } else {
            error = parseScene(text, f.filename().string(), registry).error;
        }
        if (!error.empty()) {
            out << error << '\n';
            ++faulty;
        }
    }
    out << "checked " << files.size() << (files.size() == 1 ? " scene" : " scenes") << ", "
        << faulty << (faulty == 1 ? " fault" : " faults") << '\n';
    return faulty == 0 ? 0 : 1;
}

}  // namespace al
