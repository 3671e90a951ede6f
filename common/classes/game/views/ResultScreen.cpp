/*
 * Builds the end-of-game screen in a single pass of initWithParentDelegate: it covers the screen,
 * flashes white, plays the result sound, credits the score as coins and records a new best. It
 * then fills two copies of the result animation tree, one as the score card with captions, number
 * rows and buttons, the other for the falling character. Each falling timeline reports to
 * timelineFinished, and when the last has ended the character loops its idle animation and the ad
 * banner is placed. Home, replay and the back button all go through answer, which accepts only the
 * first press. Leaderboard, achievements and analytics are reported once, during construction.
 */
#include "classes/game/views/ResultScreen.h"

#include "classes/common/Factory.h"
#include "classes/game/views/EndScreenParts.h"
#include "classes/helpers/AchievementManager.h"
#include "classes/helpers/AnalyticsSupervisor.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/LeaderboardManager.h"
#include "classes/helpers/ad/AdSystemManager.h"
#include "prefs/Preferences.h"
#include "gfx/ScreenSizeMgr.h"
#include "helpers/cloud/CloudStorage.h"
#include "ios/LDictionary.h"
#include "ios/LNumber.h"
#include "media/SoundMgr.h"
#include "res_gen/Resources.h"
#include "visual/primitives/LayoutBox.h"
#include "visual/widgets/LButton.h"
#include "visual/images/FlashAnimation.h"
#include "visual/images/Image.h"

namespace {

// Every timeline with the id in the tree, the root first.
void collectTimelines(BaseElement* e, int id, std::vector<Timeline*>& out) {
    // Depth-first with the parent before its children, so a timeline on any nested element is
    // found.
    if (!e) return;
    if (Timeline* t = e->getTimeline(id)) out.push_back(t);
    for (int i = 0; i < e->childrenCount(); ++i) collectTimelines(e->getChild(i), id, out);
}

// Wraps the int in an LNumber under a UTF-8 key; used only to fill the analytics dictionary.
void putInt(LDictionary* d, const char* key, int value) {
    d->setObjectforKey(LNumber::numberWithInt(value), LString::createWithUtf8(key));
}
}  // namespace

// Releases the object and returns null when initialisation fails, which happens only when the
// background cannot be placed.
ResultScreen* ResultScreen::create(View* parent, ResultScreenDelegate* d) {
    ResultScreen* s = LAlloc<ResultScreen>();
    if (!s->initWithParentDelegate(parent, d)) {
        s->release();
        return nullptr;
    }
    return LAutorelease(s);
}

