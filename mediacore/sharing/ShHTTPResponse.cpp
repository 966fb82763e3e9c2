/*
 * Builds an HTTP answer in memory: a body, mostly of nested DMAP containers, then the header text
 * and the block of pages to send. A subclass or create function fills the content buffer; prepare
 * then calls finishBody, which settles length and compression, before it writes the headers that
 * depend on them. Container lengths start as 0 and are patched once the contents are known. The
 * create functions return raw pointers that the caller takes over, or null when memory or a needed
 * argument is missing.
 */
#include "mediacore/sharing/ShHTTPResponse.h"

#include "mediacore/net/LMNetUtilities.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/sharing/ShAppAdapter.h"
#include "mediacore/sharing/ShAuthentication.h"
#include "mediacore/sharing/ShContentBuffer.h"
#include "mediacore/sharing/ShParsedRequest.h"
#include "mediacore/sharing/ShServer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// An unknown status gives an empty phrase, not an error, so a status line is still written.
const char* reasonPhrase(int32_t status) {
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 306: return "(Unused)";
    case 400: return "Bad Request";
    case 401: return "Authorization Required";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Request Entity Too Large";
    case 414: return "Request-URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Requested Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "";
    }
}

// snprintf returns the length the whole text needs without its terminator, so a result equal to
// the capacity means it was cut. With capacity 10, nine characters give 9 and ten give 0, which
// prepare treats as failure.
size_t formatted(int written, size_t capacity) {
    return written < 0 || size_t(written) >= capacity ? 0 : size_t(written);
}

}  // namespace

size_t ShHTTPStatusLine(char* buffer, int32_t status, size_t capacity) {
    if (!buffer) return 0;
    return formatted(std::snprintf(buffer, capacity, "HTTP/1.1 %u %s", unsigned(status), reasonPhrase(status)),
                     capacity);
}

size_t ShHTTPDateLine(char* buffer, size_t capacity) {
    // 36 is 6 for "Date: ", 29 for an HTTP date and 1 for the terminator.
    if (!buffer || capacity < 36) return 0;
    std::string date = LMHTTPDateCreateString(LMGetGMTDateTime64());
    return formatted(std::snprintf(buffer, capacity, "Date: %s", date.c_str()), capacity);
}

size_t ShHTTPContentLengthLine(char* buffer, uint64_t length, size_t capacity) {
    if (!buffer) return 0;
    return formatted(std::snprintf(buffer, capacity, "Content-Length: %llu", static_cast<unsigned long long>(length)),
                     capacity);
}

size_t ShHTTPContentTypeLine(char* buffer, const char* type, size_t capacity) {
    if (!buffer || !type) return 0;
    return formatted(std::snprintf(buffer, capacity, "Content-Type: %s", type), capacity);
}

// HTTP counts both ends in: first 0, last 499 and total 1234 describe the first 500 bytes. The
// values are printed unchanged, so the caller must pass last that way.
size_t ShHTTPContentRangeLine(char* buffer, int64_t first, int64_t last, uint64_t total, size_t capacity) {
    if (!buffer) return 0;
    return formatted(std::snprintf(buffer, capacity, "Content-Range: bytes %lld-%lld/%llu",
                                   static_cast<long long>(first), static_cast<long long>(last),
                                   static_cast<unsigned long long>(total)),
                     capacity);
}

// The break goes in front of each line but the first, so the text never ends in one; prepare adds
// the last line's break and the blank line together.
void ShHTTPAppendLine(std::string* text, const char* line) {
    if (!text || !line || !*line) return;
    if (!text->empty()) text->append("\r\n");
    text->append(line);
}

void ShHTTPAppendLineCF(std::string* text, const pf::Value& line) {
    if (line.isString()) ShHTTPAppendLine(text, line.stringValue().c_str());
}

pf::Value ShPercentEscape(const pf::Value& string) {
    if (!string.isString()) return pf::Value();
    static const char* hex = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : string.stringValue()) {
        // isalnum follows the locale, so the test against 128 makes sure the bytes of a UTF-8
        // sequence are escaped, each on its own. A space, 0x20, becomes "%20".
        if (std::isalnum(c) && c < 128) {
            escaped += char(c);
        } else if (c == '-' || c == '.' || c == '_' || c == '*') {
            escaped += char(c);
        } else {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    return pf::Value(std::move(escaped));
}

// Bytes are gathered first and read as UTF-8 at the end, so a character spread over several
// escapes comes out whole. A plus sign stays a plus sign.
pf::Value ShPercentUnescape(const pf::Value& string) {
    if (!string.isString()) return pf::Value();
    const std::string& text = string.stringValue();
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present and hexadecimal, which also keeps stoi from throwing. "%41"
        // becomes "A", while "%4" and "%zz" are kept as they are.
        if (text[i] == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            bytes += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return LMPFStringCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()),
                                     kLMTextEncodingUTF8, false);
}

