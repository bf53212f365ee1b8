// libFuzzer target: settings text through the settings reader. Any text gives the settings,
// or one message naming the file and the defaults.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const al::SettingsResult r = al::parseSettings(text, "settings.json");
    if (!r.error.empty() && (!r.error.starts_with("settings.json: ") ||
                             !r.error.ends_with("; using the default settings")))
        __builtin_trap();
    return 0;
}
