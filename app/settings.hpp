// Game settings from assets/settings.json or --settings FILE: the store page address and its
// gate, the advertising identifiers and audience, and how the simulated ad networks behave. A
// bad file never stops the game: one message names the file and the field, and the game starts
// with the defaults.
#pragma once

#include <string>

#include "ads/ad_settings.hpp"

namespace al {

struct Settings {
    std::string storePageUrl = "https://apps.example.com/assemblyline";
    // The store page (and any other way out) opens only through the grown-ups' gate; false
    // opens it at once, on the press of rate.
    bool parentalGate = true;
    AdSettings ads;  // "childDirected" is read into ads.childDirected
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
