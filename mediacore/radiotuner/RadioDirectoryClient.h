#pragma once

#include "mediacore/library/LMBuffer.h"
#include "mediacore/net/LMStream.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>
#include <string>

// The internet-radio station directory: one menu per request (the genre list, or one genre's
// stations), fetched with an HTTP/1.0 GET over https and read incrementally as XML. Every record
// of the reply goes to the owner's record handler, which is also called while the client waits,
// so that the owner can yield and cancel. One request at a time per client.

// The kinds of request, which decide how the reply's records are read.
inline constexpr int kRadioDirectoryMenuList = 1;
inline constexpr int kRadioDirectoryStationList = 2;

// What the record handler is called with.
inline constexpr int kRadioDirectoryWaitingToSend = 1;
inline constexpr int kRadioDirectoryWaitingToSendMore = 2;
inline constexpr int kRadioDirectoryWaitingForReply = 3;
inline constexpr int kRadioDirectoryMenuRecord = 4;
inline constexpr int kRadioDirectoryStationRecord = 5;

inline constexpr uint32_t kRadioDirectoryBufferSize = 32768;
inline constexpr uint32_t kRadioDirectoryMaxURLs = 20;
// Text limits in characters; longer text is cut on a character boundary. A stream URL longer than
// the limit is not kept at all (a cut URL would name another resource).
inline constexpr size_t kRadioDirectoryTextLimit = 255;
inline constexpr size_t kRadioDirectoryESIDLimit = 63;
// A wait that sees nothing move for this long ends the request with kLMTimedOutErr.
inline constexpr double kRadioDirectoryStallSeconds = 60;

// All text is UTF-8.
struct RadioDirectoryMenuRecord {
    std::string name;
    uint32_t menuID;
    uint32_t stationCount;
};

struct RadioDirectoryURLRecord {
    std::string url;
    uint32_t bandwidthKbps;
    bool tooLong;  // the URL went over the limit: the record is reported without it
};

struct RadioDirectoryStationRecord {
    std::string station;
    std::string description;
    std::string longDescription;
    std::string esid;
    uint32_t urlCount;    // URL records kept
    uint32_t currentURL;  // the one a type-5 call reports
    RadioDirectoryURLRecord urls[kRadioDirectoryMaxURLs];
};

// Answers 0 to go on; any other value ends the request with it (at once during a wait, after
// the current record while parsing). `record` is null for the waits.
using RadioDirectoryRecordHandler = OSStatus (*)(int type, const void* record, void* context);

struct XML_ParserStruct;

struct RadioDirectoryClient {
    OSStatus abortCode;
    RadioDirectoryRecordHandler handler;
    void* context;
    LMBuffer buffer;
    LMStreamCommand command;
    int kind;
    // The open elements, each name followed by "/", at most 255 characters; elements that do
    // not fit are counted in `unrecordedDepth` instead.
    std::string path;
    uint32_t unrecordedDepth;
    // Inside a URL record beyond the kept ones: its start, text and end are ignored.
    bool ignoringURLRecord;
    int32_t errorNumber;  // kb:error_no, or the XML parser's error code
    int32_t errorLine;
    std::string errorMessage;
    RadioDirectoryMenuRecord menu;
    RadioDirectoryStationRecord station;
    XML_ParserStruct* parser;
};

// -50 without a handler or out pointer, -108 without memory.
OSStatus RadioDirectoryClientCreate(RadioDirectoryRecordHandler handler, void* context, RadioDirectoryClient** out);
void RadioDirectoryClientFree(RadioDirectoryClient* client);

OSStatus RadioDirectoryRequestRoot(RadioDirectoryClient* client);
// -50 for tuning ID 0, without a request.
OSStatus RadioDirectoryRequestStations(RadioDirectoryClient* client, uint32_t tuningID);
// One exchange: 0; -4 when the directory's location is unknown or not https (nothing is sent);
// a stream error; the HTTP status outside 200-299; -50 for a malformed reply, an XML error or a
// non-zero kb:error_no; kLMTimedOutErr after a stall; or the handler's answer.
OSStatus RadioDirectorySendRequest(RadioDirectoryClient* client, int kind, const std::string& query);

// The request text the last request wrote (the client's buffer until the reply overwrites it).
std::string RadioDirectoryRequestText(const std::string& url, const std::string& host, const std::string& query);

// The reply reader on its own, for a body already at hand: starts a parse of that request kind
// (`encoding` null: the one the XML declares), feeds pieces, and ends it. Feed answers -50 on an
// XML error (the line is kept in the client), else the abort code.
OSStatus RadioDirectoryParseBegin(RadioDirectoryClient* client, int kind, const char* encoding);
OSStatus RadioDirectoryParseFeed(RadioDirectoryClient* client, const char* data, size_t length, bool last);
// The result of a finished parse: -50 for a non-zero kb:error_no, else 0. Frees the parser.
OSStatus RadioDirectoryParseEnd(RadioDirectoryClient* client);

// The directory's location is found once per process (the store's URL bag) and kept. Forgetting
// it makes the next request ask the bag again.
void RadioDirectoryForgetLocation();
// Takes `url` as the directory's location (the bag does this on the first request; the radiodir
// tool names its own): -4 unless it is an https URL with a host, as for the bag's.
OSStatus RadioDirectoryUseLocation(const std::string& url, std::string* usedURL = nullptr,
                                   std::string* usedHost = nullptr);
