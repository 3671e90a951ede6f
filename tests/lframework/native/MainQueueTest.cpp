/*
 * Tests the main-thread task queue. post works from any thread, drain runs the waiting tasks on
 * the calling thread and returns how many ran, and clear drops them. Tasks posted during a drain
 * wait for the next one.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "native/MainQueue.h"

using LNative::MainQueue;

TEST(MainQueue, RunsTasksFromOtherThreadsOnTheDrainingThreadInOrder) {
    MainQueue::clear();
    const auto mainId = std::this_thread::get_id();
    std::vector<int> seen;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([t, &seen, mainId] {
            // The value t * 1000 + i keeps worker and index apart because i stays under 1000; 4
            // workers post 400 tasks in all.
            for (int i = 0; i < 100; ++i)
                MainQueue::post([t, i, &seen, mainId] {
                    EXPECT_EQ(std::this_thread::get_id(), mainId);
                    // seen needs no lock: every task runs inside drain on this thread, after all
                    // workers have joined.
                    seen.push_back(t * 1000 + i);
                });
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(MainQueue::pending(), 400u);
    EXPECT_EQ(MainQueue::drain(), 400u);
    ASSERT_EQ(seen.size(), 400u);
    // Each worker's tasks keep their order.
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int v : seen)
            if (v / 1000 == t) {
                EXPECT_GT(v % 1000, last);
                last = v % 1000;
            }
    }
}

TEST(MainQueue, TasksPostedWhileDrainingWaitForTheNextDrain) {
    MainQueue::clear();
    int runs = 0;
    MainQueue::post([&] {
        ++runs;
        MainQueue::post([&] { runs += 10; });
    });
    EXPECT_EQ(MainQueue::drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(MainQueue::drain(), 1u);
    EXPECT_EQ(runs, 11);
    MainQueue::post([&] { runs = -1; });
    // The pending task is dropped, so runs stays at 11.
    MainQueue::clear();
    EXPECT_EQ(MainQueue::drain(), 0u);
    EXPECT_EQ(runs, 11);
}
