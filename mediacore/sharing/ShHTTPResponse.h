#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "mediacore/sharing/Forward.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr OSStatus kShErrSocketOrState = 18000;
inline constexpr OSStatus kShErrListenerOpen = 18001;
inline constexpr OSStatus kShErrMalformedRequest = 18002;
inline constexpr OSStatus kShErrBadContentLength = 18006;
inline constexpr OSStatus kShErrPeerClosed = 18010;

inline constexpr const char* kShDMAPContentType = "application/x-dmap-tagged";
// The send area of an answer produced in parts.
inline constexpr uint32_t kShStreamedPartSize = 262144;

// What an answer written in the background is told; no data of its own.
class ShDeferredResponseWorkTaskDelegate {
public:
    virtual ~ShDeferredResponseWorkTaskDelegate() = default;
};

struct ShSectionHeader {
    uint16_t character;
    uint32_t index;
    uint32_t count;
};

// One answer: status, content type, an optional body being built, a few optional headers, and
// once prepared the header block and body bytes a connection writes.
class ShHTTPResponse : public ShDeferredResponseWorkTaskDelegate {
public:
    ShHTTPResponse(uint32_t requestId, ShAppAdapter* adapter, int32_t clientKind, uint32_t sessionValue);
    ~ShHTTPResponse() override;
    ShHTTPResponse(const ShHTTPResponse&) = delete;
    ShHTTPResponse& operator=(const ShHTTPResponse&) = delete;

    virtual void willWrite() {}
    virtual void didWrite() {}
    // Builds the header block and the send block; 18000 the second time.
    virtual OSStatus prepare();
    virtual const std::string& headerText() const { return _headerText; }
    virtual const uint8_t* bodyBytes() const { return _sendBlock; }
    uint32_t bodyLength() const { return _sendLength; }
    // 1 when the current part is the last one, 2 when more follow.
    virtual int nextPart(ShConnection* connection) { return 1; }
    virtual OSStatus buildListing(const ShParsedRequest* request);
    virtual uint32_t itemCount(const ShParsedRequest* request, uint32_t* total);
    virtual void writeItems(const ShParsedRequest* request) {}
    virtual void writeAfterItems(const ShParsedRequest* request) {}
    virtual void writeExtraSection(const ShParsedRequest* request) {}
    virtual void writeSectionHeaders();
    virtual bool isListing() const { return false; }
    virtual void markListingStart();
    virtual uint32_t measureListing();
    virtual OSStatus finishBody();

    void setEcho(const pf::Value& echo) { _echo = echo; }
    void setExtraHeader(const pf::Value& name, const pf::Value& value);
    // A copy of the bytes as the body, unless the data is empty or there is a body already.
    void setBodyData(const pf::Value& data);
    void setSectionHeaders(std::vector<ShSectionHeader> headers);

    uint32_t requestId() const { return _requestId; }
    int32_t status() const { return _status; }
    void setStatus(int32_t status) { _status = status; }
    const std::string& contentType() const { return _contentType; }
    void setContentType(const std::string& type) { _contentType = type.substr(0, 255); }
    uint64_t contentLength() const { return _contentLength; }
    void setContentLength(uint64_t length) { _contentLength = length; }
    bool isStreamed() const { return _streamed; }
    bool headerSent() const { return _headerSent; }
    void setHeaderSent() { _headerSent = true; }
    void setLegacyEncoding(bool legacy) { _legacyEncoding = legacy; }
    void setCompress(bool compress) { _compress = compress; }
    bool compressionAllowed() const { return _compressionAllowed; }
    void setCompressionAllowed(bool allowed) { _compressionAllowed = allowed; }
    // A 401 answering an aged nonce tells the client it may simply retry with a new one.
    void setStaleNonce(bool stale) { _staleNonce = stale; }
    ShContentBuffer* content() { return _content.get(); }
    ShContentBuffer* ensureContent();
    ShAppAdapter* adapter() const { return _adapter; }
    uint8_t updateType() const { return _updateType; }

protected:
    // Opens a container; the offset of its length word goes back to closeContainer.
    uint64_t openContainer(LMFourCharCode tag);
    void closeContainer(uint64_t lengthWordOffset);

