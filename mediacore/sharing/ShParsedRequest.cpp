/*
 * Turns a received HTTP message into a request the server can answer: which row of the request
 * table it means, which objects it names, its options, and whether its password proof holds. parse
 * runs the steps in a fixed order, from request line over headers, query string and path to the
 * arguments, and a step that fails sets a status that stops the later ones. Query arguments are
 * first split into a dictionary and then applied to fields through a descriptor table. Search
 * expressions among them are compiled recursively into reference-counted criteria lists, which the
 * request then owns.
 */
#include "mediacore/sharing/ShParsedRequest.h"

#include "mediacore/library/LMDAAPPropertyTable.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMHTTPMessageWrappers.h"
#include "mediacore/runtime/LMSharedList.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/sharing/ShAppAdapter.h"
#include "mediacore/sharing/ShAuthentication.h"
#include "mediacore/sharing/ShRequestTable.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/URL.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// 66 years with 17 leap days are 24107 days of 86400 seconds. Added to a time counted from 1970,
// it gives the time counted from 1904.
constexpr uint32_t kSecondsFrom1904To1970 = 2082844800;

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool containsIgnoringCase(std::string_view text, std::string_view part) { return ShContainsIgnoringCase(text, part); }

bool equalsIgnoringCase(std::string_view a, std::string_view b) { return ShEqualsIgnoringCase(a, b); }

// Empty pieces are kept, so "/databases/1" gives "", "databases" and "1", and the first name of a
// path is at index 1. There is at least one piece even for empty text, so callers may read index 0
// unchecked.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

int64_t leadingInteger(const std::string& text) { return ShLeadingInteger(text); }

pf::Value header(pf::HTTPMessage* message, const char* name) {
    return LMPFHTTPMessageCopyHeaderFieldValue(message, pf::Value(name));
}

// The word may stand anywhere in the value and in any case, but a number has to be the whole
// trimmed value and equal to 1. A header that is absent reads as false.
bool readsTrueOrOne(const pf::Value& value) {
    if (!value.isString()) return false;
    const std::string& text = value.stringValue();
    uint64_t number = 0;
    return containsIgnoringCase(text, "true") || (ShReadUInt64(trimmed(text), &number) && number == 1);
}

// The enclosing-group rule: the text with one outer pair of parentheses removed when the first
// character opens and the last closes at depth 1; none when the text is malformed.
std::optional<std::string> enclosingGroup(const std::string& text) {
    if (text.empty()) return std::nullopt;
    bool inQuotes = false;
    int quotes = 0;
    int depth = 0;
    bool lastClosedOuter = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Parentheses between quotes belong to a value and are not counted. A quote after a
        // backslash is part of the value too, so it neither opens nor closes.
        if (c == '\'') {
            if (i > 0 && text[i - 1] == '\\') continue;
            inQuotes = !inQuotes;
            ++quotes;
            continue;
        }
        if (inQuotes) continue;
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // A closing parenthesis before the end may bring the depth down to 0 but not below. On
            // the last character the depth has to be exactly 1, otherwise a group is still open or
            // was never opened.
            if (i + 1 != text.size()) {
                if (--depth < 0) return std::nullopt;
            } else {
                if (depth != 1) return std::nullopt;
                depth = 0;
                lastClosedOuter = true;
            }
        }
    }
    // At least one complete quoted comparison is required, so empty parentheses or bare words are
    // malformed.
    if (quotes < 2 || quotes % 2 != 0) return std::nullopt;
    if (text[0] == '(' && lastClosedOuter) return text.substr(1, text.size() - 2);
    return text;
}

// Terms (quoted comparisons and parenthesised groups) and the operators between them.
bool splitExpression(const std::string& text, std::vector<std::string>* terms, std::vector<std::string>* operators) {
    // For 'a:1'+('b:2','c:3') the terms are 'a:1' and ('b:2','c:3'), and the one operator is +. A
    // group is kept whole with its parentheses, so its inner comma is not reported here but found
    // when the group is compiled in turn.
    bool inQuote = false;
    size_t quoteStart = 0, groupStart = 0;
    int depth = 0;
    size_t lastBackslash = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool escaped = lastBackslash != std::string::npos && lastBackslash + 1 == i;
        if (c == '\\') lastBackslash = i;
        // Quotes are followed only outside groups; inside one they are passed over, as the group
        // is cut out by its parentheses. A + within a top-level quoted comparison is skipped with
        // the rest of it and does not count as an operator.
        if (c == '\'' && !escaped && depth == 0) {
            if (!inQuote) {
                inQuote = true;
                quoteStart = i;
            } else {
                inQuote = false;
                terms->push_back(text.substr(quoteStart, i - quoteStart + 1));
            }
            continue;
        }
        if (inQuote) continue;
        if (c == '(') {
            if (depth == 0) groupStart = i;
            ++depth;
        } else if (c == ')') {
            if (depth == 0) return false;
            if (depth == 1) terms->push_back(text.substr(groupStart, i - groupStart + 1));
            --depth;
        } else if ((c == '+' || c == ',') && depth == 0) {
            operators->push_back(std::string(1, c));
        }
    }
    // Text that ends inside a quote or a group is refused, even though terms may already have been
    // stored; callers must not use them then.
    return !inQuote && depth == 0;
}

// Client codes of the special playlists to the library's.
uint32_t specialPlaylistCode(uint32_t client) {
    static const uint8_t map[][2] = {{0, 0},   {1, 10},  {4, 2},   {5, 3},   {6, 4},   {7, 5},
                                     {8, 19},  {9, 20},  {10, 7},  {11, 11}, {12, 26}, {13, 31},
                                     {14, 18}, {15, 35}, {16, 32}, {17, 6},  {18, 42}};
    // A code without an entry gives 0, the same as code 0 itself: 4 becomes 2, while 3 is not in
    // the map and becomes 0.
    for (const auto& entry : map)
        if (entry[0] == client) return entry[1];
    return 0;
}

constexpr uint64_t kItemKindMeta = 1ull << 34;

// Item kind has no row of its own here and is answered before the table is asked. For a remote
// source two bits of sub-table 1 lead to other properties than the table would give.
uint32_t propertyIdFor(uint32_t subTable, uint64_t meta, bool remoteSource) {
    if (meta == kItemKindMeta) return 9;
    if (remoteSource && subTable == 1) {
        if (meta == 0x1000000) return 171;
        if (meta == 0x4000000) return 172;
    }
    return LMDAAPPropertyIdForMeta(subTable, meta);
}