ShHTTPResponse::ShHTTPResponse(uint32_t requestId, ShAppAdapter* adapter, int32_t clientKind, uint32_t sessionValue)
    : _requestId(requestId), _adapter(adapter), _clientKind(clientKind), _sessionValue(sessionValue) {}

// prepare takes the block from LMMemAllocPages, so it goes back through the matching call.
ShHTTPResponse::~ShHTTPResponse() {
    if (_sendBlock) LMMemFreePages(_sendBlock);
}

ShContentBuffer* ShHTTPResponse::ensureContent() {
    if (!_content) _content = std::make_unique<ShContentBuffer>();
    return _content.get();
}

// Returns the offset of the length word, the last four bytes of the header just written, for
// closeContainer to patch. An offset stays right while the buffer grows.
uint64_t ShHTTPResponse::openContainer(LMFourCharCode tag) {
    ShContentBuffer* content = ensureContent();
    content->addContainerHeader(tag, 0);
    return content->length() - 4;
}

// The length counts what follows the length word. A login body has that word at 4 and holds two
// integers of 12 bytes each, so the buffer is 32 long at the close and 32 - 4 - 4 gives 24. Bytes
// added later are not counted, so inner containers must be closed before the outer one.
void ShHTTPResponse::closeContainer(uint64_t lengthWordOffset) {
    ShContentBuffer* content = ensureContent();
    content->patchUInt32(lengthWordOffset, uint32_t(content->length() - lengthWordOffset - 4));
}

void ShHTTPResponse::setExtraHeader(const pf::Value& name, const pf::Value& value) {
    _extraHeaderName = name;
    _extraHeaderValue = value;
}

// Does nothing once content exists, so it cannot be mixed with containers. It also sets the type,
// so a caller who wants another must set it afterwards.
void ShHTTPResponse::setBodyData(const pf::Value& data) {
    if (!data.isData() || data.dataValue().empty() || _content) return;
    // The body is sent from the value's own bytes: a large listing is not copied on the main loop.
    if (ensureContent()->lendData(data) != 0) return;
    _contentLength = data.dataValue().size();
    _contentType = "application/octet-stream";
}

void ShHTTPResponse::setSectionHeaders(std::vector<ShSectionHeader> headers) {
    _sectionHeaders = std::move(headers);
    _hasSectionHeaders = !_sectionHeaders.empty();
}

// A listing's own version returns the count for "mrco" and stores the one for "mtco" in total.
// Here both are 0, so buildListing writes no items.
uint32_t ShHTTPResponse::itemCount(const ShParsedRequest* request, uint32_t* total) {
    if (total) *total = 0;
    return 0;
}

void ShHTTPResponse::markListingStart() { _listingStart = ensureContent()->length(); }

uint32_t ShHTTPResponse::measureListing() {
    _listingLength = uint32_t(ensureContent()->length() - _listingStart);
    return _listingLength;
}

void ShHTTPResponse::writeSectionHeaders() {
    uint64_t list = openContainer(LMFourCC("mshl"));
    for (const ShSectionHeader& header : _sectionHeaders) {
        uint64_t item = openContainer(LMFourCC("mlit"));
        _content->addShort(LMFourCC("mshc"), header.character);
        _content->addInt(LMFourCC("mshi"), header.index);
        _content->addInt(LMFourCC("mshn"), header.count);
        closeContainer(item);
    }
    closeContainer(list);
}

// The outer and "mlcl" containers are left open: their offsets are kept and finishBody patches
// both. The counts precede the items in the body, so itemCount runs before any item is written.
// Nothing returns early between willBuildListing and didBuildListing, so they come as a pair.
OSStatus ShHTTPResponse::buildListing(const ShParsedRequest* request) {
    if (_adapter) _adapter->willBuildListing(request);
    uint32_t total = 0;
    uint32_t count = itemCount(request, &total);
    if (request && request->delta) _updateType = 1;
    ShContentBuffer* content = ensureContent();
    _outerLengthOffset = openContainer(_outerContainerCode);
    _outerStart = _outerLengthOffset + 4;
    content->addInt(LMFourCC("mstt"), uint32_t(_status));
    content->addByte(LMFourCC("muty"), _updateType);
    content->addInt(LMFourCC("mtco"), total);
    content->addInt(LMFourCC("mrco"), count);
    _listingLengthOffset = openContainer(LMFourCC("mlcl"));
    _hasListingOffsets = true;
    markListingStart();
    // With noObjects the counts are still sent, but neither items nor section headers.
    bool objects = !(request && request->noObjects);
    if (count != 0 && objects) writeItems(request);
    // Measured now because what follows lies beside "mlcl" in the outer container, not inside it.
    measureListing();
    writeAfterItems(request);
    if (_hasExtraSection) writeExtraSection(request);
    if (_hasSectionHeaders && objects) writeSectionHeaders();
    if (_adapter) _adapter->didBuildListing(request);
    return 0;
}

