#pragma once
// The two operations every piece of a test record offers: writing itself
// into a byte string and reading itself back. Both report success; nothing
// is thrown. Objects are never deleted through this interface, so it has no
// destructor slot of its own.

#include <string>

namespace LF::Autotest {

class Serializable {
public:
    // Writes the object in the protocol-buffer wire format into *out
    // (replacing its contents). False when out is null.
    virtual bool serialize(std::string* out) const = 0;
    // Reads the object from the bytes. False when they are not a well-formed
    // message; the object is then left empty.
    virtual bool deserialize(const std::string& in) = 0;

protected:
    ~Serializable() = default;
};

}  // namespace LF::Autotest
