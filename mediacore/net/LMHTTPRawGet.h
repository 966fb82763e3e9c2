#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

class LMString;
struct LMCallbackProc;
struct LMStream;

// GETs written as HTTP text over a stream, for the pairing code, the playlist import and the
// radio directory: the stream is left at the start of the body.

inline constexpr uint32_t kLMRawGetHTTP11 = 0x1;
inline constexpr uint32_t kLMRawGetKeepConnection = 0x2;
inline constexpr uint32_t kLMRawGetNoCache = 0x4;
inline constexpr uint32_t kLMRawGetSocket = 0x10;
inline constexpr uint32_t kLMRawGetPathTarget = 0x200;
inline constexpr uint32_t kLMRawGetURLStream = 0x800;

inline constexpr OSStatus kLMAuthenticationRequiredErr = -5001;
inline constexpr uint32_t kLMRawGetChunkedLength = 0x7fffffff;
// The largest header text accepted; a longer one is refused rather than cut into the body.
inline constexpr size_t kLMRawGetMaxHeader = 16384;
// The largest body read into memory.
inline constexpr uint64_t kLMRawGetMaxBody = uint64_t(64) << 20;

struct LMHTTPStatusRecord {
    int32_t statusCode;
    uint8_t reason[256];  // a length byte, then the reason phrase
};

// `finalURL`, when given, holds at least 1024 bytes; `fileName` is a length-byte string of 256.
OSStatus LMHTTPRawGet(const char* url, uint32_t length, uint32_t readAheadBytes, const char* extraHeaderLines,
                      LMCallbackProc* idle, uint32_t flags, uint64_t rangeStart, uint64_t rangeEnd, char* headerCopy,
                      uint32_t headerCopySize, LMStream** stream, uint32_t* contentLength, uint8_t* fileName,
                      uint8_t* flagByte, char* finalURL, uint32_t* finalURLLength, uint32_t* responseFlags,
                      uint8_t* isGzip, LMHTTPStatusRecord* status);
// The whole body in a new LMMemAlloc block (none for an empty body).
OSStatus LMHTTPGetToMemory(const char* url, uint32_t length, void** block, uint32_t* size, const char* extraHeaderLines,
                           uint32_t flags, char* headerCopy, uint32_t headerCopySize, uint8_t* fileName,
                           uint8_t* flagByte, char* finalURL, uint32_t* finalURLLength, uint8_t* isGzip,
                           LMCallbackProc* idle);
OSStatus LMHTTPGetToBuffer(const char* url, uint32_t length, void* buffer, uint32_t bufferSize, uint32_t* outLength,
                           uint8_t* fileName, uint8_t* flagByte, char* finalURL, uint32_t* finalURLLength,
                           LMCallbackProc* idle);

OSStatus LMHTTPReadResponseHeader(LMStream* stream, LMCallbackProc* idle, char* buffer, size_t size);
OSStatus LMHTTPReadBodyToMemory(LMStream* stream, uint32_t contentLength, void** block, uint32_t* size,
                                LMCallbackProc* idle);
OSStatus LMHTTPCopyBodyToStream(const char* url, uint32_t length, LMStream* output, uint8_t* fileName,
                                uint8_t* flagByte, char* finalURL, uint32_t* finalURLLength, LMCallbackProc* idle);

// Header text helpers. Field names match without ASCII case and are followed by the colon.
bool LMHTTPHeaderGetValue(const char* header, const char* name, LMString* value);
bool LMHTTPHeaderGetValueText(const char* header, const char* name, std::string* value);
bool LMHTTPHeaderGetInt(const char* header, const char* name, int32_t* value);
bool LMHTTPHeaderIsGzip(const char* header, uint8_t* isGzip);
bool LMHTTPHeaderAcceptsByteRanges(const char* header);
bool LMHTTPHeaderHasByteContentRange(const char* header);
bool LMHTTPHeaderIsChunked(const char* header);
void LMHTTPParseStatusLine(const char* text, LMHTTPStatusRecord* status);
