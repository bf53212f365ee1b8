#include "app/settings.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace al {

SettingsResult loadSettings(const std::string& path, bool required) {
    SettingsResult r;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (required) r.error = path + ": cannot be read; using the default settings";
        return r;
    }
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        if (auto at = what.find("parse error"); at != std::string::npos) what = what.substr(at);
        r.error = path + ": not valid JSON: " + what + "; using the default settings";
        return r;
    }
    if (!j.is_object()) {
        r.error = path + ": /: expected an object; using the default settings";
        return r;
    }
    Settings s;
    // Keys of later features are left alone here; the fields read must have their type.
    if (auto it = j.find("storePageUrl"); it != j.end()) {
        if (!it->is_string()) {
            r.error = path + ": /storePageUrl: expected a string; using the default settings";
            return r;
        }
        s.storePageUrl = it->get<std::string>();
    }
    r.settings = std::move(s);
    return r;
}

}  // namespace al
