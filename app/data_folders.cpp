#include "app/data_folders.hpp"

namespace al {
namespace {

// A packaged game finds its data folders beside the executable (the folder `make package`
// makes) or, installed, in ../share/assemblyline/ from it (the Debian package: /usr/games or
// /usr/bin, and /usr/share/assemblyline, under any prefix); a built one where the build put them.
std::filesystem::path besideExecutable(const char* folder, const std::filesystem::path& built) {
#if defined(__linux__)
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path bin = exe.parent_path();
        for (const std::filesystem::path& p :
             {bin / folder, bin.parent_path() / "share" / "assemblyline" / folder})
            if (std::filesystem::is_directory(p, ec)) return p;
    }
#endif
    (void)folder;
    return built;
}

}  // namespace

std::filesystem::path defaultAssetsDir() {
    return besideExecutable("assets", AL_ASSETS_DIR);
}
std::filesystem::path defaultSoundsDir() {
    return besideExecutable("sounds", AL_SOUNDS_DIR);
}
std::filesystem::path defaultFontFile() {
    return besideExecutable("fonts", AL_FONTS_DIR) / "labels.ttf";
}

std::filesystem::path assetsDirOf(const Options& options) {
    return options.assetsDir.empty() ? defaultAssetsDir()
                                     : std::filesystem::path(options.assetsDir);
}

}  // namespace al