ResultScreen* ResultScreen::initWithParentDelegate(View* parent, ResultScreenDelegate* d) {
    WyvView::init();
    parentView_ = parent;
    delegate = d;
    const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
    setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    if (!EndScreenParts::coverScreen(this, IMG_RESULT_SCREEN_background)) return nullptr;

    // A white flash fading out.
    RectangleElement* flash = RectangleElement::create();
    flash->setSize(ScreenSizeMgr::FULL_SCREEN);
    // Shifted back by the screen offset so the full-screen rectangle covers the area from the full
    // screen's corner.
    flash->setPos(Vector{-o.x, -o.y});
    flash->color = RGBAColor{1, 1, 1, 1};
    // Two key frames: opaque white at 0 s, then alpha 0 at 0.7 s with an ease-in, so the flash
    // fades over 0.7 s.
    Timeline* fade = Timeline::createWithMaxKeyFramesOnTrack(2);
    fade->addKeyFrame(KeyFrame::makeColor(0.0f, RGBAColor{1, 1, 1, 1}, FRAME_TRANSITION_JUMP));
    fade->addKeyFrame(KeyFrame::makeColor(0.7f, RGBAColor{1, 1, 1, 0}, FRAME_TRANSITION_EASE_IN));
    flash->addAndPlayTimeline(fade);
    addChild(flash);

    if (SoundMgr* s = SoundMgr::current()) s->play(RES_SND_GAME_RESULT_FAIL, 0, 1.0f);

    // Without a delegate both box and score are 0: no coins are added, and newRecord is false
    // because the stored record is never below 0.
    const int box = delegate ? delegate->getCurrentPack() : 0;
    score = delegate ? delegate->getLevelScore() : 0;
    previousRecord = GameInfo::getLevelRecord(box);
    // Strictly greater: with a best of 120 a score of 120 leaves newRecord false and the stored
    // record untouched.
    newRecord = previousRecord < score;

    {
        // The score's coins and a new best are saved together: a crash
        // leaves either both on the disk or neither.
        Preferences::SaveBatch step(Preferences::myInstance);
        GameInfo::addTotalCoins(score);
        if (newRecord) GameInfo::setLevelRecord(box, score);
    }
    // Runs after the save batch's scope has ended, so the coins and record are written before the
    // cloud progress update.
    if (CloudAccessor* cloud = CloudAccessor::sharedInstance()) cloud->updateProgress(false);

    // Without the tree, the card, its labels and its buttons are all skipped; the character and
    // the banner are still built.
    resultAnimation = FlashAnimation::createWithRes(RES_FX_RESULT_SCREEN, false);
    if (resultAnimation) {
        resultAnimation->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
        addChild(resultAnimation);
        // Labels and buttons are put in place before the card's timelines start playing.
        addAndUpdateScoreLabel();
        addAndUpdateRecordLabel();
        createButtons();
        if (newRecord) resultAnimation->playTimelineRecursively(FX_RESULT_SCREEN_NEW_RECORD);
        // Without a best row the card is the short one, the buttons on its
        // bottom edge.
        resultAnimation->playTimelineRecursively(previousRecord == 0 ? FX_RESULT_SCREEN_RESULT_SCREEN_SHORT
                                                                     : FX_RESULT_SCREEN_RESULT_SCREEN);
    }

    characterAnimation = FlashAnimation::createWithRes(RES_FX_RESULT_SCREEN, false);
    if (characterAnimation) {
        characterAnimation->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
        addChild(characterAnimation);
        std::vector<Timeline*> falling;
        // Delegates are set before playing so no finish is missed, and fallingLeft counts them so
        // the idle animation waits for every falling timeline.
        collectTimelines(characterAnimation, FX_RESULT_SCREEN_CHAR_FALLING, falling);
        for (Timeline* t : falling) t->setDelegate(this);
        fallingLeft = int(falling.size());
        characterAnimation->playTimelineRecursively(FX_RESULT_SCREEN_CHAR_FALLING);
        // A tree without a falling animation is idle at once.
        if (fallingLeft == 0) timelineFinished(nullptr);
    }

    recreateCurtainBanner();

    // Uses the score and box read above, so a screen without a delegate reports 0 for box 0.
    LeaderboardManager::instance().reportScoreForPack(score, box);
    AchievementManager& achievements = AchievementManager::instance();
    achievements.acMissionPlayed();
    achievements.acScoresCollected(score);
    achievements.flushAll();

    LDictionary* params = LDictionary::create();
    putInt(params, "current_box", GameInfo::getCurrentBoxIdForAnalytics());
    putInt(params, "result", score);
    putInt(params, "seconds_played", int(GameInfo::getLevelTime()));
    putInt(params, "revives_used", int(GameInfo::getReviveCount()));
    putInt(params, "fever_times", GameInfo::getFeverCount());
    putInt(params, "fever_score", GameInfo::getFeverScores());
    putInt(params, "common_matches", GameInfo::getCommonMatches());
    putInt(params, "uncommon_matches", GameInfo::getUncommonMatches());
    // Logged once per screen, with the run's statistics as GameInfo holds them at this moment.
    AnalyticsSupervisor::instance()->log(&GAME_LEVEL_COMPLETED, params);
    return this;
}

void ResultScreen::recreateCurtainBanner() {
    // The old banner's delegate is cleared before it is removed, so it cannot call back into this
    // screen afterwards.
    if (curtainBanner) {
        curtainBanner->delegate = nullptr;
        removeChild(curtainBanner);
        curtainBanner = nullptr;
    }
    curtainBanner = PromoBanner::allocAndAutorelease()->initWithLocation(BANNER_LOCATION_BETWEEN_LEVELS, -1, {});
    if (!curtainBanner) return;
    curtainBanner->showBanner();
    curtainBanner->delegate = this;
    addChild(curtainBanner);
    // The hook functions read curtainBanner at call time, so they always act on the banner built
    // last, or on none.
    setCurtain(CurtainHook{[this] { return curtainBanner && !curtainBanner->isHidden(); },
                           [this] {
                               if (curtainBanner) curtainBanner->closeMainPromo();
                           }});
}

BaseElement* ResultScreen::named(const char* name) {
    // Returns null when the tree is missing or has no element of that name; every caller then
    // skips its work.
    return resultAnimation ? resultAnimation->getChildWithName(LString::createWithAscii(name)) : nullptr;
}