// Brings a number from a query into the form the library compares with. Dates arrive counted from
// 1970 and are shifted to 1904, so 0 becomes 2082844800; those of sub-table 1 are also turned from
// GMT into local time. Special playlist codes use only the low byte and go through the map above.
// Other values pass unchanged.
int64_t convertQueryValue(uint32_t subTable, uint64_t meta, uint64_t value) {
    if (subTable == 1 && (meta == (1ull << 6) || meta == (1ull << 7)))
        return LMGMTToLocalSeconds(uint32_t(value + kSecondsFrom1904To1970));
    if (subTable == 2 && meta == (1ull << 6)) return specialPlaylistCode(uint32_t(value & 0xFF));
    if ((subTable == 2 || subTable == 3) && meta == (1ull << 8)) return int64_t(value + kSecondsFrom1904To1970);
    return int64_t(value);
}

void replaceAll(std::string* text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, or the loop would not end.
    for (size_t at = 0; (at = text->find(from, at)) != std::string::npos; at += to.size()) text->replace(at, from.size(), to);
}

}  // namespace

bool ShEqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lowered(a) == lowered(b);
}

bool ShContainsIgnoringCase(std::string_view text, std::string_view part) {
    return lowered(text).find(lowered(part)) != std::string::npos;
}

// Reads as far as the digits go: "12abc" gives 12 and "abc" gives 0, so a missing number cannot be
// told from a zero. Values out of range stop at the limits of the type.
int64_t ShLeadingInteger(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// Reads decimal, or hexadecimal after 0x, and only if the whole text is a number: "0x1F" gives 31,
// "12a" fails. On failure the value is left alone, which lets callers keep a default.
bool ShReadUInt64(const std::string& text, uint64_t* value) {
    if (text.empty()) return false;
    const char* start = text.c_str();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        start += 2;
        base = 16;
    }
    // strtoull would skip leading blanks and take a sign, reading "-1" as the largest 64-bit
    // value. Asking for a digit first rules both out; a letter in a decimal number still fails at
    // the end check below.
    if (!std::isxdigit(static_cast<unsigned char>(*start))) return false;
    char* end = nullptr;
    // strtoull reports overflow only through errno and does not clear it on success, so an old
    // error would otherwise look like a new one.
    errno = 0;
    unsigned long long read = std::strtoull(start, &end, base);
    if (errno != 0 || *end != '\0') return false;
    *value = read;
    return true;
}

// Unreadable text gives 0. A larger number keeps its low 32 bits, so 4294967297 gives 1.
uint32_t ShReadUInt32(const std::string& text) {
    uint64_t value = 0;
    return ShReadUInt64(text, &value) ? uint32_t(value) : 0;
}

// Besides the two words, any readable number other than 0 counts as true. Text that is neither
// reads as false, not as an error.
bool ShReadBoolean(const std::string& text) {
    if (equalsIgnoringCase(text, "true") || equalsIgnoringCase(text, "YES")) return true;
    uint64_t value = 0;
    return ShReadUInt64(text, &value) && value != 0;
}

// Gives null for a broken escape, which lets callers tell it from empty text. A plus sign stays a
// plus sign: "a%20b+c" becomes "a b+c".
pf::Value ShPercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Two more characters have to follow the percent sign, and both must be hexadecimal
        // digits; "100%" and "%4" are broken.
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return pf::Value();
        out.push_back(char(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16)));
        i += 2;
    }
    return pf::Value(std::move(out));
}

// -1 marks an end that was not given. "bytes=100-199" gives 100 and 199, "bytes=100-" gives 100
// and -1, and "bytes=-500" gives -1 and 500, where the 500 is a count from the end rather than a
// position. A list such as "bytes=0-1,5-6" splits into three pieces at the hyphens and leaves both
// at -1.
void ShParseByteRange(const std::string& value, int64_t* first, int64_t* last) {
    *first = *last = -1;
    if (value.find('=') == std::string::npos) return;
    std::vector<std::string> parts = split(value, '=');
    if (parts.size() < 2 || parts[0].find("bytes") == std::string::npos) return;
    std::vector<std::string> ends = split(parts[1], '-');
    if (ends.size() != 2) return;
    std::string a = trimmed(ends[0]), b = trimmed(ends[1]);
    *first = a.empty() ? -1 : std::strtoll(a.c_str(), nullptr, 10);
    *last = b.empty() ? -1 : std::strtoll(b.c_str(), nullptr, 10);
}

// Ors together one bit per known name; names are compared with their case, and unknown ones add
// nothing. The three rating names share a bit, so any of them stands for the same property.
uint64_t ShAppPropertyMask(const pf::Value& names) {
    static const std::pair<const char*, uint32_t> bits[] = {
        {"dacp.playerstate", 0x1},        {"dmcp.volume", 0x2},
        {"dacp.nowplaying", 0x4},         {"dacp.playingtime", 0x8},
        {"dacp.shufflestate", 0x20},      {"dacp.repeatstate", 0x40},
        {"dacp.availableshufflestates", 0x80}, {"dacp.availablerepeatstates", 0x100},
        {"dacp.volumecontrollable", 0x200}, {"daap.songbookmark", 0x400},
        {"com.zelto.lumora.lns-data", 0x800}, {"dmcp.device-volume", 0x1000},
        {"dmcp.device-prevent-playback", 0x2000}, {"dmcp.device-busy", 0x4000},
        {"dacp.fullscreen", 0x8000},      {"dacp.fullscreenenabled", 0x10000},
        {"dacp.visualizer", 0x20000},     {"dacp.visualizerenabled", 0x40000},
        {"dacp.userrating", 0x80000},     {"daap.userrating", 0x80000},
        {"daap.songuserrating", 0x80000}, {"daap.songuserskipcount", 0x100000},
        {"daap.songuserplaycount", 0x200000}, {"daap.songhasbeenplayed", 0x400000},
    };
    uint32_t mask = 0;
    for (const pf::Value& name : names.arrayValue())
        for (const auto& [text, bit] : bits)
            if (name.stringValue() == text) mask |= bit;
    return mask;
}

ShCriteria::~ShCriteria() { reset(); }

// Takes over the caller's reference and drops the one held before. A freshly compiled list can
// therefore be handed in without a retain, and must not be released by the caller afterwards.
void ShCriteria::reset(SearchCriteriaList* list) {
    if (_list) SearchCriteriaListRelease(_list);
    _list = list;
}

ShParsedRequest::ShParsedRequest(ShAppAdapter* adapter) : adapter(adapter) {}

