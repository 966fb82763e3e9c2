/*
 * Keeps bytes in a chunk buffer and writes and reads tagged, big-endian elements on top of it. The
 * add and append methods write at the end of the contents, while reads advance a separate cursor,
 * so adding elements leaves the read position alone. The contents may be the buffer's own blocks,
 * a borrowed block, or the bytes of a data value held until the buffer is cleared. Compressing,
 * and making lent bytes the buffer's own, both fill a new block first and then swap it in through
 * setBytes.
 */
#include "mediacore/sharing/ShContentBuffer.h"

#include "mediacore/net/LMGzip.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMTextSystem.h"

#include <cstring>

ShDynamicBuffer::ShDynamicBuffer() { LMChunkBufferInit(&_bytes); }

ShDynamicBuffer::ShDynamicBuffer(void* bytes, uint32_t length, bool borrowed) {
    LMChunkBufferInit(&_bytes);
    if (bytes && length > 0 && LMChunkBufferAddBlock(&_bytes, bytes, length, length, borrowed) == 0) return;
    // Reached when the block was not adopted, either for length 0 or because adding it failed. A
    // block that is not borrowed belongs to the buffer from the call on, so it is freed here and
    // the contents stay empty.
    if (bytes && !borrowed) LMMemFree(bytes);
}

ShDynamicBuffer::~ShDynamicBuffer() { LMChunkBufferDispose(&_bytes); }

// Takes over the block even on failure: if the chunk buffer refuses it, it is freed here and the
// old contents are already gone. The caller must not free it after a non-null call.
OSStatus ShDynamicBuffer::setBytes(void* block, uint32_t length) {
    if (!block) return -50;
    clear();
    OSStatus status = LMChunkBufferAddBlock(&_bytes, block, length, length, false);
    if (status != 0) LMMemFree(block);
    return status;
}

OSStatus ShDynamicBuffer::lendData(const pf::Value& data) {
    if (!data.isData() || data.dataValue().empty() || data.dataValue().size() > 0xFFFFFFFFull) return -50;
    clear();
    const pf::Bytes& bytes = data.dataValue();
    // Lent to the chunk buffer as caller-owned, so it is not freed; nothing writes into it.
    OSStatus status = LMChunkBufferAddBlock(&_bytes, const_cast<uint8_t*>(bytes.data()), bytes.size(), bytes.size(),
                                            true);
    if (status == 0) _lent = data;
    return status;
}

// The copy covers the whole length, so bytes appended behind the lent ones are kept too. Until
// setBytes runs, a failure leaves the lent contents as they were.
OSStatus ShDynamicBuffer::ownLentBytes() {
    if (_lent.isNull()) return 0;
    uint64_t total = length();
    if (total > 0xFFFFFFFFull) return -50;
    void* block = LMMemAlloc(size_t(total));
    if (!block) return -108;
    uint64_t read = 0;
    OSStatus status = LMChunkBufferRead(&_bytes, 0, block, total, &read);
    if (status != 0) {
        LMMemFree(block);
        return status;
    }
    return setBytes(block, uint32_t(total));  // lets go of the lent value
}

void ShDynamicBuffer::clear() {
    // The chunk buffer drops its bytes before the value that may own them is let go; the other
    // order could leave it pointing at released memory.
    LMChunkBufferSetLength(&_bytes, 0);
    _lent = pf::Value();
}

uint64_t ShDynamicBuffer::length() { return LMChunkBufferGetLength(&_bytes); }

OSStatus ShDynamicBuffer::copyBytes(void* destination, uint64_t capacity) {
    if (!destination) return -50;
    uint64_t total = length();
    if (capacity < total) return 0;
    uint64_t read = 0;
    return LMChunkBufferRead(&_bytes, 0, destination, total, &read);
}

pf::Value ShDynamicBuffer::copyPFData() {
    uint64_t total = length();
    if (total == 0) return pf::Value();
    pf::Bytes bytes(total);
    uint64_t read = 0;
    // A short read counts as failure, so the value never holds a partly filled copy.
    if (LMChunkBufferRead(&_bytes, 0, bytes.data(), total, &read) != 0 || read != total) return pf::Value();
    return pf::Value(std::move(bytes));
}

// The compressor reads the current contents, so they stay in place until its output is complete.
// After that setBytes owns the block, which is why its error path frees nothing here.
OSStatus ShDynamicBuffer::compress() {
    if (_compressed) return -50;
    uint64_t total = length();
    if (total > 0xFFFFFFFFull) return -50;
    uint32_t capacity = LMGzipMaxCompressedSize(uint32_t(total));
    if (capacity == 0) capacity = 32;
    void* block = LMMemAlloc(capacity);
    if (!block) return -108;
    uint32_t outLength = 0;
    OSStatus status = LMGzipCompressChunkBuffer(&_bytes, block, capacity, &outLength);
    if (status != 0) {
        LMMemFree(block);
        return status;
    }
    status = setBytes(block, outLength);
    if (status != 0) return status;
    _compressed = true;
    return 0;
}

void ShContentBuffer::append(const void* bytes, uint64_t count) {
    // Lets callers pass a null pointer with a zero count, as addCString does for NULL.
    if (count == 0) return;
    uint64_t written = 0;
    LMChunkBufferWrite(&_bytes, LMChunkBufferGetLength(&_bytes), bytes, count, &written);
}

// Fills from the last byte backwards, taking the low eight bits each time: 0x0102 with size 2
// gives 01 02. Bits above the given size are dropped.
static void putBigEndian(uint8_t* out, uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) {
        out[i] = uint8_t(value);
        value >>= 8;
    }
}

