#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace duzuraz::mediacontrol {

// A big-endian bit and byte cursor over bytes it does not own; the stream header readers read
// through it. Every read sets `ok` and never goes past the range.
class Buffer {
public:
    Buffer(const uint8_t* data, int length) : Buffer(data, 0, length) {}
    Buffer(const uint8_t* data, int offset, int length);

    int getLength() const { return length_; }
    int getIndex() const { return index_; }
    int getUnreadLength() const { return length_ - index_; }
    const uint8_t* getUnreadData() const { return buf_ + index_; }

    // Up to 32 bits, the first read most significant; more than 32 gives -1.
    int getBits(int count, bool& ok);
    // Byte reads start at a whole byte: a byte whose bits were partly taken is read again. A read
    // cut short by the end of the range fails and answers the bytes it got in their places.
    int getByte(bool& ok);
    int getShort(bool& ok);
    int getInt(bool& ok);
    // Two getInt reads, high word first; 0 when either fails.
    int64_t getLong(bool& ok);
    // These fail without moving when the range holds fewer than `count` bytes.
    std::string getString(int count, bool& ok);
    std::vector<uint8_t> getBytes(int count, bool& ok);
    bool skipBytes(int count);
    // Up to the first NUL, which is left unread; fails without a NUL in the range.
    std::string getNullTerminatedString(bool& ok);

private:
    uint32_t readBytes(int count, bool& ok);
    bool holds(int count) const { return count >= 0 && count <= length_ - index_; }

    const uint8_t* buf_;
    int index_ = 0;
    int bitMask_ = 0x80;
    int length_;
};

}  // namespace duzuraz::mediacontrol
