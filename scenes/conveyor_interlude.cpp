#include "scenes/conveyor_interlude.hpp"

#include <string>

#include "ads/scene_ads.hpp"
#include "core/world.hpp"
#include "game/game_manager.hpp"

namespace al {
namespace {

std::string dot(int k) {
    return "dot" + std::to_string(k);
}

}  // namespace

void script1_1::start() {
    ads(*this).ShowInterstitialAd();
    clearDots();
    startRoutine<&script1_1::main>();
    ads(*this).DestroyBannerAd();
}

void script1_1::light(int k) {
    obj(dot(k)).tint(Color{1, 1, 1, 1});
}

void script1_1::clearDots() {
    for (int k = 1; k <= 3; ++k) obj(dot(k)).tint(Color{0, 0, 0, 0});
}

StepRoutine script1_1::main() {
    co_await wait(0.3);

    int k = 1;
    light(k);
    co_await wait(0.5);

    // Two cycles that end by starting the next one: dots 2 and 3, then all clear and dot 1.
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (;;) {
            k = k + 1;
            if (k < 4) {
                light(k);
                co_await wait(0.5);
                continue;
            }
            clearDots();
            k = 1;
            light(k);
            co_await wait(0.5);
            break;
        }
    }

    // The last cycle ends the interlude, with all three dots still lit.
    for (k = k + 1; k < 4; k = k + 1) {
        light(k);
        co_await wait(0.5);
    }
    GameManager& game = GameManager::Instance(world());
    game.adCount = game.adCount + 1;
    if (game.adCount == 1)
        loadScene(3);
    else if (game.adCount == 2)
        loadScene(12);
}

MethodTable script1_1::methods() const {
    static const Method table[] = {AL_METHOD(script1_1, main)};
    return table;
}

void script1_1::sceneNames(SceneNames& names) const {
    names.numbered("dot", 1, 3);
}

}  // namespace al
