/*
 * Turns the text of a settings file into a Settings value, or into one message with the file, the
 * JSON path and the fault. loadSettings reads the bytes under a size cap and hands them to
 * parseSettings, which checks the raw text, parses it and lets read() walk the tree. The small
 * readers test a value first, assign it after, and throw Fault when it will not do; parseSettings
 * catches that. One fault drops the values read before it too, so a caller gets either the whole
 * file or plain defaults.
 */
#include "app/settings.hpp"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "core/json_text.hpp"
#include "platform/file_limits.hpp"

namespace al {
namespace {

using nlohmann::json;

// A fault in the file: the JSON path of the value and what is wrong with it.
struct Fault {
    // `path` grows key by key on the way down, for instance /secondaryNetwork/placements/1.
    std::string path, what;
};

// The limit counts bytes, not characters, and a text of exactly kMaxSettingsTextBytes passes. An
// empty text passes as well; a caller that cannot take one tests for it.
void string(const json& j, const std::string& path, std::string& out) {
    if (!j.is_string()) throw Fault{path, "expected a string"};
    const std::string& text = j.get_ref<const std::string&>();
    if (text.size() > kMaxSettingsTextBytes)
        throw Fault{path, "a text of " + std::to_string(text.size()) + " bytes, more than the " +
                              std::to_string(kMaxSettingsTextBytes) + " a setting may have"};
    out = text;
}

// Only the JSON literals pass: 0, 1 and "true" are refused.
void boolean(const json& j, const std::string& path, bool& out) {
    if (!j.is_boolean()) throw Fault{path, "expected true or false"};
    out = j.get<bool>();
}

// A finite number within [lo, hi]; `what` words the range for the message.
void number(const json& j, const std::string& path, double& out, double lo, double hi,
            const char* what) {
    // The type test has to come first: get<double>() on a string throws json's own exception, and
    // the message would lose the path.
    if (!j.is_number() || !std::isfinite(j.get<double>()))
        throw Fault{path, std::string("expected ") + what};
    const double v = j.get<double>();
    // Both ends belong to the range. With `hi` at kInf the upper test never fires, since v is
    // finite here.
    if (v < lo || v > hi) throw Fault{path, std::string("expected ") + what};
    out = v;
}

// An absent key is no fault: `read` is not called and the field keeps its default. A key set to
// null is present, so it reaches `read` and fails the type test there. `j` must already be known
// to be an object, because find() on any other type reports the key as absent.
template <class Read>
void each(const json& j, const std::string& path, const char* key, Read&& read) {
    if (auto it = j.find(key); it != j.end()) read(*it, path + "/" + key);
}

// Catches a misspelt key, which each() would pass over in silence. It goes before the each() calls
// on the same value, as it also proves that `j` is an object.
void onlyKeys(const json& j, const std::string& path, const std::set<std::string>& allowed) {
    if (!j.is_object()) throw Fault{path, "expected an object"};
    for (const auto& [key, value] : j.items())
        if (!allowed.contains(key)) throw Fault{path + "/" + key, "unknown key \"" + key + "\""};
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Reads the keys both networks share. The caller has run onlyKeys on `j` before.
void readNetwork(const json& j, const std::string& path, SimulatedNetworkSettings& n) {
    each(j, path, "seed", [&](const json& v, const std::string& p) {
        // The unsigned test lets through seeds up to 2^64 - 1, which long long could not hold. -1
        // fails both tests, and so does 1.0, which the parser keeps as a floating-point number.
        if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<long long>() >= 0))
            throw Fault{p, "expected a whole number of 0 or more"};
        n.seed = v.get<std::uint64_t>();
    });
    each(j, path, "latencySeconds", [&](const json& v, const std::string& p) {
        number(v, p, n.latencySeconds, 0, kInf, "a number of seconds, 0 or more");
    });
    each(j, path, "fillRate", [&](const json& v, const std::string& p) {
        number(v, p, n.fillRate, 0, 1, "a number from 0 to 1");
    });
    each(j, path, "failureMessage",
         [&](const json& v, const std::string& p) { string(v, p, n.failureMessage); });
    // number() includes its ends, so 1e-3 as the lowest value is what keeps zero out.
    each(j, path, "autoCloseSeconds", [&](const json& v, const std::string& p) {
        number(v, p, n.autoCloseSeconds, 1e-3, kInf, "a number of seconds above 0");
    });
    each(j, path, "adSeconds", [&](const json& v, const std::string& p) {
        number(v, p, n.adSeconds, 0, kInf, "a number of seconds, 0 or more");
    });
    each(j, path, "pausesGame",
         [&](const json& v, const std::string& p) { boolean(v, p, n.pausesGame); });
}

void readPrimary(const json& j, const std::string& path, PrimaryNetworkSettings& s) {
    // This list repeats the keys of readNetwork. A key added there must be added here and in
    // readSecondary, or it is refused as unknown before its reader runs.
    onlyKeys(j, path,
             {"seed", "latencySeconds", "fillRate", "failureMessage", "autoCloseSeconds",
              "adSeconds", "pausesGame", "rewardType", "rewardAmount", "nativeImages"});
    readNetwork(j, path, s.network);
    each(j, path, "rewardType",
         [&](const json& v, const std::string& p) { string(v, p, s.rewardType); });
    each(j, path, "rewardAmount", [&](const json& v, const std::string& p) {
        number(v, p, s.rewardAmount, 0, kInf, "a number, 0 or more");
    });
    each(j, path, "nativeImages", [&](const json& v, const std::string& p) {
        // Tested as long long before the narrowing to int. An unsigned value too big for long long
        // turns negative in the conversion and fails the first range test.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 8)
            throw Fault{p, "expected a whole number from 0 to 8"};
        s.nativeImages = v.get<int>();
    });
}

void readSecondary(const json& j, const std::string& path, SecondaryNetworkSettings& s) {
    onlyKeys(j, path,
             {"seed", "latencySeconds", "fillRate", "failureMessage", "autoCloseSeconds",
              "adSeconds", "pausesGame", "placements", "retrySeconds"});
    readNetwork(j, path, s.network);
    // A list in the file replaces the default placements, it does not add to them, and keeps the
    // file's order.
    each(j, path, "placements", [&](const json& v, const std::string& p) {
        if (!v.is_array() || v.empty())
            throw Fault{p, "expected a non-empty array of placement ids"};
        // Each placement asks for its own ads and, without fill, asks again and again.
        if (v.size() > kMaxPlacements)
            throw Fault{p, std::to_string(v.size()) + " placements, more than the " +
                               std::to_string(kMaxPlacements) + " allowed"};
        // Gathered aside and moved over at the end, so s.placements never holds a half-checked
        // list.
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::string at = p + "/" + std::to_string(i);
            std::string id;
            string(v[i], at, id);
            if (id.empty()) throw Fault{at, "a placement id cannot be empty"};
            // A plain search will do because the count was capped above. The fault points at the
            // later of the two: ["a", "b", "a"] is reported at /secondaryNetwork/placements/2.
            for (const std::string& seen : ids)
                if (seen == id) throw Fault{at, "placement \"" + id + "\" is listed twice"};
            ids.push_back(std::move(id));
        }
        s.placements = std::move(ids);
    });
    each(j, path, "retrySeconds", [&](const json& v, const std::string& p) {
        number(v, p, s.retrySeconds, 1e-3, kInf, "a number of seconds above 0");
    });
}

