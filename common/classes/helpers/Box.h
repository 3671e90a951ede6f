#pragma once
// One box (level pack): its fixed data (name, resource pack, menu picture,
// play-field background and wall tiles) and its lock status, kept in the
// preferences under "BOX_%d_STATUS". The first box is always unlocked.

#include <vector>

#include "ios/LObject.h"
#include "ios/LString.h"

enum BoxId : int {
    BOX_ID_FIRST = 0,
    BOX_ID_SECOND = 1,
    BOX_ID_THIRD = 2,
};
constexpr int kBoxCount = 3;

enum BoxStatus : int {
    BOX_STATUS_UNKNOWN = 0,  // not read yet
    BOX_STATUS_LOCKED = 1,
    BOX_STATUS_UNLOCKED = 2,
};

class Box : public LObject {
public:
    const char* className() const override { return "Box"; }
    // Autoreleased box with that id, status not read yet, its status key
    // made.
    static Box* createWithParams(BoxId id);

    BoxId getBoxId() const { return id_; }
    LString* getBoxName() const { return name_.get(); }
    void setBoxName(LString* name);  // kept
    // The box's resource pack: resource ids ended by -1 (constant data).
    const int* getPackGameId() const { return pack_; }
    void setPackGameId(const int* pack) { pack_ = pack; }
    int getMenuImageQuadId() const { return menuImageQuad_; }
    void setMenuImageQuadId(int quad) { menuImageQuad_ = quad; }
    int getGameBgrImageQuadId() const { return gameBgrQuad_; }
    void setGameBgrImageQuadId(int quad) { gameBgrQuad_ = quad; }
    // The eight wall tiles: left near pair, left far pair, right near
    // pair, right far pair (a copy).
    std::vector<int> getGameBgrTiles() const { return wallTiles_; }
    void setGameBgrTiles(const std::vector<int>& tiles) { wallTiles_ = tiles; }
    // "BOX_%d_STATUS" with this box's id.
    LString* getStatusKey() const { return statusKey_.get(); }

    // The status, read from the preferences on first use (a missing key is
    // locked). The first box reads as unlocked whatever was stored, and the
    // correction is saved.
    BoxStatus getBoxStatus();
    // Caches the status and writes it under the status key, saved.
    void changeBoxStatus(BoxStatus status);

private:
    BoxId id_;
    BoxStatus status_;
    utility::shared<LString> name_;
    const int* pack_;
    int menuImageQuad_;
    int gameBgrQuad_;
    std::vector<int> wallTiles_;
    utility::shared<LString> statusKey_;
};
