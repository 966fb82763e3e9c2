/*
 * Builds, parses and writes out HTTP/1.x messages. Received bytes collect in a pending buffer
 * until the blank line arrives; the block before it is then parsed into start line and fields, and
 * whatever follows becomes the body. A message made with its start line counts as header-complete
 * from the outset, so appended bytes go straight to its body. The field list keeps the order and
 * an index by lower-cased name finds entries in it, so both must change together.
 */
#include "platform/foundation/HTTPMessage.h"

#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/URL.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <array>

namespace pf {

namespace {

// RFC 7230 token characters, as a table: names are checked once per field of every header.
constexpr std::array<bool, 256> kTokenCharacters = [] {
    // Visible ASCII (33 to 126) starts as allowed and the separators are then struck out; space,
    // control characters and bytes from 127 up stay false.
    std::array<bool, 256> table{};
    for (int c = 33; c < 127; ++c) table[size_t(c)] = true;
    for (char c : std::string_view("()<>@,;:\\\"/[]?={}")) table[uint8_t(c)] = false;
    return table;
}();

bool isToken(std::string_view s) {
    if (s.empty()) return false;
    // The unsigned type matters: as a signed char, byte 0xE9 would index the table at -23 instead
    // of 233.
    for (unsigned char c : s)
        if (!kTokenCharacters[c]) return false;
    return true;
}

}  // namespace

bool HTTPHeaderFields::isValidName(std::string_view name) { return isToken(name); }

namespace {

bool hasControlCharacters(std::string_view s) {
    // Tab passes because it is legal inside field values. A CR not directly before a LF is caught
    // here, since parseHeader() strips just the one that ends a line.
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return (c < 32 && c != '\t') || c == 127; });
}

