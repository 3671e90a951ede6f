/*
 * Holds one process-wide GameCenter over a GameServiceClient, signs the player in and keeps three
 * tables per player: achievements_ as known from the service, stored_ with reports that failed and
 * must be sent again, and cached_ with the best percent ever reached; the last two are mirrored in
 * files named after the player. Static operations act only on a signed-in singleton. Reports go
 * through a queue sent one at a time, each completion popping the front and sending the next.
 * Every asynchronous completion checks that the instance and its birth or session number are still
 * current, since sign-in changes and tests replace both.
 */
#include "helpers/gamecenter/GameCenter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "prefs/Preferences.h"
#include "resources/ResourceMgr.h"
#include "ios/LNumber.h"
#include "native/Device.h"
#include "native/MainQueue.h"
#include "native/Paths.h"

using LServices::AchievementProgressFile;
using LServices::GameServiceClient;
using LServices::ServiceAchievementRecord;

namespace {

// Created lazily by instance() and replaced only by resetForTesting.
GameCenter* g_instance = nullptr;
// When empty, defaultResourcesReady decides.
std::function<bool()> g_resourcesReady;
std::function<void(int)> g_viewPresenter;
// Numbers every instance and every sign-in change in the process, so that a
// completion can tell whether the object and session that asked still are.
uint64_t g_serial = 0;

// With no resource manager there is nothing to wait for, so it counts as ready.
bool defaultResourcesReady() {
    ResourceMgr* mgr = ResourceMgr::current();
    return mgr == nullptr || mgr->isAllLoaded();
}

bool resourcesReady() { return g_resourcesReady ? g_resourcesReady() : defaultResourcesReady(); }

// Completions may outlive the object that asked (tests replace the
// singleton); they run only while the same object is the singleton.
bool stillCurrent(GameCenter* gc, uint64_t birth) { return g_instance == gc && gc->birth() == birth; }

}  // namespace

// ---- singleton ----

GameCenter* GameCenter::instance() {
    // The first call creates the instance and authenticates at once when the service is usable.
    if (!g_instance) {
        g_instance = new GameCenter(LServices::createPlatformGameServiceClient());
        if (g_instance->isAvailable()) g_instance->authenticateLocalPlayer();
    }
    return g_instance;
}

GameCenter* GameCenter::existingInstance() { return g_instance; }

// Completions of the deleted instance then fail stillCurrent or their g_instance check. A null
// client leaves no instance, and the next instance() makes a platform one.
void GameCenter::resetForTesting(std::unique_ptr<GameServiceClient> client) {
    delete g_instance;
    g_instance = nullptr;
    if (client) {
        g_instance = new GameCenter(std::move(client));
        if (g_instance->isAvailable()) g_instance->authenticateLocalPlayer();
    }
}

void GameCenter::setResourcesReadyCheck(std::function<bool()> check) { g_resourcesReady = std::move(check); }

// birth_ and session_ start equal and unique in the process; session_ moves on with each sign-in
// result, and usability is decided once here.
GameCenter::GameCenter(std::unique_ptr<GameServiceClient> client) : client_(std::move(client)) {
    birth_ = ++g_serial;
    session_ = birth_;
    available_ = serviceUsable(client_.get());
}

GameCenter::~GameCenter() = default;

bool GameCenter::serviceUsable(GameServiceClient* client) {
    if (!client || !client->isAvailable()) return false;
    // Handsets on which the service is known not to work.
    int platform = Device::getPlatformId();
    return platform != 1 && platform != 2 && platform != 5;
}

// ---- class operations ----

namespace {
// Every class operation below goes through this, so with no instance or no signed-in player they
// do nothing or return -1, false or null.
GameCenter* signedIn() { return (g_instance && g_instance->isLoggedIn()) ? g_instance : nullptr; }
}  // namespace

void GameCenter::showAchievementsView() {
    if (GameCenter* gc = signedIn()) gc->presentView(1);
}

void GameCenter::showLeaderboardsView() {
    if (GameCenter* gc = signedIn()) gc->presentView(0);
}

