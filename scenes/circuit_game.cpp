#include "scenes/circuit_game.hpp"

#include <string>

#include "ads/scene_ads.hpp"

namespace al {
namespace {

constexpr std::array<std::string_view, 7> kRollers{"wheel1", "wheel2", "wheel3", "wheel4",
                                                   "wheel5", "wheel6", "wheel7"};
// Hides the hand but keeps its colour: the tint the press window closes with.
constexpr Color kHandGone{1, 1, 1, 0};

std::string numbered(std::string_view stem, int n) {
    return std::string(stem) + std::to_string(n);
}

}  // namespace

// In this order; a missing object stops the set-up where it is.
void script4_1::start() {
    button("replay", false);
    visible("replay", false);
    circuitcheck = false;
    lives() = 3;
    leftItems() = 10;
    counter = 0;
    i() = 0;
    for (int n = 1; n <= kBoards; ++n) colour(numbered("board", n), kHidden);
    button("onPress", false);
    colour("hand", kHidden);
    play("railsSound");
    move("bottom2", {.x = kBeltStops[0],
                     .islocal = true,
                     .time = 3,
                     .easetype = linear,
                     .oncomplete = std::string(method<&script4_1::Effect>()),
                     .oncompletetarget = object().name});
    for (std::string_view roller : kRollers)
        rotate(roller, {.z = -1500.0f, .islocal = true, .time = 3, .easetype = linear});
    ads(*this).RequestBannerAd();
}

// Runs before the tweens and delayed calls of the frame, after its trigger contacts.
void script4_1::update() {
    lifes = lives();
}

void script4_1::Effect() {
    stop("railsSound");
    play("ding");
    colour("hand", kShown);
    button("onPress", true);
    if (!circuitcheck) CallLater<&script4_1::Effect2>(kPressWindowSeconds);
}

// A press in this frame came before it (input goes first), so it counts.
void script4_1::Effect2() {
    colour("hand", kHandGone);
    button("onPress", false);
    if (!circuitcheck) CallLater<&script4_1::Effect3>(2.0);
}

void script4_1::onPressFunction() {
    circuitcheck = true;
    play("btnPressSound");
    colour("hand", kHandGone);
    button("onPress", false);
    move("press", {.y = -1.9f,
                   .islocal = true,
                   .time = 0.7f,
                   .delay = 0.4f,
                   .easetype = linear,
                   .oncomplete = std::string(method<&script4_1::pressEffect>()),
                   .oncompletetarget = object().name});
}

void script4_1::pressEffect() {
    i() = i() + 1;
    const int underThePress = counter + 1;
    play("wheelSound");
    colour(numbered("board", underThePress), kShown);
    collider(numbered("circuit", underThePress), false);
    move("press", {.y = -0.8f, .islocal = true, .time = 0.7f, .delay = 0.4f, .easetype = linear});
    CallLater<&script4_1::Effect3>(1.3);
}

void script4_1::Effect3() {
    leftItems() = leftItems() - 1;
    text("leftItems", leftItems());
    circuitcheck = false;
    counter = counter + 1;
    if (counter >= 1 && counter <= kBoards) advanceBelt();
    if (counter != kBoards) return;
    log(static_cast<long long>(lifes));
    if (lifes < 1) {
        log("ho gya");
        return;
    }
    CallLater<&script4_1::celebration>(1.0);
}

void script4_1::advanceBelt() {
    play("railsSound");
    const auto arrival =
        counter < kBoards ? method<&script4_1::Effect>() : method<&script4_1::lastArrival>();
    move("bottom2", {.x = kBeltStops[static_cast<std::size_t>(counter)],
                     .islocal = true,
                     .time = 0.5f,
                     .easetype = linear,
                     .oncomplete = std::string(arrival),
                     .oncompletetarget = object().name});
    for (std::string_view roller : kRollers)
        rotate(roller, {.z = -500.0f, .islocal = true, .time = 0.5f, .easetype = linear});
}

void script4_1::lastArrival() {
    stop("railsSound");
}

// Due 1.0 s after the tenth advance began, when its 0.5 s move is over and the detector has
// counted the tenth board if it was let go.
void script4_1::celebration() {
    if (lives() < 1) {
        log("ho gya");
        return;
    }
    startRoutine<&script4_1::celebrationAction>();
}

StepRoutine script4_1::celebrationAction() {
    cheer();
    move("next", {.x = 3.95f, .time = 1, .easetype = easeOutBack});
    rotate("next", {.z = -1440.0f, .time = 1, .easetype = linear});
    co_await wait(1.0);
    // Step 1.
    nextReady();
}

void script4_1::reload() {
    loadScene(currentSceneIndex());
}

MethodTable script4_1::methods() const {
    static const Method table[] = {
        AL_METHOD(script4_1, Effect),          AL_METHOD(script4_1, Effect2),
        AL_METHOD(script4_1, onPressFunction), AL_METHOD(script4_1, pressEffect),
        AL_METHOD(script4_1, Effect3),         AL_METHOD(script4_1, lastArrival),
        AL_METHOD(script4_1, celebration),     AL_METHOD(script4_1, celebrationAction),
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
