/*
 * Builds a DMAP byte stream by appending to _bytes. Each tagged add method goes through
 * addElementHeader, which checks the code before anything is written, and then appends the value.
 * A container starts with length 0, and its offset waits in _open until updateHeaderAtOffset
 * writes the real length. takeBufferData ends the work by handing the bytes over and forgetting
 * what was still open.
 */
#include "platform/services/KRXDMAPBuffer.h"

#include <algorithm>
#include <utility>

namespace {

// Every element: four code bytes and four length bytes.
constexpr size_t kHeaderSize = 8;

}  // namespace

KRXDMAPBuffer::KRXDMAPBuffer() { _bytes.reserve(256); }

KRXDMAPBuffer::~KRXDMAPBuffer() = default;

// Elements are appended whole, not byte by byte: a listing of many thousand items is mostly
// headers and short values.
bool KRXDMAPBuffer::addElementHeader(std::string_view code, uint32_t length) {
    if (code.size() != 4) return false;
    // The casts to uint8_t keep the low eight bits of each shift, so a length of 300 is written as
    // 00 00 01 2C.
    const uint8_t header[kHeaderSize] = {uint8_t(code[0]),     uint8_t(code[1]),     uint8_t(code[2]),
                                         uint8_t(code[3]),     uint8_t(length >> 24), uint8_t(length >> 16),
                                         uint8_t(length >> 8), uint8_t(length)};
    _bytes.insert(_bytes.end(), header, header + kHeaderSize);
    return true;
}

// Writes the low `bytes` bytes of the value, highest first: 0x1234 with 2 bytes is shifted by 8
// and then by 0, giving 12 34. `bytes` must not exceed 8, the size of the local array.
void KRXDMAPBuffer::appendBigEndian(uint64_t value, int bytes) {
    uint8_t out[8];
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> ((bytes - 1 - i) * 8));
    _bytes.insert(_bytes.end(), out, out + bytes);
}

size_t KRXDMAPBuffer::addHeader(std::string_view code) {
    // Taken before the header is appended, so the offset points at the container's code and its
    // length field lies four bytes further on.
    size_t offset = _bytes.size();
    if (!addElementHeader(code, 0)) return kInvalidOffset;
    _open.push_back(offset);
    return offset;
}

bool KRXDMAPBuffer::updateHeaderAtOffset(size_t offset) {
    auto it = std::find(_open.begin(), _open.end(), offset);
    if (it == _open.end()) return false;
    // Inner containers end where the outer one does; close them first so their lengths hold.
    while (!_open.empty()) {
        size_t open = _open.back();
        _open.pop_back();
        // The eight header bytes do not count. With an outer container at 0, an inner one at 8 and
        // an 11-byte element at 16, the buffer holds 27 bytes: the inner length is 27 - 8 - 8 =
        // 11, the outer one 27 - 0 - 8 = 19.
        uint64_t length = _bytes.size() - open - kHeaderSize;
        if (length > UINT32_MAX) return false;  // DMAP cannot say it; the reply is unusable
        for (int i = 0; i < 4; ++i) {
            _bytes[open + 4 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
        }
        if (open == offset) break;
    }
    return true;
}

void KRXDMAPBuffer::addInteger(std::string_view code, uint64_t value, int bytes) {
    if (addElementHeader(code, static_cast<uint32_t>(bytes))) appendBigEndian(value, bytes);
}

// The signed adders cast to the unsigned type of the same width, which keeps the bit pattern: -1
// goes out as FF here and as FF FF from the 16-bit one.
void KRXDMAPBuffer::addInt8DataToAdd(std::string_view code, int8_t value) {
    addInteger(code, static_cast<uint8_t>(value), 1);
}

void KRXDMAPBuffer::addInt16DataToAdd(std::string_view code, int16_t value) {
    addInteger(code, static_cast<uint16_t>(value), 2);
}

void KRXDMAPBuffer::addInt32DataToAdd(std::string_view code, int32_t value) {
    addInteger(code, static_cast<uint32_t>(value), 4);
}

void KRXDMAPBuffer::addInt64DataToAdd(std::string_view code, int64_t value) {
    addInteger(code, static_cast<uint64_t>(value), 8);
}

// Null is written as an empty string, so the element is still there with length 0.
void KRXDMAPBuffer::addUTF8StrDataToAdd(std::string_view code, const char* value) {
    addStrDataToAdd(code, value ? std::string_view(value) : std::string_view());
}

void KRXDMAPBuffer::addStrDataToAdd(std::string_view code, std::string_view value) {
    // Checked before the header is written, because the cast below would otherwise cut the length
    // down to its low 32 bits.
    if (value.size() > UINT32_MAX) return;
    if (addElementHeader(code, static_cast<uint32_t>(value.size()))) {
        _bytes.insert(_bytes.end(), value.begin(), value.end());
    }
}

void KRXDMAPBuffer::addDataDataToAdd(std::string_view code, const pf::Bytes& value) {
    if (value.size() > UINT32_MAX) return;
    if (addElementHeader(code, static_cast<uint32_t>(value.size()))) {
        _bytes.insert(_bytes.end(), value.begin(), value.end());
    }
}

pf::Bytes KRXDMAPBuffer::takeBufferData() {
    // The offsets belong to the bytes being given away. With the list cleared, closing an old
    // container is refused instead of overwriting bytes written later.
    _open.clear();
    return std::exchange(_bytes, {});
}

void KRXDMAPBuffer::addRawInt32(int32_t value) { appendBigEndian(static_cast<uint32_t>(value), 4); }

void KRXDMAPBuffer::addRawInt64(int64_t value) { appendBigEndian(static_cast<uint64_t>(value), 8); }
