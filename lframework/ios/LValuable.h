#pragma once
// Common base of the framework's scalar values (numbers and strings): a
// value-type tag and conversions between the kinds.

#include "ios/LObject.h"

class LString;
class LNumber;

class LValuable : public LObject {
public:
    // Value-type tags.
    enum : int {
        kTypeInteger = 0,  // LNumber holding a signed 64-bit integer
        kTypeDouble = 1,   // LNumber holding a double
        kTypeString = 2,   // LString
    };

    const char* className() const override { return "LValuable"; }

    // An autoreleased string of the value.
    virtual LString* LStringValue() = 0;
    // An autoreleased integer number of the value.
    virtual LNumber* LIntValue() = 0;
    // An autoreleased floating-point number of the value.
    virtual LNumber* LDoubleValue() = 0;

    int getValueType() const { return valueType_; }
    bool isNumber() const { return valueType_ == kTypeInteger || valueType_ == kTypeDouble; }
    bool isString() const { return valueType_ == kTypeString; }

    // The value-type tag of any object: -1 when it is not a value.
    static int valueTypeOf(const LObject* o);

protected:
    int valueType_;
};
