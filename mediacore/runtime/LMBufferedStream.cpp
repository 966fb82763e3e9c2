/*
 * Puts one memory block in front of a memory stream and uses it in one direction at a time: for
 * bytes read ahead, or for bytes waiting to be written. Before the direction turns, switchTo
 * empties the block through flush. The position a caller sees is the cached stream position
 * corrected by what the block holds, so stream transfers have to keep that cache current. Create
 * starts out writing; OpenMemory starts out reading with no block, which sends its reads straight
 * to the stream.
 */
#include "mediacore/runtime/LMBufferedStream.h"

#include "mediacore/net/LMStream.h"
#include "mediacore/runtime/LMMemory.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kBufferedTag = LMFourCC("buff");
constexpr uint32_t kSmallestHalving = 4096;

bool isValid(const LMBufferedStream* record) { return record && record->tag == kBufferedTag; }

uint64_t buffered(const LMBufferedStream* record) {
    return record->reading ? uint64_t(record->limit - record->current) : uint64_t(record->current - record->start);
}

OSStatus streamWrite(LMBufferedStream* record, const uint8_t* bytes, uint64_t length) {
    uint32_t count = uint32_t(length);
    OSStatus status = LMStreamWrite(record->stream, &count, bytes);
    // The count the stream reports is added even on failure, so the cached position follows a
    // partial write.
    record->streamPosition += count;
    if (status != kLMNoErr) return status;
    return count < length ? kLMShortWriteErr : kLMNoErr;
}

OSStatus readPosition(LMBufferedStream* record) { return LMStreamGetPosition(record->stream, &record->streamPosition); }

// Writing: the pending bytes go to the stream. Reading: the stream goes back by the bytes read
// ahead but not consumed. Either way the buffer is empty afterwards.
OSStatus flush(LMBufferedStream* record) {
    OSStatus status = kLMNoErr;
    if (!record->reading) {
        uint64_t pending = buffered(record);
        if (pending > 0) status = streamWrite(record, record->start, pending);
        record->current = record->start;
        return status;
    }
    uint64_t unread = buffered(record);
    if (unread > 0) {
        // With the stream at 4096 and 3096 bytes unread, the caller has consumed up to 1000, so
        // the stream goes back there.
        status = LMStreamSetPosition(record->stream, record->streamPosition - unread);
        if (status == kLMNoErr) record->streamPosition -= unread;
    }
    record->current = record->limit = record->start;
    return status;
}

OSStatus switchTo(LMBufferedStream* record, bool reading) {
    if (bool(record->reading) == reading) return kLMNoErr;
    OSStatus status = flush(record);
    record->reading = reading;
    record->current = record->start;
    // An empty window makes the next read refill; a window over the whole block gives the next
    // write its room.
    record->limit = reading ? record->start : record->start + record->bufferSize;
    return status;
}

}  // namespace

OSStatus LMBufferedStreamOpenMemory(LMBufferedStream* record, const void* bytes, uint64_t length) {
    if (!record) return kLMParamErr;
    std::memset(record, 0, sizeof(*record));
    // The const is cast away for the stream's parameter; readOnly, set below, makes Write and
    // SetLength refuse before they reach these bytes.
    OSStatus status = LMStreamCreateWithMemory(&record->stream, const_cast<void*>(bytes), length, true);
    if (status != kLMNoErr) return status;
    record->tag = kBufferedTag;
    record->reading = 1;
    record->readOnly = 1;
    return kLMNoErr;
}

OSStatus LMBufferedStreamCreate(LMBufferedStream* record, uint32_t bufferSize) {
    if (!record) return kLMParamErr;
    std::memset(record, 0, sizeof(*record));
    OSStatus status = LMStreamCreateWithMemory(&record->stream, nullptr, 0, false);
    if (status != kLMNoErr) return status;
    // The tag is set before the block is allocated because Close refuses an untagged record, and
    // the failure path below relies on Close to dispose of the stream.
    record->tag = kBufferedTag;
    uint32_t size = bufferSize ? bufferSize : kLMBufferedStreamDefaultSize;
    // Halves the request until an allocation succeeds. A failure at 4096 still leads to a try with
    // 2048; if that fails too, the call gives up. A request already under 4096 gets one try.
    for (;;) {
        record->start = static_cast<uint8_t*>(LMMemAlloc(size));
        if (record->start) break;
        if (size < kSmallestHalving) {
            (void)LMBufferedStreamClose(record);  // nothing pending to lose
            return kLMMemFullErr;
        }
        size /= 2;
    }
    record->bufferSize = size;
    record->current = record->start;
    record->limit = record->start + size;
    return kLMNoErr;
}