OSStatus ShHTTPResponse::finishBody() {
    // Any other status keeps the length set by hand, and nothing is patched or compressed.
    if (_status != 200) return 0;
    if (isListing()) {
        // Patching must come before compression, since the offsets count uncompressed bytes. A
        // listing that was never built has no offsets and is refused.
        if (!_hasListingOffsets || !_content) return kShErrSocketOrState;
        _content->patchUInt32(_listingLengthOffset, _listingLength);
        _content->patchUInt32(_outerLengthOffset, uint32_t(_content->length() - _outerStart));
    }
    if (!_content) {
        _contentLength = 0;
        return 0;
    }
    if (_compress && !_content->isCompressed() && _content->length() > 0) {
        OSStatus status = _content->compress();
        // Any other failure leaves the body as it was, which a client reads just as well.
        if (status == -108) return status;
    }
    _contentLength = _content->length();
    return 0;
}

// Succeeds once: the flag that refuses a second call is set last, when header text and send block
// are both ready.
OSStatus ShHTTPResponse::prepare() {
    if (_hasHeaderText) return kShErrSocketOrState;
    OSStatus status = finishBody();
    if (status != 0) return status;
    // An empty 200 goes out as 204, so this is settled before the status line is written.
    if (_status == 200 && _contentLength == 0) _status = 204;

    std::string text;
    char line[1024];
    if (!ShHTTPStatusLine(line, _status, sizeof(line))) return kShErrSocketOrState;
    ShHTTPAppendLine(&text, line);
    if (!ShHTTPDateLine(line, sizeof(line))) return kShErrSocketOrState;
    ShHTTPAppendLine(&text, line);
    std::snprintf(line, sizeof(line), "DAAP-Server: Lumora/%s (Quindar)", kShAppServerVersion);
    ShHTTPAppendLine(&text, line);
    if (!ShHTTPContentTypeLine(line, _contentType.c_str(), sizeof(line))) return kShErrSocketOrState;
    ShHTTPAppendLine(&text, line);
    if (!ShHTTPContentLengthLine(line, _contentLength, sizeof(line))) return kShErrSocketOrState;
    ShHTTPAppendLine(&text, line);
    if (_requestId == 158 || _requestId == 516 || _requestId == 527) ShHTTPAppendLine(&text, "Accept-Ranges: bytes");
    if (_status == 401) {
        // A nonce set earlier is kept. The stale mark added below tells the client that its nonce
        // was too old, not its password wrong, so it can retry without asking the user.
        if (_nonce.isNull()) _nonce = ShDigestMakeNonce(_legacyEncoding);
        if (!_nonce.isString()) return kShErrSocketOrState;
        std::string challenge = std::string("WWW-Authenticate: Digest realm=\"") + kShDigestRealm + "\", nonce=\"" +
                                _nonce.stringValue() + "\", qop=\"auth\"";
        if (_staleNonce) challenge += ", stale=true";
        ShHTTPAppendLine(&text, challenge.c_str());
    }
    // Asks the content and not _compress, because compression may have failed and left the body
    // plain.
    if (_content && _content->isCompressed()) ShHTTPAppendLine(&text, "Content-Encoding: gzip");
    if (_extraHeaderName.isString() && _extraHeaderValue.isString()) {
        ShHTTPAppendLine(&text, (_extraHeaderName.stringValue() + ": " + _extraHeaderValue.stringValue()).c_str());
    }
    if (_echo.isString()) ShHTTPAppendLine(&text, ("DMAP-Echo: " + _echo.stringValue()).c_str());
    text.append("\r\n\r\n");

    uint64_t length = _content ? _content->length() : 0;
    // A streamed answer gets room for at least one full part, even with a shorter or empty body,
    // so _sendCapacity can exceed _sendLength. Both are 32-bit, hence the refusal of anything
    // larger.
    uint64_t capacity = _streamed && length < kShStreamedPartSize ? kShStreamedPartSize : length;
    if (capacity > 0xFFFFFFFFull) return -108;
    if (capacity > 0) {
        _sendBlock = static_cast<uint8_t*>(LMMemAllocPages(size_t(capacity)));
        if (!_sendBlock) return -108;
        _sendCapacity = uint32_t(capacity);
        if (length > 0 && _content->copyBytes(_sendBlock, capacity) != 0) return kShErrSocketOrState;
    }
    _sendLength = uint32_t(length);
    _headerText = std::move(text);
    _hasHeaderText = true;
    return 0;
}

