// SIGINT and SIGTERM end a run at the end of its frame: the trace's last line is whole. A
// second one ends it at once, whatever the frame is doing (stuck in a call that does not
// return): its exit status, one line on stderr, and of the trace what was flushed (the frames
// before).
#pragma once

namespace al {

// Installs the stop handlers for one run and puts the old ones back.
class StopSignals {
   public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    // A stop signal came: the run ends at the end of its frame.
    static bool requested();
    // The usual exit status of a run a signal ended (130, 143), else 0.
    static int exitStatus();

   private:
    void (*oldInt_)(int);
    void (*oldTerm_)(int);
};

}  // namespace al
