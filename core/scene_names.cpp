/*
 * Gathers declared names into one flat list: every declaring method goes through add(), which
 * drops exact repeats, and declares() scans that list for a match.
 */
#include "core/scene_names.hpp"

#include <algorithm>

namespace al {

void SceneNames::objects(std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) add(NameUse::object, n);
}

// With `last` below `first` nothing is added; ("bulb", 1, 3) adds bulb1, bulb2 and bulb3.
void SceneNames::numbered(std::string_view stem, int first, int last) {
    for (int k = first; k <= last; ++k) add(NameUse::object, std::string(stem) + std::to_string(k));
}

void SceneNames::sounds(std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) add(NameUse::sound, n);
}

void SceneNames::press(std::string_view object, std::string_view handler) {
    add(NameUse::press, object, handler);
}

bool SceneNames::declares(NameUse use, std::string_view name, std::string_view handler) const {
    return std::any_of(list_.begin(), list_.end(), [&](const DeclaredName& d) {
        if (d.name != name) return false;
        switch (use) {
            case NameUse::object:
                return true;
            case NameUse::sound:
                return d.use == NameUse::sound;
            case NameUse::press:
                // A different handler only fails this entry and the scan goes on, so one button
                // can be declared for several handlers.
                return d.use == NameUse::press && d.handler == handler;
        }
        return false;
    });
}

void SceneNames::add(NameUse use, std::string_view name, std::string_view handler) {
    // All three parts must match to count as a repeat, so "lever" can stand as object, as sound
    // and once per press handler.
    const bool known = std::any_of(list_.begin(), list_.end(), [&](const DeclaredName& d) {
        return d.use == use && d.name == name && d.handler == handler;
    });
    if (!known) list_.push_back({std::string(name), use, std::string(handler)});
}

}  // namespace al
