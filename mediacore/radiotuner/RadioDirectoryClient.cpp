/*
 * Fetches one menu of the station directory and turns its XML into record callbacks while the body
 * is still arriving. RadioDirectorySendRequest resets the client, takes the directory's URL from a
 * process-wide cache or the store's bag, writes the GET and feeds each piece of the reply to
 * expat. The expat callbacks keep the path of open elements in the client, fill its menu or
 * station record and pass it to the handler at the end tag. A parse runs as begin, feeds, end. A
 * non-zero answer of the handler is kept in `abortCode`, which silences the remaining callbacks
 * and becomes the result.
 */
#include "mediacore/radiotuner/RadioDirectoryClient.h"

#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/net/LMHTTPRawGet.h"
#include "mediacore/net/LMURLParse.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/runtime/LMUpTime.h"
#include "mediacore/store/MusicStore.h"
#include "platform/base/Value.h"
#include "platform/services/KRXLog.h"

#include <expat.h>

#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr const char* kLogComponent = "RadioDirectory";
// Tried in this order; the first key with a non-empty string wins.
constexpr const char* kBagKeys[] = {"kbg-streaming-radio-2", "kbg-streaming-radio"};
// The URL and host limits are in bytes, and a longer value is refused rather than cut. The path
// limit below counts characters.
constexpr size_t kURLCacheLimit = 512;
constexpr size_t kHostCacheLimit = 255;
constexpr size_t kPathLimit = 255;

// Shared by every client: filled on the first request that finds a URL in the bag.
struct DirectoryLocation {
    std::mutex mutex;
    std::string url;
    std::string host;
};

// Made on first use and never deleted, so it stays valid while other static objects are destroyed
// at exit.
DirectoryLocation& location() {
    static auto* shared = new DirectoryLocation();
    return *shared;
}

// UTF-8 continuation bytes have 10 as their top bits. In the pair C3 A9, A9 & C0 is 80, so the two
// bytes count as one character.
bool isContinuationByte(char c) { return (uint8_t(c) & 0xC0) == 0x80; }

size_t characterCount(const std::string& text) {
    size_t count = 0;
    for (char c : text) count += !isContinuationByte(c);
    return count;
}

// Appends whole characters while the text holds fewer than `limit`; true when something had to
// be left out.
bool appendLimited(std::string* text, const char* data, size_t length, size_t limit) {
    // Counted afresh on each call, because expat may deliver one element's text in several pieces
    // and the limit holds for their sum. With 254 characters present and 3 arriving under a limit
    // of 255, one is added and the answer is true.
    size_t count = characterCount(*text);
    size_t at = 0;
    while (at < length) {
        size_t end = at + 1;
        while (end < length && isContinuationByte(data[end])) ++end;
        if (count >= limit) return true;
        text->append(data + at, end - at);
        ++count;
        at = end;
    }
    return false;
}

// Decimal digits after optional blanks; anything beyond 32 bits reads as 0.
uint32_t readNumber(const char* data, size_t length) {
    size_t at = 0;
    while (at < length && (data[at] == ' ' || data[at] == '\t' || data[at] == '\r' || data[at] == '\n')) ++at;
    uint64_t value = 0;
    // The value is at most 4294967295 before each multiplication, so the 64-bit product cannot
    // wrap. "12a" reads as 12, "abc" as 0, and 4294967296 as 0.
    for (; at < length && data[at] >= '0' && data[at] <= '9'; ++at) {
        value = value * 10 + uint64_t(data[at] - '0');
        if (value > UINT32_MAX) return 0;
    }
    return uint32_t(value);
}

bool endsWith(const std::string& text, const char* suffix, bool ignoringCase) {
    size_t length = std::strlen(suffix);
    // Without this test the subtraction below would point in front of the text.
    if (length > text.size()) return false;
    const char* tail = text.data() + text.size() - length;
    return ignoringCase ? strncasecmp(tail, suffix, length) == 0 : std::memcmp(tail, suffix, length) == 0;
}

// The path ends with a record element (any ASCII case) followed by the field's exact path.
bool atField(const std::string& path, const char* record, const char* field) {
    // The field is matched first and cut off, then the record is looked for at the end of what
    // remains. "a/KB:Menu_Record/kb:name/" matches the menu record with "kb:name/". Elements above
    // the record are not examined, so it may sit at any depth.
    if (!endsWith(path, field, false)) return false;
    std::string head = path.substr(0, path.size() - std::strlen(field));
    return endsWith(head, record, true);
}

