/*
 * Stores a number as a tagged union: valueType_ says whether value_.i or value_.d is live. Every
 * accessor reads only the live member and converts it on the way out. The creators fill an
 * autoreleased empty number through initWithInt64 or initWithDouble.
 */
#include "ios/LNumber.h"

#include "ios/LString.h"

LNumber* LNumber::allocAndAutorelease() {
    LNumber* n = new LNumber;
    n->autorelease();
    return n;
}

LNumber* LNumber::initWithInt64(long long value) {
    valueType_ = kTypeInteger;
    value_.i = value;
    return this;
}

LNumber* LNumber::initWithDouble(double value) {
    valueType_ = kTypeDouble;
    value_.d = value;
    return this;
}

LNumber* LNumber::numberWithInt(int value) { return allocAndAutorelease()->initWithInt64(value); }
LNumber* LNumber::numberWithInt64(long long value) { return allocAndAutorelease()->initWithInt64(value); }
LNumber* LNumber::numberWithBool(bool value) { return allocAndAutorelease()->initWithInt64(value ? 1 : 0); }
LNumber* LNumber::numberWithDouble(double value) { return allocAndAutorelease()->initWithDouble(value); }

namespace {

// Truncation towards zero that saturates instead of overflowing (a double
// outside the 64-bit range, or NaN, has no integer value of its own).
int64_t truncateToInt64(double d) {
    // NaN is the only value unequal to itself; it gives 0.
    if (d != d) return 0;
    // 9223372036854775807.0 rounds to 2^63, one above INT64_MAX, so these bounds catch every
    // double the cast cannot hold.
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

}  // namespace

int LNumber::intValue() const {
    // Narrowing goes through 64 bits and keeps the low 32: the integer 4294967297 gives 1, and the
    // double 3.9 gives 3.
    if (valueType_ == kTypeDouble) return static_cast<int>(static_cast<uint32_t>(truncateToInt64(value_.d)));
    return static_cast<int>(static_cast<uint32_t>(value_.i));
}

long long LNumber::int64Value() const {
    return valueType_ == kTypeDouble ? truncateToInt64(value_.d) : value_.i;
}

double LNumber::doubleValue() const {
    return valueType_ == kTypeDouble ? value_.d : static_cast<double>(value_.i);
}

bool LNumber::boolValue() const {
    return valueType_ == kTypeDouble ? value_.d != 0.0 : value_.i != 0;
}

bool LNumber::isEquals(LObject* other) {
    if (other == this) return true;
    const int t = valueTypeOf(other);
    if (t != kTypeInteger && t != kTypeDouble) return false;
    const LNumber* n = static_cast<const LNumber*>(other);
    // The receiver's kind decides the comparison: integer 3 equals double 3.7, which truncates to
    // 3, but double 3.7 does not equal integer 3.
    if (valueType_ == kTypeDouble) return value_.d == n->doubleValue();
    return value_.i == n->int64Value();
}

LString* LNumber::LStringValue() {
    if (valueType_ == kTypeDouble) return LString::format("%1", value_.d);
    return LString::format("%1", static_cast<long long>(value_.i));
}

// Each builds a new autoreleased number of the requested kind, through int64Value's truncation or
// doubleValue's widening.
LNumber* LNumber::LIntValue() { return numberWithInt64(int64Value()); }
LNumber* LNumber::LDoubleValue() { return numberWithDouble(doubleValue()); }
