#pragma once

#include "mediacore/runtime/LMChunkBuffer.h"
#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>

// A growable byte buffer over a chunk buffer; its contents can be replaced once by their gzip
// form.
class ShDynamicBuffer {
public:
    ShDynamicBuffer();
    // The block becomes the whole contents; it is freed with the buffer unless `borrowed`.
    ShDynamicBuffer(void* bytes, uint32_t length, bool borrowed);
    virtual ~ShDynamicBuffer();
    ShDynamicBuffer(const ShDynamicBuffer&) = delete;
    ShDynamicBuffer& operator=(const ShDynamicBuffer&) = delete;

    // Empties the buffer and adopts a block allocated with LMMemAlloc; -50 for NULL.
    OSStatus setBytes(void* block, uint32_t length);
    // Empties the buffer and takes the bytes of a data value as its contents without copying
    // them, holding the value meanwhile; they are never written: a write into them makes a copy
    // of the buffer's own first. -50 unless non-empty data.
    OSStatus lendData(const pf::Value& data);
    void clear();
    // The whole contents when they fit: the read's status; nothing and 0 when they do not.
    OSStatus copyBytes(void* destination, uint64_t capacity);
    // A data value holding a copy; null when empty.
    pf::Value copyPFData();
    // 0, -50 when already compressed, -108 without memory, or the compressor's error.
    OSStatus compress();

    uint64_t length();
    bool isCompressed() const { return _compressed; }

protected:
    // Makes the contents the buffer's own when they are lent, before anything writes into them.
    OSStatus ownLentBytes();

    LMChunkBuffer _bytes;
    bool _compressed = false;
    pf::Value _lent;  // the data value whose bytes are the contents, or null
};

// DMAP elements written and read: four-character tag, 32-bit big-endian length, value.
class ShContentBuffer : public ShDynamicBuffer {
public:
    ShContentBuffer() = default;
    ShContentBuffer(void* bytes, uint32_t length, bool borrowed) : ShDynamicBuffer(bytes, length, borrowed) {}

    void addByte(LMFourCharCode tag, uint8_t value);
    void addShort(LMFourCharCode tag, uint16_t value);
    void addInt(LMFourCharCode tag, uint32_t value);
    void addLong(LMFourCharCode tag, uint64_t value);
    // Nothing for NULL bytes or length 0.
    void addData(LMFourCharCode tag, const void* bytes, uint32_t length);
    // Nothing when the UTF-8 form does not fit in 1024 bytes.
    void addUStr(LMFourCharCode tag, const UStr255 string);
    // An element of length 0 for NULL.
    void addCString(LMFourCharCode tag, const char* string);
    // Nothing unless a non-empty string value.
    void addPFString(LMFourCharCode tag, const pf::Value& string);
    void addContainerHeader(LMFourCharCode tag, uint32_t length);
    void appendCString(const char* string);
    void appendBytes(const void* bytes, uint32_t length);
    void appendUInt32(uint32_t value);
    void patchUInt32(uint64_t offset, uint32_t value);

    // Reads at the cursor. A read past the end copies what there is; the cursor still moves by
    // the size asked for.
    uint32_t readUInt32();
    // Sizes 1, 2, 4 and 8; any other size gives 0, leaves the cursor and clears the value.
    uint32_t readValue(uint32_t size, uint64_t* value);
    // At most the bytes left after the cursor, followed by a zero byte, in a block the caller
    // frees with LMMemFree; NULL for a negative count or a failed allocation.
    uint8_t* readBytes(int64_t count, uint64_t* bytesRead = nullptr);
    void skip(uint32_t count) { _cursor += count; }
    uint32_t cursor() const { return _cursor; }

private:
    void append(const void* bytes, uint64_t length);
    uint32_t _cursor = 0;
};
