#include "mediacore/net/LMStream.h"

#include "mediacore/net/LMStreamBackend.h"
#include "mediacore/runtime/LMChunkBuffer.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMRunLoopTimer.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// A stream's commands move: incoming queue -> (pump) -> pending queue -> (dispatch) -> completed.
// Whichever thread queues a command or brings back a backend request runs the pump; the pump
// mutex is only ever tried, so no thread waits for another's pump, and the holder looks at the
// incoming queue again after letting go. At most one backend request (a command's or a
// read-ahead buffer's) is in flight.

namespace {

constexpr uint32_t kStreamTag = LMFourCC("strm");
constexpr uint32_t kRead = LMFourCC("Read");
constexpr uint32_t kWrite = LMFourCC("Rite");
constexpr uint32_t kSetPosition = LMFourCC("SPos");
constexpr uint32_t kGetPosition = LMFourCC("GPos");
constexpr uint32_t kSetEOF = LMFourCC("SEOF");
constexpr uint32_t kGetEOF = LMFourCC("GEOF");
constexpr uint32_t kGetURL = LMFourCC("GURL");
constexpr uint32_t kKill = LMFourCC("Kill");
constexpr uint32_t kClose = LMFourCC("Clos");
constexpr uint32_t kBackendRead = LMFourCC("read");
constexpr uint32_t kBackendWrite = LMFourCC("writ");
constexpr int64_t kIdleSliceMicroseconds = 33333;
constexpr OSStatus kBusy = 1;
constexpr OSStatus kCancelled = -128;

struct ReadAheadBuffer {
    uint64_t capacity;
    uint64_t fill;
    uint64_t readOffset;
    LMStream* stream;
    LMStreamIORequest io;
    uint8_t* data;
};

}  // namespace

struct LMStream {
    uint32_t tag;
    std::mutex pumpMutex;
    std::mutex queueMutex;
    uint32_t kind;
    LMStreamBackend* backend = nullptr;
    LMChunkBuffer memory;
    uint64_t memoryOffset = 0;
    bool disposing = false;
    bool readAheadSetUp = false;
    bool readAheadActive = false;
    uint64_t position = 0;
    std::vector<ReadAheadBuffer*> readAhead;
    std::deque<ReadAheadBuffer*> filled;
    std::deque<ReadAheadBuffer*> free;
    // Guarded by queueMutex.
    std::deque<LMStreamCommand*> incoming;
    std::deque<LMStreamIORequest*> returned;
    // Guarded by pumpMutex.
    std::deque<LMStreamCommand*> pending;
    void* inFlight = nullptr;  // a command or a read-ahead buffer
    bool closing = false;
    bool closed = false;
    bool chunked = false;
    uint32_t chunkState = 0;
    uint32_t chunkRemaining = 0;
};

