/*
 * Reads numbers, strings and raw bytes from a borrowed range, moving one shared position forward.
 * Bit reads advance a mask within the current byte, and the byte-based reads reset that mask
 * first.
 */
#include "vaz/vurozu-core/src/MediaControl/Buffer.h"

#include <cstring>

namespace duzuraz::mediacontrol {

// Null data or a negative length gives an empty range, and a negative offset counts as 0. `length`
// counts from the offset, not from `data`.
Buffer::Buffer(const uint8_t* data, int offset, int length)
    : buf_(data ? data + (offset > 0 ? offset : 0) : nullptr), length_(data && length > 0 ? length : 0) {}

// From the byte 0xA5 (10100101), a read of 3 bits gives 5 and the next 5 bits give 5 again.
// Running out returns the bits read so far with `ok` false.
int Buffer::getBits(int count, bool& ok) {
    ok = true;
    if (count > 32) {
        ok = false;
        return -1;
    }
    uint32_t bits = 0;
    for (int i = 0; i < count; ++i) {
        if (index_ >= length_) {
            ok = false;
            return static_cast<int>(bits);
        }
        bits = (bits << 1) | ((buf_[index_] & bitMask_) ? 1 : 0);
        bitMask_ >>= 1;
        if (bitMask_ == 0) {
            bitMask_ = 0x80;
            ++index_;
        }
    }
    return static_cast<int>(bits);
}

// With just 0x12 left, a two-byte read gives 0x1200 and sets `ok` to false.
uint32_t Buffer::readBytes(int count, bool& ok) {
    ok = true;
    bitMask_ = 0x80;
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value <<= 8;
        if (index_ >= length_) {
            ok = false;
            continue;  // the missing bytes count as 0, the ones read keep their places
        }
        value |= buf_[index_++];
    }
    return value;
}

int Buffer::getByte(bool& ok) { return static_cast<int>(readBytes(1, ok)); }

int Buffer::getShort(bool& ok) { return static_cast<int>(readBytes(2, ok)); }

int Buffer::getInt(bool& ok) { return static_cast<int>(readBytes(4, ok)); }

int64_t Buffer::getLong(bool& ok) {
    uint32_t high = readBytes(4, ok);
    if (!ok) return 0;
    uint32_t low = readBytes(4, ok);
    if (!ok) return 0;
    return static_cast<int64_t>(uint64_t(high) << 32 | low);
}

std::string Buffer::getString(int count, bool& ok) {
    bitMask_ = 0x80;
    ok = holds(count);
    if (!ok) return {};
    std::string text(reinterpret_cast<const char*>(buf_ + index_), static_cast<size_t>(count));
    index_ += count;
    return text;
}

std::vector<uint8_t> Buffer::getBytes(int count, bool& ok) {
    bitMask_ = 0x80;
    ok = holds(count);
    if (!ok) return {};
    std::vector<uint8_t> bytes(buf_ + index_, buf_ + index_ + count);
    index_ += count;
    return bytes;
}

bool Buffer::skipBytes(int count) {
    bitMask_ = 0x80;
    if (!holds(count)) return false;
    index_ += count;
    return true;
}

std::string Buffer::getNullTerminatedString(bool& ok) {
    bitMask_ = 0x80;
    const void* nul = length_ > index_ ? std::memchr(buf_ + index_, 0, static_cast<size_t>(length_ - index_)) : nullptr;
    ok = nul != nullptr;
    if (!ok) return {};
    std::string text(reinterpret_cast<const char*>(buf_ + index_), static_cast<const char*>(nul));
    // Moves to the NUL, not past it, so a caller going on to the next field must skip one byte.
    index_ += static_cast<int>(text.size());
    return text;
}

}  // namespace duzuraz::mediacontrol
