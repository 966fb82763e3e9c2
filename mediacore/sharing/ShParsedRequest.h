#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "mediacore/sharing/Forward.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {
class HTTPMessage;
}
struct LMDatabase;
struct SearchCriteriaList;
struct ShRequestRow;

// Kinds of client that log in.
enum ShClientKind : int32_t {
    kShClientNone = 0,
    kShClientLibrary = 1,
    kShClientBox = 2,
    kShClientRemote = 3,
    kShClientLanshareMember = 4,
    kShClientMobileDevice = 5,
};

// The verdict of a parse.
enum ShParseStatus : int32_t {
    kShParsing = 0,
    kShParseAccepted = 1,
    kShParseBadRequest = 2,
    kShParseServerError = 3,
    kShParseNeedsCredentials = 4,
    kShParseForbidden = 5,
    kShParseNotForThisClient = 6,
};

enum : uint32_t {
    kShBrowseNone = 0,
    kShBrowseAlbums = 1,
    kShBrowseArtists = 2,
    kShBrowseComposers = 3,
    kShBrowseGenres = 4,
};

// Owners of an extra path component.
enum : int32_t {
    kShExtraOwnerDatabase = 0,
    kShExtraOwnerContainer = 1,
    kShExtraOwnerGroup = 2,
    kShExtraOwnerItem = 3,
};

// A criteria list the request holds one reference to.
class ShCriteria {
public:
    ShCriteria() = default;
    ~ShCriteria();
    ShCriteria(const ShCriteria&) = delete;
    ShCriteria& operator=(const ShCriteria&) = delete;
    SearchCriteriaList* get() const { return _list; }
    explicit operator bool() const { return _list != nullptr; }
    // Takes over the caller's reference.
    void reset(SearchCriteriaList* list = nullptr);

private:
    SearchCriteriaList* _list = nullptr;
};

// One request as the server reads it before anything answers: its row, the numbers of its path,
// its arguments, the client's headers and credentials, and its queries compiled into criteria
// lists. Made by the adapter, parsed once on the main context.
class ShParsedRequest {
public:
    explicit ShParsedRequest(ShAppAdapter* adapter = nullptr);
    virtual ~ShParsedRequest();
    ShParsedRequest(const ShParsedRequest&) = delete;
    ShParsedRequest& operator=(const ShParsedRequest&) = delete;

    // The whole pipeline; the verdict is in `status`.
    void parse(pf::HTTPMessage* message, const pf::Value& userAgent, int32_t clientVersionMajor,
               int32_t clientVersionMinor, const std::string& peerAddress);
    // The access check, run at the end of the parse.
    int32_t authorize();
    uint64_t propertyMask() const;
    // The database the request names (by id, else by remote source id); none before it is accepted.
    LMDatabase* resolveDatabase() const;
    void noteProperty(const std::string& name);
    // The client kind by the request's own facts.
    virtual int32_t computeClientKind() const;

    virtual bool isForRemoteSource() const { return false; }
    virtual const ShRequestRow* filterRow(const ShRequestRow* row) const { return row; }
    virtual bool isBoxClient() const { return false; }
    virtual std::string normalizeName(const std::string& component) const { return component; }
    virtual bool parseExtraPath(int32_t owner, uint32_t* requestId, const std::vector<std::string>& components,
                                size_t index) {
        return false;
    }
    virtual void parseHeaders(pf::HTTPMessage* message);
    virtual void parseExtraArguments() {}
    virtual void parseProperties() {}
    virtual bool isLanshareVerified() const { return false; }

    // One row of an argument table.
    struct ArgumentDescriptor {
        const char* key;
        const char* alternateKey;
        uint32_t kind;  // 0 criteria, 1 boolean, 2 32-bit, 3 64-bit, 4 text, 5 list of texts, 6 handler
        void* (*slot)(ShParsedRequest* request);
        void (*handler)(ShParsedRequest* request, const std::string& key, const pf::Value& values);
        uint32_t flags;  // bit 0: percent-decode a text
        const char* description;
    };
    void applyArguments(const ArgumentDescriptor* table, size_t count);
    // The first value of an argument, null when absent or empty.
    pf::Value firstArgument(const char* name) const;
    bool hasArgument(const char* name) const;
    // Compiles a criteria expression; null when it does not compile.
    SearchCriteriaList* compileExpression(const std::string& text);
    // One quoted comparison as a one-criterion list; null when it does not compile.
    SearchCriteriaList* compileComparison(const std::string& term);