// Throws at the first fault in the order of the calls below, not in the order of the file, so a
// file with several faults shows them one run at a time.
Settings read(const json& j) {
    if (!j.is_object()) throw Fault{"/", "expected an object"};
    Settings s;
    AdIds& ids = s.ads.ids;
    // Top-level keys of later features are left alone; the ones read must have their type.
    each(j, "", "storePageUrl",
         [&](const json& v, const std::string& p) { string(v, p, s.storePageUrl); });
    each(j, "", "parentalGate",
         [&](const json& v, const std::string& p) { boolean(v, p, s.parentalGate); });
    each(j, "", "childDirected",
         [&](const json& v, const std::string& p) { boolean(v, p, s.ads.childDirected); });
    each(j, "", "BannerId",
         [&](const json& v, const std::string& p) { string(v, p, ids.BannerId); });
    // Keys must match to the letter, capitals included. Any other spelling counts as an unread
    // top-level key and leaves the default without a message.
    each(j, "", "InterstitiaId",
         [&](const json& v, const std::string& p) { string(v, p, ids.InterstitiaId); });
    each(j, "", "RewardedId",
         [&](const json& v, const std::string& p) { string(v, p, ids.RewardedId); });
    each(j, "", "RewardedInterstitialId",
         [&](const json& v, const std::string& p) { string(v, p, ids.RewardedInterstitialId); });
    each(j, "", "TestingDeviceId",
         [&](const json& v, const std::string& p) { string(v, p, ids.TestingDeviceId); });
    each(j, "", "SecondaryGameId",
         [&](const json& v, const std::string& p) { string(v, p, ids.SecondaryGameId); });
    each(j, "", "SecondaryRewardedId",
         [&](const json& v, const std::string& p) { string(v, p, ids.SecondaryRewardedId); });
    each(j, "", "SecondaryTestMode",
         [&](const json& v, const std::string& p) { boolean(v, p, ids.SecondaryTestMode); });
    each(j, "", "AppId", [&](const json& v, const std::string& p) { string(v, p, ids.AppId); });
    each(j, "", "NativeAdId",
         [&](const json& v, const std::string& p) { string(v, p, ids.NativeAdId); });
    // Inside the two network objects an unknown key is a fault, unlike at the top level:
    // {"primaryNetwork": {"x": 1}} is refused at /primaryNetwork/x.
    each(j, "", "primaryNetwork",
         [&](const json& v, const std::string& p) { readPrimary(v, p, s.ads.primaryNetwork); });
    each(j, "", "secondaryNetwork",
         [&](const json& v, const std::string& p) { readSecondary(v, p, s.ads.secondaryNetwork); });
    return s;
}

}  // namespace

