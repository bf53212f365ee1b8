// The names each scene behaviour declares (Behaviour::sceneNames) against the names it touches
// as the line plays: the autoplay through the whole line, alone and with the monkey on top
// (which presses what the autoplay leaves alone: rate behind the gate, the sound button, the
// controls before they light). A name touched and not declared is a declaration that has
// drifted from its code, and --validate would miss a scene file without it.
#include "core/scene_names.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/autoplay.hpp"
#include "app/behaviour_table.hpp"
#include "app/monkey.hpp"
#include "app/pause_causes.hpp"
#include "core/pause.hpp"
#include "game/scene_table.hpp"
#include "support/game_stage.hpp"

namespace al {
namespace {

// The controller of a scene in the line, by index.
std::string_view controllerOf(int scene) {
    for (const SceneEntry& e : kSceneLine)
        if (e.index == scene) return e.controller;
    return {};
}

// What each behaviour type touched, and the scene it was touched in.
struct Touch {
    std::string type;
    NameUse use;
    std::string name;
    std::string handler;
    int scene;
    auto key() const { return std::tie(type, use, name, handler, scene); }
    bool operator<(const Touch& o) const { return key() < o.key(); }
};

class Recorder final : public NameWatch {
   public:
    explicit Recorder(const World& w) : world_(w) {}
    void touched(const Behaviour& by, NameUse use, std::string_view name,
                 std::string_view handler) override {
        // A button on the behaviour's own object is bound wherever the behaviour is placed.
        if (use == NameUse::press && name == by.object().name) return;
        touches.insert({std::string(by.typeName()), use, std::string(name), std::string(handler),
                        world_.currentSceneIndex()});
    }
    std::set<Touch> touches;

   private:
    const World& world_;
};

std::vector<int> lineScenes() {
    std::vector<int> out;
    for (const SceneEntry& e : kSceneLine) out.push_back(e.index);
    return out;
}

std::set<Touch> playTheLine(std::uint64_t seed, bool monkey) {
    test::GameStage stage(lineScenes(), {});
    std::ostringstream log;
    Autoplay child(AutoplaySettings{.seed = seed, .loops = 2}, &log);
    child.addFinder(makeButtonFinder());
    child.addFinder(makeDragFinder(seed));
    std::optional<Monkey> banging;
    if (monkey) banging.emplace(MonkeySettings{.seed = seed, .actionsPerSecond = 6});
    World& w = stage.make();
    Recorder recorder(w);
    w.watchNames(&recorder);
    w.onSceneLoaded = [&](int index) { child.sceneLoaded(w, index); };
    w.onLoadRefused = [&](int index, const std::string& e) { child.loadRefused(w, index, e); };
    w.launch(0);
    PauseControl pause(w, kPauseAd);
    while (!child.done() && w.time() < 4000) {
        const double next = pause.runSeconds() + test::TestWorld::kDt;
        if (banging) banging->beforeFrame(w, pause, next);
        if (!pause.paused()) child.beforeFrame(w, w.time() + test::TestWorld::kDt);
        pause.step(test::TestWorld::kDt);
    }
    EXPECT_EQ(child.exitCode(), 0) << child.outcome() << "\n" << log.str();
    w.watchNames(nullptr);
    w.onSceneLoaded = nullptr;
    w.onLoadRefused = nullptr;
    return recorder.touches;
}

const char* useName(NameUse use) {
    switch (use) {
        case NameUse::object:
            return "object";
        case NameUse::sound:
            return "sound";
        case NameUse::press:
            return "press";
    }
    return "?";
}

// A behaviour's touches are held to its own declaration; the drag behaviour's to its scene's
// controller's, which attaches it and declares what it touches (drag/drag_rules.hpp).
TEST(SceneNames, EveryNameTouchedAsTheLinePlaysIsDeclared) {
    BehaviourRegistry registry;
    addGameBehaviours(registry);
    std::map<std::string, SceneNames, std::less<>> declared;
    auto declarationOf = [&](std::string_view type) -> const SceneNames& {
        auto it = declared.find(type);
        if (it == declared.end()) {
            const BehaviourType* t = registry.find(type);
            SceneNames names;
            if (t != nullptr) t->make()->sceneNames(names);
            it = declared.emplace(std::string(type), std::move(names)).first;
        }
        return it->second;
    };
    std::set<std::string> types;
    for (const auto& [seed, monkey] :
         {std::pair{3, false}, std::pair{5, true}, std::pair{8, true}}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + (monkey ? " with the monkey" : ""));
        const std::set<Touch> touches = playTheLine(static_cast<std::uint64_t>(seed), monkey);
        EXPECT_FALSE(touches.empty());
        for (const Touch& t : touches) {
            const std::string_view holder = t.type == "Drag" ? controllerOf(t.scene) : t.type;
            types.insert(std::string(holder));
            EXPECT_TRUE(declarationOf(holder).declares(t.use, t.name, t.handler))
                << holder << " touches " << useName(t.use) << " \"" << t.name << "\""
                << (t.handler.empty() ? "" : " (" + t.handler + ")") << " in scene " << t.scene
                << " and does not declare it";
        }
    }
    // Every controller of the line was held to its declaration.
    for (const SceneEntry& e : kSceneLine)
        EXPECT_TRUE(types.count(std::string(e.controller))) << e.controller << " touched nothing";
}

}  // namespace
}  // namespace al
