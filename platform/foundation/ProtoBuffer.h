#pragma once

#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

// Protocol-buffer wire types.
enum class ProtoWireType : uint8_t { Varint = 0, Fixed64 = 1, LengthDelimited = 2, StartGroup = 3, EndGroup = 4, Fixed32 = 5 };

// Appends protocol-buffer fields (base-128 varints, tag = number << 3 | wire type) to a byte buffer.
// Writing cannot fail.
class ProtoWriter {
public:
    void writeVarint(uint64_t value);
    void writeTag(uint32_t fieldNumber, ProtoWireType wireType);
    // A negative value is sign-extended to ten bytes, as the wire format wants for int32.
    void writeInt32Field(uint32_t fieldNumber, int32_t value);
    void writeInt64Field(uint32_t fieldNumber, int64_t value);
    void writeBoolField(uint32_t fieldNumber, bool value);
    void writeStringField(uint32_t fieldNumber, std::string_view value);
    // The embedded message's own bytes, which the caller wrote into a writer of its own.
    void writeMessageField(uint32_t fieldNumber, const ProtoWriter& message);

    const Bytes& data() const { return _data; }
    Bytes takeData() { return std::move(_data); }

private:
    Bytes _data;
};

// Reads protocol-buffer fields from a byte buffer, within a region that marking narrows. Reading is
// forgiving where the message family wants it: a varint whose tenth byte still continues reads as 0
// (reading goes on behind it), and any byte wanted beyond the region sets a sticky error flag and
// reads as 0. Nothing read from the bytes is asserted.
class ProtoReader {
public:
    explicit ProtoReader(Bytes data);
    ProtoReader(const uint8_t* data, size_t length) : ProtoReader(Bytes(data, data + length)) {}

    size_t position() const { return _position; }
    size_t end() const { return _end; }
    const Bytes& buffer() const { return _data; }
    bool hasError() const { return _error; }
    bool isAtEnd() const { return _position >= _end; }

    uint64_t readVarint();
    // Exactly one byte; any nonzero byte is true.
    bool readBool();
    // A varint byte length and that many bytes; "" with the error set when they run past the region.
    std::string readString();
    // Skips the value that follows a tag of this wire type; false when it cannot (end-group, an
    // unknown wire type, or bytes missing).
    [[nodiscard]] bool skipField(uint32_t tag);

    // Reads a varint byte length and limits reading to that many bytes; false (error set) when
    // they run past the current region. `recall` gives back the enclosing region and moves behind
    // the marked one, whatever of it was read.
    struct Mark {
        size_t enclosingEnd = 0;
        size_t regionEnd = 0;
    };
    [[nodiscard]] bool mark(Mark& mark);
    void recall(const Mark& mark);

private:
    uint8_t readByte();
    // Length-delimited bytes: the count of bytes that remain in the region, checked before use.
    [[nodiscard]] bool readLength(size_t& length);

    Bytes _data;
    size_t _position = 0;
    size_t _end = 0;
    bool _error = false;
};

}  // namespace pf
