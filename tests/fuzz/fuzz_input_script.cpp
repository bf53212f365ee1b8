// libFuzzer target: text through the input-script parser. Any text gives actions, or no
// actions and one message naming the file and line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/input_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const al::ScriptResult r = al::parseInputScript(text, "taps.txt");
    if (!r.error.empty() && (!r.actions.empty() || !r.error.starts_with("taps.txt:")))
        __builtin_trap();
    for (const al::ScriptAction& a : r.actions)
        if (a.scene < 0 || a.at < 0 || a.duration < 0 || a.line < 1) __builtin_trap();
    return 0;
}
