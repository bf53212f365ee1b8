// ExitGate: what stands between the game and any address outside it. World::leaveGame hands
// every way out (the store page of the rate buttons; a native ad's call to action, when it
// acts) to the gate the world was offered (World::provide), which asks a question a reading
// grown-up answers and a small child cannot, and opens the address through
// World::openAddress only when it was answered right.
#pragma once

#include <string>

namespace al {

class ExitGate {
   public:
    virtual ~ExitGate() = default;
    // Shows the question for `address` (a checked web address); while one is shown, a second
    // ask is dropped.
    virtual void ask(std::string address) = 0;
};

}  // namespace al
