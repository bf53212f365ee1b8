// ParentalGate: the grown-ups' gate that every way out of the game passes (core/exit_gate.hpp).
// It lives on an object of scene 0 that survives every scene load ("ParentalGate"), like the
// ad controller: a copy brought by a later load of scene 0 removes itself when created. Its
// objects are the children of that object, laid out by scene data and hidden (inactive) until
// it is asked:
//   "gateScreen"     the dim backdrop over the whole screen; its collider takes every touch
//                    that lands on no button of the gate, so the scene behind takes none
//                    (its routines, calls and tweens go on)
//   "gateQuestion"   text: the question, in words ("What is seven plus five?")
//   "gateAnswer1".."gateAnswer4"   buttons with the four numbers on their labels
//                    ("gateAnswer1Label", ...), smallest first
//   "gateClose"      the close button
//   "gateSound"      the sound of a press on the gate
// The question is drawn from the world's seeded random source: two numbers from 2 to 9, the
// place of the right sum among the four (each place as likely) and three wrong sums within 3
// of it, below and above it as its place asks. The right answer opens the address
// (World::openAddress); a wrong one or close returns to the game with nothing opened. The
// question belongs to the scene it was asked over: when that scene is unloaded (a load asked
// for just before rate was pressed, say) it is taken down with nothing opened, so it never
// stands over the next scene.
//
// Trace: `gate` {op: "shown", answer, button, question}, then {op: "passed" | "failed",
// answer, chosen}, {op: "closed", answer} or {op: "dismissed", answer}; `answer` is always the
// right sum, `button` the answer button that shows it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/behaviour.hpp"
#include "core/exit_gate.hpp"

namespace al {

class ParentalGate final : public Behaviour, public ExitGate {
   public:
    static constexpr std::string_view kType = "ParentalGate";

    // The world's gate, or nullptr before scene 0 brought one.
    static ParentalGate* Instance(const World& world);

    ~ParentalGate() override;
    void awake() override;

    void ask(std::string address) override;
    void dismiss() override;
    bool shown() const { return shown_; }
    // While it asks: the answer button that shows the right sum, the one press on the gate
    // that opens the address (players that must never leave the game keep off it); else "".
    std::string rightButton() const;

    // Press handlers of the gate's buttons.
    void answer1();
    void answer2();
    void answer3();
    void answer4();
    void close();

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;

   private:
    void choose(int index);
    void hide();
    int pick(int lo, int hi);  // a whole number in [lo, hi] from the seeded random source

    std::string address_;
    std::array<int, 4> answers_{};
    int sum_ = 0;
    bool shown_ = false;
};

}  // namespace al
