// The secondary advertising network as the game uses it: full-screen placements of one game
// id, each with a readiness query, shown by id, reporting how the show ended to listeners.
// The ad controller knows the network only through this interface (ads/README.md).
//
// Threads: every call is made on the game thread, and every listener call is made on the
// game thread from the GameThreadQueue drained at the start of a frame. A listener removed
// before its notice is delivered does not get it.
#pragma once

#include <string>
#include <string_view>

namespace al {

enum class ShowResult { Finished, Skipped, Failed };

constexpr std::string_view showResultName(ShowResult r) {
    switch (r) {
        case ShowResult::Finished:
            return "finished";
        case ShowResult::Skipped:
            return "skipped";
        case ShowResult::Failed:
            return "failed";
    }
    return "?";
}

class SecondaryListener {
   public:
    virtual ~SecondaryListener() = default;
    virtual void onReady(const std::string& placementId) = 0;    // a placement can be shown
    virtual void onError(const std::string& message) = 0;        // a load or a show went wrong
    virtual void onStarted(const std::string& placementId) = 0;  // a show began
    virtual void onFinished(const std::string& placementId, ShowResult result) = 0;
};

// What the network is told of the game's audience before it starts: the game is directed at
// children, and its players get no behaviourally targeted ads.
struct SecondaryMetaData {
    bool childDirected = false;
    bool nonBehavioral = false;
};

class SecondarySdk {
   public:
    virtual ~SecondarySdk() = default;

    // Before initialize: applies to every load of the network from its start on.
    virtual void setMetaData(const SecondaryMetaData& metaData) = 0;

    virtual void addListener(SecondaryListener& listener) = 0;
    virtual void removeListener(SecondaryListener& listener) = 0;
    // Starts the network for this game; placements begin to load. Again: nothing.
    virtual void initialize(const std::string& gameId, bool testMode) = 0;

    // An empty placement id means the default placement of the game id.
    virtual bool isReady(std::string_view placementId = {}) const = 0;
    // Shows a placement. One that is not ready answers onError and onFinished(Failed).
    virtual void show(std::string_view placementId = {}) = 0;
};

}  // namespace al
