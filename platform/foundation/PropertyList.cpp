#include "platform/foundation/PropertyList.h"

#include "platform/base/Error.h"
#include "platform/base/OutputBound.h"
#include "platform/base/Strings.h"
#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/XMLPropertyListReader.h"

#include <plist/plist.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace pf {

namespace {

// Deeper documents are refused rather than walked: no real property list needs this many levels,
// and recursion on hostile input must stay bounded.
constexpr int kMaximumDepth = 512;

void corrupt(Ref<Error>* error, const std::string& reason) {
    setError(error, Error::withDescription(PFFoundationErrorDomain, kPFPropertyListReadCorruptError,
                                           "The property list could not be read: " + reason));
}

bool invalid(Ref<Error>* error, const std::string& reason) {
    setError(error, Error::withDescription(PFFoundationErrorDomain, kPFPropertyListWriteInvalidError,
                                           "The property list could not be written: " + reason));
    return false;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// ---- Value -> libplist nodes, for writing.

struct NodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// Whether the text is well-formed UTF-8 and, for XML, made only of characters XML 1.0 allows.
// Anything else would be written but make the whole file unreadable (or, for the binary encoder,
// be converted from bytes it does not check).
bool isWritableText(std::string_view text, PropertyListFormat format) {
    size_t i = 0;
    while (i < text.size()) {
        uint8_t c = uint8_t(text[i]);
        uint32_t code;
        size_t length;
        if (c < 0x80) {
            code = c;
            length = 1;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            length = 2;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            length = 3;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            length = 4;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            uint8_t next = uint8_t(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF) return false;  // overlong or too large
        if (code >= 0xD800 && code <= 0xDFFF) return false;
        if (format == PropertyListFormat::XML) {
            if (code < 0x20 && code != '\t' && code != '\n' && code != '\r') return false;
            if (code == 0xFFFE || code == 0xFFFF) return false;
        }
        i += length;
    }
    return true;
}

Node nodeFromValue(const Value& value, PropertyListFormat format, int depth, Ref<Error>* error) {
    if (depth > kMaximumDepth) {
        invalid(error, "nested too deeply");
        return nullptr;
    }
    switch (value.type()) {
    case Value::Type::Bool:
        return Node(plist_new_bool(value.boolValue()));
    case Value::Type::Integer:
        return Node(plist_new_uint(uint64_t(value.intValue())));
    case Value::Type::Real:
        return Node(plist_new_real(value.doubleValue()));
    case Value::Type::String:
        // The library measures strings with strlen; an embedded NUL would be cut off silently.
        if (value.stringValue().find('\0') != std::string::npos) {
            invalid(error, "string with a NUL character");
            return nullptr;
        }
        if (!isWritableText(value.stringValue(), format)) {
            invalid(error, "a string that is not valid text");
            return nullptr;
        }
        return Node(plist_new_string(value.stringValue().c_str()));
    case Value::Type::Data: {
        const Bytes& bytes = value.dataValue();
        return Node(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case Value::Type::Date: {
        double seconds = value.dateValue().timeIntervalSinceReferenceDate();
        double whole = std::floor(seconds);
        if (!std::isfinite(seconds) || whole < double(std::numeric_limits<int32_t>::min()) ||
            whole > double(std::numeric_limits<int32_t>::max())) {
            invalid(error, "date out of range");
            return nullptr;
        }
        int32_t usec = int32_t(std::lround((seconds - whole) * 1e6));
        int32_t sec = int32_t(whole);
        if (usec >= 1000000 && sec < std::numeric_limits<int32_t>::max()) {
            usec -= 1000000;
            ++sec;
        }
        return Node(plist_new_date(sec, usec));
    }
    case Value::Type::Array: {
        Node array(plist_new_array());
        for (const Value& item : value.arrayValue()) {
            Node child = nodeFromValue(item, format, depth + 1, error);
            if (!child) return nullptr;
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    case Value::Type::Dictionary: {
        Node dict(plist_new_dict());
        for (const auto& [key, item] : value.dictionaryValue()) {
            if (key.find('\0') != std::string::npos ||
                !isWritableText(key, format)) {
                invalid(error, "a key that is not valid text");
                return nullptr;
            }
            Node child = nodeFromValue(item, format, depth + 1, error);
            if (!child) return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), child.release());
        }
        return dict;
    }
    case Value::Type::Null:
        invalid(error, "null has no property-list form");
        return nullptr;
    case Value::Type::Object:
        invalid(error, "an object has no property-list form");
        return nullptr;
    }
    return nullptr;
}


// ---- Value -> XML text, written straight into one buffer.

class XMLWriter {
public:
    explicit XMLWriter(Ref<Error>* error) : _error(error) {
        _out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    }

    bool write(const Value& value, int depth) {
        if (depth > kMaximumDepth) return invalid(_error, "nested too deeply");
        if (_out.size() > kMaximumWrittenBytes) return invalid(_error, kOutputTooLargeReason);
        indent(depth);
        switch (value.type()) {
        case Value::Type::Bool: _out += value.boolValue() ? "<true/>\n" : "<false/>\n"; return true;
        case Value::Type::Integer: {
            char buffer[24];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, value.intValue());
            element("integer", std::string_view(buffer, size_t(result.ptr - buffer)));
            return true;
        }
        case Value::Type::Real: return writeReal(value.doubleValue());
        case Value::Type::String:
            if (!writeText("string", value.stringValue()))
                return invalid(_error, "a string that is not valid text");
            return true;
        case Value::Type::Data: {
            const Bytes& bytes = value.dataValue();
            element("data", base64Encode(bytes.data(), bytes.size()));
            return true;
        }
        case Value::Type::Date: return writeDate(value.dateValue());
        case Value::Type::Array:
        case Value::Type::Dictionary: return writeContainer(value, depth);
        case Value::Type::Null: return invalid(_error, "null has no property-list form");
        case Value::Type::Object: return invalid(_error, "an object has no property-list form");
        }
        return false;
    }

    std::string& finish() {
        _out += "</plist>\n";
        return _out;
    }

private:
    void indent(int depth) { _out.append(size_t(depth), '\t'); }

    void element(std::string_view name, std::string_view text) {
        _out += '<';
        _out += name;
        _out += '>';
        _out += text;
        _out += "</";
        _out += name;
        _out += ">\n";
    }

    // Escapes what XML needs; a carriage return as a reference, since every reader turns a
    // literal one into a line feed. False for text no XML reader could read back.
    bool writeText(std::string_view name, std::string_view text) {
        bool ascii = true;
        for (char c : text) {
            uint8_t byte = uint8_t(c);
            if (byte >= 0x80) ascii = false;
            else if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
        }
        if (!ascii && !isWritableText(text, PropertyListFormat::XML)) return false;
        _out += '<';
        _out += name;
        _out += '>';
        size_t run = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char* entity = nullptr;
            switch (text[i]) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '\r': entity = "&#13;"; break;
            default: continue;
            }
            _out.append(text.substr(run, i - run));
            _out += entity;
            run = i + 1;
        }
        _out.append(text.substr(run));
        _out += "</";
        _out += name;
        _out += ">\n";
        return true;
    }

    bool writeReal(double number) {
        if (std::isnan(number)) {
            element("real", "nan");
        } else if (std::isinf(number)) {
            element("real", number > 0 ? "+infinity" : "-infinity");
        } else {
            char buffer[64];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
            element("real", std::string_view(buffer, size_t(result.ptr - buffer)));
        }
        return true;
    }

    // Whole seconds, within the range the binary form and older readers keep.
    bool writeDate(Date date) {
        double seconds = std::floor(date.timeIntervalSinceReferenceDate());
        if (!std::isfinite(seconds) || seconds < double(std::numeric_limits<int32_t>::min()) ||
            seconds > double(std::numeric_limits<int32_t>::max()))
            return invalid(_error, "date out of range");
        element("date", Date(seconds).iso8601String());
        return true;
    }

    bool writeContainer(const Value& value, int depth) {
        switch (_spellings.appendEarlierSpelling(value, size_t(depth), _out)) {
        case SharedStorageSpellings::Result::Copied: return true;
        case SharedStorageSpellings::Result::TooLarge: return invalid(_error, kOutputTooLargeReason);
        case SharedStorageSpellings::Result::NotSeen: break;
        }
        size_t start = _out.size();
        bool ok = value.isArray() ? writeArray(value.arrayValue(), depth)
                                  : writeDictionary(value.dictionaryValue(), depth);
        if (ok) _spellings.remember(value, size_t(depth), start, _out.size());
        return ok;
    }

    bool writeArray(const Value::Array& items, int depth) {
        if (items.empty()) {
            _out += "<array/>\n";
            return true;
        }
        _out += "<array>\n";
        for (const Value& item : items)
            if (!write(item, depth + 1)) return false;
        indent(depth);
        _out += "</array>\n";
        return true;
    }

    bool writeDictionary(const Value::Dictionary& entries, int depth) {
        if (entries.empty()) {
            _out += "<dict/>\n";
            return true;
        }
        _out += "<dict>\n";
        for (const auto& [key, item] : entries) {
            indent(depth + 1);
            if (!writeText("key", key)) return invalid(_error, "a key that is not valid text");
            if (!write(item, depth + 1)) return false;
        }
        indent(depth);
        _out += "</dict>\n";
        return true;
    }

    Ref<Error>* _error;
    std::string _out;
    SharedStorageSpellings _spellings;
};

constexpr std::string_view kBinaryMagic = "bplist00";

}  // namespace

Value propertyListWithData(std::string_view data, Ref<Error>* error, PropertyListFormat* format) {
    if (data.substr(0, kBinaryMagic.size()) == kBinaryMagic) {
        if (format) *format = PropertyListFormat::Binary;
        // Our own reader: the library asserts on some damaged input, and a file must never be
        // able to stop the box.
        return BinaryPropertyListReader(data).read(error);
    }
    std::string_view start = data;
    if (start.substr(0, 3) == "\xEF\xBB\xBF") start.remove_prefix(3);
    while (!start.empty() && isSpace(start.front())) start.remove_prefix(1);
    if (start.empty() || start.front() != '<') {
        corrupt(error, "not a property list");
        return {};
    }
    if (format) *format = PropertyListFormat::XML;
    return XMLPropertyListReader().read(data, error);
}

Value propertyListWithData(const Bytes& data, Ref<Error>* error, PropertyListFormat* format) {
    return propertyListWithData(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), error, format);
}