const GameCenter::ServiceAchievement* GameCenter::getAchievementForIdentifier(const std::string& identifier) {
    GameCenter* gc = signedIn();
    if (!gc) return nullptr;
    auto it = gc->achievements_.find(identifier);
    return it == gc->achievements_.end() ? nullptr : it->second.get();
}

bool GameCenter::reportAchievementPercent(const std::string& identifier, double percent, bool saveCache) {
    GameCenter* gc = signedIn();
    return gc ? gc->reportPercent(identifier, percent, saveCache) : false;
}

// An unknown achievement starts from 0: 30 plus 25 reports 55, and reportPercent caps the result
// at 100.
bool GameCenter::reportAchievementAddPercent(const std::string& identifier, double percent, bool saveCache) {
    GameCenter* gc = signedIn();
    if (!gc) return false;
    auto it = gc->achievements_.find(identifier);
    double current = it == gc->achievements_.end() ? 0.0 : it->second->percentComplete;
    return gc->reportPercent(identifier, current + percent, saveCache);
}

void GameCenter::reportStoredAchievements() {
    GameCenter* gc = signedIn();
    if (!gc) return;
    // Reporting removes entries from the stored table: walk a copy.
    LServices::PercentMap pending = gc->stored_;
    for (const auto& [id, percent] : pending) {
        // Entries of zero or less are dropped, the file saved after each; positive ones are
        // reported, which removes them through reportPercent.
        if (percent > 0) {
            gc->reportPercent(id, percent, true);
        } else {
            gc->stored_.erase(id);
            gc->saveStoredAchievements();
        }
    }
    gc->scheduleLocalProgressResend(gc->session_);
}

void GameCenter::resendAchievementsProgress(LDictionary* progress) {
    if (GameCenter* gc = signedIn()) gc->resendProgress(progress);
}

void GameCenter::resetAchievements() {
    if (GameCenter* gc = signedIn()) gc->resetAll();
}

void GameCenter::reportScore(int64_t value, const std::string& leaderboard) {
    GameCenter* gc = signedIn();
    if (!gc) return;
    gc->client_->reportScore(leaderboard, value, [](bool) {});
}

// -1 tells "no signed-in player" apart from zero unlocked achievements.
int GameCenter::getUnlockedAchievementsCount() {
    GameCenter* gc = signedIn();
    if (!gc) return -1;
    int n = 0;
    for (const auto& [id, a] : gc->achievements_)
        if (a->percentComplete >= 100) ++n;
    return n;
}

// ---- sign-in ----

void GameCenter::authenticateLocalPlayer() {
    if (!available_) return;
    // The birth number, not the session, guards this callback, because its result is what starts a
    // new session.
    uint64_t birth = birth_;
    client_->authenticate([this, birth](bool ok, const std::string& playerId) {
        if (stillCurrent(this, birth)) authenticatedWithSuccess(ok, playerId);
    });
}

void GameCenter::authenticatedWithSuccess(bool success, const std::string& playerId) {
    // The identifier names the player's files: one that cannot be a plain
    // file name is not signed in.
    if (success && !AchievementProgressFile::isSafePlayerId(playerId)) success = false;
    // Every result, success or not, starts a new session, so completions of the previous player's
    // requests are ignored, and the unsent queue is emptied.
    session_ = ++g_serial;
    queue_.clear();
    if (success) {
        loggedIn_ = true;
        playerId_ = playerId;
        achievements_.clear();
        stored_.clear();
        // Tables are cleared before the files load, so reportStoredAchievements works on this
        // player's stored_ and cached_.
        loadAchievements();
        loadStoredAchievements();
        loadCachedAchievements();
        loadAchievementsDescriptions();
        reportStoredAchievements();
        if (Preferences::myInstance) Preferences::myInstance->updateLeaderbord();
    } else {
        loggedIn_ = false;
        playerId_.clear();
        achievements_.clear();
        stored_.clear();
        cached_.clear();
        descriptions_.clear();
        resendPending_ = false;
    }
    if (delegate_) delegate_->triedToAuthenticate(success);
}

