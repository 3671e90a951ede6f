#pragma once
// Element actions: a code with four float parameters (ActionData) and the
// element it acts on (Action). Action key frames of timelines hold lists of
// actions and fire them when the timeline passes the key frame.

#include "ios/LObject.h"
#include "visual/ElementTypes.h"

class BaseElement;

class ActionData : public LObject {
public:
    const char* className() const override { return "ActionData"; }
    // A new data object owned by the caller.
    static ActionData* newWithParams(BaseAction code, float a, float b, float c, float d);

    BaseAction code;
    float a, b, c, d;
};

class Action : public LObject {
public:
    const char* className() const override { return "Action"; }

    BaseElement* getTarget() const { return target; }
    ActionData* getData() const { return data.get(); }
    // Makes the target perform the action; false when it was not handled
    // (or there is no target or data).
    bool perform();

    // Not retained: the target outlives its timelines' actions in the tree.
    BaseElement* target;
    utility::shared<ActionData> data;
};

// A new action with a new data object holding the values (autoreleased).
Action* createAction(BaseElement* target, BaseAction code, float a, float b, float c, float d);
// An action on target: with share it retains data itself, otherwise it gets
// a copy of the code and the four parameters (autoreleased). Null data
// gives an action without data.
Action* createAction(BaseElement* target, ActionData* data, bool share);
