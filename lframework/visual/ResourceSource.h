#pragma once
// Resources by id as the element layer sees them: the textures, element
// trees, font files and strings that a loader above this layer holds.
// Pictures, animations and fonts take their resources from the current
// source, so they do not depend on the loader itself; the resource manager
// makes itself the current source while it lives.

class LObject;
class LString;

class ResourceSource {
public:
    // The source registered last that is still registered, or null.
    static ResourceSource* current();
    static void setCurrent(ResourceSource* source);
    // Unregisters source if it is the current one (a later one stays).
    static void clearCurrent(ResourceSource* source);

    // The loaded resource of id, or null.
    virtual LObject* getResource(int id) = 0;
    // Path of the id's first entry, or null.
    virtual LString* getPathFromResourceID(int id) = 0;
    // The string of a string id (strings resource id << 16 | index), or null.
    virtual LString* getString(int stringId) = 0;

protected:
    ~ResourceSource() = default;
};
