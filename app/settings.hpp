// Game settings from assets/settings.json or --settings FILE: the store page address, the
// advertising identifiers and how the simulated ad networks behave. A bad file never stops
// the game: one message names the file and the field, and the game starts with the defaults.
#pragma once

#include <string>

#include "ads/ad_settings.hpp"

namespace al {

struct Settings {
    std::string storePageUrl = "https://apps.example.com/assemblyline";
    AdSettings ads;
};

struct SettingsResult {
    Settings settings;
    std::string error;  // empty when the file was read (or absent and not asked for)
};

// `required`: the file was named on the command line, so its absence is worth a message.
SettingsResult loadSettings(const std::string& path, bool required);
// The same checks on text already read; `file` names it in the message.
SettingsResult parseSettings(const std::string& text, const std::string& file);

}  // namespace al