ShParsedRequest::~ShParsedRequest() = default;

// The order decides when several flags are set: a box that also calls itself viewer-only stays a
// box, and a viewer-only mobile device counts as a remote.
int32_t ShParsedRequest::computeClientKind() const {
    if (isBoxClient()) return kShClientBox;
    if (viewerOnly) return kShClientRemote;
    if (mobileDevice) return kShClientMobileDevice;
    return kShClientLibrary;
}

// Adds to the same array the "properties" argument fills, creating it if that argument was absent,
// so propertyMask covers names from both.
void ShParsedRequest::noteProperty(const std::string& name) {
    if (!properties.isArray()) properties = pf::Value::array();
    properties.append(pf::Value(name));
}

// Gives null until the request is accepted. A database named in the path goes before one named by
// the srcdatabase argument.
LMDatabase* ShParsedRequest::resolveDatabase() const {
    if (status != kShParseAccepted || !adapter) return nullptr;
    if (databaseId != 0) return adapter->databaseForId(databaseId);
    if (remoteDatabaseSourceId != 0) return adapter->databaseForRemoteSourceId(remoteDatabaseSourceId);
    return nullptr;
}

uint64_t ShParsedRequest::propertyMask() const {
    return status == kShParseAccepted ? ShAppPropertyMask(properties) : 0;
}

// Leaves its outcome in status rather than returning it. An object serves one message only, since
// the fields filled by a first parse are not cleared for a second.
void ShParsedRequest::parse(pf::HTTPMessage* httpMessage, const pf::Value& agent, int32_t major, int32_t minor,
                            const std::string& peer) {
    if (!httpMessage || !adapter || !adapter->server()) {
        status = kShParseServerError;
        return;
    }
    if (peer.empty()) return;
    if (message) {  // a request is parsed once
        status = kShParseServerError;
        return;
    }
    peerAddress = peer.substr(0, 259);
    userAgent = agent;
    message = pf::Ref<pf::HTTPMessage>(httpMessage);
    clientVersionMajor = major;
    clientVersionMinor = minor;
    if (status != kShParsing) {
        status = kShParseServerError;
        return;
    }
    parseRequestLine();
    if (status == kShParsing) parseHeaders(httpMessage);
    clientKind = computeClientKind();
    // Only splits the query into the argument dictionary. The values are applied after the path,
    // so by then requestId and rowKind are known.
    if (status == kShParsing && !_queryString.empty()) parseQueryString(_queryString);
    if (status == kShParsing) parsePath(_path);
    if (status == kShParsing) parseArguments();
    // The lns-mobile-device-client argument can set mobileDevice after the headers were read, so
    // the kind is worked out again. This happens before the return below, so a refused request has
    // a kind as well.
    clientKind = computeClientKind();
    if (status != kShParsing) return;
    // resolveDatabase and propertyMask give nothing before the request is accepted, so the status
    // is set ahead of authorize. What authorize returns then replaces it.
    status = kShParseAccepted;
    status = authorize();
}

void ShParsedRequest::parseRequestLine() {
    if (!LMPFHTTPMessageIsHeaderComplete(message.get())) return setStatus(kShParseBadRequest);
    std::string method = LMPFHTTPMessageCopyRequestMethod(message.get()).stringValue();
    if (method.find("GET") != std::string::npos) {
    } else if (method.find("POST") != std::string::npos) {
        isPost = true;
    } else {
        return setStatus(kShParseBadRequest);
    }
    url = LMPFHTTPMessageCopyRequestURL(message.get()).absoluteString();
    std::vector<std::string> pieces = split(url, '?');
    // One question mark parts path and query; with a second one the split would be ambiguous and
    // the request is refused.
    if (pieces.size() > 2) return setStatus(kShParseBadRequest);
    _path = pieces[0];
    if (pieces.size() == 2) _queryString = pieces[1];
    size_t scheme = _path.find("://");
    if (scheme != std::string::npos) {
        size_t slash = _path.find('/', scheme + 3);
        if (slash != std::string::npos) _path.erase(0, slash);
    }
}

void ShParsedRequest::parseHeaders(pf::HTTPMessage* httpMessage) {
    pf::Value range = header(httpMessage, "Range");
    if (range.isString()) ShParseByteRange(range.stringValue(), &rangeFirst, &rangeLast);
    pf::Value length = header(httpMessage, "Content-Length");
    // A length that cannot be read counts as 0, and findRow then takes no body.
    if (length.isString()) contentLength = ShReadUInt32(trimmed(length.stringValue()));
    clientDAAPVersion = header(httpMessage, "Client-DAAP-Version");
    dmapEcho = header(httpMessage, "DMAP-Echo");
    clientSharingVersion = header(httpMessage, "Client-Lumora-Sharing-Version");
    if (!clientSharingVersion.isString()) clientSharingVersion = header(httpMessage, "LMSharing-Version");
    acceptsGzip = header(httpMessage, "Accept-Encoding").stringValue().find("gzip") != std::string::npos;
    viewerOnly = readsTrueOrOne(header(httpMessage, "Viewer-Only-Client"));
    pf::Value special = header(httpMessage, "Special-Client");
    uint64_t number = 0;
    // This second header can only switch viewerOnly on; any value but 1 leaves what the first
    // header said.
    if (special.isString() && ShReadUInt64(trimmed(special.stringValue()), &number) && number == 1) viewerOnly = true;
    mobileDevice = readsTrueOrOne(header(httpMessage, "LNS-Mobile-Device-Client"));
    // The need for a password depends on the client kind, so this has to come after the viewer and
    // mobile headers have been read.
    passwordRequired = adapter->passwordRequired(computeClientKind());
    pf::Value active = header(httpMessage, "Active-Remote");
    if (active.isString()) {
        hasActiveRemote = true;
        activeRemote = ShReadUInt32(trimmed(active.stringValue()));
    }
    authenticated = false;
    staleNonce = false;
    // Without a password the request stays unauthenticated as well, so authenticated says
    // something only together with passwordRequired.
    if (!passwordRequired) return;
    pf::Value record = ShAuthorizationParse(header(httpMessage, "Authorization"), legacy);
    if (!record.isDictionary()) return;
    // The listeners speak plain HTTP, where Basic credentials travel readable by anyone on the
    // way; only Digest proves the password.
    if (!equalsIgnoringCase(record["Scheme"].stringValue(), "Digest")) return;
    // All five fields have to be there before the digest is checked; with one missing the request
    // simply counts as unauthenticated, and the status is not touched.
    for (const char* part : {"username", "realm", "nonce", "uri", "response"})
        if (!record[part].isString()) return;
    if (!equalsIgnoringCase(record["realm"].stringValue(), kShDigestRealm)) return;
    pf::Value method = LMPFHTTPMessageCopyRequestMethod(httpMessage);
    const ShDigestVerdict verdict = ShDigestVerify(record, method, adapter->password(), legacy);
    authenticated = verdict == ShDigestVerdict::Accepted;
    // An aged nonce is not an acceptance, but it is kept apart from a wrong password so that the
    // answer can ask for a retry with a new nonce.
    staleNonce = verdict == ShDigestVerdict::StaleNonce;
}

