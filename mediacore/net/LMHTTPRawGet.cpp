#include "mediacore/net/LMHTTPRawGet.h"

#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/net/LMStream.h"
#include "mediacore/net/LMURLParse.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/runtime/LMTextEncoding.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr size_t kMaxRequest = 4096;
constexpr uint32_t kPiece = 65536;
constexpr size_t kFirstUnknownBlock = 1048576;
constexpr size_t kFinalURLCapacity = 1024;

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(uint8_t(c)));
    return out;
}

std::string textOf(const LMURLText& t) { return t.text ? std::string(t.text, t.length) : std::string(); }

// A user or password as the URL escapes it, with its escapes undone; a malformed escape stays as
// written.
std::string decodedURLText(const LMURLText& t) {
    std::string raw = textOf(t);
    std::optional<std::vector<uint8_t>> bytes = pf::percentDecodeBytes(raw);
    return bytes ? std::string(bytes->begin(), bytes->end()) : raw;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) { return lowered(a) == lowered(b); }

void setPString(uint8_t* out, std::string_view text) {
    size_t n = std::min<size_t>(text.size(), 255);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text.data(), n);
}

int32_t askIdle(LMCallbackProc* idle) { return idle ? LMCallbackProcIdle(idle) : 0; }

void reportProgress(LMCallbackProc* idle, int64_t done, int64_t total) {
    if (idle) (void)LMCallbackProcInvoke(idle, kLMCallbackProgress, intptr_t(done), intptr_t(total));  // progress only
}

void killAndDispose(LMStream* stream) {
    if (!stream) return;
    (void)LMStreamKill(stream);     // ends whatever is still queued
    (void)LMStreamDispose(stream);  // the stream is ours and valid here
}

OSStatus waitForConnection(LMStream* stream, LMCallbackProc* idle) {
    for (;;) {
        OSStatus status = LMStreamGetConnectionStatus(stream);
        if (status != 1) return status;
        if (int32_t answer = askIdle(idle)) return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

OSStatus writeRequest(LMStream* stream, const std::string& request, LMCallbackProc* idle, bool synchronous) {
    uint32_t count = uint32_t(request.size());
    OSStatus status;
    if (synchronous || !idle) {
        status = LMStreamWrite(stream, &count, request.data());
    } else {
        struct Wait { LMCompletion done; } wait;
        (void)LMCompletionInit(&wait.done, nullptr, nullptr);  // a fresh record
        LMStreamCommand command;
        command.refCon = &wait;
        status = LMStreamWriteAsync(stream, &count, request.data(), [](LMStreamCommand* c) {
            (void)LMCompletionSignal(&static_cast<Wait*>(c->refCon)->done);
        }, &command);
        if (status != kLMNoErr) {
            (void)LMCompletionDispose(&wait.done);
            return status;
        }
        int32_t answer = 0;
        while (LMCompletionWaitTimeout(&wait.done, 33333) == kLMTimedOutErr)
            if (!answer && (answer = askIdle(idle)) != 0) (void)LMStreamKill(stream);  // the write then ends at once
        (void)LMCompletionDispose(&wait.done);
        if (answer) return answer;
        status = command.status;
    }
    if (status != kLMNoErr) return status;
    return count < request.size() ? kLMEOFErr : kLMNoErr;
}

}  // namespace

bool LMHTTPHeaderGetValueText(const char* header, const char* name, std::string* value) {
    if (!header || !name) return false;
    std::string_view text(header);
    size_t nameLength = std::strlen(name);
    for (size_t at = 0; at < text.size();) {
        if (text.size() - at > nameLength && text[at + nameLength] == ':' &&
            equalsIgnoringCase(text.substr(at, nameLength), name)) {
            size_t start = at + nameLength + 1;
            while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
            size_t end = text.find('\n', start);
            // Continuation lines belong to the value as they stand.
            while (end != std::string_view::npos && end + 1 < text.size() && (text[end + 1] == ' ' || text[end + 1] == '\t'))
                end = text.find('\n', end + 1);
            std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) raw.remove_suffix(1);
            if (value) *value = std::string(raw);
            return true;
        }
        size_t next = text.find('\n', at);
        if (next == std::string_view::npos) break;
        at = next + 1;
    }
    return false;
}

