#include "platform/foundation/XMLPropertyListReader.h"

#include "platform/base/Error.h"
#include "platform/foundation/PropertyList.h"

#include <expat.h>

#include <charconv>
#include <limits>
#include <optional>
#include <vector>

namespace pf {

namespace {

// Deeper documents are refused rather than walked: no real property list needs this many levels,
// and recursion on hostile input must stay bounded.
constexpr int kMaximumDepth = 512;

bool corrupt(Ref<Error>* error, const std::string& reason) {
    setError(error, Error::withDescription(PFFoundationErrorDomain, kPFPropertyListReadCorruptError,
                                           "The property list could not be read: " + reason));
    return false;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isBlank(std::string_view text) {
    for (char c : text)
        if (!isSpace(c)) return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<int64_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    unsigned __int128 magnitude = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        magnitude = magnitude * base + unsigned(digit);
        if (magnitude > (unsigned __int128)std::numeric_limits<uint64_t>::max()) return std::nullopt;
    }
    if (negative) {
        if (magnitude > (unsigned __int128)std::numeric_limits<int64_t>::max() + 1) return std::nullopt;
        return int64_t(-(__int128)magnitude);
    }
    // Values above the signed range keep their bits, as unsigned 64-bit integers are written.
    return int64_t(uint64_t(magnitude));
}

// from_chars rather than strtod: the text form must not change with the process's locale.
std::optional<double> parseReal(std::string_view text) {
    text = trimmed(text);
    if (text == "+infinity" || text == "infinity") return std::numeric_limits<double>::infinity();
    if (text == "-infinity") return -std::numeric_limits<double>::infinity();
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return std::nullopt;
    // A value too large or too small is kept as the nearest representable one (infinity or 0).
    if (status == std::errc::result_out_of_range) {
        bool negative = text.front() == '-';
        std::string_view digits = negative ? text.substr(1) : text;
        size_t exponent = digits.find_first_of("eE");
        bool tiny = exponent != std::string_view::npos && exponent + 1 < digits.size() &&
                    digits[exponent + 1] == '-';
        double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -magnitude : magnitude;
    }
    if (status != std::errc()) return std::nullopt;
    return value;
}

std::optional<Bytes> decodeBase64(std::string_view text) {
    Bytes out;
    uint32_t accumulator = 0;
    int bits = 0;
    int padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else if (c == '=') {
            ++padding;
            continue;
        } else return std::nullopt;
        if (padding) return std::nullopt;  // data after padding
        accumulator = (accumulator << 6) | uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(accumulator >> bits));
        }
    }
    if (padding > 2 || bits >= 6) return std::nullopt;
    return out;
}

// The property-list date form: "YYYY-MM-DDTHH:MM:SS" with an optional fraction, then "Z".
std::optional<Date> parseDate(std::string_view text) {
    text = trimmed(text);
    if (text.size() < 20 || text[10] != 'T' || text.back() != 'Z') return std::nullopt;
    return Date::fromISO8601(text);
}

// The expat handlers build the value on a stack of open elements.

class XMLReader {
public:
    XMLReader() : _parser(XML_ParserCreate("UTF-8")) {
        XML_SetUserData(_parser, this);
        XML_SetElementHandler(_parser, &XMLReader::start, &XMLReader::end);
        XML_SetCharacterDataHandler(_parser, &XMLReader::text);
        XML_SetEntityDeclHandler(_parser, &XMLReader::entityDeclaration);
    }
    ~XMLReader() { XML_ParserFree(_parser); }
    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    Value read(std::string_view data, Ref<Error>* error) {
        if (data.size() > size_t(std::numeric_limits<int>::max())) {
            corrupt(error, "document too large");
            return {};
        }
        if (XML_Parse(_parser, data.data(), int(data.size()), 1) != XML_STATUS_OK) {
            if (_failure.empty())
                _failure = std::string(XML_ErrorString(XML_GetErrorCode(_parser))) + " at line " +
                           std::to_string(XML_GetCurrentLineNumber(_parser));
            corrupt(error, _failure);
            return {};
        }
        if (!_hasRoot) {
            corrupt(error, "no value");
            return {};
        }
        return std::move(_root);
    }

private:
    // The elements a property list is made of; the element of a frame is kept as one of these
    // rather than by name, so that closing it costs no text comparison.
    enum class Element { Plist, Dict, Array, Key, String, Integer, Real, True, False, Date, Data };
    struct Frame {
        Element element;
        Value::Dictionary dictionary;
        Value::Array array;
        std::string pendingKey;
        bool hasPendingKey = false;
        bool hasValue = false;  // for <plist>: its one value was seen
    };

    static const char* nameOf(Element element) {
        static const char* const names[] = {"plist", "dict",  "array", "key",  "string", "integer",
                                            "real",  "true",  "false", "date", "data"};
        return names[int(element)];
    }
    static bool isLeaf(Element element) { return element >= Element::Key; }

    static std::optional<Element> elementNamed(std::string_view name) {
        static const Element all[] = {Element::Plist,   Element::Dict, Element::Array, Element::Key,
                                      Element::String,  Element::Integer, Element::Real, Element::True,
                                      Element::False,   Element::Date, Element::Data};
        for (Element element : all)
            if (name == nameOf(element)) return element;
        return std::nullopt;
    }

    void stop(const std::string& reason) {
        if (_failure.empty()) _failure = reason;
        XML_StopParser(_parser, XML_FALSE);
    }

    static void entityDeclaration(void* self, const XML_Char*, int, const XML_Char*, int,
                                  const XML_Char*, const XML_Char*, const XML_Char*,
                                  const XML_Char*) {
        static_cast<XMLReader*>(self)->stop("entity declarations are not accepted");
    }

