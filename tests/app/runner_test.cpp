// The runner: scene validation of an assets folder, and a faulty input script refused before
// anything runs.
#include "app/runner.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/validate.hpp"
#include "core/registry.hpp"

namespace al {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed afterwards.
class RunnerTest : public ::testing::Test {
   protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("al_runner_test_" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const fs::path& relative, std::string_view text) {
        const fs::path p = dir / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    fs::path dir;
    BehaviourRegistry registry;
};

constexpr std::string_view kGood = R"({"objects": [{"name": "a", "position": [1, 2, 0]}]})";
constexpr std::string_view kBad = R"({"objects": [{"name": "a", "positon": [1, 2, 0]}]})";

TEST_F(RunnerTest, ValidateWithNoScenes) {
    for (bool withFolder : {false, true}) {
        SCOPED_TRACE(withFolder ? "empty scenes folder" : "no scenes folder");
        if (withFolder) fs::create_directories(dir / "scenes");
        std::ostringstream out;
        EXPECT_EQ(validateScenes(dir, registry, out), 0);
        EXPECT_EQ(out.str(), "checked 0 scenes, 0 faults\n");
    }
}

TEST_F(RunnerTest, ValidatePrintsEachFaultAndTheSummary) {
    write("scenes/scene00.json", kGood);
    write("scenes/scene01.json", kBad);
    write("scenes/notes.txt", "not a scene");
    std::ostringstream out;
    EXPECT_EQ(validateScenes(dir, registry, out), 1);
    EXPECT_EQ(out.str(),
              "scene01.json: /objects/0/positon: unknown key \"positon\"\n"
              "checked 2 scenes, 1 fault\n");

    write("scenes/scene01.json", kGood);
    std::ostringstream mended;
    EXPECT_EQ(validateScenes(dir, registry, mended), 0);
    EXPECT_EQ(mended.str(), "checked 2 scenes, 0 faults\n");
}

TEST_F(RunnerTest, ValidateOptionChecksTheAssetsFolder) {
    write("scenes/scene00.json", kBad);
    Options o;
    o.validate = true;
    o.assetsDir = dir.string();
    std::ostringstream out, err;
    EXPECT_EQ(runGame(o, out, err), 1);
    EXPECT_EQ(out.str(),
              "scene00.json: /objects/0/positon: unknown key \"positon\"\n"
              "checked 1 scene, 1 fault\n");
}

TEST_F(RunnerTest, FaultyInputScriptStopsTheRunBeforeItStarts) {
    const fs::path script = write("taps.txt", "scene 0\n0.5 press btn\n# then\n2 jump btn\n");
    struct Case {
        std::string file;
        std::string error;
    } cases[] = {
        {script.string(),
         script.string() + ":4: unknown action \"jump\" (press, drag, down, move, up)\n"},
        {(dir / "absent.txt").string(), (dir / "absent.txt").string() + ": cannot be read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Options o;
        o.headless = true;
        o.inputFile = c.file;
        o.assetsDir = dir.string();
        o.maxTimeSeconds = 0.5;  // should the script be taken, the run still ends
        std::ostringstream out, err;
        EXPECT_EQ(runGame(o, out, err), 2);
        EXPECT_EQ(err.str(), c.error);
        EXPECT_EQ(out.str(), "");  // nothing ran
    }
}

}  // namespace
}  // namespace al
