// Game settings from assets/settings.json or --settings FILE. A bad file never stops the
// game: one message names the file and the field, and the defaults are used.
#pragma once

#include <string>

namespace al {

struct Settings {
    std::string storePageUrl = "https://apps.example.com/assemblyline";
};

struct SettingsResult {
    Settings settings;
    std::string error;  // empty when the file was read (or absent and not asked for)
};

// `required`: the file was named on the command line, so its absence is worth a message.
SettingsResult loadSettings(const std::string& path, bool required);

}  // namespace al