bool LMHTTPHeaderGetValue(const char* header, const char* name, LMString* value) {
    std::string raw;
    if (!LMHTTPHeaderGetValueText(header, name, &raw)) return false;
    if (value) {
        if (pf::isValidUTF8(raw))
            *value = LMString(raw.data(), raw.size());
        else
            *value = LMString(reinterpret_cast<const uint8_t*>(raw.data()), int64_t(raw.size()), kLMTextEncodingISOLatin1);
    }
    return true;
}

bool LMHTTPHeaderGetInt(const char* header, const char* name, int32_t* value) {
    if (value) *value = 0;
    std::string raw;
    if (!LMHTTPHeaderGetValueText(header, name, &raw)) return false;
    raw = raw.substr(0, 254);
    if (value) *value = int32_t(std::strtol(raw.c_str(), nullptr, 10));
    return true;
}

bool LMHTTPHeaderIsGzip(const char* header, uint8_t* isGzip) {
    std::string raw;
    if (!LMHTTPHeaderGetValueText(header, "Content-Encoding", &raw)) return false;
    if (isGzip && lowered(raw).find("gzip") != std::string::npos) *isGzip = 1;
    return true;
}

bool LMHTTPHeaderAcceptsByteRanges(const char* header) {
    std::string raw;
    return LMHTTPHeaderGetValueText(header, "Accept-Ranges", &raw) && equalsIgnoringCase(raw, "bytes");
}

bool LMHTTPHeaderHasByteContentRange(const char* header) {
    std::string raw;
    return LMHTTPHeaderGetValueText(header, "Content-Range", &raw) && lowered(raw).rfind("bytes", 0) == 0;
}

bool LMHTTPHeaderIsChunked(const char* header) {
    std::string raw;
    return LMHTTPHeaderGetValueText(header, "Transfer-Encoding", &raw) && equalsIgnoringCase(raw, "chunked");
}

void LMHTTPParseStatusLine(const char* text, LMHTTPStatusRecord* status) {
    if (!status) return;
    std::memset(status, 0, sizeof(*status));
    if (!text) return;
    const char* p = text;
    while (*p && *p != ' ' && *p != '\r' && *p != '\n') ++p;
    while (*p == ' ') ++p;
    int64_t code = 0;
    for (int digits = 0; digits < 255 && std::isdigit(uint8_t(*p)); ++digits, ++p)
        if (code < 1000000) code = code * 10 + (*p - '0');
    status->statusCode = int32_t(code);
    while (*p == ' ') ++p;
    const char* reason = p;
    while (*p && *p != '\r' && *p != '\n' && p - reason < 255) ++p;
    setPString(status->reason, std::string_view(reason, size_t(p - reason)));
}

OSStatus LMHTTPReadResponseHeader(LMStream* stream, LMCallbackProc* idle, char* buffer, size_t size) {
    if (!stream || !buffer || size < 5) return kLMParamErr;
    size_t length = 0;
    buffer[0] = 0;
    while (length + 1 < size) {
        uint32_t count = 1;
        OSStatus status = LMStreamReadWithIdle(stream, &count, buffer + length, kLMStreamModePartial, nullptr);
        length += count;
        buffer[length] = 0;
        if (status != kLMNoErr) return status;
        if (length >= 4 && std::memcmp(buffer + length - 4, "\r\n\r\n", 4) == 0) return kLMNoErr;
        if (int32_t answer = askIdle(idle)) {
            (void)LMStreamKill(stream);  // stops the exchange; the answer is what the caller hears
            return answer;
        }
    }
    // A header that does not end within the buffer is refused, so no header bytes are ever
    // taken for the body.
    return kLMParamErr;
}

