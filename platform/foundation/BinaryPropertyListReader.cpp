/*
 * Converts a "bplist00" buffer into a Value tree. read() checks the header and trailer, which give
 * the object count, the field widths and the place of the offset table, and then readObject
 * descends from the top object, looking up each object's position in that table. Failures return
 * false up the recursion, and read() turns the recorded reason into an error. Finished arrays and
 * dictionaries are kept in `_containers`, with `_state` telling which are done and which are still
 * being read.
 */
#include "platform/foundation/BinaryPropertyListReader.h"

#include <algorithm>

#include "platform/base/Strings.h"

#include "platform/base/Error.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <cstring>

namespace pf {

namespace {

// Bounds the recursion of readObject, and so the stack a deeply nested document can use.
constexpr int kMaximumDepth = 512;
constexpr size_t kHeaderLength = 8;
constexpr size_t kTrailerLength = 32;
// What fits the per-object state beside its two markers.
constexpr uint64_t kMaximumObjects = UINT32_MAX - 2;


}  // namespace

bool BinaryPropertyListReader::fail(const char* reason) {
    // The first reason stays, as it is the one nearest the cause; the false result lets callers
    // write `return fail(...)`.
    if (!_failure) _failure = reason;
    return false;
}

bool BinaryPropertyListReader::readUnsigned(uint64_t offset, unsigned width, uint64_t& value) const {
    // The offset is compared before the subtraction, which could otherwise wrap below zero and let
    // a huge offset through.
    if (width == 0 || width > 8 || offset > _data.size() || _data.size() - offset < width)
        return false;
    value = 0;
    // Big-endian: the bytes 01 02 give 0x0102 = 258.
    for (unsigned i = 0; i < width; ++i) value = (value << 8) | uint8_t(_data[offset + i]);
    return true;
}

bool BinaryPropertyListReader::readReference(uint64_t offset, uint64_t& reference) const {
    // A reference that passes can index `_state` and the offset table without another check.
    return readUnsigned(offset, _referenceSize, reference) && reference < _objectCount;
}

// The count of a container, string or data: the low nibble, or a following integer object.
bool BinaryPropertyListReader::readCount(uint64_t& offset, uint8_t info, uint64_t& count) {
    if (info != 0x0F) {
        count = info;
        return true;
    }
    uint64_t marker;
    if (!readUnsigned(offset, 1, marker) || (marker & 0xF0) != 0x10) return fail("bad count");
    // The low nibble is a power of two. The bytes 11 01 00 mean a width of 2 and a count of 256,
    // and move the offset on by 3.
    unsigned width = 1u << (marker & 0x0F);
    if (width > 8 || !readUnsigned(offset + 1, width, count)) return fail("bad count");
    offset += 1 + width;
    return true;
}

Value BinaryPropertyListReader::read(Ref<Error>* error) {
    auto corrupt = [&](const char* reason) {
        setError(error, Error::withDescription(
                            PFFoundationErrorDomain, kPFPropertyListReadCorruptError,
                            std::string("The property list could not be read: ") + reason));
        return Value();
    };
    // At least 40 bytes, so the subtraction that finds the trailer can't wrap.
    if (_data.size() < kHeaderLength + kTrailerLength || _data.substr(0, 8) != "bplist00")
        return corrupt("truncated binary property list");
    const uint64_t trailer = _data.size() - kTrailerLength;
    uint64_t offsetSize, referenceSize, topObject;
    if (!readUnsigned(trailer + 6, 1, offsetSize) || !readUnsigned(trailer + 7, 1, referenceSize) ||
        !readUnsigned(trailer + 8, 8, _objectCount) || !readUnsigned(trailer + 16, 8, topObject) ||
        !readUnsigned(trailer + 24, 8, _offsetTable))
        return corrupt("bad trailer");
    _offsetSize = unsigned(offsetSize);
    _referenceSize = unsigned(referenceSize);
    // Dividing avoids the overflow that multiplying an unchecked count could cause. With 21 bytes
    // between table and trailer and offsets of 2 bytes, 21 / 2 = 10 objects fit and an 11th is
    // refused. Later table lookups rely on this.
    if (_offsetSize < 1 || _offsetSize > 8 || _referenceSize < 1 || _referenceSize > 8 ||
        _objectCount == 0 || topObject >= _objectCount || _offsetTable < kHeaderLength ||
        _offsetTable > trailer || (trailer - _offsetTable) / _offsetSize < _objectCount)
        return corrupt("bad trailer");
    if (_objectCount > kMaximumObjects) return corrupt("too many objects");
    _state.assign(size_t(_objectCount), 0);
    Value root;
    if (!readObject(topObject, 0, root)) return corrupt(_failure ? _failure : "malformed");
    return root;
}

bool BinaryPropertyListReader::readObject(uint64_t index, int depth, Value& out) {
    if (depth > kMaximumDepth) return fail("nested too deeply");
    // Looked up before anything is parsed, so a container shared by many parents is walked once.
    if (_state[index] >= 2) {
        out = _containers[_state[index] - 2];  // shared storage: a much-referenced container costs nothing more
        return true;
    }
    // State 1 marks the objects on the path from the root to here, so meeting one again means a
    // cycle.
    if (_state[index] == 1) return fail("an object contains itself");
    _state[index] = 1;

    uint64_t offset;
    if (!readUnsigned(_offsetTable + index * _offsetSize, _offsetSize, offset) ||
        offset < kHeaderLength || offset >= _offsetTable)
        return fail("bad object offset");
    uint64_t marker;
    (void)readUnsigned(offset, 1, marker);  // in range: offset < _offsetTable < size
    const uint8_t type = uint8_t(marker >> 4), info = uint8_t(marker & 0x0F);
    ++offset;
    // Objects lie before the offset table; nothing may reach into it.
    auto fits = [&](uint64_t at, uint64_t length) {
        // Compares `at` first so that the subtraction can't wrap, and a large `length` is never
        // added to anything.
        return at <= _offsetTable && _offsetTable - at >= length;
    };

    switch (type) {
    case 0x0:
        if (info == 0x8 || info == 0x9) {
            out = info == 0x9;
            break;
        }
        return fail("unsupported value");
    case 0x1: {
        if (info > 4) return fail("bad integer");
        unsigned width = 1u << info;
        if (!fits(offset, width)) return fail("truncated integer");
        uint64_t value;
        if (width == 16) {
            uint64_t high;
            (void)readUnsigned(offset, 8, high);
            (void)readUnsigned(offset + 8, 8, value);
            // 128-bit integers are written for unsigned values above the signed range.
            if (high != 0 && !(high == ~uint64_t(0) && int64_t(value) < 0))
                return fail("integer out of range");
        } else {
            (void)readUnsigned(offset, width, value);
        }
        // One, two and four byte integers are unsigned, so the single byte FF reads as 255; eight
        // bytes are two's complement, so all ones read as -1.
        out = int64_t(value);
        break;
    }
    case 0x2: {
        if (info != 2 && info != 3) return fail("bad real");
        unsigned width = 1u << info;
        uint64_t bits;
        if (!fits(offset, width) || !readUnsigned(offset, width, bits)) return fail("truncated real");
        if (width == 4) {
            // readUnsigned has already put the big-endian bytes into host order, so the bits can
            // be copied straight into the float.
            uint32_t narrow = uint32_t(bits);
            float f;
            memcpy(&f, &narrow, 4);
            out = double(f);
        } else {
            double d;
            memcpy(&d, &bits, 8);
            out = d;
        }
        break;
    }
    case 0x3: {
        uint64_t bits;
        if (info != 3 || !fits(offset, 8) || !readUnsigned(offset, 8, bits)) return fail("bad date");
        double seconds;
        memcpy(&seconds, &bits, 8);
        out = Date(seconds);
        break;
    }
    case 0x4: {
        uint64_t count;
        if (!readCount(offset, info, count)) return false;
        if (!fits(offset, count)) return fail("truncated data");
        out = Value::data(_data.data() + offset, size_t(count));
        break;
    }
    case 0x5: {
        uint64_t count;
        if (!readCount(offset, info, count)) return false;
        if (!fits(offset, count)) return fail("truncated string");
        out = latin1Text(offset, count);
        break;
    }
    case 0x6: {
        uint64_t count;
        if (!readCount(offset, info, count)) return false;
        // The first test keeps `count * 2` from overflowing: a count of 2^63 would double to 0 and
        // pass `fits`.
        if (count > _offsetTable || !fits(offset, count * 2)) return fail("truncated string");
        std::string text;
        text.reserve(size_t(count));
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t unit;
            (void)readUnsigned(offset + i * 2, 2, unit);
            uint32_t c = uint32_t(unit);
            if (c >= 0xD800 && c <= 0xDBFF) {
                uint64_t low;
                if (i + 1 >= count) return fail("broken UTF-16");
                (void)readUnsigned(offset + (i + 1) * 2, 2, low);
                if (low < 0xDC00 || low > 0xDFFF) return fail("broken UTF-16");
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra `++i` steps
                // over the low half.
                c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(low) - 0xDC00);
                ++i;
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                return fail("broken UTF-16");
            }
            appendUTF8(text, c);
        }
        out = std::move(text);
        break;
    }
    case 0xA: {
        uint64_t count;
        if (!readCount(offset, info, count)) return false;
        // The bound on count keeps the product from overflowing: `_objectCount` fits in 32 bits
        // and `_referenceSize` is at most 8. It also refuses arrays with more than 64 references
        // per object in the file.
        if (count > _objectCount * 64 || !fits(offset, count * _referenceSize))
            return fail("truncated array");
        Value::Array items;
        // `fits` has shown that count references are really present, so a small file can't claim a
        // huge allocation.
        items.reserve(size_t(count));
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t reference;
            if (!readReference(offset + i * _referenceSize, reference)) return fail("bad reference");
            // The new slot is filled in place; the recursion works on vectors of its own, so the
            // slot doesn't move meanwhile.
            if (!readObject(reference, depth + 1, items.emplace_back())) return false;
        }
        out = Value(std::move(items));
        break;
    }
    case 0xD: {
        uint64_t count;
        if (!readCount(offset, info, count)) return false;
        if (count > _objectCount * 64 || !fits(offset, count * 2 * _referenceSize))
            return fail("truncated dictionary");
        Value::Dictionary entries;
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t keyReference, valueReference;
            Value key;
            // All key references come first, then all value references: with 3 entries of 1 byte
            // each, key 0 is at `offset` and its value at `offset + 3`.
            if (!readReference(offset + i * _referenceSize, keyReference) ||
                !readReference(offset + (count + i) * _referenceSize, valueReference))
                return fail("bad reference");
            if (!readObject(keyReference, depth + 1, key)) return false;
            if (!key.isString()) return fail("a dictionary key that is not a string");
            // Keys usually come sorted, so the hint makes each insertion constant time; a
            // repeated key keeps its last value.
            auto entry = entries.try_emplace(entries.end(), std::move(key.mutableString()));
            if (!readObject(valueReference, depth + 1, entry->second)) return false;
        }
        out = Value(std::move(entries));
        break;
    }
    default:
        // Other types, such as UIDs (0x8) and sets (0xC), make the whole read fail instead of
        // being skipped.
        return fail("unsupported value");
    }
    if (type != 0xA && type != 0xD) {
        // Everything but a container is read again when met again rather than kept twice:
        // copying it out of a cache would cost as much, and most are met once. It holds
        // nothing, so no cycle.
        _state[index] = 0;
        return true;
    }
    _containers.push_back(out);
    // The first container makes the size 1 and its state 2, which the lookup above turns back into
    // index 0. Set only once the contents are complete, so a half-built container is never handed
    // out.
    _state[index] = uint32_t(_containers.size() + 1);
    return true;
}

// Type 5 text: ASCII as it stands, other bytes as Latin-1.
std::string BinaryPropertyListReader::latin1Text(uint64_t offset, uint64_t count) const {
    const char* bytes = reinterpret_cast<const char*>(_data.data() + offset);
    if (std::all_of(bytes, bytes + count, [](char c) { return uint8_t(c) < 0x80; }))
        return std::string(bytes, size_t(count));
    std::string text;
    // A byte of 0x80 or more takes two bytes in UTF-8 (E9 becomes C3 A9), so twice the count is
    // enough.
    text.reserve(size_t(count) * 2);
    for (uint64_t i = 0; i < count; ++i) appendUTF8(text, uint8_t(bytes[i]));
    return text;
}

}  // namespace pf
