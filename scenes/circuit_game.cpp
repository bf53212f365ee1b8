#include "scenes/circuit_game.hpp"

#include <string>

#include "core/scene_ads.hpp"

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
    obj("replay").button(false);
    obj("replay").visible(false);
    circuitcheck = false;
    lives() = 3;
    leftItems() = 10;
    counter = 0;
    i() = 0;
    for (int n = 1; n <= kBoards; ++n) obj(numbered("board", n)).tint(kHidden);
    obj("onPress").button(false);
    obj("hand").tint(kHidden);
    obj("railsSound").play();
    obj("bottom2").move({.x = kBeltStops[0],
                         .islocal = true,
                         .time = 3,
                         .easetype = linear,
                         .oncomplete = std::string(method<&script4_1::Effect>()),
                         .oncompletetarget = object().name});
    for (std::string_view roller : kRollers)
        obj(roller).rotate({.z = -1500.0f, .islocal = true, .time = 3, .easetype = linear});
    ads().RequestBannerAd();
}

// Runs before the tweens and delayed calls of the frame, after its trigger contacts.
void script4_1::update() {
    lifes = lives();
}

void script4_1::Effect() {
    obj("railsSound").stop();
    obj("ding").play();
    obj("hand").tint(kShown);
    obj("onPress").button(true);
    if (!circuitcheck) CallLater<&script4_1::Effect2>(kPressWindowSeconds);
}

// A press in this frame came before it (input goes first), so it counts.
void script4_1::Effect2() {
    obj("hand").tint(kHandGone);
    obj("onPress").button(false);
    if (!circuitcheck) CallLater<&script4_1::Effect3>(2.0);
}

void script4_1::onPressFunction() {
    circuitcheck = true;
    obj("btnPressSound").play();
    obj("hand").tint(kHandGone);
    obj("onPress").button(false);
    obj("press").move({.y = -1.9f,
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
    obj("wheelSound").play();
    obj(numbered("board", underThePress)).tint(kShown);
    obj(numbered("circuit", underThePress)).collider(false);
    obj("press").move(
        {.y = -0.8f, .islocal = true, .time = 0.7f, .delay = 0.4f, .easetype = linear});
    CallLater<&script4_1::Effect3>(1.3);
}

void script4_1::Effect3() {
    leftItems() = leftItems() - 1;
    obj("leftItems").text(leftItems());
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
    obj("railsSound").play();
    const auto arrival =
        counter < kBoards ? method<&script4_1::Effect>() : method<&script4_1::lastArrival>();
    obj("bottom2").move({.x = kBeltStops[static_cast<std::size_t>(counter)],
                         .islocal = true,
                         .time = 0.5f,
                         .easetype = linear,
                         .oncomplete = std::string(arrival),
                         .oncompletetarget = object().name});
    for (std::string_view roller : kRollers)
        obj(roller).rotate({.z = -500.0f, .islocal = true, .time = 0.5f, .easetype = linear});
}

void script4_1::lastArrival() {
    obj("railsSound").stop();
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
    obj("next").move({.x = 3.95f, .time = 1, .easetype = easeOutBack});
    obj("next").rotate({.z = -1440.0f, .time = 1, .easetype = linear});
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

}  // namespace al