OSStatus LMHTTPRawGet(const char* url, uint32_t length, uint32_t readAheadBytes, const char* extraHeaderLines,
                      LMCallbackProc* idle, uint32_t flags, uint64_t rangeStart, uint64_t rangeEnd, char* headerCopy,
                      uint32_t headerCopySize, LMStream** outStream, uint32_t* contentLength, uint8_t* fileName,
                      uint8_t* flagByte, char* finalURL, uint32_t* finalURLLength, uint32_t* responseFlags,
                      uint8_t* isGzip, LMHTTPStatusRecord* statusRecord) {
    if (outStream) *outStream = nullptr;
    if (contentLength) *contentLength = 0;
    if (fileName) fileName[0] = 0;
    if (finalURLLength) *finalURLLength = 0;
    if (responseFlags) *responseFlags = 0;
    if (isGzip) *isGzip = 0;
    if (statusRecord) std::memset(statusRecord, 0, sizeof(*statusRecord));
    if (headerCopy && headerCopySize > 0) headerCopy[0] = 0;
    if (!url || length == 0 || length >= 1024 || !outStream || !contentLength) return kLMParamErr;
    if (rangeStart != 0 && !(flags & kLMRawGetHTTP11)) return kLMParamErr;

    std::string text(url, length);
    LMURLComponents parts;
    LMURLParse(text.c_str(), &parts);
    if (fileName) {
        if (parts.fileName.length == 0) {
            if (flagByte) *flagByte = 1;
            return kLMParamErr;
        }
        setPString(fileName, textOf(parts.fileName));
    }
    if (parts.host.length == 0) return kLMParamErr;
    std::string scheme = lowered(textOf(parts.scheme));
    bool libraryScheme = LMURLIsLibraryScheme(parts);
    bool socketMode = !(flags & kLMRawGetURLStream) && ((flags & kLMRawGetSocket) || libraryScheme);
    // A socket speaks plain HTTP; https would go out unencrypted.
    if (socketMode && scheme == "https") return kLMParamErr;
    uint16_t port = LMURLConnectionPort(parts);

    LMStream* stream = nullptr;
    OSStatus status = socketMode
                          ? LMStreamCreateWithSocket(&stream, text.c_str(), uint32_t(text.size()), kLMStreamShutdownBeforeClose)
                          : LMStreamCreateWithURL(&stream, text.c_str(), uint32_t(text.size()), flags);
    if (status != kLMNoErr) return status;
    auto fail = [&](OSStatus failure) {
        killAndDispose(stream);
        return failure;
    };
    if (socketMode) {
        status = waitForConnection(stream, idle);
        if (status != kLMNoErr) return fail(status);
    }

    // User and password never go into the request line: they would travel in clear to every
    // proxy and log on the way. They go as Basic credentials, and only where the exchange is
    // encrypted (a socket never is, and https is refused there).
    std::string hostPort = textOf(parts.host) + (port != 80 ? ":" + std::to_string(port) : "");
    std::string target = (flags & kLMRawGetPathTarget)
                             ? "/" + textOf(parts.path)
                             : (scheme.empty() ? std::string("http") : textOf(parts.scheme)) + "://" + hostPort + "/" +
                                   textOf(parts.path);
    std::string request = "GET " + target + " " + ((flags & kLMRawGetHTTP11) ? "HTTP/1.1" : "HTTP/1.0") + "\r\n";
    request += "Host: " + hostPort + "\r\nAccept: */*\r\n";
    if (flags & kLMRawGetNoCache) request += "Cache-Control: no-cache\r\n";
    request += "User-Agent: " + LMUserAgentCopy() + "\r\n";
    if (scheme == "https" && (parts.user.length > 0 || parts.password.length > 0))
        request += "Authorization: Basic " + pf::base64Encode(decodedURLText(parts.user) + ":" +
                                                              decodedURLText(parts.password)) + "\r\n";
    if (extraHeaderLines) request += extraHeaderLines;
    bool ranged = rangeStart != 0 || rangeEnd != 0;
    if (ranged) {
        if (rangeEnd == 0)
            request += "Range: bytes=" + std::to_string(rangeStart) + "-\r\n";
        else
            request += "Range: bytes=" + std::to_string(rangeStart) + "-" + std::to_string(rangeEnd) + "\r\n";
    }
    if (!(flags & kLMRawGetKeepConnection)) request += "Connection: close\r\n";
    request += "\r\n";
    if (request.size() > kMaxRequest) return fail(kLMParamErr);
    status = writeRequest(stream, request, idle, socketMode);
    if (status != kLMNoErr) return fail(status);

    if (readAheadBytes > 0) {
        status = LMStreamSetReadAhead(stream, std::max<uint32_t>(1, readAheadBytes / 2048), 2048);
        if (status != kLMNoErr) return fail(status);
    }
    std::vector<char> header(kLMRawGetMaxHeader);
    status = LMHTTPReadResponseHeader(stream, idle, header.data(), header.size());
    if (status != kLMNoErr) return fail(status);

    LMHTTPStatusRecord parsed;
    LMHTTPParseStatusLine(header.data(), &parsed);
    if (statusRecord) *statusRecord = parsed;
    if (headerCopy && headerCopySize > 0) {
        size_t n = std::min<size_t>(std::strlen(header.data()), headerCopySize - 1);
        std::memcpy(headerCopy, header.data(), n);
        headerCopy[n] = 0;
    }
    std::string used = text;
    if (!socketMode) {
        char streamURL[kFinalURLCapacity];
        if (LMStreamGetURL(stream, streamURL, sizeof(streamURL)) == kLMNoErr) used = streamURL;
        if (fileName) {
            LMURLComponents finalParts;
            LMURLParse(used.c_str(), &finalParts);
            if (finalParts.fileName.length == 0) {
                if (flagByte) *flagByte = 1;
                return fail(kLMParamErr);
            }
            setPString(fileName, textOf(finalParts.fileName));
        }
    }
    if (finalURL) std::memcpy(finalURL, used.data(), std::min(used.size(), kFinalURLCapacity));
    if (finalURLLength) {
        *finalURLLength = uint32_t(std::min(used.size(), kFinalURLCapacity));
        if (flagByte) *flagByte = 1;
    }

    int32_t code = parsed.statusCode;
    if (code == 401 || code == 407) return fail(kLMAuthenticationRequiredErr);
    if (code == 404) return fail(kLMNotFoundErr);
    if (code < 200 || code > 299) return fail(kLMIOErr);
    int32_t declared = 0;
    LMHTTPHeaderGetInt(header.data(), "Content-Length", &declared);
    *contentLength = declared > 0 ? uint32_t(declared) : 0;
    if (LMHTTPHeaderIsChunked(header.data())) {
        status = LMStreamEnableChunkedDecoding(stream);
        if (status != kLMNoErr) return fail(status);
        *contentLength = kLMRawGetChunkedLength;
    }
    if (isGzip) LMHTTPHeaderIsGzip(header.data(), isGzip);
    bool acceptsRanges = LMHTTPHeaderAcceptsByteRanges(header.data());
    if (responseFlags && acceptsRanges) *responseFlags |= 1;
    if (ranged && (!acceptsRanges || !LMHTTPHeaderHasByteContentRange(header.data()))) return fail(kLMParamErr);
    *outStream = stream;
    return kLMNoErr;
}