    static void start(void* self, const XML_Char* name, const XML_Char**) {
        static_cast<XMLReader*>(self)->startElement(name);
    }
    static void end(void* self, const XML_Char*) { static_cast<XMLReader*>(self)->endElement(); }
    static void text(void* self, const XML_Char* s, int length) {
        static_cast<XMLReader*>(self)->characters(std::string_view(s, size_t(length)));
    }

    void startElement(std::string_view name) {
        if (!_failure.empty()) return;
        if (_stack.size() >= size_t(kMaximumDepth)) return stop("nested too deeply");
        if (_inLeaf)
            return stop("element <" + std::string(name) + "> inside <" + nameOf(_leaf) + ">");
        std::optional<Element> element = elementNamed(name);
        if (!element) return stop("unknown element <" + std::string(name) + ">");
        if (*element == Element::Plist) {
            if (!_stack.empty() || _hasRoot) return stop("misplaced <plist>");
            _stack.push_back({Element::Plist, {}, {}, {}, false, false});
            return;
        }
        const bool isKey = *element == Element::Key;
        if (!_stack.empty()) {
            Frame& parent = _stack.back();
            if (parent.element == Element::Dict && isKey == parent.hasPendingKey)
                return stop(isKey ? "two keys in a row" : "dictionary value without a key");
            if (parent.element != Element::Dict && isKey) return stop("<key> outside a dictionary");
            if (parent.element == Element::Plist && parent.hasValue) return stop("more than one root value");
        } else if (_hasRoot || isKey) {
            return stop("more than one root value");
        }
        if (isLeaf(*element)) {
            // A leaf holds only text, gathered in one buffer that every leaf reuses.
            _inLeaf = true;
            _leaf = *element;
            _text.clear();
            return;
        }
        _stack.push_back({*element, {}, {}, {}, false, false});
    }

    void characters(std::string_view s) {
        if (!_failure.empty()) return;
        if (_inLeaf) {
            _text.append(s);
        } else if (_stack.empty()) {
            return;  // text around the root (whitespace only; expat checks the rest)
        } else if (!isBlank(s)) {
            stop(std::string("text inside <") + nameOf(_stack.back().element) + ">");
        }
    }

    void endElement() {
        if (!_failure.empty()) return;
        if (_inLeaf) return endLeaf();
        Frame frame = std::move(_stack.back());
        _stack.pop_back();
        switch (frame.element) {
        case Element::Plist:
            if (!frame.hasValue) return stop("empty <plist>");
            return;
        case Element::Dict:
            if (frame.hasPendingKey) return stop("key \"" + frame.pendingKey + "\" without a value");
            return deliver(Value(std::move(frame.dictionary)));
        default: return deliver(Value(std::move(frame.array)));
        }
    }

    void endLeaf() {
        _inLeaf = false;
        Value value;
        switch (_leaf) {
        case Element::Key:
            _stack.back().pendingKey.assign(_text);
            _stack.back().hasPendingKey = true;
            return;
        case Element::String: value = Value(std::string(_text)); break;
        case Element::Integer: {
            auto number = parseInteger(_text);
            if (!number) return stop("bad integer \"" + _text + "\"");
            value = *number;
            break;
        }
        case Element::Real: {
            auto number = parseReal(_text);
            if (!number) return stop("bad real \"" + _text + "\"");
            value = *number;
            break;
        }
        case Element::True:
        case Element::False:
            if (!isBlank(_text)) return stop(std::string("text inside <") + nameOf(_leaf) + ">");
            value = _leaf == Element::True;
            break;
        case Element::Date: {
            auto date = parseDate(_text);
            if (!date) return stop("bad date \"" + _text + "\"");
            value = *date;
            break;
        }
        case Element::Data: {
            auto bytes = decodeBase64(_text);
            if (!bytes) return stop("bad data");
            value = std::move(*bytes);
            break;
        }
        default: PF_NOTREACHED();
        }
        deliver(std::move(value));
    }

    void deliver(Value value) {
        if (_stack.empty()) {
            _root = std::move(value);
            _hasRoot = true;
            return;
        }
        Frame& parent = _stack.back();
        switch (parent.element) {
        case Element::Plist:
            _root = std::move(value);
            _hasRoot = true;
            parent.hasValue = true;
            break;
        case Element::Dict: {
            // Writers put keys in order, so the end is usually the place; a repeated key keeps
            // its last value.
            auto& entries = parent.dictionary;
            auto at = entries.empty() || entries.rbegin()->first < parent.pendingKey
                          ? entries.end()
                          : entries.lower_bound(parent.pendingKey);
            if (at != entries.end() && at->first == parent.pendingKey) at->second = std::move(value);
            else entries.emplace_hint(at, std::move(parent.pendingKey), std::move(value));
            parent.hasPendingKey = false;
            parent.pendingKey.clear();
            break;
        }
        case Element::Array: parent.array.push_back(std::move(value)); break;
        default: PF_NOTREACHED();
        }
    }

    XML_Parser _parser;
    std::vector<Frame> _stack;  // the open containers
    bool _inLeaf = false;       // a leaf element is open inside the innermost container
    Element _leaf = Element::String;
    std::string _text;          // the open leaf's text
    Value _root;
    bool _hasRoot = false;
    std::string _failure;
};

}  // namespace

Value XMLPropertyListReader::read(std::string_view data, Ref<Error>* error) {
    XMLReader reader;
    return reader.read(data, error);
}

}  // namespace pf
