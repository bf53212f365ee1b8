#include "app/prefs.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/world.hpp"
#include "platform/file_limits.hpp"
#include "platform/sdl/sdl_paths.hpp"

namespace al {
namespace {

constexpr const char* kPrefsKind = "a preferences file";

}  // namespace

PrefsResult parsePrefs(const std::string& text, const std::string& file) {
    PrefsResult r;
    if (text.size() > kMaxPrefsFileBytes) {
        r.error = file + ": " + tooLargeFault(kMaxPrefsFileBytes, kPrefsKind) +
                  "; using the default preferences";
        return r;
    }
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    auto fault = [&](const std::string& where, const std::string& what) {
        r.prefs = {};
        r.error = file + ": " + where + ": " + what + "; using the default preferences";
        return r;
    };
    if (j.is_discarded()) return fault("/", "not valid JSON");
    if (!j.is_object()) return fault("/", "expected an object");
    // Keys of later preferences (or earlier versions) are left alone.
    if (auto it = j.find("muted"); it != j.end()) {
        if (!it->is_boolean()) return fault("/muted", "expected true or false");
        r.prefs.muted = it->get<bool>();
    }
    return r;
}

PrefsResult loadPrefs(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kPrefsFile;
    std::string text;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    if (std::string why = readFileFault(file, kMaxPrefsFileBytes, kPrefsKind, text); !why.empty()) {
        PrefsResult r;
        r.error = file.string() + ": " + why + "; using the default preferences";
        return r;
    }
    return parsePrefs(text, file.string());
}

bool savePrefs(const std::filesystem::path& folder, const Prefs& prefs, std::string& error) {
    const std::filesystem::path file = folder / kPrefsFile;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path fresh = folder / (std::string(kPrefsFile) + ".new");
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        out << nlohmann::json{{"muted", prefs.muted}}.dump(4) << '\n';
        if (!out) {
            error = file.string() + ": cannot be written";
            return false;
        }
    }
    std::filesystem::rename(fresh, file, ec);
    if (ec) {
        error = file.string() + ": cannot be written (" + ec.message() + ")";
        std::filesystem::remove(fresh, ec);
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> prefsFolder(const std::string& prefsDir, bool window,
                                                 LogSink& log) {
    if (!prefsDir.empty()) return std::filesystem::path(prefsDir);
    if (!window) return std::nullopt;
    std::string why;
    const std::string folder = userPrefsFolder(why);
    if (folder.empty()) {
        log.line(LogLevel::Error,
                 "no preferences folder (" + why + "): the sound setting is not kept");
        return std::nullopt;
    }
    return std::filesystem::path(folder);
}

Prefs SoundPrefs::read(const std::optional<std::filesystem::path>& folder, LogSink& log) {
    if (!folder) return {};
    PrefsResult r = loadPrefs(*folder);
    if (!r.error.empty()) log.line(LogLevel::Error, r.error);
    return r.prefs;
}

SoundPrefs::SoundPrefs(World& world, std::optional<std::filesystem::path> folder, LogSink& log)
    : world_(world),
      folder_(std::move(folder)),
      prefs_(read(folder_, log)),
      switch_(world, prefs_.muted) {
    switch_.onChange = [this, &log](bool muted) {
        prefs_.muted = muted;
        std::string why;
        if (folder_ && !savePrefs(*folder_, prefs_, why)) log.line(LogLevel::Error, why);
    };
    world_.provide<SoundSwitch>(&switch_);
}

SoundPrefs::~SoundPrefs() {
    if (world_.service<SoundSwitch>() == &switch_) world_.provide<SoundSwitch>(nullptr);
}

}  // namespace al
