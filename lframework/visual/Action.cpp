/*
 * ActionData holds a code with four floats, and Action pairs one with a target element; perform
 * forwards the data to the target's handleAction. The createAction helpers build autoreleased
 * actions whose data is either new or shared with an existing ActionData.
 */
#include "visual/Action.h"

#include "visual/BaseElement.h"

ActionData* ActionData::newWithParams(BaseAction code, float a, float b, float c, float d) {
    ActionData* data = LAlloc<ActionData>();
    data->code = code;
    data->a = a;
    data->b = b;
    data->c = c;
    data->d = d;
    return data;
}

bool Action::perform() {
    if (!target || !data) return false;
    // true only when the target's handleAction took the code.
    return target->handleAction(data.get());
}

Action* createAction(BaseElement* target, BaseAction code, float a, float b, float c, float d) {
    Action* action = LAlloc<Action>();
    action->target = target;
    action->data.adopt(ActionData::newWithParams(code, a, b, c, d));
    return LAutorelease(action);
}

Action* createAction(BaseElement* target, ActionData* data, bool share) {
    Action* action = LAlloc<Action>();
    action->target = target;
    if (data) {
        if (share)
            action->data = data;
        else
            action->data.adopt(ActionData::newWithParams(data->code, data->a, data->b, data->c, data->d));
    }
    return LAutorelease(action);
}
