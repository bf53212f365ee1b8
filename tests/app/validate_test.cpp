// --validate on doctored copies of the shipped scenes: each names what a behaviour of the scene
// declares it touches and the file no longer gives it, with the JSON path where it is missing;
// the game's reader still takes the scene (it plays, and the failure rule meets the step).
#include "app/validate.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/behaviour_table.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"
#include "support/game_stage.hpp"

namespace al {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The index of the object named `name` in scene data, as its JSON path has it.
std::string at(const Json& scene, std::string_view name) {
    // The index comes from the scene passed in. The cases pass the shipped one, so the path fits
    // the doctored file only where the doctoring edits an object in place and removes none.
    const Json& objects = scene["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i]["name"] == name) return "/objects/" + std::to_string(i);
    // A failure recorded here doesn't stop the test: the empty path returned next goes into the
    // expected text and the case carries on.
    ADD_FAILURE() << "no \"" << name << "\" in the shipped scene";
    return {};
}

// Takes out the first object of that name, which moves each later object down one index: with
// number 4 gone, "/objects/5" becomes "/objects/4".
void removeObject(Json& scene, std::string_view name) {
    Json& objects = scene["objects"];
    for (auto it = objects.begin(); it != objects.end(); ++it)
        if ((*it)["name"] == name) {
            // Erasing invalidates the iterator, so the loop must end here.
            objects.erase(it);
            return;
        }
    ADD_FAILURE() << "no \"" << name << "\" to remove";
}

// Returns a reference into the scene itself, so that erasing or assigning through it changes the
// copy about to be written. With no match the failure is recorded and the whole scene stands in,
// as a reference has to refer to something.
Json& object(Json& scene, std::string_view name) {
    for (Json& o : scene["objects"])
        if (o["name"] == name) return o;
    ADD_FAILURE() << "no \"" << name << "\"";
    return scene;
}

TEST(Validate, NamesWhatTheScenesBehavioursTouchAndADoctoredSceneLacks) {
    struct Case {
        std::string what;
        int scene;
        std::function<void(Json&)> doctor;
        // The fault lines, given the shipped scene (for the JSON paths of the objects).
        std::function<std::vector<std::string>(const Json&)> faults;
    };
    // The order of the lines within a case counts, since the whole output is compared as one
    // string.
    const std::vector<Case> cases = {
        {"an object removed", 3, [](Json& s) { removeObject(s, "hand"); },
         [](const Json&) {
             // A removed object has no index left to point at, so the path stops at the array.
             return std::vector<std::string>{
                 "/objects: no object named \"hand\" (script2 touches it)"};
         }},
        {"one of a numbered run removed", 15, [](Json& s) { removeObject(s, "board7"); },
         [](const Json&) {
             return std::vector<std::string>{
                 "/objects: no object named \"board7\" (script4_1 touches it)"};
         }},
        {"a sound object removed", 3, [](Json& s) { removeObject(s, "machineSound"); },
         [](const Json&) {
             return std::vector<std::string>{
                 "/objects: no object named \"machineSound\" (script2 plays it)"};
         }},
        {"a sound taken off its object", 3, [](Json& s) { object(s, "ding").erase("sound"); },
         [](const Json& s) {
             // Only the key goes and the object keeps its place, so its index in the shipped scene
             // is still right.
             return std::vector<std::string>{at(s, "ding") +
                                             ": \"ding\" has no sound (script2 plays it)"};
         }},
        {"a sound the drag behaviour plays removed", 7,
         [](Json& s) { removeObject(s, "incident"); },
         [](const Json&) {
             return std::vector<std::string>{
                 "/objects: no object named \"incident\" (script6 plays it)"};
         }},
        {"a handler's button removed", 3, [](Json& s) { object(s, "onLever").erase("button"); },
         [](const Json& s) {
             return std::vector<std::string>{
                 at(s, "onLever") +
                 ": \"onLever\" has no button (script2.onLeverFunction is pressed there)"};
         }},
        {"a handler bound to another method", 3,
         [](Json& s) { object(s, "onLever")["button"]["handler"] = "nextFunction"; },
         [](const Json& s) {
             // Here the button is still there with a wrong value, so the path runs on to the
             // handler; with the button erased, as in the case before, it ends at the object.
             return std::vector<std::string>{
                 at(s, "onLever") +
                 "/button/handler: \"onLever\" calls \"nextFunction\" on \"GameController\" "
                 "(script2.onLeverFunction is pressed there)"};
         }},
        {"an object two behaviours touch", 15, [](Json& s) { removeObject(s, "replay"); },
         [](const Json&) {
             // One missing object gives a line for each use: script4_1 both touches it and has a
             // handler pressed there, and circuitCollision touches it too.
             return std::vector<std::string>{
                 "/objects: no object named \"replay\" (script4_1 touches it)",
                 "/objects: no object named \"replay\" (script4_1.reload is pressed there)",
                 "/objects: no object named \"replay\" (circuitCollision touches it)"};
         }},
        {"the grown-ups' gate's question removed", 0,
         [](Json& s) { removeObject(s, "gateQuestion"); },
         [](const Json&) {
             return std::vector<std::string>{
                 "/objects: no object named \"gateQuestion\" (ParentalGate touches it)"};
         }},
    };
    BehaviourRegistry registry;
    addGameBehaviours(registry);
    // The clock's count in the name keeps one run's folder apart from another's.
    const fs::path dir =
        fs::temp_directory_path() /
        ("al_validate_test_" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir / "scenes");
    // A link spares copying the shipped pictures.
    fs::create_directory_symlink(fs::path(AL_ASSETS_DIR) / "sprites", dir / "sprites");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Json shipped = Json::parse(test::shippedScene(c.scene));
        // A deep copy: the shipped scene must stay as it was for the expected paths worked out
        // below.
        Json doctored = shipped;
        c.doctor(doctored);
        const std::string file = SceneLibrary::fileName(c.scene);
        // The last case's file may have another name, as when scene 15 follows scene 3, and would
        // make the count two scenes instead of one.
        for (const auto& entry : fs::directory_iterator(dir / "scenes")) fs::remove(entry);
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before the validator reads it.
        std::ofstream(dir / "scenes" / file) << doctored.dump(1);

        std::ostringstream out;
        // The result is 1 however many faults there are: the case with three lines expects it too.
        EXPECT_EQ(validateScenes(dir, registry, out), 1);
        std::string expected;
        const std::vector<std::string> faults = c.faults(shipped);
        for (const std::string& f : faults) expected += file + ": " + f + "\n";
        // One fault ends in "checked 1 scene, 1 fault", three in "checked 1 scene, 3 faults".
        EXPECT_EQ(out.str(), expected + "checked 1 scene, " + std::to_string(faults.size()) +
                                 (faults.size() == 1 ? " fault\n" : " faults\n"));

        // The game reads it all the same: the step that needs what is missing fails by the
        // failure rule when it runs.
        SceneLibrary scenes(dir / "scenes", registry);
        std::string error;
        EXPECT_NE(scenes.get(c.scene, error), nullptr) << error;
    }
    // Removes the sprites link itself and not the folder it points to.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace al
