/*
 * Keeps every Achievement in a process-wide registry. The first initWith creates the registry and
 * installs ServiceHooks into SocialGamingNetwork, which then feeds service answers back through
 * update. Progress is a percent stored in the preferences through AchievementPreferences. achieve
 * and increment choose by SocialGamingNetwork::Type between reporting a percent, a value or an
 * unlock. A notice goes to AchievementNotification when the stored percent first reaches 100,
 * under each method's own conditions.
 */
#include "helpers/achievements/Achievement.h"

#include <algorithm>
#include <cmath>

#include "prefs/Preferences.h"
#include "helpers/achievements/AchievementNotification.h"
#include "ios/LNumber.h"

namespace {
LArray<Achievement>* g_registry = nullptr;

// Brings the game service's answers to the registry's achievements.
class ServiceHooks : public ScorerAchievementRegistry {
public:
    // Turns the service percent into target units for update: target 30 and 50 percent give a
    // value of 15. The loop does not break, so every registry entry with that identifier gets the
    // record.
    void serviceAchievementLoaded(const std::string& identifier, bool completed, double percent) override {
        if (!g_registry) return;
        for (int i = 0; i < g_registry->count(); ++i) {
            Achievement* ach = g_registry->objectAtIndex(i);
            if (!ach || !ach->identifier() || ach->identifier()->asUtf8() != identifier) continue;
            ScorerAchievement record;
            record.identifier = identifier;
            record.completed = completed;
            record.value = float(percent * ach->target() / 100.0);
            ach->update(record);
        }
    }
    LDictionary* storedProgress() override { return AchievementPreferences::getAchievementsProgress(); }
    void storedAchievementCompleted(LString* identifier) override {
        AchievementNotification::addAchievementForID(identifier);
    }
};
// One instance of static storage, handed to SocialGamingNetwork by the first initWith.
ServiceHooks g_serviceHooks;
}  // namespace

// ---- Achievement ----

LArray<Achievement>* Achievement::registry() { return g_registry; }

Achievement* Achievement::initWith(LString* name, int stringId, AchievementType type, int target, int extra) {
    name_ = name;
    // _makeid gives a new string with one reference, which the handle takes
    // over.
    LString* id = Preferences::_makeid(name, Preferences::ID_GAME_SERVICE);
    identifier_ = id;
    LSafeRelease(id);
    stringId_ = stringId;
    type_ = type;
    target_ = target;
    extra_ = extra;
    // Created once and never freed, so every registered achievement stays retained for the
    // process.
    if (!g_registry) {
        g_registry = new LArray<Achievement>;
        g_registry->init();
        SocialGamingNetwork::setAchievementRegistry(&g_serviceHooks);
    }
    // Not deduplicated: calling initWith twice on one object lists it twice.
    g_registry->addObject(this);
    return this;
}

double Achievement::storedPercent() const { return AchievementPreferences::getAchievementPercent(identifier_.get()); }

double Achievement::percentOfTarget(double n) const {
    // An achievement without a target is complete with any progress.
    if (target_ <= 0) return n > 0 ? 100.0 : 0.0;
    return n * 100.0 / double(target_);
}

double Achievement::percentAfterSteps(double stored, int n) const {
    // Without a target, n <= 0 keeps the stored percent.
    if (target_ <= 0) return n > 0 ? 100.0 : stored;
    // Counted in whole steps rather than by adding n * 100 / target to the
    // percent: that sum is inexact in binary (100 / 30 is not representable)
    // and after exactly `target` steps stands just below 100, so the
    // achievement would complete one step late. A step count within a
    // millionth of a whole number is taken as that whole number.
    double steps = stored * double(target_) / 100.0 + double(n);
    double whole = std::round(steps);
    if (std::fabs(steps - whole) < 1e-6) steps = whole;
    // Stored 50 with target 30 and n 3 gives 15 + 3 = 18 steps, which is 60 percent. Stored 0 with
    // n 30 gives exactly 100.
    if (steps >= double(target_)) return 100.0;
    return steps * 100.0 / double(target_);
}

bool Achievement::isAchieved() const { return SocialGamingNetwork::Mode == 5 && storedPercent() >= 100; }

void Achievement::achieve() {
    if (SocialGamingNetwork::Type == 3) {
        achieveUnlock();
    } else {
        achieveWithAbsolutePercent(100);
    }
}