void ShParsedRequest::parseQueryString(const std::string& query) {
    for (const std::string& piece : split(query, '&')) {
        // A piece without an equals sign is dropped without an error, so a stray "&&" does no harm
        // to the other arguments.
        if (piece.find('=') == std::string::npos) continue;
        std::vector<std::string> parts = split(piece, '=');
        if (parts.size() < 2) continue;
        if (!arguments.isDictionary()) arguments = pf::Value::dictionary();
        const std::string& name = parts[0];
        const std::string& value = parts[1];
        pf::Value list = pf::Value::array();
        // In these expressions a comma is an operator, so the text is kept whole. For other names
        // it separates values: "type=music,movie" becomes a list of two. The values keep their
        // percent escapes here; decoding is left to the code that uses each one.
        if (equalsIgnoringCase(name, "query") || equalsIgnoringCase(name, "edit-params") ||
            equalsIgnoringCase(name, "filter")) {
            list.append(pf::Value(value));
        } else {
            for (const std::string& item : split(value, ',')) list.append(pf::Value(item));
        }
        arguments.setObjectForKey(list, name);
        // Noted while splitting, since compileComparison needs it to choose property ids and the
        // query may come before the source argument.
        if (equalsIgnoringCase(name, "srcservice") || equalsIgnoringCase(name, "srcdatabase"))
            namesRemoteSource = !value.empty();
    }
}

// Tries the id first and falls back to the name, so an id of 0 means looking up by name alone.
// filterRow then has the last word and may give another row or none. Only a row that passes it
// sets requestId and rowKind.
void ShParsedRequest::findRow(uint32_t id, const std::string& name, uint32_t kind) {
    const ShRequestRow* row = id ? ShRequestTableFind(id) : nullptr;
    if (!row && !name.empty()) row = ShRequestTableFindByName(name.c_str(), kind);
    if (!row) return setStatus(kShParseBadRequest);
    row = filterRow(row);
    if (!row) return setStatus(kShParseBadRequest);
    rowKind = row->kind;
    requestId = row->requestId;
    // The body is copied only for a POST whose row asks for one and whose stated length is above
    // 0; elsewhere it stays null.
    if (row->takesBody && isPost && status == kShParsing && contentLength > 0 && body.isNull()) {
        body = LMPFHTTPMessageCopyBody(message.get());
    }
}

void ShParsedRequest::parsePath(const std::string& path) {
    // For a path starting with a slash c[0] is empty and the first name is c[1]. A path without a
    // slash has one piece and is refused.
    std::vector<std::string> c = split(path, '/');
    const size_t n = c.size();
    if (n < 2) return setStatus(kShParseBadRequest);
    // The checks here look for text within a component, not for equality, so their order matters:
    // a component that contains several of the words goes to the first branch that matches.
    if (containsIgnoringCase(c[1], "databases")) return parseDatabasePath(c);
    if (containsIgnoringCase(c[1], "ript")) {
        if (n < 3) return setStatus(kShParseBadRequest);
        if (containsIgnoringCase(c[2], "getasset")) {
            uint32_t id = 0;
            if (n == 3) return findRow(0, "getasset", kShRequestSync);
            // The part from index 4 on describes the extra data, and parseExtraPath supplies the
            // row id for it. With nothing after getasset the row is found by name instead.
            if (n >= 5 && containsIgnoringCase(c[3], "extra_data") &&
                parseExtraPath(kShExtraOwnerItem, &id, c, 4))
                return findRow(id, "getasset", kShRequestSync);
            return setStatus(kShParseBadRequest);
        }
        return findRow(0, c[2], kShRequestSync);
    }
    if (containsIgnoringCase(c[1], "ctrl-int")) {
        // The bare name has a row of its own. Otherwise a session number and a command follow:
        // "/ctrl-int/1/pause" gives session 1 and the name "pause". A number whose low 32 bits are
        // 0 is refused, as it could not be told from having no session.
        if (n == 2) return findRow(400, std::string(), kShRequestDACP);
        uint64_t session = 0;
        if (n >= 4 && ShReadUInt64(c[2], &session) && uint32_t(session) != 0) {
            controlSession = uint32_t(session);
            return findRow(0, c[3], kShRequestDACP);
        }
        return setStatus(kShParseBadRequest);
    }
    findRow(0, normalizeName(c[1]), 0);
}

