// What every simulated ad network is to the frame, and the life cycle each of its ads goes
// through, written once: a load is answered after the latency with a fill decision made on
// the network's own thread (SimWorker) and handed to the game thread through the
// GameThreadQueue; a full-screen ad covers the screen with its own close button, holds the
// game while it is up (`pausesGame`), closes itself after `autoCloseSeconds` when headless
// (that clock goes on while it holds the game) and counts as watched when open `adSeconds`
// or more. A tap on an ad only reports the events: nothing ever leaves the game.
//
// A network is an adapter of this class and of the SDK interface its ad objects speak
// (primary_sdk.hpp, secondary_sdk.hpp): it turns loads and shows of its own kinds of ad into
// answerLater(), present() and soon(), and may draw banners under the full-screen ad.
// SimulatedAdNetworks lists the networks and steps them in that order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ad_settings.hpp"
#include "ads/networks/game_thread_queue.hpp"
#include "ads/networks/sim_worker.hpp"
#include "core/input.hpp"
#include "core/math.hpp"
#include "platform/draw_list.hpp"

namespace al {

class SimulatedNetwork {
   public:
    // `headless`: full-screen ads close themselves after the set time.
    SimulatedNetwork(const SimulatedNetworkSettings& settings,
                     std::shared_ptr<GameThreadQueue> queue, bool headless);
    virtual ~SimulatedNetwork();
    SimulatedNetwork(const SimulatedNetwork&) = delete;
    SimulatedNetwork& operator=(const SimulatedNetwork&) = delete;

    // ---- The frame (SimulatedAdNetworks calls these, on the game thread) -----------------
    // The networks' time (game time plus the time held by an ad); headless, a full-screen ad
    // whose time is up closes itself.
    void tick(double nowSeconds);
    // The worker answers everything due by now (into the queue).
    void runDue(double nowSeconds) { worker_.runDue(nowSeconds); }
    // A full-screen ad is up, the settings let it hold the game and so does the network.
    bool holdsGame() const {
        return showing_.has_value() && settings_.pausesGame && holdsWhileShowing();
    }
    // Banners, then the full-screen ad over them.
    void draw(DrawList& out) const;
    // The name of what a touch landed on, or empty when it is not this network's.
    std::string_view takePointer(const PointerInput& e);
    void cancelPointers() { held_.clear(); }

    // ---- Tests and diagnostics -----------------------------------------------------------
    bool fullScreenShowing() const { return showing_.has_value(); }
    // The share of loads filled from now on (the settings give the first value).
    void setFillRate(double rate) { fillRate_ = rate; }
    // While on, the network refuses what a network registered as child-directed refuses
    // (each adapter says what that is).
    void requireChildDirected(bool on) { requireChildDirected_ = on; }

   protected:
    // A full-screen ad on the screen. `id` names it to its adapter; a finger that went down
    // on one ad does not close another.
    struct FullScreen {
        std::uint64_t id = 0;
        std::string title;
        Color card{1, 1, 1, 1};
        std::function<void(bool watched)> closed;  // once it has left the screen
        std::function<void()> tapped;              // a tap on the ad itself; may be empty
    };

    // Puts `ad` on the screen from now; false (and nothing shown) while another one is up.
    bool present(FullScreen ad);
    // After `delaySeconds`, the worker decides the fill at the rate of now and `answer` runs
    // on the game thread (`name` names it in error lines).
    void answerLater(double delaySeconds, const char* name,
                     std::function<void(bool filled)> answer);
    // Hands `event` to the game thread by way of the worker, as an SDK callback comes.
    void soon(const char* name, std::function<void()> event);
    // The wait before asking again for an ad that got no fill: the setting, but at least a
    // second, so that a tiny setting does not ask (and log) every frame.
    static double retryDelay(double seconds) {
        return seconds >= kMinRetrySeconds ? seconds : kMinRetrySeconds;
    }

    double now() const { return now_; }
    const SimulatedNetworkSettings& settings() const { return settings_; }
    bool childDirectedRequired() const { return requireChildDirected_; }

    // ---- What an adapter adds ------------------------------------------------------------
    // Whether the app lets a full-screen ad of this network hold it.
    virtual bool holdsWhileShowing() const { return true; }
    virtual void drawBanners(DrawList&) const {}
    // The banner a touch went down on (0: none) and the release of that touch at `p`.
    virtual std::uint64_t pressBanner(Vec2) { return 0; }
    virtual void releaseBanner(std::uint64_t, Vec2) {}

   private:
    struct Showing {
        FullScreen ad;
        double shownAtSeconds = 0;
    };
    // What a finger went down on, kept from its press to its release.
    struct Held {
        int finger = 0;
        int what = 0;
        std::uint64_t id = 0;
    };
    void close(bool closedItself);

    const SimulatedNetworkSettings settings_;
    const std::shared_ptr<GameThreadQueue> queue_;
    const bool headless_;
    double fillRate_;
    bool requireChildDirected_ = false;
    double now_ = 0;
    std::optional<Showing> showing_;
    std::vector<Held> held_;
    SimWorker worker_;  // last: its thread stops first
};

}  // namespace al