    ShAppAdapter* adapter = nullptr;
    pf::Ref<pf::HTTPMessage> message;
    std::string url;
    int32_t status = kShParsing;
    uint32_t requestId = 0;
    uint32_t browseType = kShBrowseNone;
    uint8_t groupType = 0;
    pf::Value arguments;  // name -> array of strings
    uint64_t databaseId = 0;
    uint32_t controlSession = 0;
    uint64_t itemId = 0;
    uint64_t groupId = 0;
    pf::Value itemFormat;
    uint64_t containerId = 0;
    pf::Value properties;  // array of strings
    pf::Value meta;        // array of strings
    uint32_t sessionId = 0;
    uint64_t machineId = 0;
    uint32_t assetId = 0;
    int32_t thumbnailAsset = 0;
    int64_t rangeFirst = -1;
    int64_t rangeLast = -1;
    uint32_t indexFirst = 0;
    uint32_t indexLast = 0;
    pf::Value queryText;
    ShCriteria query;
    pf::Value queryModifier;
    ShCriteria databaseSpec, containerSpec, groupSpec, containerItemSpec, itemSpec, editParams;
    uint32_t revisionNumber = 0;
    uint32_t promptId = 0;
    uint32_t delta = 0;
    bool indexHasFirst = false;
    bool indexHasLast = false;
    bool passwordRequired = true;
    bool authenticated = false;
    // The credentials were right for a nonce of ours that has aged: the challenge says stale, so
    // that the client retries with the new nonce rather than asking for the password again.
    bool staleNonce = false;
    bool acceptsGzip = false;
    uint16_t typeMask = 2;
    pf::Value sourceServiceName, sourceServiceType, sourceServiceDomain;
    uint64_t remoteDatabaseSourceId = 0;
    bool namesRemoteSource = false;
    uint32_t activeRemote = 0;
    bool hasActiveRemote = false;
    int32_t clientVersionMajor = 0;
    int32_t clientVersionMinor = 0;
    pf::Value userAgent;
    pf::Value dmapEcho;
    pf::Value clientDAAPVersion;
    pf::Value clientSharingVersion;
    std::string peerAddress;
    uint32_t contentLength = 0;
    pf::Value body;
    bool viewerOnly = false;
    bool mobileDevice = false;
    uint32_t rowKind = 0;
    uint8_t editAction = 0;
    pf::Value failedTerm;
    uint32_t editAddSourceId = 0;
    bool itemRangeHasFirst = false, itemRangeHasLast = false;
    uint32_t itemRangeFirst = 0, itemRangeLast = 0;
    bool isPost = false;
    bool proxyRemote = false;
    bool noObjects = false;  // "return-no-objects"
    pf::Value serviceUpdateTypes;
    uint8_t rating = 0;
    int32_t skipCount = 0, playCount = 0;
    uint8_t hasBeenPlayed = 0;
    int32_t bookmark = 0;
    uint32_t maxWidth = 0, maxHeight = 0;
    uint8_t sort = 0;
    bool invertSortOrder = false;
    bool includeSortHeaders = false;
    uint32_t sourcesRevision = 0, controlPromptRevision = 0, imageLibraryRevision = 0, daapRevision = 0,
             dpapRevision = 0, playStatusRevision = 0;
    struct ErrorAnswer {
        int32_t status;
        int32_t code;
    };
    std::optional<ErrorAnswer> errorAnswer;
    // Latin-1 text and lower-case hex digests.
    bool legacy = false;
    // The kind computed at the end of the header and of the argument parse.
    int32_t clientKind = kShClientNone;
    // While a forward handler broadcasts the request: where the application's request object,
    // when one takes the request over, says so (the request may be answered and gone before
    // the broadcast returns).
    bool* takenNotice = nullptr;

protected:
    void parseRequestLine();
    void parseQueryString(const std::string& query);
    void parsePath(const std::string& path);
    void parseDatabasePath(const std::vector<std::string>& c);
    void parseItemTail(const std::vector<std::string>& c, const std::string& name, int32_t owner);
    void findRow(uint32_t id, const std::string& name, uint32_t kind);
    void parseArguments();
    void parseRatingsAndCounts();
    void setStatus(int32_t value) {
        if (status == kShParsing) status = value;
    }

private:
    std::string _path;
    std::string _queryString;
};

// ASCII comparisons of the request's keywords, and the platform's reading of a leading decimal
// integer (0 when there is none).
bool ShEqualsIgnoringCase(std::string_view a, std::string_view b);
bool ShContainsIgnoringCase(std::string_view text, std::string_view part);
int64_t ShLeadingInteger(const std::string& text);
// The byte range of a "Range" value; both -1 for any other shape.
void ShParseByteRange(const std::string& value, int64_t* first, int64_t* last);
// Decimal, or hexadecimal after "0x"; false when the text does not read.
bool ShReadUInt64(const std::string& text, uint64_t* value);
uint32_t ShReadUInt32(const std::string& text);
// "true", "YES" or a non-zero number.
bool ShReadBoolean(const std::string& text);
// Null when the text holds a bad escape.
pf::Value ShPercentDecode(const std::string& text);
// The DACP property mask of a list of property names.
uint64_t ShAppPropertyMask(const pf::Value& names);
