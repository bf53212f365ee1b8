// The game's failure rule: an action whose object or component is missing throws
// NullReference; World::guard catches it at the entry from the engine into game code,
// logs one error line naming the object and the handler or routine, and lets the rest go on.
#pragma once

#include <stdexcept>
#include <string>

namespace al {

class NullReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where game code was entered, for the error line: "script1.onFunction", routine step, ...
struct EntryPoint {
    std::string_view behaviour;  // type name of the behaviour
    std::string_view handler;    // method, routine or hook name
    int step = -1;               // routine step, or -1 when not a routine
};

}  // namespace al