void Achievement::achieveWithAbsolutePercent(double percent) {
    // Only the upper end is clamped.
    percent = std::min(percent, 100.0);
    // Read before the write, so a notice follows only a change from not achieved to achieved.
    bool already = isAchieved();
    AchievementPreferences::setAchievementPercent(identifier_.get(), percent);
    bool justCompleted = false;
    int type = SocialGamingNetwork::Type;
    // Types 1 and 3 report the percent, and type 2 reports it truncated to an int. Any other type
    // only stores it and never queues a notice.
    if (type == 1 || type == 3) {
        justCompleted = SocialGamingNetwork::reportAchievementPercent(identifier_.get(), percent);
    } else if (type == 2) {
        justCompleted = SocialGamingNetwork::reportAchievementValue(identifier_.get(), int(percent));
    }
    if (!already && justCompleted && SocialGamingNetwork::isNotificationHided())
        AchievementNotification::addAchievement(this);
}

void Achievement::achieveWithRelativeValue(int count) {
    // Zero or negative counts change nothing and report nothing.
    if (count <= 0) return;
    double before = storedPercent();
    double now = std::min(percentAfterSteps(before, count), 100.0);
    AchievementPreferences::setAchievementPercent(identifier_.get(), now);
    // Reports the count of new steps, not the new total.
    SocialGamingNetwork::reportAchievementValue(identifier_.get(), count);
    if (before < 100 && now >= 100 && SocialGamingNetwork::isNotificationHided())
        AchievementNotification::addAchievement(this);
}

void Achievement::achieveUnlock() {
    double before = storedPercent();
    AchievementPreferences::setAchievementPercent(identifier_.get(), 100);
    SocialGamingNetwork::reportAchievementUnlock(identifier_.get());
    // Queues a notice on the first completion whatever isNotificationHided returns.
    if (before < 100) AchievementNotification::addAchievement(this);
}

void Achievement::increment(int count) {
    if (SocialGamingNetwork::Type == 3) {
        achieveWithRelativeValue(count);
    } else {
        achieveWithAbsolutePercent(percentAfterSteps(storedPercent(), count));
    }
}

void Achievement::update(const ScorerAchievement& record) {
    double stored = storedPercent();
    switch (type_) {
        case ACHIEVEMENT_SERVICE_COMPLETED:
            if (record.completed && stored < 100) AchievementPreferences::setAchievementPercent(identifier_.get(), 100);
            break;
        case ACHIEVEMENT_COUNTED:
        case ACHIEVEMENT_COUNTED_RELATIVE: {
            // A value at or above the target gives exactly 100. isfinite drops results that are
            // not finite. ACHIEVEMENT_DIRECT records are ignored.
            double percent = record.value >= float(target_) ? 100.0 : percentOfTarget(record.value);
            if (std::isfinite(percent) && percent > stored)
                AchievementPreferences::setAchievementPercent(identifier_.get(), std::min(percent, 100.0));
            break;
        }
        default:
            break;
    }
}

// ---- AchievementPreferences ----

LString* AchievementPreferences::keyFor(LString* identifier) {
    // Identifier "abc" gives "PREFS_ACHIEVEMENT__abc".
    return LString::format(std::string("%1_%2"), std::string("PREFS_ACHIEVEMENT_"), identifier);
}

void AchievementPreferences::setAchievementPercent(LString* identifier, double percent) {
    Preferences* prefs = Preferences::myInstance;
    if (!prefs || !identifier) return;
    prefs->setDoubleForKey(percent, keyFor(identifier), false);
}

double AchievementPreferences::getAchievementPercent(LString* identifier) {
    Preferences* prefs = Preferences::myInstance;
    if (!prefs || !identifier) return 0;
    return prefs->getDoubleForKey(keyFor(identifier));
}

LDictionary* AchievementPreferences::getAchievementsProgress() {
    LDictionary* progress = LDictionary::dictionary();
    LArray<Achievement>* all = Achievement::registry();
    if (!all) return progress;
    for (int i = 0; i < all->count(); ++i) {
        Achievement* a = all->objectAtIndex(i);
        if (!a) continue;
        // Narrowed to float before the test, so a percent too small for a float reads 0 and is
        // left out.
        float percent = float(getAchievementPercent(a->identifier()));
        if (percent > 0) progress->setObjectforKey(LNumber::numberWithDouble(double(percent)), a->identifier());
    }
    return progress;
}