// The number of components decides most cases. "/databases/1/containers/5/items" has six, with
// databaseId 1, containerId 5 and row 156, while "/databases/1/items/77.mp3" has five, with itemId
// 77, format "mp3" and row 158. Ids of 0 or that cannot be read are refused.
void ShParsedRequest::parseDatabasePath(const std::vector<std::string>& c) {
    const size_t n = c.size();
    if (n == 2) return findRow(151, std::string(), kShRequestDAAP);
    if (n == 3) return setStatus(kShParseBadRequest);
    if (!ShReadUInt64(c[2], &databaseId) || databaseId == 0) return setStatus(kShParseBadRequest);
    const std::string& name = c[3];
    if (n == 4) return findRow(0, name, kShRequestDAAP);
    uint32_t id = 0;
    if (containsIgnoringCase(name, "containers")) {
        if (!ShReadUInt64(c[4], &containerId) || containerId == 0 || n < 6) return setStatus(kShParseBadRequest);
        if (containsIgnoringCase(c[5], "extra_data")) {
            if (!parseExtraPath(kShExtraOwnerContainer, &id, c, 6)) return setStatus(kShParseBadRequest);
        } else if (containsIgnoringCase(c[5], "edit")) {
            id = 55;
        } else if (containsIgnoringCase(c[5], "download")) {
            id = 157;
        } else {
            id = 156;
        }
        // Tails that are not recognised have become 156. The name is used only if the table has no
        // row for the id.
        return findRow(id, c[5], kShRequestDAAP);
    }
    // Checked ahead of the general case of five components below, which would try to read
    // "artists" in "/databases/1/browse/artists" as an item number.
    if (containsIgnoringCase(name, "browse")) {
        const std::string& kind = c[4];
        if (containsIgnoringCase(kind, "albums")) browseType = kShBrowseAlbums;
        else if (containsIgnoringCase(kind, "artists")) browseType = kShBrowseArtists;
        else if (containsIgnoringCase(kind, "composers")) browseType = kShBrowseComposers;
        else if (containsIgnoringCase(kind, "genres")) browseType = kShBrowseGenres;
        else return setStatus(kShParseBadRequest);
        return findRow(152, name, kShRequestDAAP);
    }
    if (containsIgnoringCase(name, "extra_data")) {
        if (!parseExtraPath(kShExtraOwnerDatabase, &id, c, 4)) return setStatus(kShParseBadRequest);
        return findRow(id, name, kShRequestDAAP);
    }
    // Reads "77.mp3" into itemId 77 and itemFormat "mp3"; without a dot the format is left as it
    // was. Returns false for a number that is unreadable or 0, before either field changes.
    auto itemReference = [this](const std::string& text, bool cutAtQuery) {
        std::vector<std::string> pieces = split(text, '.');
        uint64_t id = 0;
        if (!ShReadUInt64(pieces[0], &id) || id == 0) return false;
        itemId = id;
        if (pieces.size() >= 2) {
            std::string format = pieces[1];
            if (cutAtQuery) format = format.substr(0, format.find('?'));
            itemFormat = pf::Value(format);
        }
        return true;
    };
    if (n == 5) {
        if (!itemReference(c[4], true)) return setStatus(kShParseBadRequest);
        return findRow(158, name, kShRequestDAAP);
    }
    // From here on there are at least six components, which parseItemTail relies on when it reads
    // c[5].
    if (containsIgnoringCase(name, "groups")) {
        if (!ShReadUInt64(c[4], &groupId) || groupId == 0) return setStatus(kShParseBadRequest);
        return parseItemTail(c, name, kShExtraOwnerGroup);
    }
    if (!itemReference(c[4], false)) return setStatus(kShParseBadRequest);
    parseItemTail(c, name, kShExtraOwnerItem);
}

// Handles what follows an item or group id. The owner tells parseExtraPath whose extra data is
// meant, and the description of it starts at index 6. Tails other than extra data and downloads
// are refused.
void ShParsedRequest::parseItemTail(const std::vector<std::string>& c, const std::string& name, int32_t owner) {
    uint32_t id = 0;
    if (containsIgnoringCase(c[5], "extra_data")) {
        if (!parseExtraPath(owner, &id, c, 6)) return setStatus(kShParseBadRequest);
        return findRow(id, name, kShRequestDAAP);
    }
    if (containsIgnoringCase(c[5], "download")) return findRow(159, name, kShRequestDAAP);
    setStatus(kShParseBadRequest);
}

// Gives null both for an argument that is absent and for one with an empty list. The text is still
// percent-escaped.
pf::Value ShParsedRequest::firstArgument(const char* name) const {
    const pf::Value& list = arguments[name];
    if (!list.isArray() || list.count() == 0) return pf::Value();
    return list.arrayValue()[0];
}

bool ShParsedRequest::hasArgument(const char* name) const { return arguments[name].isArray(); }


// Runs through the table, not the query, so arguments take effect in table order whatever order
// the client used. The alternate key counts only when the main one is absent. The kinds are 0 for
// a search expression, 1 for a boolean, 2 and 3 for 32 and 64-bit numbers, 4 for text, 5 for a
// list and 6 for a handler. A status other than parsing ends the loop.
void ShParsedRequest::applyArguments(const ArgumentDescriptor* table, size_t count) {
    for (size_t i = 0; i < count && status == kShParsing; ++i) {
        const ArgumentDescriptor& descriptor = table[i];
        std::string key = descriptor.key;
        if (!arguments[key].isArray()) {
            if (!descriptor.alternateKey || !arguments[descriptor.alternateKey].isArray()) continue;
            key = descriptor.alternateKey;
        }
        const pf::Value& values = arguments[key];
        // Kinds up to 4 read the first value below, so an empty list has to be refused before
        // that. Lists and handlers cope with having none.
        if (descriptor.kind <= 4 && values.count() == 0) return setStatus(kShParseBadRequest);
        const std::string first = descriptor.kind <= 4 ? values.arrayValue()[0].stringValue() : std::string();
        void* slot = descriptor.slot ? descriptor.slot(this) : nullptr;
        switch (descriptor.kind) {
        case 0: {
            SearchCriteriaList* list = compileExpression(first);
            // An expression that does not compile leaves the slot and queryText as they were, and
            // the request goes on. A compiled list passes its reference to the slot.
            if (!list) break;
            static_cast<ShCriteria*>(slot)->reset(list);
            if (equalsIgnoringCase(descriptor.key, "query") ||
                (descriptor.alternateKey && equalsIgnoringCase(descriptor.alternateKey, "filter")))
                queryText = pf::Value(first);
            break;
        }
        case 1: *static_cast<bool*>(slot) = ShReadBoolean(first); break;
        case 2: *static_cast<uint32_t*>(slot) = ShReadUInt32(first); break;
        case 3: (void)ShReadUInt64(first, static_cast<uint64_t*>(slot)); break;  // unreadable: unchanged
        case 4:
            *static_cast<pf::Value*>(slot) = (descriptor.flags & 1) ? ShPercentDecode(first) : pf::Value(first);
            break;
        case 5: {
            auto* list = static_cast<pf::Value*>(slot);
            // Values are appended rather than assigned, so names that are already in the list
            // stay.
            if (!list->isArray()) *list = pf::Value::array();
            for (const pf::Value& value : values.arrayValue()) list->append(value);
            break;
        }
        case 6:
            if (descriptor.handler) descriptor.handler(this, key, values);
            break;
        default: break;
        }
    }
}

