#pragma once

#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstddef>
#include <cstdint>

struct LMCallbackProc;
struct LMStream;
struct LMStreamCommand;

// The media core's asynchronous byte stream over memory, a TCP socket or HTTP exchanges. Every
// operation is a command queued on the stream and worked off in order; synchronous calls block
// until their command completes. Any thread may use a stream.

inline constexpr uint32_t kLMStreamKindSocket = 2;
inline constexpr uint32_t kLMStreamKindMemory = 3;
inline constexpr uint32_t kLMStreamKindURL = 4;

// Read and write modes: complete as soon as some bytes have moved.
inline constexpr uint32_t kLMStreamModePartial = 0x1;
// Socket creation: shut the connection down before closing it.
inline constexpr uint32_t kLMStreamShutdownBeforeClose = 0x1;
inline constexpr uint32_t kLMStreamMaxAddressLength = 1024;

// A request a stream hands to its backend ('read' or 'writ').
struct LMStreamIORequest {
    LMStreamIORequest* next;
    uint32_t code;
    uint32_t mode;
    void (*completion)(LMStreamIORequest* request);
    void* refCon;
    void* owner;  // the stream's command or read-ahead buffer
    bool isReadAhead;
    uint8_t* data;
    uint64_t length;
    uint64_t moved;
    OSStatus status;  // 1 while busy
};

using LMStreamCompletionProc = void (*)(LMStreamCommand* command);

// One queued operation. Asynchronous callers own the record until its completion procedure ran.
struct LMStreamCommand {
    LMStreamCommand* next;
    LMStream* stream;
    uint32_t code;
    OSStatus status;  // 1 while busy
    LMCompletion completion;
    bool synchronous;
    uint32_t mode;
    LMStreamCompletionProc procedure;
    void* refCon;  // the caller's: set before an asynchronous call, kept by it
    LMStreamIORequest io;
    uint64_t requested;  // bytes, or the position or length to set
    uint64_t done;       // bytes moved, or the position or length read
    uint8_t* data;
    uint32_t* callerCount;
};

OSStatus LMStreamCreateWithMemory(LMStream** stream, void* block, uint64_t length, bool callerOwned);
// "host", "host:port" or a URL; "daa6" URLs and bracketed hosts connect over IPv6.
OSStatus LMStreamCreateWithSocket(LMStream** stream, const char* address, uint32_t length, uint32_t flags);
// HTTP exchanges written and read as text; flags 0x2 persistent connection, 0x10 no system
// proxy, 0x20 no server credentials, 0x40 redirects not followed.
OSStatus LMStreamCreateWithURL(LMStream** stream, const char* url, uint32_t length, uint32_t flags);
OSStatus LMStreamDispose(LMStream* stream);

OSStatus LMStreamRead(LMStream* stream, uint32_t* count, void* buffer);
// With an idle procedure the wait is sliced; when the procedure asks to stop, the stream is
// killed and the read gives -128.
OSStatus LMStreamReadWithIdle(LMStream* stream, uint32_t* count, void* buffer, uint32_t mode, LMCallbackProc* idle);
OSStatus LMStreamReadCancellable(LMStream* stream, uint32_t* count, void* buffer, LMCallbackProc* idle);
OSStatus LMStreamReadAsync(LMStream* stream, uint32_t* count, void* buffer, LMStreamCompletionProc procedure,
                           LMStreamCommand* command);
OSStatus LMStreamWrite(LMStream* stream, uint32_t* count, const void* data);
OSStatus LMStreamWriteAsync(LMStream* stream, uint32_t* count, const void* data, LMStreamCompletionProc procedure,
                            LMStreamCommand* command);
// Aborts everything queued; the stream stays closing for good.
OSStatus LMStreamKill(LMStream* stream);
OSStatus LMStreamSetPosition(LMStream* stream, uint64_t position);
OSStatus LMStreamGetPosition(LMStream* stream, uint64_t* position);
OSStatus LMStreamSetEOF(LMStream* stream, uint64_t length);
OSStatus LMStreamGetEOF(LMStream* stream, uint64_t* length);
OSStatus LMStreamGetURL(LMStream* stream, char* buffer, uint32_t size);
OSStatus LMStreamSetReadAhead(LMStream* stream, uint32_t bufferCount, uint32_t bufferSize);
OSStatus LMStreamEnableChunkedDecoding(LMStream* stream);
// Decodes chunked transfer coding in place; the state lives in the stream between calls.
OSStatus LMStreamDecodeChunked(LMStream* stream, uint8_t* bytes, uint32_t length, uint32_t* outLength);
// A socket stream's connection: 1 while connecting, 0 connected, else why it failed.
OSStatus LMStreamGetConnectionStatus(LMStream* stream);
uint32_t LMStreamGetKind(LMStream* stream);

// Splits a request text into method, target, version, the header block (through its empty
// line) and the body; -50 when a token does not fit its buffer or a separator is missing.
OSStatus LMHTTPParseRequestText(const char* text, size_t length, char* method, size_t methodSize, char* target,
                                size_t targetSize, char* version, size_t versionSize, size_t* headerOffset,
                                size_t* headerLength, size_t* bodyOffset, size_t* bodyLength);
