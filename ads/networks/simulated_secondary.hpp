// A simulated secondary network that behaves like a phone SDK: after initialisation each
// placement loads on the network's thread (latency and fill from the settings; one that gets
// no fill reports an error and asks again later); a shown placement covers the screen with a
// close button and reports finished (watched to the end, or closed by itself when headless),
// skipped (closed early) or failed (not ready). While a placement is up it holds the game, as
// its own screen over the app does on a phone (`pausesGame`). Listener notices arrive through the
// GameThreadQueue; a shown placement loads again afterwards.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ad_settings.hpp"
#include "ads/networks/game_thread_queue.hpp"
#include "ads/networks/secondary_sdk.hpp"
#include "ads/networks/sim_screen.hpp"
#include "ads/networks/sim_worker.hpp"

namespace al {

class SimulatedSecondaryNetwork final : public SecondarySdk {
   public:
    SimulatedSecondaryNetwork(const SecondaryNetworkSettings& settings,
                              std::shared_ptr<GameThreadQueue> queue, bool headless);
    ~SimulatedSecondaryNetwork() override;
    SimulatedSecondaryNetwork(const SimulatedSecondaryNetwork&) = delete;
    SimulatedSecondaryNetwork& operator=(const SimulatedSecondaryNetwork&) = delete;

    // ---- SecondarySdk -------------------------------------------------------------------
    void setMetaData(const SecondaryMetaData& metaData) override { metaData_ = metaData; }
    void addListener(SecondaryListener& listener) override;
    void removeListener(SecondaryListener& listener) override;
    void initialize(const std::string& gameId, bool testMode) override;
    bool isInitialized() const override { return initialized_; }
    bool isReady(std::string_view placementId = {}) const override;
    void show(std::string_view placementId = {}) override;

    // ---- The frame (SimulatedAdNetworks calls these, on the game thread) -----------------
    void tick(double nowSeconds);  // game time plus the time held by an ad
    bool holdsGame() const { return showing_.has_value() && settings_.network.pausesGame; }
    void runDue(double nowSeconds) { worker_.runDue(nowSeconds); }
    void draw(DrawList& out) const;
    std::string_view takePointer(const PointerInput& e);
    void cancelPointers() { fingers_.releaseAll(); }

    // ---- Diagnostics and tests ----------------------------------------------------------
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    std::size_t listenerCount() const { return listeners_.size(); }
    bool showing() const { return showing_.has_value(); }
    const std::string& defaultPlacement() const { return order_.front(); }
    void setFillRate(double rate) { fillRate_ = rate; }  // for loads from now on
    const SecondaryMetaData& metaData() const { return metaData_; }
    // While on, a network started without the child-directed metadata (child-directed, no
    // behavioural targeting) refuses every load: each reports an error naming what it lacks
    // and the placement stays not ready.
    void requireChildDirected(bool on) { requireChildDirected_ = on; }

   private:
    struct Placement {
        bool ready = false;
        bool loading = false;
    };
    struct Showing {
        std::string placement;
        double shownAtSeconds = 0;
        std::string title;
    };

    std::string resolve(std::string_view placementId) const;  // "" -> the default
    void load(const std::string& placement, double delaySeconds);
    void answerLoad(const std::string& placement, bool filled, const std::string& fault);
    std::string metaDataFault() const;  // why a load is refused, or ""
    void fail(const std::string& placement, std::string message);
    void closeShow(bool closedItself);
    void soon(const char* name, std::function<void()> event);
    // Calls `notice` on every listener still registered when its turn comes.
    template <class F>
    void notify(F&& notice);

    const SecondaryNetworkSettings settings_;
    const std::shared_ptr<GameThreadQueue> queue_;
    const bool headless_;
    double fillRate_;
    bool requireChildDirected_ = false;
    SecondaryMetaData metaData_;
    double now_ = 0;
    bool initialized_ = false;
    std::string gameId_;
    bool testMode_ = false;
    std::vector<std::string> order_;  // placements; the first is the default
    std::map<std::string, Placement, std::less<>> placements_;
    std::vector<SecondaryListener*> listeners_;
    std::optional<Showing> showing_;
    std::string subtitle_;
    sim::Fingers fingers_;
    SimWorker worker_;  // last: its thread stops first
};

}  // namespace al
