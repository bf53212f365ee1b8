// Events posted from several threads while the game thread runs frames (with the simulated
// networks' own threads answering loads meanwhile) each run once, in order per thread, on the
// game thread. Built with -DAL_SANITIZE=thread this is the race check of the hand-over.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/ads/ad_stage.hpp"

namespace al {
namespace {

TEST(AdEventQueue, HundredThousandEventsFromWorkerThreadsRunOnceEachOnTheGameThread) {
    test::AdStage stage;
    stage.settings.primaryNetwork.network.latencySeconds = 0.05;
    stage.tw.scene(0, test::adScene("RequestBannerAd", true));
    stage.launch(0);

    constexpr int kThreads = 4, kEach = 25'000;
    const std::thread::id gameThread = std::this_thread::get_id();
    // Touched by the events only, so only on the game thread.
    std::vector<int> next(kThreads, 0);
    int ran = 0, outOfOrder = 0, offThread = 0;

    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                stage.ads->queue().post("stress", [&, t, i] {
                    if (std::this_thread::get_id() != gameThread) ++offThread;
                    if (next[static_cast<std::size_t>(t)] != i) ++outOfOrder;
                    next[static_cast<std::size_t>(t)] = i + 1;
                    ++ran;
                    // Now and then a handler that writes the log and the trace.
                    if (i % 5000 == 0)
                        AdController::Instance(*stage.tw.world).HandleRewardedAdOpening();
                });
                if (i % 250 == 0) std::this_thread::yield();
            }
            done.fetch_add(1);
        });

    int frames = 0;
    while (done.load() < kThreads || stage.ads->queue().size() > 0) {
        stage.tw.frames(1);
        ++frames;
        // The networks' threads at work too: loads and full-screen shows keep them busy.
        if (frames % 7 == 0) stage.controller().RequestBannerAd();
        if (frames % 40 == 0) stage.controller().ShowInterstitialAd();
        if (frames % 45 == 0) stage.controller().ShowSecondaryInterstitial();
    }
    for (std::thread& t : threads) t.join();
    stage.tw.runFor(3.0);

    EXPECT_EQ(ran, kThreads * kEach);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(offThread, 0);
    EXPECT_EQ(stage.count("HandleRewardedAdOpening event received"), kThreads * (kEach / 5000));
    EXPECT_GT(frames, 1);
    EXPECT_EQ(stage.primary().liveBanners(), 1);
    EXPECT_TRUE(stage.tw.errors().empty());
}

}  // namespace
}  // namespace al
