// Routines and delayed calls are named by member pointer, so a misspelt name is a compile
// error, not a log line in the middle of a child's game. Built twice by CTest: as written it
// must compile; with AL_MISSPELT it must not.
#include "scenes/station_controller.hpp"

namespace al {

struct Speller : StationController {
    StepRoutine foreplay() { return stationIntro("onLever", 0.1); }
    void start() override {
#ifdef AL_MISSPELT
        startRoutine<&Speller::forePlay>();
#else
        startRoutine<&Speller::foreplay>();
        CallLater<&Speller::nextAction>(1.0);
#endif
    }
};

}  // namespace al