namespace {

bool isValid(const LMStream* stream) { return stream && stream->tag == kStreamTag; }

void complete(LMStreamCommand* command, OSStatus status) {
    command->status = status;
    if (command->callerCount) *command->callerCount = uint32_t(command->done);
    // Neither the record nor the stream may be touched after this: the owner may free them.
    if (command->synchronous)
        (void)LMCompletionSignal(&command->completion);  // a signal cannot fail on an initialised record
    else if (command->procedure)
        command->procedure(command);
}

void pump(LMStream* stream);

void backendReturned(LMStreamIORequest* request) {
    auto* stream = static_cast<LMStream*>(request->refCon);
    {
        std::lock_guard lock(stream->queueMutex);
        stream->returned.push_back(request);
    }
    pump(stream);
}

void sendToBackend(LMStream* stream, void* owner, LMStreamIORequest* io, uint32_t code, uint32_t mode, uint8_t* data,
                   uint64_t length) {
    std::memset(io, 0, sizeof(*io));
    io->code = code;
    io->mode = mode;
    io->completion = backendReturned;
    io->refCon = stream;
    io->owner = owner;
    io->isReadAhead = owner != nullptr && std::find(stream->readAhead.begin(), stream->readAhead.end(), owner) !=
                                              stream->readAhead.end();
    io->data = data;
    io->length = length;
    io->status = kBusy;
    stream->inFlight = owner;
    stream->backend->submit(io);
}

// Runs the chunked decoder over bytes just delivered into the caller's memory.
OSStatus decodeDelivered(LMStream* stream, uint8_t* bytes, uint64_t length, uint64_t* decoded) {
    if (!stream->chunked) {
        *decoded = length;
        return kLMNoErr;
    }
    uint32_t out = 0;
    OSStatus status = LMStreamDecodeChunked(stream, bytes, uint32_t(length), &out);
    *decoded = out;
    return status;
}

// Serves a read from the filled read-ahead buffers; returns the decoder's status.
OSStatus readFromBuffers(LMStream* stream, LMStreamCommand* command) {
    while (command->done < command->requested && !stream->filled.empty()) {
        ReadAheadBuffer* buffer = stream->filled.front();
        uint64_t take = std::min(command->requested - command->done, buffer->fill - buffer->readOffset);
        uint8_t* destination = command->data + command->done;
        std::memcpy(destination, buffer->data + buffer->readOffset, take);
        buffer->readOffset += take;
        if (buffer->readOffset >= buffer->fill) {
            stream->filled.pop_front();
            stream->free.push_back(buffer);
        }
        uint64_t decoded = 0;
        OSStatus status = decodeDelivered(stream, destination, take, &decoded);
        command->done += decoded;
        stream->position += decoded;
        if (status != kLMNoErr) return status;
    }
    return kLMNoErr;
}

// True when the command completed.
bool processRead(LMStream* stream, LMStreamCommand* command) {
    OSStatus status = readFromBuffers(stream, command);
    if (status != kLMNoErr) {
        complete(command, status);
        return true;
    }
    bool satisfied = command->done >= command->requested ||
                     ((command->mode & kLMStreamModePartial) && command->done > 0);
    if (satisfied) {
        complete(command, kLMNoErr);
        return true;
    }
    // A chunked body that has ended has nothing more to give, whatever the peer does next.
    if (stream->chunked && stream->chunkState == 18) {
        complete(command, kLMEOFErr);
        return true;
    }
    if (stream->inFlight) return false;
    if (stream->kind == kLMStreamKindMemory) {
        uint64_t read = 0;
        status = LMChunkBufferRead(&stream->memory, stream->memoryOffset, command->data + command->done,
                                   command->requested - command->done, &read);
        stream->memoryOffset += read;
        stream->position += read;
        command->done += read;
        complete(command, status);
        return true;
    }
    sendToBackend(stream, command, &command->io, kBackendRead, command->mode, command->data + command->done,
                  command->requested - command->done);
    return false;
}

bool processWrite(LMStream* stream, LMStreamCommand* command) {
    if (command->requested == 0) {
        complete(command, kLMNoErr);
        return true;
    }
    if (stream->kind == kLMStreamKindMemory) {
        uint64_t written = 0;
        OSStatus status =
            LMChunkBufferWrite(&stream->memory, stream->memoryOffset, command->data, command->requested, &written);
        stream->memoryOffset += written;
        stream->position += written;
        command->done += written;
        complete(command, status);
        return true;
    }
    if (stream->inFlight) return false;
    sendToBackend(stream, command, &command->io, kBackendWrite, command->mode, command->data, command->requested);
    return false;
}

// A backend request came back: a command's read or write, or a read-ahead buffer.
void processReturned(LMStream* stream, LMStreamIORequest* io) {
    stream->inFlight = nullptr;
    if (io->isReadAhead) {
        auto* buffer = static_cast<ReadAheadBuffer*>(io->owner);
        buffer->fill = io->moved;
        if (io->status != kLMNoErr) stream->readAheadActive = false;
        ReadAheadBuffer* newest = stream->filled.empty() ? nullptr : stream->filled.back();
        if (buffer->fill < buffer->capacity && newest && newest->capacity - newest->fill >= buffer->fill) {
            std::memcpy(newest->data + newest->fill, buffer->data, buffer->fill);
            newest->fill += buffer->fill;
            stream->free.push_back(buffer);
        } else if (buffer->fill > 0) {
            stream->filled.push_back(buffer);
        } else {
            stream->free.push_back(buffer);
        }
        return;
    }
    auto* command = static_cast<LMStreamCommand*>(io->owner);
    uint64_t moved = io->moved;
    OSStatus status = io->status;
    if (command->code == kRead) {
        uint64_t decoded = 0;
        OSStatus decodeStatus = decodeDelivered(stream, command->data + command->done, moved, &decoded);
        command->done += decoded;
        stream->position += decoded;
        if (status == kLMNoErr) {
            stream->readAheadActive = stream->readAheadSetUp;
            status = decodeStatus;
        }
        bool wantsMore = command->done < command->requested && !(command->mode & kLMStreamModePartial && command->done > 0);
        if (status == kLMNoErr && stream->chunked && wantsMore && stream->chunkState != 18 && !stream->closing) {
            // Chunk framing took some of the bytes; ask again for what the caller still wants.
            sendToBackend(stream, command, &command->io, kBackendRead, command->mode, command->data + command->done,
                          command->requested - command->done);
            return;
        }
        if (status == kLMNoErr && stream->chunked && wantsMore && stream->chunkState == 18) status = kLMEOFErr;
    } else {
        command->done += moved;
        stream->position += moved;
    }
    stream->pending.erase(std::find(stream->pending.begin(), stream->pending.end(), command));
    complete(command, status);
}

void closeOrKill(LMStream* stream, LMStreamCommand* command) {
    stream->closing = true;
    std::deque<LMStreamCommand*> keep;
    for (LMStreamCommand* queued : stream->pending) {
        if (queued == stream->inFlight) keep.push_back(queued);
        else complete(queued, kLMAbortErr);
    }
    stream->pending = keep;
    if (stream->backend) stream->backend->close();
    stream->pending.push_back(command);
}

void dispatch(LMStream* stream) {
    while (!stream->pending.empty()) {
        LMStreamCommand* command = stream->pending.front();
        if (command == stream->inFlight) return;
        if (stream->inFlight && command->code != kGetPosition && command->code != kRead) return;
        bool done = true;
        OSStatus status = kLMNoErr;
        switch (command->code) {
        case kClose:
            stream->closed = true;
            stream->readAheadActive = false;
            break;
        case kKill:
            if (stream->inFlight) return;
            break;
        case kGetPosition:
            command->done = stream->position;
            break;
        case kGetEOF:
            if (stream->kind != kLMStreamKindMemory) status = kLMParamErr;
            else command->done = LMChunkBufferGetLength(&stream->memory);
            break;
        case kSetEOF:
            if (stream->kind != kLMStreamKindMemory) {
                status = kLMParamErr;
                break;
            }
            status = LMChunkBufferSetLength(&stream->memory, command->requested);
            stream->memoryOffset = std::min(stream->memoryOffset, command->requested);
            stream->position = std::min(stream->position, command->requested);
            break;
        case kSetPosition:
            if (stream->kind != kLMStreamKindMemory || command->requested > UINT32_MAX ||
                command->requested > LMChunkBufferGetLength(&stream->memory)) {
                status = kLMParamErr;
                break;
            }
            stream->memoryOffset = stream->position = command->requested;
            break;
        case kGetURL: {
            std::string url = stream->backend ? stream->backend->finalURL() : std::string();
            if (stream->kind != kLMStreamKindURL || url.size() + 1 > command->requested) {
                status = kLMParamErr;
                break;
            }
            std::memcpy(command->data, url.c_str(), url.size() + 1);
            break;
        }
        case kRead:
            stream->pending.pop_front();
            if (!processRead(stream, command)) {
                stream->pending.push_front(command);
                return;
            }
            continue;
        case kWrite:
            stream->pending.pop_front();
            if (!processWrite(stream, command)) {
                stream->pending.push_front(command);
                return;
            }
            continue;
        default:
            status = kLMParamErr;
        }
        if (done) {
            stream->pending.pop_front();
            complete(command, status);
        }
    }
}

void startReadAhead(LMStream* stream) {
    if (!stream->readAheadActive || stream->inFlight || stream->disposing || stream->closing ||
        !stream->pending.empty() || stream->free.empty())
        return;
    {
        std::lock_guard lock(stream->queueMutex);
        if (!stream->incoming.empty()) return;
    }
    ReadAheadBuffer* buffer = stream->free.front();
    stream->free.pop_front();
    buffer->fill = buffer->capacity;
    buffer->readOffset = 0;
    sendToBackend(stream, buffer, &buffer->io, kBackendRead, 0, buffer->data, buffer->capacity);
}

void pump(LMStream* stream) {
    for (;;) {
        if (!stream->pumpMutex.try_lock()) return;
        for (;;) {
            LMStreamCommand* command = nullptr;
            LMStreamIORequest* io = nullptr;
            {
                std::lock_guard lock(stream->queueMutex);
                if (!stream->returned.empty()) {
                    io = stream->returned.front();
                    stream->returned.pop_front();
                } else if (!stream->incoming.empty()) {
                    command = stream->incoming.front();
                    stream->incoming.pop_front();
                }
            }
            if (!io && !command) break;
            if (io) {
                processReturned(stream, io);
            } else if (command->code == kClose || command->code == kKill) {
                closeOrKill(stream, command);
            } else if (stream->closing) {
                complete(command, kLMAbortErr);
            } else {
                stream->pending.push_back(command);
            }
            dispatch(stream);
        }
        dispatch(stream);
        startReadAhead(stream);
        bool closed = stream->closed;
        stream->pumpMutex.unlock();
        if (closed) return;
        std::lock_guard lock(stream->queueMutex);
        if (stream->incoming.empty() && stream->returned.empty()) return;
    }
}

void prepare(LMStreamCommand* command, LMStream* stream, uint32_t code, bool synchronous) {
    void* refCon = synchronous ? nullptr : command->refCon;
    std::memset(static_cast<void*>(command), 0, sizeof(*command));
    command->refCon = refCon;
    command->stream = stream;
    command->code = code;
    command->status = kBusy;
    command->synchronous = synchronous;
    if (synchronous) (void)LMCompletionInit(&command->completion, nullptr, nullptr);  // cannot fail on a fresh record
}

void enqueue(LMStream* stream, LMStreamCommand* command) {
    {
        std::lock_guard lock(stream->queueMutex);
        stream->incoming.push_back(command);
    }
    pump(stream);
}

OSStatus runSynchronous(LMStream* stream, LMStreamCommand* command) {
    enqueue(stream, command);
    (void)LMCompletionWait(&command->completion);  // waits forever; the command always completes
    (void)LMCompletionDispose(&command->completion);
    return command->status;
}

OSStatus simpleCommand(LMStream* stream, uint32_t code, uint64_t argument, uint64_t* result, uint8_t* data = nullptr) {
    if (!isValid(stream) || stream->disposing) return kLMParamErr;
    LMStreamCommand command;
    prepare(&command, stream, code, true);
    command.requested = argument;
    command.data = data;
    OSStatus status = runSynchronous(stream, &command);
    if (result) *result = command.done;
    return status;
}

LMStream* newStream(uint32_t kind) {
    auto* stream = new (std::nothrow) LMStream();
    if (!stream) return nullptr;
    stream->tag = kStreamTag;
    stream->kind = kind;
    return stream;
}

void freeReadAhead(LMStream* stream) {
    for (ReadAheadBuffer* buffer : stream->readAhead) {
        LMMemFreePages(buffer->data);
        delete buffer;
    }
    stream->readAhead.clear();
    stream->filled.clear();
    stream->free.clear();
}

}  // namespace