OSStatus LMHTTPReadBodyToMemory(LMStream* stream, uint32_t contentLength, void** outBlock, uint32_t* outSize,
                                LMCallbackProc* idle) {
    if (!stream || !outBlock || !outSize) return kLMParamErr;
    *outBlock = nullptr;
    *outSize = 0;
    if (contentLength == 0) {
        reportProgress(idle, 100, 100);
        return kLMNoErr;
    }
    bool known = contentLength != kLMRawGetChunkedLength;
    // A stated length is judged before anything is allocated for it.
    if (known && contentLength > kLMRawGetMaxBody) return kLMMemFullErr;
    size_t capacity = known ? contentLength : kFirstUnknownBlock;
    auto* block = static_cast<uint8_t*>(LMMemAlloc(capacity));
    if (!block) return kLMMemFullErr;
    size_t done = 0;
    OSStatus status = kLMNoErr;
    for (;;) {
        if (known && done == contentLength) break;
        if (!known && capacity - done < kPiece) {
            if (capacity * 2 > kLMRawGetMaxBody) {
                int32_t answer = idle ? LMCallbackProcInvoke(idle, kLMCallbackProgress, -1, -1) : 0;
                status = answer ? answer : kLMMemFullErr;
                break;
            }
            auto* larger = static_cast<uint8_t*>(LMMemRealloc(block, capacity * 2));
            if (!larger) {
                status = kLMMemFullErr;
                break;
            }
            block = larger;
            capacity *= 2;
        }
        uint32_t count = uint32_t(std::min<size_t>(kPiece, capacity - done));
        status = LMStreamRead(stream, &count, block + done);
        done += count;
        if (known) reportProgress(idle, int64_t(done), contentLength);
        if (status == kLMEOFErr && !known) {
            status = kLMNoErr;
            break;
        }
        if (status != kLMNoErr) break;
    }
    if (status != kLMNoErr) {
        LMMemFree(block);
        return status;
    }
    reportProgress(idle, 100, 100);
    auto* trimmed = static_cast<uint8_t*>(LMMemRealloc(block, std::max<size_t>(done, 1)));
    *outBlock = trimmed ? trimmed : block;
    *outSize = uint32_t(done);
    return kLMNoErr;
}

