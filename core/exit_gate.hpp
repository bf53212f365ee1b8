// ExitGate: what stands between the game and any address outside it. World::leaveGame hands
// every way out (the store page of the rate buttons; a native ad's call to action, when it
// acts) to the gate the world was offered (World::provide), which asks a question a reading
// grown-up answers and a small child cannot, and opens the address through
// World::openAddress only when it was answered right. A question belongs to the scene it was
// asked over: the world dismisses it when that scene is unloaded.
#pragma once

#include <string>

namespace al {

class ExitGate {
   public:
    virtual ~ExitGate() = default;
    // Shows the question for `address` (a checked web address); while one is shown, a second
    // ask is dropped.
    virtual void ask(std::string address) = 0;
    // The scene is being unloaded (World calls this as a load takes it away, before its
    // objects go): a question still shown goes with it, with nothing opened.
    virtual void dismiss() = 0;
};

}  // namespace al
