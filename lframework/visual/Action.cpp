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
    return target->handleAction(data.get());
}

namespace {
// Hands a new data object (owned by the caller) to the action.
void giveData(Action* action, ActionData* fresh) {
    action->data = fresh;
    fresh->release();
}
}  // namespace

Action* createAction(BaseElement* target, BaseAction code, float a, float b, float c, float d) {
    Action* action = LAlloc<Action>();
    action->target = target;
    giveData(action, ActionData::newWithParams(code, a, b, c, d));
    return LAutorelease(action);
}

Action* createAction(BaseElement* target, ActionData* data, bool share) {
    Action* action = LAlloc<Action>();
    action->target = target;
    if (data) {
        if (share)
            action->data = data;
        else
            giveData(action, ActionData::newWithParams(data->code, data->a, data->b, data->c, data->d));
    }
    return LAutorelease(action);
}