constexpr const char* kMenuRecord = "kb:menu_record/";
constexpr const char* kStationRecord = "kb:station_record/";
constexpr const char* kURLRecord = "kb:station_url_record/";

// Leaves the `urls` array as it is: with a count of 0 none of its slots is valid, and clearURL
// prepares a slot when its record opens.
void clearStation(RadioDirectoryStationRecord* station) {
    station->station.clear();
    station->description.clear();
    station->longDescription.clear();
    station->esid.clear();
    station->urlCount = 0;
    station->currentURL = 0;
}

void clearURL(RadioDirectoryURLRecord* url) {
    url->url.clear();
    url->bandwidthKbps = 0;
    url->tooLong = false;
}

// The URL record takes the field's part here, so its own name must match in exact case while the
// station's may vary.
bool inURLRecord(const std::string& path) { return atField(path, kStationRecord, kURLRecord); }

void XMLCALL elementStarted(void* data, const XML_Char* name, const XML_Char**) {
    auto* client = static_cast<RadioDirectoryClient*>(data);
    if (client->abortCode) return;
    size_t length = std::strlen(name);
    // The added 1 is the closing "/". Once an element does not fit, its descendants are counted
    // too, however short, so that each end tag can be paired with its start: two nested ones raise
    // the depth to 2, and their end tags bring it back to 0 with the path untouched.
    if (client->unrecordedDepth || characterCount(client->path) + characterCount(name) + 1 > kPathLimit) {
        ++client->unrecordedDepth;
        return;
    }
    client->path.append(name, length).push_back('/');
    if (client->kind == kRadioDirectoryMenuList) {
        // A fresh record for each start tag keeps a field missing from this one from showing the
        // previous record's value.
        if (endsWith(client->path, kMenuRecord, true)) client->menu = RadioDirectoryMenuRecord{};
    } else if (client->kind == kRadioDirectoryStationList) {
        if (endsWith(client->path, kStationRecord, true)) {
            clearStation(&client->station);
            client->ignoringURLRecord = false;
        } else if (inURLRecord(client->path)) {
            // `urlCount` is the index of the slot to fill. With 20 kept, the 21st record has no
            // slot and is ignored up to its end tag.
            if (client->station.urlCount >= kRadioDirectoryMaxURLs) client->ignoringURLRecord = true;
            else clearURL(&client->station.urls[client->station.urlCount]);
        }
    }
}

void XMLCALL textArrived(void* data, const XML_Char* text, int length) {
    auto* client = static_cast<RadioDirectoryClient*>(data);
    // Text under an unrecorded element must be dropped here, because the path still names its
    // nearest recorded ancestor and the text would be taken for that one's.
    if (client->abortCode || client->path.empty() || client->unrecordedDepth || length <= 0) return;
    const std::string& path = client->path;
    size_t size = size_t(length);
    // Tested before the kind of request and at any depth, so both menus can report an error
    // number. ParseEnd turns a non-zero one into the result.
    if (endsWith(path, "kb:error_no/", false)) {
        client->errorNumber = int32_t(readNumber(text, size));
        return;
    }
    if (client->kind == kRadioDirectoryMenuList) {
        // The two count elements below fill the same field; when a record has both, the later one
        // stands.
        RadioDirectoryMenuRecord& menu = client->menu;
        if (atField(path, kMenuRecord, "kb:menu_id/")) menu.menuID = readNumber(text, size);
        else if (atField(path, kMenuRecord, "kb:name/")) appendLimited(&menu.name, text, size, kRadioDirectoryTextLimit);
        else if (atField(path, kMenuRecord, "kb:shoutcast_count/") || atField(path, kMenuRecord, "kb:pass_count/"))
            menu.stationCount = readNumber(text, size);
        return;
    }
    if (client->kind != kRadioDirectoryStationList) return;
    RadioDirectoryStationRecord& station = client->station;
    if (atField(path, kStationRecord, "kb:esid/")) {
        appendLimited(&station.esid, text, size, kRadioDirectoryESIDLimit);
    } else if (atField(path, kStationRecord, "kb:station/")) {
        appendLimited(&station.station, text, size, kRadioDirectoryTextLimit);
    } else if (atField(path, kStationRecord, "kb:description/")) {
        appendLimited(&station.description, text, size, kRadioDirectoryTextLimit);
    } else if (atField(path, kStationRecord, "kb:long_description/")) {
        appendLimited(&station.longDescription, text, size, kRadioDirectoryTextLimit);
    } else if (!client->ignoringURLRecord && station.urlCount < kRadioDirectoryMaxURLs) {
        // The open URL record sits at index `urlCount` and is not counted until its end tag, so
        // the station's count covers finished records.
        RadioDirectoryURLRecord& url = station.urls[station.urlCount];
        std::string urlRecord = std::string(kStationRecord) + kURLRecord;
        if (atField(path, urlRecord.c_str(), "kb:url/")) {
            // The cut text stays in `url`, so a handler must look at `tooLong` before it uses the
            // URL.
            if (appendLimited(&url.url, text, size, kRadioDirectoryTextLimit)) url.tooLong = true;
        } else if (atField(path, urlRecord.c_str(), "kb:bandwidth_kbps/")) {
            url.bandwidthKbps = readNumber(text, size);
        }
    }
}