OSStatus LMHTTPGetToMemory(const char* url, uint32_t length, void** block, uint32_t* size, const char* extraHeaderLines,
                           uint32_t flags, char* headerCopy, uint32_t headerCopySize, uint8_t* fileName,
                           uint8_t* flagByte, char* finalURL, uint32_t* finalURLLength, uint8_t* isGzip,
                           LMCallbackProc* idle) {
    if (!block || !size) return kLMParamErr;
    *block = nullptr;
    *size = 0;
    LMStream* stream = nullptr;
    uint32_t contentLength = 0;
    OSStatus status = LMHTTPRawGet(url, length, 0, extraHeaderLines, idle, flags, 0, 0, headerCopy, headerCopySize,
                                   &stream, &contentLength, fileName, flagByte, finalURL, finalURLLength, nullptr,
                                   isGzip, nullptr);
    if (status != kLMNoErr) return status;
    status = LMHTTPReadBodyToMemory(stream, contentLength, block, size, idle);
    killAndDispose(stream);
    return status;
}

namespace {

// At most `limit` bytes of the body are read: a caller's buffer bounds what is taken from a
// server, however long (or endless) the body it sends.
OSStatus copyBodyToStream(const char* url, uint32_t length, LMStream* output, uint8_t* fileName, uint8_t* flagByte,
                          char* finalURL, uint32_t* finalURLLength, LMCallbackProc* idle, uint64_t limit) {
    if (!output) return kLMParamErr;
    LMStream* stream = nullptr;
    uint32_t contentLength = 0;
    OSStatus status = LMHTTPRawGet(url, length, 0, nullptr, idle, 0, 0, 0, nullptr, 0, &stream, &contentLength,
                                   fileName, flagByte, finalURL, finalURLLength, nullptr, nullptr, nullptr);
    if (status == kLMNoErr) {
        bool known = contentLength != 0 && contentLength != kLMRawGetChunkedLength;
        std::vector<uint8_t> piece(kPiece);
        uint64_t written = 0;
        for (;;) {
            // With a stated length, reading stops at the body's end instead of waiting on a
            // connection the server keeps open.
            uint64_t left = limit - written;
            if (known) left = std::min<uint64_t>(left, contentLength - written);
            uint32_t count = uint32_t(std::min<uint64_t>(kPiece, left));
            if (count == 0) break;
            OSStatus readStatus = LMStreamRead(stream, &count, piece.data());
            uint32_t out = count;
            if (count > 0) status = LMStreamWrite(output, &out, piece.data());
            written += out;
            if (status != kLMNoErr) break;
            if (known) reportProgress(idle, int64_t(written), contentLength);
            if (readStatus == kLMEOFErr) break;
            if (readStatus != kLMNoErr) {
                status = readStatus;
                break;
            }
        }
        if (status == kLMNoErr) reportProgress(idle, 100, 100);
        killAndDispose(stream);
    }
    if (status != kLMNoErr) {
        (void)LMStreamSetPosition(output, 0);  // emptied so that no partial body is taken for a whole one
        (void)LMStreamSetEOF(output, 0);
    }
    return status;
}

}  // namespace

OSStatus LMHTTPCopyBodyToStream(const char* url, uint32_t length, LMStream* output, uint8_t* fileName,
                                uint8_t* flagByte, char* finalURL, uint32_t* finalURLLength, LMCallbackProc* idle) {
    return copyBodyToStream(url, length, output, fileName, flagByte, finalURL, finalURLLength, idle, UINT64_MAX);
}

OSStatus LMHTTPGetToBuffer(const char* url, uint32_t length, void* buffer, uint32_t bufferSize, uint32_t* outLength,
                           uint8_t* fileName, uint8_t* flagByte, char* finalURL, uint32_t* finalURLLength,
                           LMCallbackProc* idle) {
    if (!buffer || bufferSize == 0 || !outLength) return kLMParamErr;
    *outLength = 0;
    LMStream* output = nullptr;
    OSStatus status = LMStreamCreateWithMemory(&output, buffer, bufferSize, true);
    if (status != kLMNoErr) return status;
    status = copyBodyToStream(url, length, output, fileName, flagByte, finalURL, finalURLLength, idle, bufferSize);
    // The stream starts out as long as the caller's buffer; what the body filled is where the
    // copy stopped.
    uint64_t total = 0;
    if (status == kLMNoErr) status = LMStreamGetPosition(output, &total);
    if (status == kLMNoErr) *outLength = uint32_t(std::min<uint64_t>(total, bufferSize));
    (void)LMStreamDispose(output);  // our own memory stream
    return status;
}
