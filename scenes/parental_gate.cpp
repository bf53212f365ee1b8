/*
 * Holds an address back until an addition question has been answered correctly. ask() stores the
 * address, draws the question and shows the gate; the four answer buttons all lead into choose(),
 * which opens the address only for the right sum. The flag shown_ ties the steps together: ask()
 * acts only while it is false, and choose(), dismiss() and close() only while it is true, so each
 * question ends once.
 */
#include "scenes/parental_gate.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "core/world.hpp"

namespace al {
namespace {

constexpr std::array<std::string_view, 10> kWords = {"zero", "one", "two",   "three", "four",
                                                     "five", "six", "seven", "eight", "nine"};

std::string buttonName(int index) {
    return "gateAnswer" + std::to_string(index + 1);
}

}  // namespace

ParentalGate* ParentalGate::Instance(const World& world) {
    return world.singleInstance<ParentalGate>();
}

// A second gate that failed the claim in awake() never became the ExitGate, so the comparison with
// this keeps its destruction from withdrawing the gate still in service.
ParentalGate::~ParentalGate() {
    if (placed() && service<ExitGate>() == this) provide<ExitGate>(nullptr);
}

void ParentalGate::awake() {
    if (!claimSingleInstance(typeid(ParentalGate))) return;
    provide<ExitGate>(this);
}

// Both ends are included: pick(2, 9) splits the range into 8 equal parts, so u = 0.5 gives 2 + 4 =
// 6. The min covers u = 1, which would otherwise give hi + 1.
int ParentalGate::pick(int lo, int hi) {
    const float u = random(0, 1);
    return lo +
           std::min(hi - lo, static_cast<int>(std::floor(u * static_cast<float>(hi - lo + 1))));
}

void ParentalGate::ask(std::string address) {
    if (shown_) return;
    // 1. The question and its four answers, smallest first. The right one's place is drawn
    //    first, each of the four as likely (one who cannot read does no better than a
    //    guess), then the wrong ones below and above it, within 3 of it.
    const int a = pick(2, 9), b = pick(2, 9);
    sum_ = a + b;
    const int place = pick(0, 3);
    std::array<int, 3> below{1, 2, 3}, above{1, 2, 3};
    for (int i = 0; i < 2; ++i) {
        std::swap(below[static_cast<std::size_t>(i)], below[static_cast<std::size_t>(pick(i, 2))]);
        std::swap(above[static_cast<std::size_t>(i)], above[static_cast<std::size_t>(pick(i, 2))]);
    }
    // place counts the wrong answers below the sum, so sorting leaves the sum at index place. For
    // 4 + 5 with place 1, below starting 2 and above starting 3, 1, the loop gives 7, 9, 12, 10,
    // sorted to 7, 9, 10, 12. Offsets within an array differ and are at least 1, so no answer
    // repeats.
    for (int i = 0; i < 4; ++i) {
        const int wrong = i < place ? i : i - 1;  // the wrong answers, in turn
        answers_[static_cast<std::size_t>(i)] =
            i == place      ? sum_
            : wrong < place ? sum_ - below[static_cast<std::size_t>(wrong)]
                            : sum_ + above[static_cast<std::size_t>(wrong - place)];
    }
    std::sort(answers_.begin(), answers_.end());
    const std::string question =
        "What is " + std::string(kWords[a]) + " plus " + std::string(kWords[b]) + "?";
    // 2. The gate shows over the scene.
    obj("gateScreen").active(true);
    address_ = std::move(address);
    // Must be set before the trace below, since rightButton() returns an empty name while the gate
    // is not shown.
    shown_ = true;
    obj("gateQuestion").text(question);
    for (int i = 0; i < 4; ++i) obj(buttonName(i) + "Label").text(answers_[i]);
    trace("gate",
          {{"op", "shown"}, {"answer", sum_}, {"button", rightButton()}, {"question", question}});
}

std::string ParentalGate::rightButton() const {
    if (!shown_) return "";
    const auto right = std::find(answers_.begin(), answers_.end(), sum_);
    return buttonName(static_cast<int>(right - answers_.begin()));
}

void ParentalGate::dismiss() {
    if (!shown_) return;
    hide();
    trace("gate", {{"op", "dismissed"}, {"answer", sum_}});
}

void ParentalGate::hide() {
    shown_ = false;
    obj("gateScreen").active(false);
}

// A wrong answer also closes the gate, so there is no second try at the same question. hide()
// leaves sum_ and address_ untouched, which lets the trace and openAddress() still use them.
void ParentalGate::choose(int index) {
    if (!shown_) return;
    obj("gateSound").play();
    const int chosen = answers_[static_cast<std::size_t>(index)];
    const bool right = chosen == sum_;
    hide();
    trace("gate", {{"op", right ? "passed" : "failed"}, {"answer", sum_}, {"chosen", chosen}});
    if (right) openAddress(address_);
}

void ParentalGate::answer1() {
    choose(0);
}
void ParentalGate::answer2() {
    choose(1);
}
void ParentalGate::answer3() {
    choose(2);
}
void ParentalGate::answer4() {
    choose(3);
}

void ParentalGate::close() {
    if (!shown_) return;
    obj("gateSound").play();
    hide();
    trace("gate", {{"op", "closed"}, {"answer", sum_}});
}

MethodTable ParentalGate::methods() const {
    static const Method table[] = {
        AL_METHOD(ParentalGate, answer1), AL_METHOD(ParentalGate, answer2),
        AL_METHOD(ParentalGate, answer3), AL_METHOD(ParentalGate, answer4),
        AL_METHOD(ParentalGate, close)};
    return table;
}

void ParentalGate::sceneNames(SceneNames& names) const {
    names.objects({"gateScreen", "gateQuestion"});
    for (int i = 0; i < 4; ++i) names.objects({buttonName(i) + "Label"});
    names.sounds({"gateSound"});
    names.press("gateAnswer1", method<&ParentalGate::answer1>());
    names.press("gateAnswer2", method<&ParentalGate::answer2>());
    names.press("gateAnswer3", method<&ParentalGate::answer3>());
    names.press("gateAnswer4", method<&ParentalGate::answer4>());
    names.press("gateClose", method<&ParentalGate::close>());
}

}  // namespace al