// ---- loading and saving ----

void GameCenter::loadAchievements() {
    if (!loggedIn_) return;
    uint64_t session = session_;
    client_->loadAchievements([this, session](bool ok, const std::vector<ServiceAchievementRecord>& records) {
        // Records replace entries with the same identifier and leave the others; the registry
        // hears of each one.
        if (g_instance != this || session != session_ || !ok) return;
        ScorerAchievementRegistry* registry = SocialGamingNetwork::achievementRegistry();
        for (const ServiceAchievementRecord& r : records) {
            auto a = std::make_shared<ServiceAchievement>();
            a->identifier = r.identifier;
            a->percentComplete = r.percentComplete;
            achievements_[r.identifier] = a;
            if (registry) registry->serviceAchievementLoaded(r.identifier, r.completed, r.percentComplete);
        }
    });
}

// Empty while signed out; the identifier was vetted by isSafePlayerId at sign-in.
std::string GameCenter::storedFilePath() const {
    return loggedIn_ ? LNative::Paths::dataPath("storedAchievements2_" + playerId_) : std::string();
}

std::string GameCenter::cachedFilePath() const {
    return loggedIn_ ? LNative::Paths::dataPath("cachedAchievements_" + playerId_) : std::string();
}

void GameCenter::loadStoredAchievements() {
    if (!loggedIn_) return;
    // A missing file gives an empty table and does not count as refused.
    storedRefused_ = AchievementProgressFile::load(storedFilePath(), stored_) == AchievementProgressFile::Load::refused;
}

void GameCenter::saveStoredAchievements() {
    if (!loggedIn_) return;
    AchievementProgressFile::save(storedFilePath(), stored_);
}

void GameCenter::loadCachedAchievements() {
    if (!loggedIn_) return;
    cachedRefused_ = AchievementProgressFile::load(cachedFilePath(), cached_) == AchievementProgressFile::Load::refused;
}

void GameCenter::saveCachedAchievements() {
    if (!loggedIn_) return;
    AchievementProgressFile::save(cachedFilePath(), cached_);
}

void GameCenter::loadAchievementsDescriptions() {
    if (!loggedIn_) return;
    uint64_t session = session_;
    client_->loadAchievementDescriptions([this, session](bool ok, const std::vector<std::string>& ids) {
        if (g_instance != this || session != session_ || !ok) return;
        descriptions_ = ids;
    });
}

// ---- reporting ----

bool GameCenter::reportPercent(const std::string& identifier, double percent, bool saveCache) {
    // A percent that is not a number would poison the cache for good.
    if (!loggedIn_ || identifier.empty() || !std::isfinite(percent)) return false;
    // operator[] inserts a null slot for a new identifier, filled here, so every reported
    // identifier gets an entry.
    AchievementPtr& slot = achievements_[identifier];
    if (!slot) {
        slot = std::make_shared<ServiceAchievement>();
        slot->identifier = identifier;
    }
    AchievementPtr a = slot;

    // due is false only when the service already had 100. Example: previous 100, new 40 gives 40
    // for now and due false; the cache of 100 then restores 100 and nothing is queued.
    double previous = a->percentComplete;
    a->percentComplete = std::min(percent, 100.0);
    bool due = previous < 100;

    auto stored = stored_.find(identifier);
    // A pending failed report forces a send, and the higher value wins: stored 80 with new 50
    // reports 80.
    if (stored != stored_.end() && stored->second > 0) {
        if (stored->second > a->percentComplete) a->percentComplete = std::min(stored->second, 100.0);
        stored_.erase(stored);
        saveStoredAchievements();
        due = true;
    }

    auto cachedIt = cached_.find(identifier);
    double cachedBefore = cachedIt == cached_.end() ? 0.0 : cachedIt->second;
    // The cached percent never decreases.
    double best = std::max(cachedBefore, a->percentComplete);
    cached_[identifier] = best;
    a->percentComplete = best;
    if (saveCache) saveCachedAchievements();

    if (!due) return false;
    addAchievementToQueue(a);
    // True only on the report that first brings the cache to 100: cached 90 and new 100 gives
    // true, a later 100 gives false.
    return cachedBefore < 100 && best >= 100;
}

