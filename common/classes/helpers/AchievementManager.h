#pragma once
// Collects what happens during a game in five counters and hands them to
// the achievements when the game ends; score achievements are checked
// directly. Main thread only.

class AchievementManager {
public:
    static AchievementManager& instance();

    void acMissionPlayed() { ++gamesPlayed_; }
    void acBubblePopped() { ++bubblesPopped_; }
    void acSpiderDropped() { ++spidersDropped_; }
    void acCandyMatched() { ++candiesMatched_; }
    void acCandyCollected() { ++candiesCollected_; }

    // Earns every score achievement not yet achieved whose target the score
    // reaches.
    void acScoresCollected(int score);
    // Adds each counter to the family's achievements not yet achieved, then
    // empties the counters (games, bubbles, spiders, matches, candies).
    void flushAll();

    int gamesPlayed() const { return gamesPlayed_; }
    int bubblesPopped() const { return bubblesPopped_; }
    int spidersDropped() const { return spidersDropped_; }
    int candiesMatched() const { return candiesMatched_; }
    int candiesCollected() const { return candiesCollected_; }

private:
    AchievementManager() = default;

    int gamesPlayed_ = 0;
    int bubblesPopped_ = 0;
    int spidersDropped_ = 0;
    int candiesMatched_ = 0;
    int candiesCollected_ = 0;
};