// Without content the length is 0; otherwise the length set along with the content stands,
// whatever the status.
OSStatus ShHTMLErrorResponse::finishBody() {
    if (!_content) _contentLength = 0;
    return 0;
}

ShDMAPErrorResponse::ShDMAPErrorResponse(ShAppAdapter* adapter, const ShErrorRecord& record)
    : ShHTTPResponse(0, adapter, 0, 0), _record(record) {
    // Cut by bytes: a message of 300 keeps its first 255, and a shorter one is unchanged.
    _record.message = _record.message.substr(0, 255);
}

// The base version skips any status but 200, so the error body is built here, from the record
// alone, and earlier content is dropped. An empty message or a code of 0 leaves its element out.
OSStatus ShDMAPErrorResponse::finishBody() {
    _status = _record.status;
    _content.reset();
    uint64_t error = openContainer(LMFourCC("merr"));
    _content->addInt(LMFourCC("mstt"), uint32_t(_record.status));
    if (!_record.message.empty()) _content->addCString(LMFourCC("msts"), _record.message.c_str());
    if (_record.code != 0) _content->addInt(LMFourCC("mers"), uint32_t(_record.code));
    closeContainer(error);
    _contentLength = _content->length();
    return 0;
}

OSStatus ShLoginResponse::writeLoginBody(uint32_t sessionId) {
    uint64_t login = openContainer(LMFourCC("mlog"));
    _content->addInt(LMFourCC("mstt"), uint32_t(_status));
    _content->addInt(LMFourCC("mlid"), sessionId);
    closeContainer(login);
    return 0;
}

// The body is fixed on construction, so it carries the revision current at that moment, or 0
// without a server.
ShUpdateResponse::ShUpdateResponse(ShAppAdapter* adapter, int32_t clientKind, uint32_t sessionValue)
    : ShHTTPResponse(150, adapter, clientKind, sessionValue) {
    ShServer* server = adapter ? adapter->server() : nullptr;
    uint64_t update = openContainer(LMFourCC("mupd"));
    _content->addInt(LMFourCC("mstt"), uint32_t(_status));
    _content->addInt(LMFourCC("musr"), server ? server->currentRevision(150) : 0);
    closeContainer(update);
}

// False means there was no server or no prompt to read, and nothing has been written.
bool ShControlPromptUpdateResponse::writeBody() {
    ShServer* server = _adapter ? _adapter->server() : nullptr;
    uint32_t revision = 0;
    pf::Value prompt;
    if (!server || !server->getControlPrompt(&revision, &prompt)) return false;
    uint64_t outer = openContainer(LMFourCC("cmcp"));
    _content->addInt(LMFourCC("mstt"), uint32_t(_status));
    _content->addInt(LMFourCC("miid"), revision);
    // Keys match in any case, so "Name" and "name" both give "cmce". Other keys and values that
    // are not strings are skipped; a dictionary with none of the three still writes an empty
    // "mdcl".
    auto writeEntry = [this](const pf::Value& entry) {
        if (!entry.isDictionary()) return;
        uint64_t item = openContainer(LMFourCC("mdcl"));
        for (const auto& [name, value] : entry.dictionaryValue()) {
            if (!value.isString()) continue;
            std::string lower = name;
            for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (lower == "name") _content->addCString(LMFourCC("cmce"), value.stringValue().c_str());
            else if (lower == "value") _content->addCString(LMFourCC("cmcv"), value.stringValue().c_str());
            else if (lower == "attributes") _content->addCString(LMFourCC("cmca"), value.stringValue().c_str());
        }
        closeContainer(item);
    };
    // The shell hands the entries over as a list; a dictionary of entries is taken too.
    if (prompt.isArray()) {
        for (const auto& entry : prompt.arrayValue()) writeEntry(entry);
    } else {
        for (const auto& [key, entry] : prompt.dictionaryValue()) writeEntry(entry);
    }
    closeContainer(outer);
    return true;
}