// Only the first entry starts a send; later ones wait for achievementReported to pop the front.
// One achievement may be queued several times.
void GameCenter::addAchievementToQueue(const AchievementPtr& a) {
    queue_.push_back(a);
    if (queue_.size() == 1) reportAchievement(a);
}

void GameCenter::reportAchievement(const AchievementPtr& a) {
    if (!loggedIn_) return;
    uint64_t session = session_;
    double percent = std::min(a->percentComplete, 100.0);
    client_->reportAchievement(a->identifier, percent, [this, session, a](bool ok) {
        // Only the instance is checked here; achievementReported checks the session.
        if (g_instance == this) achievementReported(session, a, ok);
    });
}

void GameCenter::achievementReported(uint64_t session, const AchievementPtr& a, bool ok) {
    // A completion from before a sign-in change belongs to a queue that was
    // emptied; it must not touch the current player's tables.
    if (session != session_ || !loggedIn_) return;
    if (!ok) {
        // A failed report becomes a stored entry, sent again at the next sign-in or the next
        // report of that identifier.
        stored_[a->identifier] = a->percentComplete;
        saveStoredAchievements();
    }
    // The front is the achievement just reported, since only the front is ever sent.
    if (!queue_.empty()) queue_.pop_front();
    if (!queue_.empty()) reportAchievement(queue_.front());
}

void GameCenter::resendProgress(LDictionary* progress) {
    if (!progress || !loggedIn_) return;
    // Walks from newest to oldest, skipping keys that are not strings and values that are not
    // numbers. The registry hears only of identifiers that reportPercent says just reached 100,
    // and the cache is saved once at the end.
    for (LDictionary::Pair* p = progress->newest(); p; p = p->older) {
        LString* id = dynamic_cast<LString*>(p->key.get());
        LNumber* percent = dynamic_cast<LNumber*>(p->value.get());
        if (!id || !percent) continue;
        if (!reportPercent(id->asUtf8(), percent->doubleValue(), false)) continue;
        if (ScorerAchievementRegistry* registry = SocialGamingNetwork::achievementRegistry())
            registry->storedAchievementCompleted(id);
    }
    saveCachedAchievements();
}

void GameCenter::scheduleLocalProgressResend(uint64_t session) {
    // A stale session or a sign-out ends the retry chain.
    if (session != session_ || !loggedIn_) {
        resendPending_ = false;
        return;
    }
    if (!resourcesReady()) {
        // Asked again at the start of the next frame.
        resendPending_ = true;
        GameCenter* self = this;
        LNative::MainQueue::post([self, session] {
            if (g_instance == self) self->scheduleLocalProgressResend(session);
        });
        return;
    }
    resendPending_ = false;
    ScorerAchievementRegistry* registry = SocialGamingNetwork::achievementRegistry();
    // With no registry an empty dictionary is resent, which only saves the cache.
    resendProgress(registry ? registry->storedProgress() : LDictionary::dictionary());
}

void GameCenter::setViewPresenter(std::function<void(int state)> presenter) {
    g_viewPresenter = std::move(presenter);
}

void GameCenter::presentView(int state) {
    if (!loggedIn_) return;
    // Set before the client call and cleared by its completion while the same object is current.
    viewShown_ = true;
    uint64_t birth = birth_;
    client_->presentView(state, [this, birth] {
        if (stillCurrent(this, birth)) viewShown_ = false;
    });
    if (g_viewPresenter) {
        // A copy: the presenter may replace itself.
        std::function<void(int)> present = g_viewPresenter;
        present(state);
    }
}

// Memory and both files are emptied before the service is asked to reset, and its result is
// ignored; the file saves do nothing while signed out.
void GameCenter::resetAll() {
    stored_.clear();
    cached_.clear();
    achievements_.clear();
    saveStoredAchievements();
    saveCachedAchievements();
    client_->resetAchievements([](bool) {});
}
