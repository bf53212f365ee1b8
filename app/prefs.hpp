// The player's preferences, kept between runs in one small file, "prefs.json", in the
// preferences folder: today whether the sound is off. A missing file is a first run (the
// defaults); a faulty one gives one message naming the file and the place, and the defaults.
// The game writes the file when a preference changes. In the page (the browser build) the same
// text is kept in the site's local storage instead, under "assemblyline/prefs.json": a page's
// files are made afresh at every load. That storage is read at once, so the page's first frame
// waits for nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/sound_switch.hpp"

namespace al {

class LogSink;
class World;

struct Prefs {
    bool muted = false;  // the sound button turned music and effects off
};

struct PrefsResult {
    Prefs prefs;
    std::string error;  // empty when read, or when there was no file yet
};

inline constexpr const char* kPrefsFile = "prefs.json";

PrefsResult loadPrefs(const std::filesystem::path& folder);
// The same checks on text already read; `file` names it in the message.
PrefsResult parsePrefs(const std::string& text, const std::string& file);
// The text of the file.
std::string formatPrefs(const Prefs& prefs);
// Writes the file whole (a new file beside it, then moved over it, so an interrupted write
// leaves the old one), making the folder if needed. False with `error` naming the file.
bool savePrefs(const std::filesystem::path& folder, const Prefs& prefs, std::string& error);

// Where a run keeps the preferences: prefs.json in `folder`, or with no folder (in the page
// only) the page's storage.
struct PrefsStore {
    std::filesystem::path folder;

    PrefsResult load() const;
    bool save(const Prefs& prefs, std::string& error) const;
};

// The preferences of a run: in `prefsDir` when given, else with a window the user's own
// folder (SDL's per-user path), or in the page the page's storage. A headless run without
// `prefsDir` keeps nothing, so its runs stay alike whatever a player has set.
std::optional<PrefsStore> prefsStore(const std::string& prefsDir, bool window, LogSink& log);

// The run's sound switch, started from the preferences in `store` (none: sound on, nothing
// kept), offered to `world` and written back on every change. Faults go to `log` as error
// lines. Make it after the world's trace is set (a muted start is traced) and before launch.
class SoundPrefs {
   public:
    SoundPrefs(World& world, std::optional<PrefsStore> store, LogSink& log);
    ~SoundPrefs();  // withdraws the switch from the world
    SoundPrefs(const SoundPrefs&) = delete;
    SoundPrefs& operator=(const SoundPrefs&) = delete;

    SoundSwitch& soundSwitch() { return switch_; }

   private:
    static Prefs read(const std::optional<PrefsStore>& store, LogSink& log);

    World& world_;
    std::optional<PrefsStore> store_;
    Prefs prefs_;
    SoundSwitch switch_;
};

}  // namespace al
