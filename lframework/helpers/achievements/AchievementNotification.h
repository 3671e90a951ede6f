#pragma once
// The queue of on-screen notices for achievements just completed. The game
// supplies the notice views through an AchievementNotificationFabric; the
// queue starts the first notice it holds, and each notice takes itself out
// when its animation ends (removeElementQueue). What starts the next one is
// up to the game's notice view.

#include "ios/LObject.h"
#include "ios/LString.h"
#include "visual/BaseElement.h"
#include "visual/Timeline.h"

class Achievement;
class ButtonDelegate;

// A notice element; the game derives its own.
class AchievementNotificationView : public BaseElement, public TimelineDelegate {
public:
    const char* className() const override { return "AchievementNotificationView"; }

    // Keeps the achievement and initialises the element.
    virtual AchievementNotificationView* initWithAchievement(const Achievement* achievement);
    // Starts showing the notice; the base shows nothing.
    virtual void playNext();
    // The animation ended: takes the notice out of the queue.
    void timelineFinished(Timeline* timeline) override;

    const Achievement* achievement() const { return achievement_.get(); }

private:
    utility::shared<Achievement> achievement_;
};

class AchievementNotificationFabric {
public:
    // A new autoreleased notice for the achievement.
    virtual AchievementNotificationView* createWithAchievement(const Achievement* achievement) = 0;
    // Not called by the framework.
    virtual AchievementNotificationView* createWithEarning(int amount, LString* text, ButtonDelegate* delegate,
                                                           int tag) {
        (void)amount;
        (void)text;
        (void)delegate;
        (void)tag;
        return nullptr;
    }
    virtual ~AchievementNotificationFabric() = default;
};

class AchievementNotification {
public:
    // The factory (not retained).
    static void setup(AchievementNotificationFabric* fabric);
    static AchievementNotificationFabric* fabric();
    // Makes the notice and appends it; starts it when it is the only one.
    static void addAchievement(const Achievement* achievement);
    // The first registered achievement with the identifier; none: nothing.
    static void addAchievementForID(LString* identifier);
    // Takes the view out of the queue. The view stays alive until the
    // next autorelease drain, so it may call this from its own callback.
    static void removeElementQueue(AchievementNotificationView* view);
    // The queue (null before the first notice).
    static LArray<AchievementNotificationView>* queue();
    // Empties the queue and forgets the factory (tests).
    static void resetForTesting();
};
