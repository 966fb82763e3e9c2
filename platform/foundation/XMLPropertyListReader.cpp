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
    enum class Kind { Plist, Dict, Array, Leaf };
    struct Frame {
        Kind kind;
        std::string element;
        Value container;
        std::string text;
        std::string pendingKey;
        bool hasPendingKey = false;
        bool hasValue = false;  // for <plist>: its one value was seen
    };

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
    static void end(void* self, const XML_Char* name) {
        static_cast<XMLReader*>(self)->endElement(name);
    }
    static void text(void* self, const XML_Char* s, int length) {
        static_cast<XMLReader*>(self)->characters(std::string_view(s, size_t(length)));
    }

    void startElement(std::string_view name) {
        if (!_failure.empty()) return;
        if (_stack.size() >= size_t(kMaximumDepth)) return stop("nested too deeply");
        if (!_stack.empty() && _stack.back().kind == Kind::Leaf)
            return stop("element <" + std::string(name) + "> inside <" + _stack.back().element + ">");
        if (name == "plist") {
            if (!_stack.empty() || _hasRoot) return stop("misplaced <plist>");
            _stack.push_back({Kind::Plist, "plist", {}, {}, {}, false, false});
            return;
        }
        const bool isKey = name == "key";
        if (!_stack.empty()) {
            Frame& parent = _stack.back();
            if (parent.kind == Kind::Dict && isKey == parent.hasPendingKey)
                return stop(isKey ? "two keys in a row" : "dictionary value without a key");
            if (parent.kind != Kind::Dict && isKey) return stop("<key> outside a dictionary");
            if (parent.kind == Kind::Plist && parent.hasValue) return stop("more than one root value");
        } else if (_hasRoot || isKey) {
            return stop("more than one root value");
        }
        if (name == "dict") {
            _stack.push_back({Kind::Dict, "dict", Value::dictionary(), {}, {}, false, false});
        } else if (name == "array") {
            _stack.push_back({Kind::Array, "array", Value::array(), {}, {}, false, false});
        } else if (isKey || name == "string" || name == "integer" || name == "real" ||
                   name == "true" || name == "false" || name == "date" || name == "data") {
            _stack.push_back({Kind::Leaf, std::string(name), {}, {}, {}, false, false});
        } else {
            stop("unknown element <" + std::string(name) + ">");
        }
    }

    void characters(std::string_view s) {
        if (!_failure.empty()) return;
        if (_stack.empty()) return;  // text around the root (whitespace only; expat checks the rest)
        Frame& frame = _stack.back();
        if (frame.kind == Kind::Leaf) {
            frame.text.append(s);
        } else if (!isBlank(s)) {
            stop("text inside <" + frame.element + ">");
        }
    }

    void endElement(std::string_view name) {
        if (!_failure.empty()) return;
        Frame frame = std::move(_stack.back());
        _stack.pop_back();
        if (frame.kind == Kind::Plist) {
            if (!frame.hasValue) return stop("empty <plist>");
            return;
        }
        if (frame.kind == Kind::Dict && frame.hasPendingKey)
            return stop("key \"" + frame.pendingKey + "\" without a value");
        if (name == "key") {
            _stack.back().pendingKey = std::move(frame.text);
            _stack.back().hasPendingKey = true;
            return;
        }
        Value value;
        if (frame.kind != Kind::Leaf) {
            value = std::move(frame.container);
        } else if (name == "string") {
            value = std::move(frame.text);
        } else if (name == "integer") {
            auto number = parseInteger(frame.text);
            if (!number) return stop("bad integer \"" + frame.text + "\"");
            value = *number;
        } else if (name == "real") {
            auto number = parseReal(frame.text);
            if (!number) return stop("bad real \"" + frame.text + "\"");
            value = *number;
        } else if (name == "true" || name == "false") {
            if (!isBlank(frame.text)) return stop("text inside <" + frame.element + ">");
            value = name == "true";
        } else if (name == "date") {
            auto date = parseDate(frame.text);
            if (!date) return stop("bad date \"" + frame.text + "\"");
            value = *date;
        } else if (name == "data") {
            auto bytes = decodeBase64(frame.text);
            if (!bytes) return stop("bad data");
            value = std::move(*bytes);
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
        switch (parent.kind) {
        case Kind::Plist:
            _root = std::move(value);
            _hasRoot = true;
            parent.hasValue = true;
            break;
        case Kind::Dict:
            parent.container.setObjectForKey(std::move(value), parent.pendingKey);
            parent.hasPendingKey = false;
            parent.pendingKey.clear();
            break;
        case Kind::Array:
            parent.container.append(std::move(value));
            break;
        case Kind::Leaf:
            PF_NOTREACHED();
        }
    }

    XML_Parser _parser;
    std::vector<Frame> _stack;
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