// The flag keeps writeResolveBody from opening a second container when this has already been
// called.
void ShResolveResponse::startResolveBody() {
    _resolveLengthOffset = openContainer(kShAppResolveContainerCode);
    _content->addInt(LMFourCC("mstt"), uint32_t(_status));
    _resolveStarted = true;
}

OSStatus ShResolveResponse::resolveInfo(const pf::Value& argument, uint32_t record[5]) {
    std::memset(record, 0, 5 * sizeof(uint32_t));
    return -43;
}

// When nothing is resolved the container is still closed, so the body stays well formed, with its
// status but no info element, and -43 goes back to the caller.
OSStatus ShResolveResponse::writeResolveBody(const pf::Value& argument) {
    if (argument.isNull() || !_adapter) return -50;
    if (!_resolveStarted) startResolveBody();
    uint32_t record[5];
    OSStatus result = -43;
    if (resolveInfo(argument, record) == 0) {
        _content->addContainerHeader(kShAppResolveInfoCode, 16);
        // Four words of four bytes make the 16 announced in the header. They go out in the order
        // 0, 3, 4, 1; word 2 is not sent.
        for (int word : {0, 3, 4, 1}) _content->appendUInt32(record[word]);
        result = 0;
    }
    closeContainer(_resolveLengthOffset);
    return result;
}

ShHTTPResponse* ShHTMLErrorResponseCreate(ShAppAdapter* adapter, int32_t status, const ShParsedRequest* request) {
    auto* answer = new (std::nothrow) ShHTMLErrorResponse(adapter, status);
    if (answer && request) {
        answer->setLegacyEncoding(request->legacy);
        if (status == 401) answer->setStaleNonce(request->staleNonce);
    }
    return answer;
}

ShHTTPResponse* ShDMAPErrorResponseCreate(ShAppAdapter* adapter, const ShErrorRecord* record,
                                          const ShParsedRequest* request) {
    if (!record) return nullptr;
    auto* answer = new (std::nothrow) ShDMAPErrorResponse(adapter, *record);
    if (answer && request) answer->setLegacyEncoding(request->legacy);
    return answer;
}

// The id handed back stays 0 unless the login succeeded and its body was written, so a refusal
// never looks like a session.
ShHTTPResponse* ShLoginResponseCreate(const ShParsedRequest* request, ShAppAdapter* adapter, uint32_t* sessionId) {
    if (sessionId) *sessionId = 0;
    if (!request) return nullptr;
    auto* answer = new (std::nothrow) ShLoginResponse(adapter, request->clientKind);
    if (!answer) return nullptr;
    answer->setLegacyEncoding(request->legacy);
    ShServer* server = adapter ? adapter->server() : nullptr;
    if (!server) return answer;
    uint32_t id = 0;
    int32_t result = server->login(request, &id);
    if (result != 0) {
        answer->setStatus(503);
        char text[16];
        // The body is the bare number, such as "-50" with length 3; an int32_t takes at most 11
        // characters, so 16 is enough. The length is set by hand because the base finishBody works
        // none out for a 503.
        int length = std::snprintf(text, sizeof(text), "%d", result);
        answer->ensureContent()->appendBytes(text, uint32_t(length));
        answer->setContentLength(uint64_t(length));
        answer->setContentType("text/html");
        return answer;
    }
    if (answer->writeLoginBody(id) != 0) {
        answer->setStatus(500);
        return answer;
    }
    if (sessionId) *sessionId = id;
    return answer;
}

ShHTTPResponse* ShUpdateResponseCreate(const ShParsedRequest* request, ShAppAdapter* adapter) {
    if (!request) return nullptr;
    uint32_t sessionValue = adapter ? adapter->sessionValue(request) : 0;
    auto* answer = new (std::nothrow) ShUpdateResponse(adapter, request->clientKind, sessionValue);
    if (answer) answer->setLegacyEncoding(request->legacy);
    return answer;
}

ShHTTPResponse* ShControlPromptUpdateResponseCreate(const ShParsedRequest* request, ShAppAdapter* adapter) {
    if (!request || !adapter || !adapter->server()) return nullptr;
    auto* answer = new (std::nothrow) ShControlPromptUpdateResponse(adapter, request->clientKind,
                                                                     adapter->sessionValue(request));
    if (!answer) return nullptr;
    if (!answer->writeBody()) {
        // No one else holds the answer yet, so it is deleted here, and null reports that there is
        // no prompt to send.
        delete answer;
        return nullptr;
    }
    answer->setLegacyEncoding(request->legacy);
    return answer;
}
