#pragma once
// LNumber: an integer (signed 64-bit) or floating-point (double) value.
// Booleans are the integers 0 and 1.

#include <cstdint>

#include "ios/LValuable.h"

class LNumber : public LValuable {
public:
    const char* className() const override { return "LNumber"; }

    // An empty autoreleased number that a creator fills.
    static LNumber* allocAndAutorelease();
    static LNumber* numberWithInt(int value);
    static LNumber* numberWithInt64(long long value);
    static LNumber* numberWithBool(bool value);
    static LNumber* numberWithDouble(double value);

    LNumber* initWithInt64(long long value);
    LNumber* initWithDouble(double value);

    // Low 32 bits of the integer, or the double truncated towards zero.
    int intValue() const;
    long long int64Value() const;
    double doubleValue() const;
    bool boolValue() const;
    bool isDouble() const { return valueType_ == kTypeDouble; }

    // Compared in the receiver's kind: a double receiver converts an integer
    // to double; an integer receiver truncates a double other.
    bool isEquals(LObject* other) override;

    LString* LStringValue() override;
    LNumber* LIntValue() override;
    LNumber* LDoubleValue() override;

private:
    union {
        int64_t i;
        double d;
    } value_;
};