bool isVersion(std::string_view s) {
    return s.size() == 8 && s.substr(0, 5) == "HTTP/" && s[5] >= '0' && s[5] <= '9' && s[6] == '.' && s[7] >= '0' &&
           s[7] <= '9';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

HTTPMessage::HTTPMessage(bool isRequest) : _isRequest(isRequest) {}
HTTPMessage::~HTTPMessage() = default;

Ref<HTTPMessage> HTTPMessage::createRequest(std::string method, std::string url, std::string version) {
    Ref<HTTPMessage> message = make<HTTPMessage>(true);
    message->_method = std::move(method);
    message->_url = std::move(url);
    message->_version = std::move(version);
    message->_headerComplete = true;
    return message;
}

Ref<HTTPMessage> HTTPMessage::createResponse(int statusCode, std::string statusDescription, std::string version) {
    Ref<HTTPMessage> message = make<HTTPMessage>(false);
    message->_statusCode = statusCode;
    message->_statusDescription = std::move(statusDescription);
    message->_version = std::move(version);
    message->_headerComplete = true;
    return message;
}

Ref<HTTPMessage> HTTPMessage::createEmpty(bool isRequest) { return make<HTTPMessage>(isRequest); }

std::optional<size_t> HTTPMessage::fieldIndex(std::string_view name) const {
    auto found = _fieldIndex.find(HTTPHeaderFields::lowercased(name));
    if (found == _fieldIndex.end()) return std::nullopt;
    return found->second;
}

// Erasing a field moves the later ones down: with the first of three removed, stored indexes 1 and
// 2 must become 0 and 1.
void HTTPMessage::reindexFields() {
    _fieldIndex.clear();
    for (size_t i = 0; i < _fields.size(); ++i)
        _fieldIndex.emplace(HTTPHeaderFields::lowercased(_fields[i].first), i);
}

std::optional<std::string> HTTPMessage::headerFieldValue(std::string_view name) const {
    if (std::optional<size_t> index = fieldIndex(name)) return _fields[*index].second;
    return std::nullopt;
}

Value HTTPMessage::allHeaderFields() const {
    Value fields = Value::dictionary();
    for (const auto& [field, value] : _fields) fields.setObjectForKey(Value(value), field);
    return fields;
}

void HTTPMessage::setHeaderFieldValue(std::string_view name, std::optional<std::string> value) {
    std::optional<size_t> index = fieldIndex(name);
    if (!value) {
        if (!index) return;
        _fields.erase(_fields.begin() + long(*index));
        reindexFields();
        return;
    }
    if (index) {
        _fields[*index].second = std::move(*value);
        return;
    }
    // The index entry takes the list's size before the append, which is the position the new field
    // gets on the next line.
    _fieldIndex.emplace(HTTPHeaderFields::lowercased(name), _fields.size());
    _fields.emplace_back(std::string(name), std::move(*value));
}

bool HTTPMessage::appendBytes(const uint8_t* bytes, size_t length) {
    // A failure is final: no later bytes can revive a message whose header was refused. A null
    // pointer with a length, by contrast, is refused without marking the message.
    if (_failed) return false;
    if (length == 0) return true;
    if (!bytes) return false;
    if (_headerComplete) {
        _body.insert(_body.end(), bytes, bytes + length);
        return true;
    }
    size_t already = _pendingHeader.size();
    _pendingHeader.append(reinterpret_cast<const char*>(bytes), length);
    // The header ends at the first blank line (CR LF CR LF, or bare LF LF from lax peers).
    size_t searchFrom = already >= 3 ? already - 3 : 0;
    // The blank line may be split between calls, with up to three of its four bytes already held.
    // With 10 bytes pending the search restarts at 7, so a split terminator is found without
    // scanning all the old bytes again.
    size_t crlf = _pendingHeader.find("\r\n\r\n", searchFrom);
    size_t lf = _pendingHeader.find("\n\n", searchFrom);
    // npos is the largest size_t, so the minimum picks whichever form was found, or the earlier of
    // the two; it is npos just when neither was.
    size_t end = std::min(crlf, lf);
    if (end == std::string::npos) {
        if (_pendingHeader.size() > kMaximumHeaderLength) _failed = true;
        return !_failed;
    }
    size_t bodyStart = end + (end == crlf ? 4 : 2);
    if (end > kMaximumHeaderLength || !parseHeader(std::string_view(_pendingHeader).substr(0, end))) {
        _failed = true;
        return false;
    }
    _body.insert(_body.end(), _pendingHeader.begin() + long(bodyStart), _pendingHeader.end());
    _pendingHeader.clear();
    _pendingHeader.shrink_to_fit();
    _headerComplete = true;
    return true;
}

bool HTTPMessage::parseHeader(std::string_view header) {
    // One line at a time, in place: a header of thousands of fields costs one pass.
    auto nextLine = [&header]() {
        size_t at = header.find('\n');
        std::string_view line = header.substr(0, at);
        // The last line has no LF, as the caller cut the block before its blank line; the rest
        // then becomes empty, which ends the field loop.
        header = at == std::string_view::npos ? std::string_view() : header.substr(at + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    };
    if (header.empty()) return false;
    size_t lineCount = size_t(std::count(header.begin(), header.end(), '\n')) + 1;
    _fields.reserve(lineCount);
    _fieldIndex.reserve(lineCount);

    std::string_view start = nextLine();
    size_t first = start.find(' ');
    if (first == std::string_view::npos) return false;
    if (_isRequest) {
        size_t second = start.find(' ', first + 1);
        if (second == std::string_view::npos) return false;
        std::string_view method = start.substr(0, first), url = start.substr(first + 1, second - first - 1),
                         version = start.substr(second + 1);
        // GET /a HTTP/1.1 splits at 3 and 6 into GET, /a and the version. A third space lands in
        // the version part and fails isVersion().
        if (!isToken(method) || url.empty() || hasControlCharacters(url) || url.find(' ') != std::string_view::npos ||
            !isVersion(version))
            return false;
        _method = std::string(method);
        _url = std::string(url);
        _version = std::string(version);
    } else {
        std::string_view version = start.substr(0, first), rest = start.substr(first + 1);
        std::string_view code = rest.substr(0, rest.find(' '));
        std::optional<int64_t> status = parseInt(code);
        // Three characters with a value of at least 100 are required, so 99 and 099 both fail.
        if (!isVersion(version) || code.size() != 3 || !status || *status < 100 || hasControlCharacters(rest))
            return false;
        _version = std::string(version);
        _statusCode = int(*status);
        _statusDescription = code.size() < rest.size() ? std::string(rest.substr(code.size() + 1)) : std::string();
    }

    while (!header.empty()) {
        std::string_view line = nextLine();
        if (line.empty()) return false;
        if (line.front() == ' ' || line.front() == '\t') {
            // A folded line continues the previous field.
            if (_fields.empty() || hasControlCharacters(line)) return false;
            _fields.back().second += " ";
            _fields.back().second += trimmed(line);
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) return false;
        std::string_view name = line.substr(0, colon), value = trimmed(line.substr(colon + 1));
        if (!isToken(name) || hasControlCharacters(value)) return false;
        // One lookup both finds a repeated name and records the index the new field is about to
        // take. Accept: a followed by accept: b leaves a single field Accept with the value a, b.
        auto [entry, isNew] = _fieldIndex.try_emplace(HTTPHeaderFields::lowercased(name), _fields.size());
        if (isNew) {
            _fields.emplace_back(std::string(name), std::string(value));
        } else {
            // A repeated field joins its values, as HTTP allows for list-valued fields.
            std::string& joined = _fields[entry->second].second;
            joined += ", ";
            joined += value;
        }
    }
    return true;
}

Bytes HTTPMessage::serializedMessage() const {
    std::string head;
    if (_isRequest)
        head = _method + " " + _url + " " + _version + "\r\n";
    else
        head = _version + " " + std::to_string(_statusCode) + " " + _statusDescription + "\r\n";
    // Fields go out as stored, and no Content-Length is worked out from the body; a maker who
    // needs one sets it as a field.
    for (const auto& [field, value] : _fields) head += field + ": " + value + "\r\n";
    head += "\r\n";
    Bytes out(head.begin(), head.end());
    out.insert(out.end(), _body.begin(), _body.end());
    return out;
}

std::string HTTPMessage::description() const {
    if (_isRequest) return "<HTTPMessage " + _method + " " + URL::URLWithString(_url).description() + ">";
    return "<HTTPMessage " + std::to_string(_statusCode) + ">";
}

}  // namespace pf
