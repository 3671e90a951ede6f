#pragma once
// Map lists and map files of a project, read from the application bundle:
// "maps/allmaps.xml" (every map), "maps/sortedlist.xml" (maps by pack) and
// "maps/<name>" (one map). Parsed maps are reported to an
// XMLDomLoaderDelegate at once, on the calling thread.

#include "ios/LData.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "ios/XMLDocument.h"
#include "net/Loader.h"

// Where the map files come from: the bundle's "maps/" folder.
class LFileMapLoader : public LObject {
public:
    const char* className() const override { return "LFileMapLoader"; }
    static LFileMapLoader* create();
    // The file's bytes (autoreleased), or null when missing or too large.
    virtual LData* getAllMaps();
    virtual LData* getSortedMaps();
    virtual LData* getMap(LString* name);
    virtual bool isLocalLoader() { return true; }
};

class LMapLoader : public LObject {
public:
    const char* className() const override { return "LMapLoader"; }
    // Autoreleased; the delegate is not retained and may be null.
    static LMapLoader* create(LString* project, XMLDomLoaderDelegate* delegate);

    // Reads and parses the map file, makes it the current file and tells
    // the delegate its root, its name and whether it parsed.
    virtual void loadMap(LString* name);
    // Remembers the pack and level and loads that level's map.
    virtual void loadMap(int pack, int level);
    // The "short" names of the pack's maps, skipping desktop-only ones.
    virtual LArray<LString>* getMapListForPack(int pack);
    // The "short" names of every map.
    virtual LArray<LString>* getMapListForAllMaps();
    // Packs in the sorted list, not counting the pack with id 100.
    virtual int getPacksCount();
    virtual int getLevelsCount(int pack);
    // The level's map name, or null outside the pack.
    virtual LString* getMapName(int pack, int level);
    // The next level of the remembered pack, unless it was the last.
    virtual void loadNextMap();
    // Loads the current file again.
    virtual void reloadMap();

    LString* getProject() const { return project_.get(); }
    LString* getCurrentFile() const { return currentFile_.get(); }
    XMLDomLoaderDelegate* delegate;

private:
    // The parsed root of a list file kept in a document owned by the caller.
    static XMLDocument* parse(LData* bytes);

    utility::shared<LString> project_;
    utility::shared<LString> currentFile_;
    utility::shared<LFileMapLoader> strategy_;
    utility::shared<XMLDocument> document_;
    int pack_;
    int level_;
};