// The closing element is still the last one in the path while the tests run; it is dropped at the
// very end. An early exit for an unrecorded element therefore must not touch the path.
void XMLCALL elementEnded(void* data, const XML_Char*) {
    auto* client = static_cast<RadioDirectoryClient*>(data);
    if (client->abortCode) return;
    if (client->unrecordedDepth) {
        --client->unrecordedDepth;
        return;
    }
    std::string& path = client->path;
    OSStatus answer = kLMNoErr;
    if (client->kind == kRadioDirectoryMenuList) {
        if (endsWith(path, kMenuRecord, true)) answer = client->handler(kRadioDirectoryMenuRecord, &client->menu, client->context);
    } else if (client->kind == kRadioDirectoryStationList) {
        RadioDirectoryStationRecord& station = client->station;
        if (endsWith(path, kStationRecord, true)) {
            // A station is reported once per kept URL, with `currentURL` 0, 1, 2 and so on, and
            // not at all when it has none. The first non-zero answer stops the round.
            for (uint32_t i = 0; i < station.urlCount && answer == kLMNoErr; ++i) {
                station.currentURL = i;
                answer = client->handler(kRadioDirectoryStationRecord, &station, client->context);
            }
        } else if (inURLRecord(path)) {
            // The end tag of an ignored record lifts the ignoring without raising the count.
            if (client->ignoringURLRecord) client->ignoringURLRecord = false;
            else if (station.urlCount < kRadioDirectoryMaxURLs) ++station.urlCount;
        }
    }
    if (answer != kLMNoErr) client->abortCode = answer;
    // Drop the last element and its "/".
    size_t slash = path.size() >= 2 ? path.rfind('/', path.size() - 2) : std::string::npos;
    // For "a/b/" the search starts at index 2, in front of the closing slash, finds index 1 and
    // leaves "a/". For "a/" it finds nothing and the path becomes empty.
    path.resize(slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace

// Every test comes before the first write, so a refused URL leaves the cached location and the
// caller's strings as they were.
OSStatus RadioDirectoryUseLocation(const std::string& found, std::string* url, std::string* host) {
    // An empty string also arrives here from findLocation when no bag key had a URL.
    if (found.empty() || found.size() > kURLCacheLimit) return kLMUnimplementedErr;
    LMURLComponents parts;
    LMURLParse(found.c_str(), &parts);
    // A null text is replaced, since std::string may not be built from a null pointer.
    std::string scheme(parts.scheme.text ? parts.scheme.text : "", parts.scheme.length);
    std::string foundHost(parts.host.text ? parts.host.text : "", parts.host.length);
    // Station lists reach the box unsigned: only a checked connection may bring them.
    if (strcasecmp(scheme.c_str(), "https") != 0) {
        _KRXLog(3, kLogComponent, "The station directory must be reached over https, not %s at %s", scheme.c_str(),
                foundHost.c_str());
        return kLMUnimplementedErr;
    }
    if (foundHost.empty() || foundHost.size() > kHostCacheLimit) return kLMUnimplementedErr;
    DirectoryLocation& shared = location();
    // URL and host change under one lock, so a reader cannot pair the URL of one location with the
    // host of another.
    std::lock_guard lock(shared.mutex);
    shared.url = found;
    shared.host = foundHost;
    if (url) *url = found;
    if (host) *host = foundHost;
    return kLMNoErr;
}

namespace {

// The directory's URL and host: the cache, else the store's bag. -4 without a usable https URL.
OSStatus findLocation(std::string* url, std::string* host) {
    DirectoryLocation& shared = location();
    {
        // This scope ends before the bag is asked: RadioDirectoryUseLocation locks the same mutex,
        // which is not recursive, and would otherwise deadlock. Two first requests may thus both
        // ask the bag, and the later answer stands.
        std::lock_guard lock(shared.mutex);
        if (!shared.url.empty() && !shared.host.empty()) {
            *url = shared.url;
            *host = shared.host;
            return kLMNoErr;
        }
    }
    MusicStore* store = MusicStore::sharedStore();
    if (!store) return kLMUnimplementedErr;
    std::string found;
    for (const char* key : kBagKeys) {
        pf::Value value = MusicStore::createURLRequest(store, key);
        if (value.isString() && !value.stringValue().empty()) {
            found = value.stringValue();
            break;
        }
    }
    return RadioDirectoryUseLocation(found, url, host);
}

// Waits for the command in flight, asking the handler each time round. A handler's answer or a
// stall kills the stream; the command is then over once the kill completed it.
OSStatus waitForCommand(RadioDirectoryClient* client, LMStream* stream, int type) {
    // The limit is on silence, not on the whole transfer: each change of `done` restarts the
    // clock, so a slow reply may take longer than 60 seconds in all. Status 1 means the command is
    // still in flight.
    int64_t lastProgress = LMUpTimeMicroseconds();
    uint64_t moved = client->command.done;
    while (client->command.status == 1) {
        // The handler is called on every round with a null record. This loop has no pause of its
        // own, so yielding is left to the handler.
        OSStatus answer = client->handler(type, nullptr, client->context);
        if (answer == kLMNoErr && client->command.done != moved) {
            moved = client->command.done;
            lastProgress = LMUpTimeMicroseconds();
        }
        // Microseconds on both sides: 60 seconds are 60000000.
        if (answer == kLMNoErr && LMUpTimeMicroseconds() - lastProgress >= int64_t(kRadioDirectoryStallSeconds * 1e6))
            answer = kLMTimedOutErr;
        if (answer != kLMNoErr) {
            (void)LMStreamKill(stream);
            return answer;
        }
    }
    // May be kLMEOFErr, which the read loop takes as the end of the body and not as a failure.
    return client->command.status;
}

// Has nothing to do, because waitForCommand polls the command's status instead.
void completed(LMStreamCommand*) {}

// Disposes the stream on every way out of the request; a null stream means none was created.
struct StreamCloser {
    LMStream* stream;
    ~StreamCloser() {
        if (stream) (void)LMStreamDispose(stream);
    }
};

// Covers the returns between the start of the parse and RadioDirectoryParseEnd. After the latter
// the pointer is null and nothing is left to free.
struct ParserFreer {
    RadioDirectoryClient* client;
    ~ParserFreer() {
        if (client->parser) {
            XML_ParserFree(client->parser);
            client->parser = nullptr;
        }
    }
};

// The reply's status and encoding from its header; the status when it ends the request, else 0.
OSStatus readHeader(RadioDirectoryClient* client, const std::string& header) {
    LMHTTPStatusRecord status{};
    LMHTTPParseStatusLine(header.c_str(), &status);
    // A status code of 0 does not end the request; the body is then parsed like that of a 2xx
    // reply.
    if (status.statusCode != 0 && (status.statusCode < 200 || status.statusCode > 299)) return status.statusCode;
    std::string contentType;
    bool latin1 = false;
    if (LMHTTPHeaderGetValueText(header.c_str(), "Content-Type", &contentType)) {
        for (char& c : contentType) c = char(std::tolower(uint8_t(c)));
        // "text/xml; charset=ISO-8859-1" is lowercased and found by its "8859-1". The name given
        // to expat overrides the XML's own declaration; expat hands the text over as UTF-8 in
        // either case.
        latin1 = contentType.find("8859-1") != std::string::npos;
    }
    return RadioDirectoryParseBegin(client, client->kind, latin1 ? "ISO-8859-1" : nullptr);
}

}  // namespace

OSStatus RadioDirectoryClientCreate(RadioDirectoryRecordHandler handler, void* context, RadioDirectoryClient** out) {
    if (!handler || !out) return kLMParamErr;
    *out = nullptr;
    // The empty braces zero the parser pointer, which the free functions and ParseBegin test.
    auto* client = new (std::nothrow) RadioDirectoryClient{};
    if (!client) return kLMMemFullErr;
    if (LMBufferAlloc(kRadioDirectoryBufferSize, &client->buffer) != kLMNoErr) {
        delete client;
        return kLMMemFullErr;
    }
    client->handler = handler;
    client->context = context;
    *out = client;
    return kLMNoErr;
}

// Must not be called from the record handler or during a request, which goes on using the client
// after the handler returns.
void RadioDirectoryClientFree(RadioDirectoryClient* client) {
    if (!client) return;
    if (client->parser) XML_ParserFree(client->parser);
    LMBufferFree(&client->buffer);
    delete client;
}

OSStatus RadioDirectoryRequestRoot(RadioDirectoryClient* client) {
    return RadioDirectorySendRequest(client, kRadioDirectoryMenuList, "tuning_id=1");
}

OSStatus RadioDirectoryRequestStations(RadioDirectoryClient* client, uint32_t tuningID) {
    if (!client || tuningID == 0) return kLMParamErr;
    char query[256];
    // "%%" prints one percent sign, so the parameter reads show_field%5B%5D, the encoded form of
    // "[]". With a ten-digit ID the query has 137 characters and fits the 256 bytes.
    std::snprintf(query, sizeof(query),
                  "tuning_id=%u&show_field%%5B%%5D=description&show_field%%5B%%5D=long_description"
                  "&show_field%%5B%%5D=num_users&show_field%%5B%%5D=max_users",
                  tuningID);
    return RadioDirectorySendRequest(client, kRadioDirectoryStationList, query);
}

std::string RadioDirectoryRequestText(const std::string& url, const std::string& host, const std::string& query) {
    std::string text = "GET " + url;
    // Joins the query to what the URL already has: "/list" gets "?", "/list?a=1" gets "&", and
    // "/list?" gets nothing in between.
    if (url.find('?') == std::string::npos) text += '?';
    else if (url.back() != '?') text += '&';
    text += query;
    // HTTP/1.0 keeps the server from using chunked coding, which the read loop does not decode.
    text += " HTTP/1.0\r\nHost: " + host + "\r\nAccept: */*\r\nUser-Agent: " + LMUserAgentCopy() +
            "\r\nAccept-Language: en\r\n\r\n";
    return text;
}

OSStatus RadioDirectorySendRequest(RadioDirectoryClient* client, int kind, const std::string& query) {
    if (!client || (kind != kRadioDirectoryMenuList && kind != kRadioDirectoryStationList)) return kLMParamErr;
    // Reset here as well as in ParseBegin, because a request can end before a parse begins and
    // would otherwise leave the previous request's error in the client.
    client->abortCode = kLMNoErr;
    client->kind = kind;
    client->errorNumber = 0;
    client->errorLine = 0;
    client->errorMessage.clear();
    client->menu = RadioDirectoryMenuRecord{};
    clearStation(&client->station);
    LMBufferReset(&client->buffer);

    std::string url, host;
    if (OSStatus status = findLocation(&url, &host)) return status;
    // Declared before the parser's guard, so on return the parser is freed first and the stream
    // disposed last.
    StreamCloser closer{nullptr};
    if (OSStatus status = LMStreamCreateWithURL(&closer.stream, url.c_str(), uint32_t(url.size()), 0)) return status;
    LMStream* stream = closer.stream;

    if (LMBufferAppendCStr(RadioDirectoryRequestText(url, host, query).c_str(), &client->buffer) != kLMNoErr)
        return kLMParamErr;
    uint32_t count = client->buffer.length;
    if (OSStatus status = LMStreamWriteAsync(stream, &count, client->buffer.data, completed, &client->command))
        return status;
    // The buffer holds the request text and is being written from, so it may be reset for the
    // reply only after this wait.
    if (OSStatus status = waitForCommand(client, stream, kRadioDirectoryWaitingToSend)) return status;

    ParserFreer freer{client};
    bool haveHeader = false;
    // -1 stands for no usable Content-Length; the body then runs to the end of the stream.
    int64_t contentLength = -1;
    uint64_t bodyReceived = 0;
    LMBufferReset(&client->buffer);
    for (;;) {
        // While the header is incomplete each read goes behind the earlier bytes. Once it is
        // complete the buffer is emptied every round and the full capacity is free again.
        count = client->buffer.capacity - client->buffer.length;
        if (OSStatus status = LMStreamReadAsync(stream, &count, client->buffer.data + client->buffer.length, completed,
                                                &client->command))
            return status;
        OSStatus read = waitForCommand(client, stream, kRadioDirectoryWaitingForReply);
        if (read != kLMNoErr && read != kLMEOFErr) return read;
        // Bytes may arrive together with the end of the stream, so they are counted and parsed
        // before `ended` stops the loop.
        uint32_t moved = uint32_t(client->command.done);
        client->buffer.length += moved;
        bool ended = read == kLMEOFErr;
        const char* bytes = reinterpret_cast<const char*>(client->buffer.data);
        size_t bodyStart = 0;
        if (!haveHeader) {
            std::string_view seen(bytes, client->buffer.length);
            size_t blank = seen.find("\r\n\r\n");
            if (blank == std::string_view::npos) {
                // The whole header, with its blank line, has to fit into the 32768 bytes and to
                // come before the stream ends.
                if (ended || client->buffer.length == client->buffer.capacity) return kLMParamErr;
                continue;
            }
            std::string header(seen.substr(0, blank + 4));
            if (OSStatus status = readHeader(client, header)) return status;
            int32_t length = 0;
            if (LMHTTPHeaderGetInt(header.c_str(), "Content-Length", &length) && length >= 0) contentLength = length;
            haveHeader = true;
            // What follows the header in the same read is already body.
            bodyStart = blank + 4;
        }
        size_t bodyBytes = client->buffer.length - bodyStart;
        if (contentLength >= 0 && bodyReceived + bodyBytes >= uint64_t(contentLength)) {
            // Bytes beyond the announced length are left out: with a length of 100, 80 received
            // and 50 new ones, 20 are fed and the parse is closed.
            bodyBytes = size_t(uint64_t(contentLength) - bodyReceived);
            ended = true;
        }
        bodyReceived += bodyBytes;
        if (OSStatus status = RadioDirectoryParseFeed(client, bytes + bodyStart, bodyBytes, ended)) return status;
        LMBufferReset(&client->buffer);
        if (ended) break;
    }
    return RadioDirectoryParseEnd(client);
}

OSStatus RadioDirectoryParseBegin(RadioDirectoryClient* client, int kind, const char* encoding) {
    if (!client) return kLMParamErr;
    // A parse that was begun but not ended leaves its parser behind; it is released before a new
    // one takes its place.
    if (client->parser) XML_ParserFree(client->parser);
    client->kind = kind;
    client->abortCode = kLMNoErr;
    client->errorNumber = 0;
    client->errorLine = 0;
    client->errorMessage.clear();
    client->path.clear();
    client->unrecordedDepth = 0;
    client->ignoringURLRecord = false;
    client->parser = XML_ParserCreate(encoding);
    if (!client->parser) return kLMMemFullErr;
    // The callbacks get the client back through this pointer, so the client must stay in place
    // until the parse ends.
    XML_SetUserData(client->parser, client);
    XML_SetElementHandler(client->parser, elementStarted, elementEnded);
    XML_SetCharacterDataHandler(client->parser, textArrived);
    return kLMNoErr;
}

OSStatus RadioDirectoryParseFeed(RadioDirectoryClient* client, const char* data, size_t length, bool last) {
    if (!client || !client->parser) return kLMParamErr;
    // The record handler runs inside this call, so it must not begin or end a parse on the same
    // client: that would free the parser in use. `last` makes expat report a document that breaks
    // off.
    if (XML_Parse(client->parser, data, int(length), last) != XML_STATUS_OK) {
        XML_Error code = XML_GetErrorCode(client->parser);
        // Replaces a number read from kb:error_no, since both share the field.
        client->errorNumber = int32_t(code);
        client->errorLine = int32_t(XML_GetCurrentLineNumber(client->parser));
        const XML_LChar* message = XML_ErrorString(code);
        client->errorMessage = message ? message : "";
        // An answer of the handler stopped nothing in expat: it is the request's end, not a fault.
        return client->abortCode ? client->abortCode : kLMParamErr;
    }
    return client->abortCode;
}

OSStatus RadioDirectoryParseEnd(RadioDirectoryClient* client) {
    if (!client) return kLMParamErr;
    if (client->parser) {
        XML_ParserFree(client->parser);
        client->parser = nullptr;
    }
    // The handler's answer goes before the error number, so a cancelled request is reported as
    // cancelled.
    if (client->abortCode) return client->abortCode;
    return client->errorNumber != 0 ? kLMParamErr : kLMNoErr;
}

// A request that has already copied the location finishes with it.
void RadioDirectoryForgetLocation() {
    DirectoryLocation& shared = location();
    std::lock_guard lock(shared.mutex);
    shared.url.clear();
    shared.host.clear();
}
