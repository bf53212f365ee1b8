// The simulated secondary network: SecondarySdk over the simulated life cycle
// (simulated_network.hpp). After initialisation each placement loads (one that gets no fill
// reports an error and asks again later); a shown placement is a full-screen ad that reports
// finished (watched to the end, or closed by itself when headless), skipped (closed early)
// or failed (not ready), and loads again afterwards. While a placement is up it holds the
// game, as its own screen over the app does on a phone (`pausesGame`). While child-directed
// ads are required (requireChildDirected), a network started without the child-directed
// metadata (child-directed, no behavioural targeting) refuses every load: each reports an
// error naming what it lacks, and the placement stays not ready.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ad_settings.hpp"
#include "ads/networks/secondary_sdk.hpp"
#include "ads/networks/simulated_network.hpp"

namespace al {

class SimulatedSecondaryNetwork final : public SecondarySdk, public SimulatedNetwork {
   public:
    SimulatedSecondaryNetwork(const SecondaryNetworkSettings& settings,
                              std::shared_ptr<GameThreadQueue> queue, bool headless);
    ~SimulatedSecondaryNetwork() override;

    // ---- SecondarySdk -------------------------------------------------------------------
    void setMetaData(const SecondaryMetaData& metaData) override { metaData_ = metaData; }
    void addListener(SecondaryListener& listener) override;
    void removeListener(SecondaryListener& listener) override;
    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady(std::string_view placementId = {}) const override;
    void show(std::string_view placementId = {}) override;

    // ---- Diagnostics and tests ----------------------------------------------------------
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    std::size_t listenerCount() const { return listeners_.size(); }
    const SecondaryMetaData& metaData() const { return metaData_; }

   private:
    std::string resolve(std::string_view placementId) const;  // "" -> the default
    void load(const std::string& placement, double delaySeconds);
    void answerLoad(const std::string& placement, bool filled, const std::string& fault);
    std::string metaDataFault() const;  // why a load is refused, or ""
    void fail(const std::string& placement, std::string message);
    // Calls `notice` on every listener still registered when its turn comes.
    template <class F>
    void notify(F&& notice);

    const double retrySeconds_;
    SecondaryMetaData metaData_;
    bool initialized_ = false;
    std::string gameId_;
    bool testMode_ = false;
    std::vector<std::string> order_;                  // placements; the first is the default
    std::map<std::string, bool, std::less<>> ready_;  // by placement
    std::vector<SecondaryListener*> listeners_;
};

}  // namespace al