std::optional<Bytes> dataWithPropertyList(const Value& value, PropertyListFormat format,
                                          Ref<Error>* error) {
    if (format == PropertyListFormat::XML) {
        XMLWriter writer(error);
        if (!writer.write(value, 0)) return std::nullopt;
        const std::string& text = writer.finish();
        if (text.size() > kMaximumWrittenBytes) {
            invalid(error, kOutputTooLargeReason);
            return std::nullopt;
        }
        return Bytes(text.begin(), text.end());
    }
    // Counted before any node is made: the encoder's own nodes would expand shared storage.
    if (exceedsWrittenBound(value, 12)) {
        invalid(error, kOutputTooLargeReason);
        return std::nullopt;
    }
    Node node = nodeFromValue(value, format, 0, error);
    if (!node) return std::nullopt;
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node.get(), &bytes, &length);
    if (!bytes) {
        invalid(error, "the encoder failed");
        return std::nullopt;
    }
    Bytes out(reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + length);
    free(bytes);
    return out;
}

Value propertyListWithContentsOfFile(const std::string& path, Ref<Error>* error,
                                     PropertyListFormat* format) {
    auto contents = readTextFile(path, error);
    if (!contents) return {};
    Ref<Error> parseError;
    Value value = propertyListWithData(*contents, &parseError, format);
    if (parseError) {
        Value userInfo = parseError->userInfo();
        userInfo.setObjectForKey(path, PFFilePathErrorKey);
        setError(error, Error::errorWithDomainCodeUserInfo(parseError->domain(), parseError->code(),
                                                           userInfo));
    }
    return value;
}

bool writePropertyListToFile(const Value& value, const std::string& path,
                             PropertyListFormat format, Ref<Error>* error, unsigned mode) {
    auto data = dataWithPropertyList(value, format, error);
    if (!data) return false;
    return writeFileAtomically(path, *data, error, mode_t(mode));
}

}  // namespace pf
