#pragma once
// The game's achievements: a process-wide registry of Achievement objects
// whose progress, in percent, is kept in the preferences so that it survives
// without the game service, reported to the game service
// (SocialGamingNetwork) and answered with a notice when an achievement has
// just been completed (AchievementNotification).

#include <cstdint>

#include "helpers/gamecenter/SocialGamingNetwork.h"
#include "ios/LDictionary.h"
#include "ios/LObject.h"
#include "ios/LString.h"

// How an achievement's progress is counted.
enum AchievementType : uint8_t {
    ACHIEVEMENT_SERVICE_COMPLETED = 0,  // complete when the service says so
    ACHIEVEMENT_DIRECT = 1,             // completed by the game directly
    ACHIEVEMENT_COUNTED = 2,            // counts towards the target
    ACHIEVEMENT_COUNTED_RELATIVE = 3,   // counts towards the target
};

class Achievement : public LObject {
public:
    const char* className() const override { return "Achievement"; }

    // Fills the fields, makes the identifier (Preferences::_makeid(name, 1))
    // and appends itself to the registry (which retains it for good).
    Achievement* initWith(LString* name, int stringId, AchievementType type, int target, int extra);

    // Every registered achievement in creation order (null before the
    // first initWith).
    static LArray<Achievement>* registry();

    void achieve();
    void achieveWithAbsolutePercent(double percent);
    void achieveWithRelativeValue(int count);
    void achieveUnlock();
    void increment(int count);
    // Takes the service's record: never lowers the stored percent.
    void update(const ScorerAchievement& record);
    // Only with SocialGamingNetwork::Mode 5: the stored percent is 100.
    bool isAchieved() const;

    LString* identifier() const { return identifier_.get(); }
    LString* name() const { return name_.get(); }
    int stringId() const { return stringId_; }
    AchievementType type() const { return type_; }
    int extra() const { return extra_; }
    int target() const { return target_; }

    // The stored percent (0 when none).
    double storedPercent() const;

private:
    // n counts as a percent of the target.
    double percentOfTarget(double n) const;
    // The percent after n more steps on top of a stored percent, counted in
    // whole steps so that reaching the target gives exactly 100.
    double percentAfterSteps(double stored, int n) const;

    utility::shared<LString> identifier_;
    utility::shared<LString> name_;
    int stringId_;
    AchievementType type_;
    int extra_;
    int target_;
};

// Stored progress: one double preference per achievement under
// "PREFS_ACHIEVEMENT_" "_" <identifier>; a missing key reads 0. Writes do
// not save the preferences. Without preferences nothing is kept.
class AchievementPreferences {
public:
    static void setAchievementPercent(LString* identifier, double percent);
    static double getAchievementPercent(LString* identifier);
    // identifier -> LNumber (double) of every registered achievement whose
    // stored percent is above 0 (autoreleased).
    static LDictionary* getAchievementsProgress();
    // The preference key of an identifier (autoreleased).
    static LString* keyFor(LString* identifier);
};
