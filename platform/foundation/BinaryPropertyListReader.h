#pragma once

#include "platform/base/Forward.h"
#include "platform/base/Value.h"

#include <string_view>
#include <vector>

namespace pf {

// Reads the binary property-list form ("bplist00"). Every offset, count and reference is checked
// against the buffer before use, references that loop are refused, and an object referenced many
// times is converted once (its Value is shared), so a hostile file cannot crash, loop or blow up.
class BinaryPropertyListReader {
public:
    explicit BinaryPropertyListReader(std::string_view data) : _data(data) {}

    // A null Value and an error when the document is malformed.
    Value read(Ref<Error>* error);

private:
    bool readObject(uint64_t index, int depth, Value& out);
    std::string latin1Text(uint64_t offset, uint64_t count) const;
    bool readCount(uint64_t& offset, uint8_t info, uint64_t& count);
    bool readReference(uint64_t offset, uint64_t& reference) const;
    bool readUnsigned(uint64_t offset, unsigned width, uint64_t& value) const;
    bool fail(const char* reason);

    std::string_view _data;
    unsigned _offsetSize = 0;
    unsigned _referenceSize = 0;
    uint64_t _objectCount = 0;
    uint64_t _offsetTable = 0;
    // Per object: 0 not converted (or not kept), 1 being converted, n >= 2 converted into
    // _containers[n - 2]. Only arrays and dictionaries are kept: the rest cost no more to read
    // again than to copy, and a table of every object's Value would be most of the work.
    std::vector<uint32_t> _state;
    std::vector<Value> _containers;
    const char* _failure = nullptr;
};

}  // namespace pf