namespace {

// The address loses its type on the way to applyArguments, which casts it by the kind in the same
// table row. The two must agree: kind 2 on a 64-bit field would write only half of it, and kind 0
// needs a ShCriteria.
#define SLOT(field) [](ShParsedRequest* r) -> void* { return &r->field; }
// Variadic because the handler bodies hold commas outside parentheses, which the preprocessor
// would take for further macro arguments. Since the lambda captures nothing, it can be stored as a
// plain function pointer.
#define HANDLER(...) \
    [](ShParsedRequest * r, const std::string& key, const pf::Value& values) { \
        const std::string first = values.count() ? values.arrayValue()[0].stringValue() : std::string(); \
        (void)first; \
        (void)key; \
        __VA_ARGS__ \
    }

// Serves both "index" and "item-id-range", choosing the fields by the key. "5" gives 5 to 5, "5-9"
// both ends, "5-" only a first and "-9" only a last. An end that is left out does not touch its
// flag, so users must look at the flags and not take 0 for a given end.
void indexRange(ShParsedRequest* r, const std::string& key, const pf::Value& values) {
    bool item = equalsIgnoringCase(key, "item-id-range");
    bool& hasFirst = item ? r->itemRangeHasFirst : r->indexHasFirst;
    bool& hasLast = item ? r->itemRangeHasLast : r->indexHasLast;
    uint32_t& first = item ? r->itemRangeFirst : r->indexFirst;
    uint32_t& last = item ? r->itemRangeLast : r->indexLast;
    const std::string text = values.count() ? values.arrayValue()[0].stringValue() : std::string();
    // An empty value takes back both ends instead of being an error.
    if (text.empty()) {
        hasFirst = hasLast = false;
        first = last = 0;
        return;
    }
    if (text.find('-') == std::string::npos) {
        first = last = uint32_t(leadingInteger(text));
        hasFirst = hasLast = true;
        return;
    }
    std::vector<std::string> ends = split(text, '-');
    if (!ends[0].empty()) {
        first = ShReadUInt32(ends[0]);
        hasFirst = true;
    }
    if (ends.size() > 1 && !ends[1].empty()) {
        last = ShReadUInt32(ends[1]);
        hasLast = true;
    }
}

// Each row gives the key, an alternate key, the kind, the slot or handler, flags and a
// description. applyArguments does not look at the description, and names in the query that have
// no row are passed over by it. A new row needs a slot whose type fits its kind.
const ShParsedRequest::ArgumentDescriptor kBaseArguments[] = {
    {"query", "filter", 0, SLOT(query), nullptr, 0, "Query/Filter"},
    {"query-modifier", nullptr, 4, SLOT(queryModifier), nullptr, 0, "Query Modifier"},
    {"database-spec", nullptr, 0, SLOT(databaseSpec), nullptr, 0, "Resolve Database"},
    {"container-spec", "playlist-spec", 0, SLOT(containerSpec), nullptr, 0, "Resolve Container"},
    {"group-spec", nullptr, 0, SLOT(groupSpec), nullptr, 0, "Resolve Container"},
    {"container-item-spec", "playlist-item-spec", 0, SLOT(containerItemSpec), nullptr, 0, "Resolve Container Item"},
    {"item-spec", "song-spec", 0, SLOT(itemSpec), nullptr, 0, "Resolve Item"},
    {"index", nullptr, 6, nullptr, indexRange, 0, "Index"},
    {"type", nullptr, 6, nullptr, HANDLER({
         for (const pf::Value& value : values.arrayValue()) {
             // Several types add up: "container,music" gives 1 | 2 = 3. Unknown types add nothing.
             const std::string& text = value.stringValue();
             if (equalsIgnoringCase(text, "container")) r->typeMask |= 1;
             else if (equalsIgnoringCase(text, "music")) r->typeMask |= 2;
             else if (equalsIgnoringCase(text, "photo")) r->typeMask |= 4;
             else if (equalsIgnoringCase(text, "movie")) r->typeMask |= 8;
         }
     }), 0, "Type"},
    {"asset-type", nullptr, 6, nullptr, HANDLER({ r->thumbnailAsset = equalsIgnoringCase(first, "thumb") ? 1 : 0; }),
     0, "Asset Type"},
    {"item-id-range", nullptr, 6, nullptr, indexRange, 0, "Item ID Range"},
    {"session-id", nullptr, 2, SLOT(sessionId), nullptr, 0, "Session ID"},
    {"asset-id", nullptr, 2, SLOT(assetId), nullptr, 0, "Asset ID"},
    {"revision-number", nullptr, 2, SLOT(revisionNumber), nullptr, 0, "Revision Number"},
    {"delta", nullptr, 2, SLOT(delta), nullptr, 0, "Delta Revision"},
    {"prompt-id", nullptr, 2, SLOT(promptId), nullptr, 0, "DACP Prompt ID"},
    {"edit-add-src", nullptr, 2, SLOT(editAddSourceId), nullptr, 0, "DMAP Edit Add Source ID"},
    {"machine-id", nullptr, 3, SLOT(machineId), nullptr, 0, "Machine ID"},
    {"meta", nullptr, 5, SLOT(meta), nullptr, 0, "Metadata"},
    {"properties", nullptr, 5, SLOT(properties), nullptr, 0, "Properties"},
    {"action", nullptr, 6, nullptr, HANDLER({
         static const char* actions[] = {"add", "remove", "move", "save", "refresh", "rename", "clear"};
         for (int i = 0; i < 7; ++i)
             if (equalsIgnoringCase(first, actions[i])) r->editAction = uint8_t(i + 1);
     }), 0, "Edit Action Type"},
    {"edit-params", nullptr, 0, SLOT(editParams), nullptr, 0, "Edit Params"},
    {"srcservice", nullptr, 6, nullptr, HANDLER({ r->sourceServiceName = ShPercentDecode(first); }), 0,
     "Source Service Name"},
    {"srctype", nullptr, 6, nullptr, HANDLER({ r->sourceServiceType = ShPercentDecode(first); }), 0,
     "Source Service Type"},
    {"srcdomain", nullptr, 6, nullptr, HANDLER({ r->sourceServiceDomain = ShPercentDecode(first); }), 0,
     "Source Service Domain"},
    {"return-no-objects", nullptr, 1, SLOT(noObjects), nullptr, 0, "Return No Objects"},
    {"krxProxyRemote", nullptr, 1, SLOT(proxyRemote), nullptr, 0, "KRX Proxy Remote "},
    {"srcdatabase", nullptr, 3, SLOT(remoteDatabaseSourceId), nullptr, 0, "Remote Database Source ID"},
    {"lsu-servicetypes", nullptr, 5, SLOT(serviceUpdateTypes), nullptr, 0, "Lintro service update types"},
    {"lns-mobile-device-client", nullptr, 1, SLOT(mobileDevice), nullptr, 0, "Lanshare Mobile Device Sharing Client"},
    {"mh", nullptr, 2, SLOT(maxHeight), nullptr, 0, "Max Heigth"},
    {"mw", nullptr, 2, SLOT(maxWidth), nullptr, 0, "Max Width"},
    {"invert-sort-order", nullptr, 1, SLOT(invertSortOrder), nullptr, 0, "Invert Sort"},
    {"sort", nullptr, 6, nullptr, HANDLER({
         static const std::pair<const char*, uint8_t> sorts[] = {
             {"name", 3}, {"artist", 1}, {"album", 2}, {"releasedate", 4}, {"dateplayed", 6},
             {"dateadded", 5}, {"seriesname", 7}, {"physical", 8}};
         r->sort = 0;
         for (const auto& [name, value] : sorts)
             if (equalsIgnoringCase(first, name)) r->sort = value;
     }), 0, "Sort"},
    {"group-type", nullptr, 6, nullptr, HANDLER({
         r->groupType = equalsIgnoringCase(first, "artists") ? 1 : equalsIgnoringCase(first, "albums") ? 2 : 0;
     }), 0, "Group Type"},
    {"include-sort-headers", nullptr, 1, SLOT(includeSortHeaders), nullptr, 0, "Include Sort Headers"},
    {"lintrosrcs-rn", nullptr, 2, SLOT(sourcesRevision), nullptr, 0, "Lintro Sources Revision Number"},
    {"controlprompt-rn", nullptr, 2, SLOT(controlPromptRevision), nullptr, 0, "Control Prompt Revision Number"},
    {"imagelib-rn", nullptr, 2, SLOT(imageLibraryRevision), nullptr, 0, "DAAP Image Library Revision Number"},
    {"daap-rn", nullptr, 2, SLOT(daapRevision), nullptr, 0, "DAAP Revision Number"},
    {"dpap-rn", nullptr, 2, SLOT(dpapRevision), nullptr, 0, "DPAP Revision Number"},
    {"playstatus-rn", nullptr, 2, SLOT(playStatusRevision), nullptr, 0, "Play Status Update Revision Number"},
};

#undef SLOT
#undef HANDLER

}  // namespace