OSStatus LMStreamCreateWithMemory(LMStream** out, void* block, uint64_t length, bool callerOwned) {
    if (!out) return kLMParamErr;
    *out = nullptr;
    LMStream* stream = newStream(kLMStreamKindMemory);
    if (!stream) return kLMMemFullErr;
    OSStatus status = LMChunkBufferInit(&stream->memory);
    if (status == kLMNoErr && block && length > 0)
        status = LMChunkBufferAddBlock(&stream->memory, block, length, length, callerOwned);
    if (status != kLMNoErr) {
        LMChunkBufferDispose(&stream->memory);
        delete stream;
        return status;
    }
    *out = stream;
    return kLMNoErr;
}

OSStatus LMStreamCreateWithSocket(LMStream** out, const char* address, uint32_t length, uint32_t flags) {
    if (!out || !address) return kLMParamErr;
    *out = nullptr;
    if (length > kLMStreamMaxAddressLength) return kLMParamErr;
    LMStream* stream = newStream(kLMStreamKindSocket);
    if (!stream) return kLMMemFullErr;
    OSStatus status = LMStreamSocketOpen(address, length, flags, &stream->backend);
    if (status != kLMNoErr) {
        delete stream;
        return status;
    }
    *out = stream;
    return kLMNoErr;
}