SettingsResult parseSettings(const std::string& text, const std::string& file) {
    SettingsResult r;
    if (auto fault = jsonTextFault(text)) {
        r.error = file + ": " + fault->path + ": " + fault->what + "; using the default settings";
        return r;
    }
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        std::string what = e.what();
        // The library puts a bracketed tag before its text; the cut drops it. A message without
        // "parse error" in it, such as one for a number out of range, stays whole.
        if (auto at = what.find("parse error"); at != std::string::npos) what = what.substr(at);
        r.error = file + ": not valid JSON: " + what + "; using the default settings";
        return r;
    }
    try {
        r.settings = read(j);  // on a throw r.settings keeps every default
    } catch (const Fault& f) {
        r.error = file + ": " + f.path + ": " + f.what + "; using the default settings";
    } catch (const json::exception& e) {
        // Catches a conversion the library itself refuses; it brings no path of ours, so the
        // message has only the file and the library's words.
        r.error = file + ": " + e.what() + "; using the default settings";
    }
    return r;
}

SettingsResult loadSettings(const std::string& path, bool required) {
    std::string text;
    switch (readFileUpTo(path, kMaxSettingsFileBytes, text)) {
        case FileRead::Read:
            return parseSettings(text, path);
        case FileRead::TooLarge: {
            SettingsResult r;
            r.error = path + ": " + tooLargeFault(kMaxSettingsFileBytes, "a settings file") +
                      "; using the default settings";
            return r;
        }
        case FileRead::CannotRead:
            break;
    }
    SettingsResult r;
    // Without `required` the error stays empty, and the caller cannot tell this from a file that
    // was read.
    if (required) r.error = path + ": cannot be read; using the default settings";
    return r;
}

}  // namespace al