// The table goes first, so that "properties" has filled its list before the ratings and counts add
// their names to it. parseExtraArguments comes last and only runs if the steps before it left the
// request good.
void ShParsedRequest::parseArguments() {
    if (arguments.count() == 0) return;
    applyArguments(kBaseArguments, std::size(kBaseArguments));
    if (status != kShParsing) return;
    parseRatingsAndCounts();
    parseProperties();
    if (status == kShParsing) parseExtraArguments();
}

void ShParsedRequest::parseRatingsAndCounts() {
    // Three names for the same rating. If several are given, the last in this list wins, and the
    // property is noted under one name whichever the client used.
    for (const char* name : {"daap.songuserrating", "dacp.userrating", "daap.userrating"}) {
        if (!hasArgument(name)) continue;
        rating = uint8_t(leadingInteger(firstArgument(name).stringValue()));
        noteProperty("daap.songuserrating");
    }
    struct Count {
        const char* name;
        int32_t* field;
    };
    int32_t played = 0;
    // The arguments here carry new values. Noting each name lets propertyMask report which of the
    // fields were really given, as their contents alone do not show it.
    const Count counts[] = {{"daap.songuserskipcount", &skipCount},
                            {"daap.songuserplaycount", &playCount},
                            {"daap.songhasbeenplayed", &played},
                            {"daap.songbookmark", &bookmark}};
    for (const Count& count : counts) {
        if (!hasArgument(count.name)) continue;
        *count.field = int32_t(leadingInteger(firstArgument(count.name).stringValue()));
        // The field is a byte while the table writes 32-bit numbers, so the value goes through a
        // local and is copied.
        if (count.field == &played) hasBeenPlayed = uint8_t(played);
        noteProperty(count.name);
    }
}

// Returns a list the caller must release, or null. For ('a:1','b:2') the outer parentheses go, the
// two terms are compiled on their own, and the comma joins them in a list that matches either. A
// structural fault or a single bad term fails the whole expression; there is no partial result.
SearchCriteriaList* ShParsedRequest::compileExpression(const std::string& source) {
    if (status != kShParsing) return nullptr;
    std::string text = source;
    // Backslashes may arrive escaped, and they have to be real ones before quotes are looked at,
    // since they mark a quote as part of a value. Other escapes stay until compileComparison, so
    // an escaped quote cannot end a term.
    for (size_t at = 0; (at = lowered(text).find("%5c", at)) != std::string::npos;) text.replace(at, 3, "\\"), ++at;
    std::optional<std::string> grouped = enclosingGroup(text);
    if (!grouped) return nullptr;
    std::vector<std::string> terms, operators;
    if (!splitExpression(*grouped, &terms, &operators)) return nullptr;
    // Operators stand between terms, so there is exactly one fewer: three terms need two.
    if (terms.empty() || terms.size() != operators.size() + 1) return nullptr;

    std::vector<SearchCriteriaList*> compiled;
    // Used while the compiled lists are still separate. Once folding has started, the loop below
    // releases by hand, because part of them already belong to the folded list.
    auto releaseAll = [&compiled]() {
        for (SearchCriteriaList* list : compiled) SearchCriteriaListRelease(list);
        return nullptr;
    };
    for (const std::string& term : terms) {
        std::string counted = term;
        // Escaped quotes are masked in a copy so that only the delimiting ones count. Two quotes
        // mean one comparison, with or without parentheses; more mean a group, such as
        // ('b:2','c:3') with four, which is compiled by recursion.
        replaceAll(&counted, "\\'", "!");
        size_t quotes = 0;
        for (char c : counted) quotes += c == '\'';
        SearchCriteriaList* list = quotes > 2 ? compileExpression(term) : compileComparison(term);
        if (!list) {
            // In a nested group the inner call fails first, so the term kept is the innermost one
            // rather than the group around it.
            if (failedTerm.isNull()) failedTerm = pf::Value(term);
            return releaseAll();
        }
        compiled.push_back(list);
    }
    for (const std::string& op : operators)
        if (op.find('+') == std::string::npos && op.find(',') == std::string::npos) return releaseAll();

    // Folds from left to right without precedence: 'a','b'+'c' becomes a list matching either a or
    // b, placed in a list that requires it and c. With no operators the single term is returned as
    // it is.
    SearchCriteriaList* result = compiled[0];
    for (size_t i = 0; i < operators.size(); ++i) {
        bool any = operators[i].find(',') != std::string::npos && operators[i].find('+') == std::string::npos;
        SearchCriteriaList* folded = nullptr;
        if (LMSharedListCreate(any ? kSearchCriteriaMatchAny : 0, &folded) != 0 || !folded) {
            // At this point result stands for the terms up to i, so only it and the terms from i +
            // 1 on are still owned here.
            for (size_t j = i + 1; j < compiled.size(); ++j) SearchCriteriaListRelease(compiled[j]);
            SearchCriteriaListRelease(result);
            return nullptr;
        }
        OSStatus a = SearchCriteriaListAddSubList(folded, kSearchOpIs, result);
        OSStatus b = SearchCriteriaListAddSubList(folded, kSearchOpIs, compiled[i + 1]);
        // The new list holds its own references to the operands.
        SearchCriteriaListRelease(result);
        SearchCriteriaListRelease(compiled[i + 1]);
        if (a != 0 || b != 0) {
            // The term at i + 1 has been released above, so the clean-up starts one later.
            // Releasing the folded list gives up the references it took.
            for (size_t j = i + 2; j < compiled.size(); ++j) SearchCriteriaListRelease(compiled[j]);
            SearchCriteriaListRelease(folded);
            return nullptr;
        }
        result = folded;
    }
    return result;
}

