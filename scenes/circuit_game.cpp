#include "scenes/circuit_game.hpp"

#include <string>

#include "ads/scene_ads.hpp"

namespace al {
namespace {

constexpr std::array<std::string_view, 7> kRollers{"wheel1", "wheel2", "wheel3", "wheel4",
                                                   "wheel5", "wheel6", "wheel7"};
// Hides the hand but keeps its colour: the tint the press window closes with.
constexpr Color kHandGone{1, 1, 1, 0};
// The names of the ends `boards` awaits (see the header).
constexpr std::string_view kArrival = "Effect";
constexpr std::string_view kHeadDown = "pressEffect";

std::string numbered(std::string_view stem, int n) {
    return std::string(stem) + std::to_string(n);
}

}  // namespace

// In this order; a missing object stops the set-up where it is.
void script4_1::start() {
    obj("replay").button(false);
    obj("replay").visible(false);
    lives() = 3;
    leftItems() = 10;
    i() = 0;
    for (int n = 1; n <= kBoards; ++n) obj(numbered("board", n)).tint(kHidden);
    obj("onPress").button(false);
    obj("hand").tint(kHidden);
    obj("railsSound").play();
    const Tween intro = obj("bottom2").move({.x = kBeltStops[0],
                                             .islocal = true,
                                             .time = 3,
                                             .easetype = linear,
                                             .oncomplete = std::string(kArrival),
                                             .oncompletetarget = object().name});
    for (std::string_view roller : kRollers)
        obj(roller).rotate({.z = -1500.0f, .islocal = true, .time = 3, .easetype = linear});
    startRoutine(boards(intro), "boards");
    ads(*this).RequestBannerAd();
}

StepRoutine script4_1::boards(Tween belt) {
    for (int n = 1; n <= kBoards; ++n) {
        // A move cut short is the last life lost: the detector stopped the belt.
        if (!co_await belt) co_return;
        // Board n is under the press.
        obj("railsSound").stop();
        obj("ding").play();
        obj("hand").tint(kShown);
        obj("onPress").button(true);
        CallLater<&script4_1::Effect2>(kPressWindowSeconds);
        // A press in the window's last frame counts: input comes before the timer's stage.
        if (co_await firstOf(pressed_, seconds(kPressWindowSeconds)) == 0) {
            obj("btnPressSound").play();
            obj("hand").tint(kHandGone);
            obj("onPress").button(false);
            const Tween down = obj("press").move({.y = -1.9f,
                                                  .islocal = true,
                                                  .time = 0.7f,
                                                  .delay = 0.4f,
                                                  .easetype = linear,
                                                  .oncomplete = std::string(kHeadDown),
                                                  .oncompletetarget = object().name});
            if (!co_await down) co_return;
            i() = i() + 1;
            obj("wheelSound").play();
            obj(numbered("board", n)).tint(kShown);
            obj(numbered("circuit", n)).collider(false);
            obj("press").move(
                {.y = -0.8f, .islocal = true, .time = 0.7f, .delay = 0.4f, .easetype = linear});
            co_await seconds(1.3);
        } else {
            co_await seconds(2.0);  // board n goes by unprinted
        }
        leftItems() = leftItems() - 1;
        obj("leftItems").text(leftItems());
        belt = advanceBelt(n);
    }
    // The tenth move has begun: the win check.
    log(static_cast<long long>(lives()));
    if (lives() >= 1) {
        co_await seconds(1.0);
        // The move is over, and the detector has counted the tenth board if it was let go.
        if (lives() >= 1) {
            startRoutine<&script4_1::celebrationAction>();
            co_return;
        }
    }
    log("ho gya");
}

// The press window closes, pressed or not. A press in this frame came before it.
void script4_1::Effect2() {
    obj("hand").tint(kHandGone);
    obj("onPress").button(false);
}

void script4_1::onPressFunction() {
    pressed_.fire();
}

Tween script4_1::advanceBelt(int n) {
    obj("railsSound").play();
    const std::string_view end = n < kBoards ? kArrival : method<&script4_1::lastArrival>();
    const Tween belt = obj("bottom2").move({.x = kBeltStops[static_cast<std::size_t>(n)],
                                            .islocal = true,
                                            .time = 0.5f,
                                            .easetype = linear,
                                            .oncomplete = std::string(end),
                                            .oncompletetarget = object().name});
    for (std::string_view roller : kRollers)
        obj(roller).rotate({.z = -500.0f, .islocal = true, .time = 0.5f, .easetype = linear});
    return belt;
}

void script4_1::lastArrival() {
    obj("railsSound").stop();
}

StepRoutine script4_1::celebrationAction() {
    cheer();
    obj("next").move({.x = 3.95f, .time = 1, .easetype = easeOutBack});
    const Tween nextIn = obj("next").rotate({.z = -1440.0f, .time = 1, .easetype = linear});
    co_await endOf(nextIn);
    // Step 1.
    nextReady();
}

int script4_1::boardMissed() {
    lives() = lives() - 1;
    i() = i() + 1;
    return lives();
}

void script4_1::reload() {
    loadScene(currentSceneIndex());
}

MethodTable script4_1::methods() const {
    static const Method table[] = {
        AL_METHOD(script4_1, onPressFunction), AL_METHOD(script4_1, Effect2),
        AL_METHOD(script4_1, lastArrival),     AL_METHOD(script4_1, celebrationAction),
        AL_METHOD(script4_1, reload),          AL_METHOD(script4_1, nextFunction),
        AL_METHOD(script4_1, nextAction),
    };
    return table;
}

void script4_1::sceneNames(SceneNames& names) const {
    celebrationNames(names);
    names.objects({"replay", "hand", "bottom2", "press", "leftItems"});
    for (std::string_view roller : kRollers) names.objects({roller});
    names.numbered("board", 1, kBoards);
    names.numbered("circuit", 1, kBoards);
    names.sounds({"railsSound", "ding", "btnPressSound", "wheelSound"});
    names.press("onPress", method<&script4_1::onPressFunction>());
    names.press("replay", method<&script4_1::reload>());
}

}  // namespace al
