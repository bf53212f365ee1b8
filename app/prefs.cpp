/*
 * Reads the sound preference at the start of a run and writes it back when the switch changes, in
 * a file or in the page's storage. Both ways in end at parsePrefs and both ways out take their
 * text from formatPrefs, so the two places hold the same JSON. prefsStore picks the place once,
 * and PrefsStore sends loads and saves there. Failures to read or write come back as text, which
 * SoundPrefs logs before carrying on.
 */
#include "app/prefs.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/world.hpp"
#include "platform/file_limits.hpp"
#include "platform/sdl/sdl_paths.hpp"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace al {
namespace {

constexpr const char* kPrefsKind = "a preferences file";

#if defined(__EMSCRIPTEN__)
// The page's storage. Local storage may be refused (storage turned off, a full quota): then
// the length is -2 and a write 0, and the game plays on with what it has. The bodies are
// JavaScript.
// clang-format off
EM_JS(int, al_page_prefs_length, (), {
    try {
        const text = localStorage.getItem("assemblyline/prefs.json");
        return text === null ? -1 : lengthBytesUTF8(text);
    } catch (e) {
        return -2;
    }
});
EM_JS(void, al_page_prefs_read, (char* out, int size), {
    try {
        stringToUTF8(localStorage.getItem("assemblyline/prefs.json") || "", out, size);
    } catch (e) {
        stringToUTF8("", out, size);
    }
});
EM_JS(int, al_page_prefs_write, (const char* text), {
    try {
        localStorage.setItem("assemblyline/prefs.json", UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

constexpr const char* kPageStoreName = "the page's storage (assemblyline/prefs.json)";

PrefsResult loadPagePrefs() {
    const int length = al_page_prefs_length();
    if (length == -1) return {};  // a first visit
    if (length < 0) {
        PrefsResult r;
        r.error = std::string(kPageStoreName) + ": cannot be read; using the default preferences";
        return r;
    }
    // The extra byte is for the terminator that stringToUTF8 writes: a text of 20 bytes needs a
    // size of 21, or its last character would be cut off. The resize drops the terminator again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    al_page_prefs_read(text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return parsePrefs(text, kPageStoreName);
}

bool savePagePrefs(const Prefs& prefs, std::string& error) {
    if (al_page_prefs_write(formatPrefs(prefs).c_str()) != 0) return true;
    error = std::string(kPageStoreName) + ": cannot be written";
    return false;
}
#endif

}  // namespace

PrefsResult parsePrefs(const std::string& text, const std::string& file) {
    PrefsResult r;
    if (text.size() > kMaxPrefsFileBytes) {
        r.error = file + ": " + tooLargeFault(kMaxPrefsFileBytes, kPrefsKind) +
                  "; using the default preferences";
        return r;
    }
    // The false turns exceptions off: bad text yields a discarded value, which is tested first
    // below.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    // Resets the preferences before returning, so the caller gets the plain defaults with the
    // message, whatever was read before the fault.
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

std::string formatPrefs(const Prefs& prefs) {
    return nlohmann::json{{"muted", prefs.muted}}.dump(4) + '\n';
}

bool savePrefs(const std::filesystem::path& folder, const Prefs& prefs, std::string& error) {
    const std::filesystem::path file = folder / kPrefsFile;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // In the same folder, so the rename stays within one file system and can replace the old file
    // in one step.
    const std::filesystem::path fresh = folder / (std::string(kPrefsFile) + ".new");
    {
        // The inner block ends the stream's life, so the file is closed by the time it is renamed.
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        out << formatPrefs(prefs);
        if (!out) {
            error = file.string() + ": cannot be written";
            return false;
        }
    }
    std::filesystem::rename(fresh, file, ec);
    if (ec) {
        error = file.string() + ": cannot be written (" + ec.message() + ")";
        // Must come after the message is built, since remove overwrites ec.
        std::filesystem::remove(fresh, ec);
        return false;
    }
    return true;
}

PrefsResult PrefsStore::load() const {
#if defined(__EMSCRIPTEN__)
    if (folder.empty()) return loadPagePrefs();
#endif
    return loadPrefs(folder);
}

bool PrefsStore::save(const Prefs& prefs, std::string& error) const {
#if defined(__EMSCRIPTEN__)
    if (folder.empty()) return savePagePrefs(prefs, error);
#endif
    return savePrefs(folder, prefs, error);
}

std::optional<PrefsStore> prefsStore(const std::string& prefsDir, bool window, LogSink& log) {
    if (!prefsDir.empty()) return PrefsStore{prefsDir};
    if (!window) return std::nullopt;
#if defined(__EMSCRIPTEN__)
    (void)log;
    return PrefsStore{};
#else
    std::string why;
    const std::string folder = userPrefsFolder(why);
    // Without a folder the run gets no store: an empty path in PrefsStore would put the file in
    // the working directory.
    if (folder.empty()) {
        log.line(LogLevel::Error,
                 "no preferences folder (" + why + "): the sound setting is not kept");
        return std::nullopt;
    }
    return PrefsStore{folder};
#endif
}

Prefs SoundPrefs::read(const std::optional<PrefsStore>& store, LogSink& log) {
    if (!store) return {};
    PrefsResult r = store->load();
    if (!r.error.empty()) log.line(LogLevel::Error, r.error);
    return r.prefs;
}

// The members are built in the order the class declares them, and each needs the one before: the
// store is read into prefs_, whose muted starts the switch. onChange is set only afterwards, so a
// muted start does not write the preferences back. The handler holds a reference to log, which
// must outlive the switch.
SoundPrefs::SoundPrefs(World& world, std::optional<PrefsStore> store, LogSink& log)
    : world_(world),
      store_(std::move(store)),
      prefs_(read(store_, log)),
      switch_(world, prefs_.muted) {
    switch_.onChange = [this, &log](bool muted) {
        prefs_.muted = muted;
        std::string why;
        if (store_ && !store_->save(prefs_, why)) log.line(LogLevel::Error, why);
    };
    world_.provide<SoundSwitch>(&switch_);
}

SoundPrefs::~SoundPrefs() {
    // Another switch may have been provided since, so only this object's own is withdrawn; left in
    // place, it would be a pointer to a destroyed member.
    if (world_.service<SoundSwitch>() == &switch_) world_.provide<SoundSwitch>(nullptr);
}

}  // namespace al