// Compiles one quoted comparison, with or without parentheses around it, into a list holding a
// single criterion. The caller owns the list; null means that the term is malformed, names an
// unknown or unsearchable property, or has a value that does not suit it.
SearchCriteriaList* ShParsedRequest::compileComparison(const std::string& term) {
    std::optional<std::string> grouped = enclosingGroup(term);
    if (!grouped || grouped->size() < 3 || grouped->front() != '\'' || grouped->back() != '\'') return nullptr;
    const std::string inner = grouped->substr(1, grouped->size() - 2);
    // A colon is looked for first, wherever it stands, so other operator characters may appear in
    // the value. The hyphen comes last and is searched from the right, because property names can
    // contain hyphens: 'foo-bar-5' splits into "foo-bar" and "5".
    size_t at = inner.find(':');
    for (char op : {'+', '$', '@'})
        if (at == std::string::npos) at = inner.find(op);
    if (at == std::string::npos) at = inner.rfind('-');
    if (at == std::string::npos) return nullptr;
    const char opChar = inner[at];
    // Decoded only after the split, so an escaped operator character in the name or value stays
    // data. A broken escape on either side fails the term.
    pf::Value decodedName = ShPercentDecode(inner.substr(0, at));
    pf::Value decodedValue = ShPercentDecode(inner.substr(at + 1));
    if (!decodedName.isString() || !decodedValue.isString()) return nullptr;
    std::string name = decodedName.stringValue();
    const std::string value = decodedValue.stringValue();
    // An exclamation mark in front of the operator negates: 'dmap.itemkind!:2' matches items of
    // other kinds.
    bool negated = !name.empty() && name.back() == '!';
    if (negated) name.pop_back();
    if (name.size() > 255) return nullptr;
    for (char c : name)
        if (static_cast<unsigned char>(c) > 0x7F) return nullptr;

    // These defaults stand for dmap.itemkind, a number which is not looked up in the property
    // table. Other names replace all three from their row.
    uint32_t subTable = 1;
    uint64_t meta = kItemKindMeta;
    bool integer = true;
    if (!equalsIgnoringCase(name, "dmap.itemkind")) {
        const LMDAAPPropertyRow* row = LMDAAPFindPropertyByName(name, &subTable);
        if (!row || row->queryKind == kLMDAAPQueryNone) return nullptr;
        meta = row->metaBit;
        integer = row->queryKind == kLMDAAPQueryNumber;
    }
    const uint32_t property = propertyIdFor(subTable, meta, namesRemoteSource);

    SearchCriteriaList* list = nullptr;
    if (LMSharedListCreate(kSearchCriteriaMatchAny, &list) != 0 || !list) return nullptr;
    // Starts as a failure, so an operator or value that adds no criterion ends in the release at
    // the bottom instead of returning an empty list.
    OSStatus added = -50;
    if (integer) {
        uint64_t number = 0;
        uint32_t op = 0;
        switch (opChar) {
        case ':': op = kSearchOpIs; break;
        case '+': op = kSearchOpGreater; break;
        case '-': op = kSearchOpLess; break;
        case '$': op = kSearchOpAnyBit; break;
        case '@': op = kSearchOpMasked; break;
        default: break;
        }
        // The number has to be readable as a whole, so 'dmap.itemkind:2x' fails rather than
        // comparing with 2.
        if (op != 0 && ShReadUInt64(value, &number)) {
            int64_t converted = convertQueryValue(subTable, meta, number);
            uint32_t word = op | (negated ? kSearchOptNegate : 0);
            if (op == kSearchOpAnyBit) added = SearchCriteriaListAddBitsCriterion(list, word, property, converted);
            else if (op == kSearchOpMasked)
                added = SearchCriteriaListAddMaskedCriterion(list, word, property, converted, converted);
            else added = SearchCriteriaListAddIntegerCriterion(list, word, property, converted);
        }
    } else {
        std::string text = value;
        // A star at either end is a wildcard: "abc*" means starts with, "*abc" ends with and
        // "*abc*" contains. A backslash before the last star makes it an ordinary character, so
        // "abc\*" is compared as "abc*".
        bool trailing = text.size() >= 1 && text.back() == '*' && !(text.size() >= 2 && text[text.size() - 2] == '\\');
        bool leading = !text.empty() && text.front() == '*';
        if (trailing) text.pop_back();
        // A lone "*" counts as both leading and trailing, and its text is already empty after the
        // first removal, hence the check before erasing.
        if (leading && !text.empty()) text.erase(0, 1);
        // Escapes are resolved only now that the wildcards have been read and removed; earlier, an
        // escaped star could no longer be told from a wildcard.
        replaceAll(&text, "\\*", "*");
        replaceAll(&text, "\\'", "'");
        uint32_t op = leading && trailing ? kSearchOpContains
                      : leading          ? kSearchOpEndsWith
                      : trailing         ? kSearchOpStartsWith
                                         : kSearchOpIs;
        op |= kSearchOptIgnoreCase | (negated ? kSearchOptNegate : 0);
        UStr255 units = {0};
        // If the text cannot be converted into the fixed buffer, no criterion is added and the
        // term fails.
        if (LMPFStringToUStr(pf::Value(text), units, kUStr255Units) == 0)
            added = SearchCriteriaListAddStringCriterion(list, op, property, units);
    }
    if (added != 0) {
        SearchCriteriaListRelease(list);
        return nullptr;
    }
    return list;
}