    uint32_t _requestId;
    uint8_t _updateType = 0;
    uint8_t* _sendBlock = nullptr;
    uint32_t _sendCapacity = 0;
    uint32_t _sendLength = 0;
    std::unique_ptr<ShContentBuffer> _content;
    std::string _headerText;
    bool _hasHeaderText = false;
    std::string _contentType = kShDMAPContentType;
    uint64_t _contentLength = 0;
    uint64_t _outerLengthOffset = 0;
    uint64_t _listingLengthOffset = 0;
    uint32_t _listingLength = 0;
    uint64_t _listingStart = 0;
    uint64_t _outerStart = 0;
    bool _hasListingOffsets = false;
    LMFourCharCode _outerContainerCode = 0;
    bool _hasExtraSection = false;
    std::vector<ShSectionHeader> _sectionHeaders;
    bool _hasSectionHeaders = false;
    pf::Value _nonce;
    pf::Value _extraHeaderName;
    pf::Value _extraHeaderValue;
    pf::Value _echo;
    bool _legacyEncoding = false;
    bool _compress = false;
    bool _compressionAllowed = true;
    bool _streamed = false;
    bool _headerSent = false;
    bool _staleNonce = false;
    int32_t _status = 200;
    ShAppAdapter* _adapter;
    int32_t _clientKind;
    uint32_t _sessionValue;
};

class ShLoginResponse : public ShHTTPResponse {
public:
    ShLoginResponse(ShAppAdapter* adapter, int32_t clientKind) : ShHTTPResponse(51, adapter, clientKind, 0) {}
    virtual OSStatus writeLoginBody(uint32_t sessionId);
};

class ShUpdateResponse : public ShHTTPResponse {
public:
    ShUpdateResponse(ShAppAdapter* adapter, int32_t clientKind, uint32_t sessionValue);
};

class ShControlPromptUpdateResponse : public ShHTTPResponse {
public:
    ShControlPromptUpdateResponse(ShAppAdapter* adapter, int32_t clientKind, uint32_t sessionValue)
        : ShHTTPResponse(352, adapter, clientKind, sessionValue) {}
    // False when the server has no prompt to give.
    bool writeBody();
};

class ShResolveResponse : public ShHTTPResponse {
public:
    ShResolveResponse(ShAppAdapter* adapter, int32_t clientKind, uint32_t sessionValue)
        : ShHTTPResponse(160, adapter, clientKind, sessionValue) {}
    virtual OSStatus writeResolveBody(const pf::Value& argument);
    virtual void startResolveBody();
    // Four words describing the argument; the box knows none.
    virtual OSStatus resolveInfo(const pf::Value& argument, uint32_t record[5]);

private:
    uint64_t _resolveLengthOffset = 0;
    bool _resolveStarted = false;
};

class ShHTMLErrorResponse : public ShHTTPResponse {
public:
    ShHTMLErrorResponse(ShAppAdapter* adapter, int32_t status) : ShHTTPResponse(0, adapter, 0, 0) { _status = status; }
    OSStatus finishBody() override;
};

struct ShErrorRecord {
    int32_t status;
    std::string message;  // at most 255 characters
    int32_t code;
};

class ShDMAPErrorResponse : public ShHTTPResponse {
public:
    ShDMAPErrorResponse(ShAppAdapter* adapter, const ShErrorRecord& record);
    OSStatus finishBody() override;

private:
    ShErrorRecord _record;
};

ShHTTPResponse* ShHTMLErrorResponseCreate(ShAppAdapter* adapter, int32_t status, const ShParsedRequest* request);
ShHTTPResponse* ShDMAPErrorResponseCreate(ShAppAdapter* adapter, const ShErrorRecord* record,
                                          const ShParsedRequest* request);
ShHTTPResponse* ShLoginResponseCreate(const ShParsedRequest* request, ShAppAdapter* adapter, uint32_t* sessionId);
ShHTTPResponse* ShUpdateResponseCreate(const ShParsedRequest* request, ShAppAdapter* adapter);
ShHTTPResponse* ShControlPromptUpdateResponseCreate(const ShParsedRequest* request, ShAppAdapter* adapter);

// Header lines. Each writes into the buffer and answers the length, 0 when it does not fit.
size_t ShHTTPStatusLine(char* buffer, int32_t status, size_t capacity);
size_t ShHTTPDateLine(char* buffer, size_t capacity);
size_t ShHTTPContentLengthLine(char* buffer, uint64_t length, size_t capacity);
size_t ShHTTPContentTypeLine(char* buffer, const char* type, size_t capacity);
size_t ShHTTPContentRangeLine(char* buffer, int64_t first, int64_t last, uint64_t total, size_t capacity);
// Appends a non-empty line, "\r\n" between lines.
void ShHTTPAppendLine(std::string* text, const char* line);
void ShHTTPAppendLineCF(std::string* text, const pf::Value& line);
// Percent escapes of UTF-8 bytes for everything but letters, digits and - . _ *.
pf::Value ShPercentEscape(const pf::Value& string);
// Null when the unescaped bytes are not UTF-8.
pf::Value ShPercentUnescape(const pf::Value& string);