OSStatus LMStreamCreateWithURL(LMStream** out, const char* url, uint32_t length, uint32_t flags) {
    if (!out || !url) return kLMParamErr;
    *out = nullptr;
    if (length > kLMStreamMaxAddressLength) return kLMParamErr;
    LMStream* stream = newStream(kLMStreamKindURL);
    if (!stream) return kLMMemFullErr;
    OSStatus status = LMStreamURLOpen(url, length, flags, &stream->backend);
    if (status != kLMNoErr) {
        delete stream;
        return status;
    }
    *out = stream;
    return kLMNoErr;
}

OSStatus LMStreamDispose(LMStream* stream) {
    if (!isValid(stream) || stream->disposing) return kLMParamErr;
    LMStreamCommand command;
    prepare(&command, stream, kClose, true);
    {
        std::lock_guard lock(stream->pumpMutex);
        stream->disposing = true;
    }
    (void)runSynchronous(stream, &command);  // closing always succeeds
    {
        std::lock_guard lock(stream->pumpMutex);
        if (stream->backend) {
            stream->backend->finish();
            delete stream->backend;
            stream->backend = nullptr;
        }
        freeReadAhead(stream);
        if (stream->kind == kLMStreamKindMemory) LMChunkBufferDispose(&stream->memory);
        stream->tag = 0;
    }
    delete stream;
    return kLMNoErr;
}