OSStatus LMBufferedStreamRead(LMBufferedStream* record, uint32_t* count, void* destination) {
    if (!isValid(record) || !count || (*count > 0 && !destination)) return kLMParamErr;
    uint64_t wanted = *count;
    *count = 0;
    OSStatus status = switchTo(record, true);
    if (status != kLMNoErr) return status;
    auto* out = static_cast<uint8_t*>(destination);
    uint64_t take = std::min(wanted, buffered(record));
    if (take > 0) {
        std::memcpy(out, record->current, take);
        record->current += take;
    }
    uint64_t done = take;
    if (done < wanted) {
        uint64_t rest = wanted - done;
        // A remainder larger than the block is read straight into the caller's memory, saving a
        // copy. With a block size of 0 every remainder takes this path.
        if (rest > record->bufferSize) {
            uint32_t n = uint32_t(rest);
            status = LMStreamRead(record->stream, &n, out + done);
            record->streamPosition += n;
            done += n;
        } else {
            // Asks for a full block even if less is wanted, so that following reads can be served
            // from memory. With 200 bytes still wanted and only 50 left in the stream, 50 are
            // copied and the result is kLMEOFErr.
            uint32_t n = record->bufferSize;
            status = LMStreamRead(record->stream, &n, record->start);
            record->streamPosition += n;
            if (status == kLMEOFErr) status = kLMNoErr;  // a short refill is judged below
            record->current = record->start;
            record->limit = record->start + n;
            uint64_t fromBuffer = std::min<uint64_t>(rest, n);
            std::memcpy(out + done, record->current, fromBuffer);
            record->current += fromBuffer;
            done += fromBuffer;
            if (status == kLMNoErr && fromBuffer < rest) status = kLMEOFErr;
        }
    }
    *count = uint32_t(done);
    return status;
}

OSStatus LMBufferedStreamWrite(LMBufferedStream* record, uint32_t* count, const void* source) {
    if (!isValid(record) || !count || (*count > 0 && !source)) return kLMParamErr;
    uint64_t length = *count;
    *count = 0;
    if (record->closing) return kLMParamErr;
    if (length == 0) return kLMNoErr;
    if (record->reading && record->readOnly) return kLMWriteProtectedErr;
    OSStatus status = switchTo(record, false);
    if (status != kLMNoErr) return status;
    auto* in = static_cast<const uint8_t*>(source);
    uint64_t space = uint64_t(record->limit - record->current);
    if (length < space) {
        std::memcpy(record->current, in, length);
        record->current += length;
        *count = uint32_t(length);
        return kLMNoErr;
    }
    // Tops up the block so that the stream gets a full one. With a block of 4096, 4000 pending and
    // 200 to write, 96 complete the block, 4096 go out and 104 stay pending.
    std::memcpy(record->current, in, space);
    record->current += space;
    status = flush(record);
    if (status != kLMNoErr) return status;
    uint64_t rest = length - space;
    if (rest > record->bufferSize) {
        status = streamWrite(record, in + space, rest);
    } else {
        std::memcpy(record->current, in + space, rest);
        record->current += rest;
    }
    if (status == kLMNoErr) *count = uint32_t(length);
    return status;
}

// Reading with the stream at 4096 and 3000 bytes unread gives 1096; writing with the stream at
// 4096 and 500 bytes pending gives 4596.
OSStatus LMBufferedStreamGetPosition(LMBufferedStream* record, uint64_t* position) {
    if (!isValid(record) || !position) return kLMParamErr;
    *position = record->reading ? record->streamPosition - buffered(record) : record->streamPosition + buffered(record);
    return kLMNoErr;
}

OSStatus LMBufferedStreamSetPosition(LMBufferedStream* record, uint64_t position) {
    if (!isValid(record)) return kLMParamErr;
    uint64_t now = 0;
    (void)LMBufferedStreamGetPosition(record, &now);  // valid record, so it answers
    if (position == now) return kLMNoErr;
    if (record->reading) {
        uint64_t bufferBegins = record->streamPosition - uint64_t(record->limit - record->start);
        if (position >= bufferBegins && position <= record->streamPosition) {
            record->current = record->start + (position - bufferBegins);
            return kLMNoErr;
        }
        record->current = record->limit = record->start;
    } else {
        OSStatus status = flush(record);
        if (status != kLMNoErr) return status;
    }
    OSStatus status = LMStreamSetPosition(record->stream, position);
    // The position is read back whether or not the move succeeded, so the cache reflects where the
    // stream really is. The move's own error takes precedence.
    OSStatus readBack = readPosition(record);
    return status != kLMNoErr ? status : readBack;
}

OSStatus LMBufferedStreamGetLength(LMBufferedStream* record, uint64_t* length) {
    if (!isValid(record) || !length) return kLMParamErr;
    OSStatus status = LMStreamGetEOF(record->stream, length);
    if (status != kLMNoErr) return status;
    // Pending bytes may reach past the stream's end. With an end of 1000 and the stream at 900, 50
    // pending bytes leave the length at 1000, while 300 make it 1200.
    if (!record->reading) *length = std::max(*length, record->streamPosition + buffered(record));
    return kLMNoErr;
}

OSStatus LMBufferedStreamSetLength(LMBufferedStream* record, uint64_t length) {
    if (!isValid(record)) return kLMParamErr;
    if (record->readOnly) return kLMWriteProtectedErr;
    OSStatus status = switchTo(record, false);
    // When the record is already writing, switchTo returns at once, so pending bytes need this
    // flush of their own before the end is moved.
    if (status == kLMNoErr) status = flush(record);
    if (status == kLMNoErr) status = LMStreamSetEOF(record->stream, length);
    OSStatus readBack = readPosition(record);
    return status != kLMNoErr ? status : readBack;
}

OSStatus LMBufferedStreamClose(LMBufferedStream* record) {
    if (!isValid(record)) return kLMParamErr;
    record->closing = 1;
    // Bytes read ahead are dropped, since the stream is about to be disposed of and its position
    // no longer matters.
    OSStatus status = record->reading ? kLMNoErr : flush(record);
    if (record->stream) (void)LMStreamDispose(record->stream);  // a memory stream always disposes
    LMMemFree(record->start);
    std::memset(record, 0, sizeof(*record));
    return status;
}

bool LMBufferedStreamIsValid(const LMBufferedStream* record) { return isValid(record); }
