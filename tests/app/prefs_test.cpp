// The preferences file: what it reads, the faults it refuses with one message and the
// defaults, and a save that reads back.
#include "app/prefs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace al {
namespace {

namespace fs = std::filesystem;

TEST(Prefs, ReadsWhatItKnowsAndRefusesFaultsWithTheDefaults) {
    struct Case {
        const char* text;
        bool muted;
        const char* error;  // the start of the message; "" when read
    } cases[] = {
        {R"({"muted": true})", true, ""},
        {R"({"muted": false})", false, ""},
        {R"({})", false, ""},
        {R"({"muted": true, "later": [1, 2]})", true, ""},
        {R"({"muted": "yes"})", false, "p.json: /muted: expected true or false"},
        {R"([true])", false, "p.json: /: expected an object"},
        {R"({"muted": tru)", false, "p.json: /: not valid JSON"},
        {"", false, "p.json: /: not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PrefsResult r = parsePrefs(c.text, "p.json");
        EXPECT_EQ(r.prefs.muted, c.muted);
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
        if (*c.error != '\0')
            EXPECT_NE(r.error.find("using the default preferences"), std::string::npos);
        else
            EXPECT_EQ(r.error, "");
    }
}

TEST(Prefs, SaveReadsBackAndAFirstRunHasNoFile) {
    const fs::path dir =
        fs::temp_directory_path() /
        ("al_prefs_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    const PrefsResult first = loadPrefs(dir / "not-yet");
    EXPECT_EQ(first.error, "");
    EXPECT_FALSE(first.prefs.muted);

    std::string error;
    for (bool muted : {true, false, true}) {
        ASSERT_TRUE(savePrefs(dir / "made", {.muted = muted}, error)) << error;
        const PrefsResult again = loadPrefs(dir / "made");
        EXPECT_EQ(again.error, "");
        EXPECT_EQ(again.prefs.muted, muted);
    }
    EXPECT_FALSE(fs::exists(dir / "made" / (std::string(kPrefsFile) + ".new")));

    // A folder that is a file cannot take it: one message naming the file.
    std::ofstream(dir / "plain") << "x";
    EXPECT_FALSE(savePrefs(dir / "plain", {.muted = true}, error));
    EXPECT_NE(error.find((dir / "plain" / kPrefsFile).string()), std::string::npos) << error;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace al