OSStatus LMStreamReadAsync(LMStream* stream, uint32_t* count, void* buffer, LMStreamCompletionProc procedure,
                           LMStreamCommand* command) {
    if (!isValid(stream) || stream->disposing || !count || !command || (*count > 0 && !buffer)) return kLMParamErr;
    uint32_t wanted = *count;
    prepare(command, stream, kRead, false);
    command->requested = wanted;
    command->data = static_cast<uint8_t*>(buffer);
    command->callerCount = count;
    command->procedure = procedure;
    *count = 0;
    enqueue(stream, command);
    return kLMNoErr;
}

OSStatus LMStreamReadWithIdle(LMStream* stream, uint32_t* count, void* buffer, uint32_t mode, LMCallbackProc* idle) {
    if (!isValid(stream) || stream->disposing || !count || (*count > 0 && !buffer)) return kLMParamErr;
    LMStreamCommand command;
    prepare(&command, stream, kRead, true);
    command.requested = *count;
    command.data = static_cast<uint8_t*>(buffer);
    command.mode = mode;
    command.callerCount = count;
    *count = 0;
    if (!idle) return runSynchronous(stream, &command);
    enqueue(stream, &command);
    bool stopped = false;
    while (LMCompletionWaitTimeout(&command.completion, kIdleSliceMicroseconds) == kLMTimedOutErr) {
        if (!stopped && LMCallbackProcInvoke(idle, kLMCallbackIdle, -1, -1) != 0) {
            stopped = true;
            (void)LMStreamKill(stream);  // the read completes with the kill in any case
        }
    }
    (void)LMCompletionDispose(&command.completion);
    return stopped ? kCancelled : command.status;
}

OSStatus LMStreamRead(LMStream* stream, uint32_t* count, void* buffer) {
    return LMStreamReadWithIdle(stream, count, buffer, 0, nullptr);
}

OSStatus LMStreamReadCancellable(LMStream* stream, uint32_t* count, void* buffer, LMCallbackProc* idle) {
    return LMStreamReadWithIdle(stream, count, buffer, 0, idle);
}

OSStatus LMStreamWriteAsync(LMStream* stream, uint32_t* count, const void* data, LMStreamCompletionProc procedure,
                            LMStreamCommand* command) {
    if (!isValid(stream) || stream->disposing || !count || !command || (*count > 0 && !data)) return kLMParamErr;
    uint32_t wanted = *count;
    prepare(command, stream, kWrite, false);
    command->requested = wanted;
    command->data = static_cast<uint8_t*>(const_cast<void*>(data));
    command->callerCount = count;
    command->procedure = procedure;
    *count = 0;
    enqueue(stream, command);
    return kLMNoErr;
}

OSStatus LMStreamWrite(LMStream* stream, uint32_t* count, const void* data) {
    if (!isValid(stream) || stream->disposing || !count || (*count > 0 && !data)) return kLMParamErr;
    LMStreamCommand command;
    prepare(&command, stream, kWrite, true);
    command.requested = *count;
    command.data = static_cast<uint8_t*>(const_cast<void*>(data));
    command.callerCount = count;
    *count = 0;
    return runSynchronous(stream, &command);
}

