/*
 * Holds a global notice factory and a queue of notice views. addAchievement creates the queue on
 * first use, makes a view through the factory, appends it, and starts it only when it is the sole
 * entry. Each view takes itself out of the queue through removeElementQueue when its timeline
 * finishes.
 */
#include "helpers/achievements/AchievementNotification.h"

#include "helpers/achievements/Achievement.h"

namespace {
AchievementNotificationFabric* g_fabric = nullptr;
LArray<AchievementNotificationView>* g_queue = nullptr;
}  // namespace

// ---- AchievementNotificationView ----

AchievementNotificationView* AchievementNotificationView::initWithAchievement(const Achievement* achievement) {
    if (!BaseElement::init()) return nullptr;
    // Achievements are shared records; holding one does not change it.
    achievement_ = const_cast<Achievement*>(achievement);
    return this;
}

void AchievementNotificationView::playNext() {}

void AchievementNotificationView::timelineFinished(Timeline*) { AchievementNotification::removeElementQueue(this); }

// ---- AchievementNotification ----

void AchievementNotification::setup(AchievementNotificationFabric* fabric) { g_fabric = fabric; }

AchievementNotificationFabric* AchievementNotification::fabric() { return g_fabric; }

LArray<AchievementNotificationView>* AchievementNotification::queue() { return g_queue; }

void AchievementNotification::addAchievement(const Achievement* achievement) {
    // Created even without a factory, so queue() is non-null after any addAchievement call.
    if (!g_queue) {
        g_queue = new LArray<AchievementNotificationView>;
        g_queue->initWithCapacity(10);
        g_queue->setGrowthStep(10);
    }
    // Without a factory there is nothing to show.
    if (!g_fabric || !achievement) return;
    AchievementNotificationView* view = g_fabric->createWithAchievement(achievement);
    if (!view) return;
    g_queue->addObject(view);
    // Later notices only wait in the queue; removing a view does not start the next one here.
    if (g_queue->count() == 1) view->playNext();
}

void AchievementNotification::addAchievementForID(LString* identifier) {
    LArray<Achievement>* all = Achievement::registry();
    if (!all || !identifier) return;
    for (int i = 0; i < all->count(); ++i) {
        Achievement* a = all->objectAtIndex(i);
        // Stops at the first match in registry order.
        if (a && a->identifier() && a->identifier()->isEquals(identifier)) {
            addAchievement(a);
            return;
        }
    }
}

void AchievementNotification::removeElementQueue(AchievementNotificationView* view) {
    // Views that are not queued are ignored, so a repeated timelineFinished does nothing.
    if (!g_queue || !view || g_queue->indexOfObject(view) < 0) return;
    view->retain();
    view->autorelease();
    g_queue->removeObject(view);
}

void AchievementNotification::resetForTesting() {
    if (g_queue) {
        g_queue->removeAll();
    }
    // The queue itself is kept, only emptied.
    g_fabric = nullptr;
}
