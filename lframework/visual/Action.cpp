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

void Action::dealloc() {
    LSafeRelease(data);
    data = nullptr;
    LObject::dealloc();
}

bool Action::perform() {
    if (!target || !data) return false;
    return target->handleAction(data);
}

Action* createAction(BaseElement* target, BaseAction code, float a, float b, float c, float d) {
    Action* action = LAlloc<Action>();
    action->target = target;
    action->data = ActionData::newWithParams(code, a, b, c, d);
    return LAutorelease(action);
}

Action* createAction(BaseElement* target, ActionData* data, bool share) {
    Action* action = LAlloc<Action>();
    action->target = target;
    if (data) {
        if (share) {
            data->retain();
            action->data = data;
        } else {
            action->data = ActionData::newWithParams(data->code, data->a, data->b, data->c, data->d);
        }
    }
    return LAutorelease(action);
}