OSStatus LMStreamKill(LMStream* stream) { return simpleCommand(stream, kKill, 0, nullptr); }
OSStatus LMStreamSetPosition(LMStream* stream, uint64_t position) {
    return simpleCommand(stream, kSetPosition, position, nullptr);
}
OSStatus LMStreamGetPosition(LMStream* stream, uint64_t* position) {
    if (!position) return kLMParamErr;
    return simpleCommand(stream, kGetPosition, 0, position);
}
OSStatus LMStreamSetEOF(LMStream* stream, uint64_t length) { return simpleCommand(stream, kSetEOF, length, nullptr); }
OSStatus LMStreamGetEOF(LMStream* stream, uint64_t* length) {
    if (!length) return kLMParamErr;
    return simpleCommand(stream, kGetEOF, 0, length);
}
OSStatus LMStreamGetURL(LMStream* stream, char* buffer, uint32_t size) {
    if (!buffer) return kLMParamErr;
    return simpleCommand(stream, kGetURL, size, nullptr, reinterpret_cast<uint8_t*>(buffer));
}

OSStatus LMStreamSetReadAhead(LMStream* stream, uint32_t bufferCount, uint32_t bufferSize) {
    if (!isValid(stream)) return kLMParamErr;
    {
        std::lock_guard lock(stream->pumpMutex);
        if (stream->readAheadSetUp || stream->disposing) return kLMParamErr;
        if (stream->kind == kLMStreamKindMemory) return kLMNoErr;
        if (bufferCount == 0 || bufferSize == 0) return kLMParamErr;
        for (uint32_t i = 0; i < bufferCount; ++i) {
            auto* buffer = new (std::nothrow) ReadAheadBuffer();
            uint8_t* data = buffer ? static_cast<uint8_t*>(LMMemAllocPages(bufferSize)) : nullptr;
            if (!data) {
                delete buffer;
                freeReadAhead(stream);
                return kLMMemFullErr;
            }
            buffer->capacity = bufferSize;
            buffer->stream = stream;
            buffer->data = data;
            stream->readAhead.push_back(buffer);
            stream->free.push_back(buffer);
        }
        stream->readAheadSetUp = true;
        stream->readAheadActive = true;
    }
    pump(stream);
    return kLMNoErr;
}

OSStatus LMStreamEnableChunkedDecoding(LMStream* stream) {
    if (!isValid(stream) || stream->kind != kLMStreamKindSocket) return kLMParamErr;
    std::lock_guard lock(stream->pumpMutex);
    stream->chunked = true;
    stream->chunkState = 1;
    stream->chunkRemaining = 0;
    return kLMNoErr;
}

OSStatus LMStreamDecodeChunked(LMStream* stream, uint8_t* bytes, uint32_t length, uint32_t* outLength) {
    if (!stream || !outLength || (length > 0 && !bytes)) return kLMParamErr;
    uint32_t in = 0, out = 0;
    uint32_t& state = stream->chunkState;
    uint32_t& size = stream->chunkRemaining;
    auto fail = [&] {
        *outLength = out;
        return kLMEOFErr;
    };
    while (in < length) {
        uint8_t c = bytes[in];
        if (state >= 1 && state <= 8) {
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit >= 0 && state < 9) {
                size = size * 16 + uint32_t(digit);
                ++state;
                ++in;
                continue;
            }
            if (state == 1) return fail();  // a size line without a digit
            state = 9;                       // looked at again as an extension or the CR
            continue;
        }
        switch (state) {
        case 9:
            if (c == '\r') state = 10;
            ++in;
            break;
        case 10:
            if (c != '\n') return fail();
            state = size > 0 ? 11 : 16;
            ++in;
            break;
        case 11: {
            uint32_t take = std::min(size, length - in);
            std::memmove(bytes + out, bytes + in, take);
            out += take;
            in += take;
            size -= take;
            if (size == 0) state = 12;
            break;
        }
        case 12:
            if (c != '\r') return fail();
            state = 13;
            ++in;
            break;
        case 13:
            if (c != '\n') return fail();
            state = 1;
            size = 0;
            ++in;
            break;
        case 14:
            if (c == '\r') state = 15;
            ++in;
            break;
        case 15:
            if (c != '\n') return fail();
            state = 16;
            ++in;
            break;
        case 16:
            state = c == '\r' ? 17 : 14;
            ++in;
            break;
        case 17:
            if (c != '\n') return fail();
            state = 18;
            ++in;
            break;
        default:
            return fail();  // bytes after the end, or no valid state
        }
    }
    *outLength = out;
    return kLMNoErr;
}

OSStatus LMStreamGetConnectionStatus(LMStream* stream) {
    if (!isValid(stream)) return kLMParamErr;
    return stream->backend ? stream->backend->connectionStatus() : kLMNoErr;
}

uint32_t LMStreamGetKind(LMStream* stream) { return isValid(stream) ? stream->kind : 0; }