// The 16 bytes fit the largest case, an 8-byte header and an 8-byte value. A two-byte 0x0102
// becomes the tag, then 00 00 00 02, then 01 02.
static void appendElement(ShContentBuffer* buffer, LMFourCharCode tag, uint64_t value, int size) {
    uint8_t element[16];
    putBigEndian(element, tag, 4);
    putBigEndian(element + 4, uint32_t(size), 4);
    putBigEndian(element + 8, value, size);
    buffer->appendBytes(element, uint32_t(8 + size));
}

void ShContentBuffer::addByte(LMFourCharCode tag, uint8_t value) { appendElement(this, tag, value, 1); }
void ShContentBuffer::addShort(LMFourCharCode tag, uint16_t value) { appendElement(this, tag, value, 2); }
void ShContentBuffer::addInt(LMFourCharCode tag, uint32_t value) { appendElement(this, tag, value, 4); }
void ShContentBuffer::addLong(LMFourCharCode tag, uint64_t value) { appendElement(this, tag, value, 8); }

// Writes the header alone; the caller appends exactly `length` bytes after it. When the length is
// not known yet, it can be set later with patchUInt32 at the header's offset plus 4.
void ShContentBuffer::addContainerHeader(LMFourCharCode tag, uint32_t length) {
    uint8_t header[8];
    putBigEndian(header, tag, 4);
    putBigEndian(header + 4, length, 4);
    append(header, sizeof(header));
}

void ShContentBuffer::addData(LMFourCharCode tag, const void* bytes, uint32_t length) {
    if (!bytes || length == 0) return;
    addContainerHeader(tag, length);
    append(bytes, length);
}

void ShContentBuffer::addUStr(LMFourCharCode tag, const UStr255 string) {
    if (!string) return;
    uint8_t utf8[1024];
    int64_t utf8Length = 0;
    // The first unit is the count and the text follows it. The cap keeps the read within the 255
    // units a UStr255 can hold.
    uint16_t units = string[0] > 255 ? 255 : string[0];
    if (LMUniToUTF8Bytes(string + 1, units, utf8, sizeof(utf8), &utf8Length) != 0) return;
    addContainerHeader(tag, uint32_t(utf8Length));
    append(utf8, uint64_t(utf8Length));
}

void ShContentBuffer::addCString(LMFourCharCode tag, const char* string) {
    size_t length = string ? std::strlen(string) : 0;
    addContainerHeader(tag, uint32_t(length));
    append(string, length);
}

void ShContentBuffer::addPFString(LMFourCharCode tag, const pf::Value& string) {
    if (!string.isString() || string.stringValue().empty()) return;
    const std::string& text = string.stringValue();
    addContainerHeader(tag, uint32_t(text.size()));
    append(text.data(), text.size());
}

void ShContentBuffer::appendCString(const char* string) {
    if (string) append(string, std::strlen(string));
}

void ShContentBuffer::appendBytes(const void* bytes, uint32_t length) {
    if (bytes) append(bytes, length);
}

void ShContentBuffer::appendUInt32(uint32_t value) {
    uint8_t word[4];
    putBigEndian(word, value, 4);
    append(word, 4);
}

void ShContentBuffer::patchUInt32(uint64_t offset, uint32_t value) {
    // An offset inside the lent bytes needs an own copy first, and the patch is dropped if that
    // copy fails. With 100 lent bytes, offset 97 makes a copy, while offset 100 falls in what was
    // appended and is written directly.
    if (!_lent.isNull() && offset < _lent.dataValue().size() && ownLentBytes() != 0) return;
    uint8_t word[4];
    putBigEndian(word, value, 4);
    uint64_t written = 0;
    LMChunkBufferWrite(&_bytes, offset, word, 4, &written);
}

uint32_t ShContentBuffer::readUInt32() {
    uint64_t value = 0;
    readValue(4, &value);
    return uint32_t(value);
}

uint32_t ShContentBuffer::readValue(uint32_t size, uint64_t* value) {
    uint64_t result = 0;
    if (size != 1 && size != 2 && size != 4 && size != 8) {
        if (value) *value = 0;
        return 0;
    }
    // Starts as zeros so that a short read still gives a defined value: with only 01 02 left, a
    // read of size 4 yields 0x01020000.
    uint8_t bytes[8] = {};
    uint64_t read = 0;
    uint64_t total = length();
    if (_cursor < total) LMChunkBufferRead(&_bytes, _cursor, bytes, size, &read);
    // Bytes missing at the end count as the low-order zeros they would have been read into.
    for (uint32_t i = 0; i < size; ++i) result = (result << 8) | bytes[i];
    _cursor += size;
    if (value) *value = result;
    return size;
}

uint8_t* ShContentBuffer::readBytes(int64_t count, uint64_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (count < 0) return nullptr;
    uint64_t total = length();
    uint64_t left = _cursor < total ? total - _cursor : 0;
    uint64_t wanted = uint64_t(count) < left ? uint64_t(count) : left;
    // The extra cleared byte is the terminator. At the end of the contents this still gives a
    // one-byte block, not NULL, which the caller has to free.
    auto* block = static_cast<uint8_t*>(LMMemAllocClear(size_t(wanted) + 1));
    if (!block) return nullptr;
    uint64_t read = 0;
    if (wanted > 0 && LMChunkBufferRead(&_bytes, _cursor, block, wanted, &read) != 0) {
        LMMemFree(block);
        return nullptr;
    }
    // Moves by the bytes really read, unlike readValue: asking for 10 with 4 left advances the
    // cursor by 4.
    _cursor += uint32_t(read);
    if (bytesRead) *bytesRead = read;
    return block;
}
