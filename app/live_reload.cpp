#include "app/live_reload.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <system_error>

#include "core/scene_data.hpp"
#include "core/world.hpp"
#include "platform/sdl/sdl_renderer.hpp"

namespace al {
namespace {

namespace fs = std::filesystem;

// The scene index of a file named as SceneLibrary::fileName names it, else nothing.
std::optional<int> sceneIndexOf(const std::string& fileName) {
    constexpr std::string_view prefix = "scene", suffix = ".json";
    if (!fileName.starts_with(prefix) || !fileName.ends_with(suffix)) return std::nullopt;
    const char* first = fileName.data() + prefix.size();
    const char* last = fileName.data() + fileName.size() - suffix.size();
    int index = -1;
    const auto [end, ec] = std::from_chars(first, last, index);
    if (ec != std::errc{} || end != last || SceneLibrary::fileName(index) != fileName)
        return std::nullopt;
    return index;
}

// Adds the stamps of the regular files in `dir` whose names end in `extension`. A folder that
// cannot be read, or a file gone between listing and stamping, is skipped: the next look
// sees it as it is then.
template <class Stamps>
void addStamps(const fs::path& dir, std::string_view extension, Stamps& out) {
    if (dir.empty()) return;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != extension || !it->is_regular_file(ec)) continue;
        const fs::file_time_type written = fs::last_write_time(p, ec);
        if (ec) continue;
        const std::uintmax_t size = fs::file_size(p, ec);
        if (ec) continue;
        out[p] = {written, size};
    }
}

}  // namespace

LiveReload::LiveReload(SceneLibrary& scenes, SdlFrameRenderer* renderer,
                       LiveReloadSettings settings)
    : scenes_(scenes),
      renderer_(renderer),
      settings_(std::move(settings)),
      stamps_(look()),
      lastLook_(std::chrono::steady_clock::now()) {}

LiveReload::Stamps LiveReload::look() const {
    Stamps now;
    addStamps(scenes_.folder(), ".json", now);
    addStamps(settings_.spritesDir, ".svg", now);
    return now;
}

void LiveReload::poll(World& world, std::chrono::steady_clock::time_point now) {
    if (std::chrono::duration<double>(now - lastLook_).count() < settings_.periodSeconds) return;
    lastLook_ = now;
    scan(world);
}

void LiveReload::scan(World& world) {
    Stamps now = look();
    for (const auto& [file, stamp] : now) {
        auto was = stamps_.find(file);
        if (was != stamps_.end() && was->second == stamp) continue;
        if (file.extension() == ".svg") {
            if (renderer_ != nullptr) renderer_->forgetPicture(file.stem().string());
        } else {
            sceneChanged(world, file);
        }
    }
    stamps_ = std::move(now);
}

void LiveReload::sceneChanged(World& world, const fs::path& file) {
    const std::optional<int> index = sceneIndexOf(file.filename().string());
    if (!index) return;  // not a scene the game would read
    std::string error;
    if (!scenes_.reload(*index, error)) {
        world.logError(error);
        return;
    }
    if (*index == world.currentSceneIndex()) world.loadScene(*index);
}

}  // namespace al