void ResultScreen::putCaption(const char* into, int sizeQuad, int stringId) {
    BaseElement* place = named(into);
    if (!place) return;
    // The place may hold pictures of its own (the best score's well): only
    // an earlier caption is replaced.
    const LString* captionName = LString::createWithAscii("caption");
    // Only an earlier caption is removed here, so calling this again replaces the text without
    // touching the place's own pictures.
    if (BaseElement* old = place->getChildWithName(captionName)) place->removeChild(old);
    BaseElement* box = EndScreenParts::caption(getQuadSize(sizeQuad), Factory::string(stringId), kTextColour);
    box->setName(captionName);
    box->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    place->addChild(box);
}

void ResultScreen::putNumberRow(const char* into, int number, float coinLift) {
    BaseElement* place = named(into);
    if (!place) return;
    // Everything in the place is replaced, unlike putCaption, and the row is sized to the place's
    // height.
    place->removeAllChildren();
    HBox* row = EndScreenParts::coinRow(number, place->height, true, coinLift);
    row->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    place->addChild(row);
}

void ResultScreen::addAndUpdateScoreLabel() {
    putCaption(GameTrees::RESULT_SCORE_TEXT, IMG_RESULT_SCREEN_score_text,
               newRecord ? STR_STRINGS_NEW_SCORE : STR_STRINGS_SCORE);
    putNumberRow(GameTrees::RESULT_SCORE_BOX, score, 3);
}

void ResultScreen::addAndUpdateRecordLabel() {
    // previousRecord 0 means no best yet: a first game scoring 80 shows only the score row, and
    // the short card timeline is chosen below.
    if (previousRecord == 0) {
        // No best score yet: the row is not shown at all, its well included.
        for (const char* name : {GameTrees::RESULT_BEST_TEXT, GameTrees::RESULT_BEST_BOX})
            if (BaseElement* place = named(name))
                if (place->parent) place->parent->removeChild(place);
        return;
    }
    putCaption(GameTrees::RESULT_BEST_TEXT, IMG_RESULT_SCREEN_best_text,
               newRecord ? STR_STRINGS_NEW_BEST : STR_STRINGS_BEST);
    putNumberRow(GameTrees::RESULT_BEST_BOX, previousRecord, 2);
}

void ResultScreen::createButtons() {
    struct ButtonPlace {
        const char* place;
        int icon;
        int id;
        LButton** out;
    };
    for (const ButtonPlace& s :
         {ButtonPlace{GameTrees::RESULT_HOME, IMG_COMMON_BUTTONS_icon_home, HOME, &homeButton},
          ButtonPlace{GameTrees::RESULT_REPLAY, IMG_COMMON_BUTTONS_icon_restart, REPLAY, &replayButton}}) {
        BaseElement* place = named(s.place);
        LButton* b = Factory::createMediumIconButtonWithIconOffset(s.icon, s.id, s.icon);
        // A button whose place is missing is not added, and its out pointer is not written.
        if (!place || !b) continue;
        // On their places at the card's foot: the card is centred on the
        // logic screen at every shape, and so are they.
        b->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        b->setPos(Vector{0, 0});
        const int id = s.id;
        // The id is copied into a local so the closure holds the value itself, not a reference
        // into the temporary list.
        b->addPressHandler([this, id](LButton*) { answer(id); });
        place->addChild(b);
        *s.out = b;
    }
}

void ResultScreen::answer(int id) {
    Factory::playTapSound();
    // One answer per screen: a second press during the closing transition
    // would replay or leave twice.
    if (answered) return;
    // Set before the delegate call, so a press arriving while the delegate runs returns at once
    // too.
    answered = true;
    if (delegate) delegate->onResultScreenButtonPressed(id);
    AdSystemManager::instance()->hideBanner(true);
    deactivate();
}

void ResultScreen::onBackbuttonPressed() { answer(HOME); }

// Called by each falling timeline, or once with null when there are none. With three timelines
// fallingLeft goes 3, 2, 1, 0 and only the third finish goes on; with none it drops from 0 to -1
// and goes on. characterIdle makes every later call do nothing.
void ResultScreen::timelineFinished(Timeline*) {
    if (characterIdle) return;
    if (--fallingLeft > 0) return;
    characterIdle = true;
    if (!characterAnimation) return;
    characterAnimation->stopTimelineRecursively(FX_RESULT_SCREEN_CHAR_FALLING);
    characterAnimation->setTimelineLoopTypeRecursively(FX_RESULT_SCREEN_CHAR_IDLE, TIMELINE_REPLAY);
    characterAnimation->playTimelineRecursively(FX_RESULT_SCREEN_CHAR_IDLE);
    // The result banner is placed only once the character has landed.
    AdSystemManager::instance()->placeBannerOnTarget(this, LString::createWithAscii("RESULT_VIEW"));
}
