/*
 * Encodes fields into a growing byte vector and decodes them from an owned one, with varints
 * beneath tags, lengths and numbers alike. Reads are bounded by _end, which mark narrows to an
 * embedded message and recall widens again, so nested marks must be recalled in reverse order.
 * Once _error is set nothing clears it, and varints and lengths read afterwards fail too.
 */
#include "platform/foundation/ProtoBuffer.h"

namespace pf {

namespace {
// Nested groups of an unknown field are skipped without recursion, to this depth at most.
constexpr int kMaximumGroupDepth = 64;
constexpr int kMaximumVarintBytes = 10;
}  // namespace

// The low seven bits go first, with the top bit set while more follow: 300 becomes AC 02, and 0
// still takes one byte.
void ProtoWriter::writeVarint(uint64_t value) {
    while (value >= 0x80) {
        _data.push_back(uint8_t(value | 0x80));
        value >>= 7;
    }
    _data.push_back(uint8_t(value));
}

// Widening before the shift keeps the top bits of a large field number. Field 2 with a
// length-delimited value gives 18.
void ProtoWriter::writeTag(uint32_t fieldNumber, ProtoWireType wireType) {
    writeVarint((uint64_t(fieldNumber) << 3) | uint64_t(wireType));
}

void ProtoWriter::writeInt32Field(uint32_t fieldNumber, int32_t value) {
    writeTag(fieldNumber, ProtoWireType::Varint);
    writeVarint(uint64_t(int64_t(value)));
}

void ProtoWriter::writeInt64Field(uint32_t fieldNumber, int64_t value) {
    writeTag(fieldNumber, ProtoWireType::Varint);
    writeVarint(uint64_t(value));
}

void ProtoWriter::writeBoolField(uint32_t fieldNumber, bool value) {
    writeTag(fieldNumber, ProtoWireType::Varint);
    _data.push_back(value ? 1 : 0);
}

void ProtoWriter::writeStringField(uint32_t fieldNumber, std::string_view value) {
    writeTag(fieldNumber, ProtoWireType::LengthDelimited);
    writeVarint(value.size());
    _data.insert(_data.end(), value.begin(), value.end());
}

void ProtoWriter::writeMessageField(uint32_t fieldNumber, const ProtoWriter& message) {
    writeTag(fieldNumber, ProtoWireType::LengthDelimited);
    writeVarint(message._data.size());
    _data.insert(_data.end(), message._data.begin(), message._data.end());
}

ProtoReader::ProtoReader(Bytes data) : _data(std::move(data)), _end(_data.size()) {}

uint8_t ProtoReader::readByte() {
    if (_position >= _end) {
        _error = true;
        return 0;
    }
    return _data[_position++];
}

uint64_t ProtoReader::readVarint() {
    uint64_t value = 0;
    for (int i = 0; i < kMaximumVarintBytes; ++i) {
        uint8_t byte = readByte();
        if (_error) return 0;
        // The tenth byte is shifted by 63, so just its lowest bit survives.
        value |= uint64_t(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) return value;
    }
    // Ten bytes and still going on: not a number this family writes.
    return 0;
}

bool ProtoReader::readBool() { return readByte() != 0; }

bool ProtoReader::readLength(size_t& length) {
    uint64_t declared = readVarint();
    if (_error) return false;
    // Comparing with the bytes left avoids adding a huge length to the position, which could wrap.
    // With 5 left and 9 declared, the position jumps to the end, so a loop on isAtEnd stops.
    if (declared > _end - _position) {
        _error = true;
        _position = _end;
        return false;
    }
    length = size_t(declared);
    return true;
}

std::string ProtoReader::readString() {
    size_t length = 0;
    if (!readLength(length)) return {};
    std::string text(reinterpret_cast<const char*>(_data.data() + _position), length);
    _position += length;
    return text;
}

// The result can be false while hasError() is not set: wire types 6 and 7, a stray end-group or a
// 65th nested group do that, so callers need the result itself. After a start-group tag, the bytes
// 10 05 0C skip one varint field and then close the group; field numbers are not compared.
bool ProtoReader::skipField(uint32_t tag) {
    int depth = 0;
    auto skipOne = [&](uint32_t wireType) -> bool {
        size_t length = 0;
        switch (ProtoWireType(wireType)) {
        case ProtoWireType::Varint:
            (void)readVarint();  // the value is not wanted, only its bytes passed
            return !_error;
        case ProtoWireType::Fixed64: length = 8; break;
        case ProtoWireType::Fixed32: length = 4; break;
        case ProtoWireType::LengthDelimited:
            if (!readLength(length)) return false;
            break;
        case ProtoWireType::StartGroup:
            if (++depth > kMaximumGroupDepth) return false;
            return true;
        case ProtoWireType::EndGroup:
            if (depth == 0) return false;
            --depth;
            return true;
        default: return false;
        }
        if (length > _end - _position) {
            _error = true;
            _position = _end;
            return false;
        }
        _position += length;
        return true;
    };
    if (!skipOne(tag & 7)) return false;
    // A group goes on to its matching end-group tag.
    while (depth > 0) {
        uint64_t inner = readVarint();
        if (_error) return false;
        if (!skipOne(uint32_t(inner & 7))) return false;
    }
    return true;
}

// On failure the mark stays unfilled, so recall belongs only after true; a default mark would set
// _end to 0.
bool ProtoReader::mark(Mark& mark) {
    size_t length = 0;
    if (!readLength(length)) return false;
    mark.enclosingEnd = _end;
    mark.regionEnd = _position + length;
    _end = mark.regionEnd;
    return true;
}

void ProtoReader::recall(const Mark& mark) {
    if (_position < mark.regionEnd) _position = mark.regionEnd;
    _end = mark.enclosingEnd;
}

}  // namespace pf
