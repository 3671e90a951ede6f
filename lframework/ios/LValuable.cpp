/*
 * Reads an object's value-type tag, or -1 when it is no LValuable.
 */
#include "ios/LValuable.h"

int LValuable::valueTypeOf(const LObject* o) {
    const LValuable* v = dynamic_cast<const LValuable*>(o);
    return v ? v->valueType_ : -1;
}
