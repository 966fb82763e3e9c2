#include "platform/foundation/PropertyList.h"

#include "platform/base/Error.h"
#include "platform/base/OutputBound.h"
#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/XMLPropertyListReader.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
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
    // Counted before any node is made: the encoder's own nodes would expand shared storage.
    if (exceedsWrittenBound(value, format == PropertyListFormat::XML ? 24 : 12)) {
        invalid(error, kOutputTooLargeReason);
        return std::nullopt;
    }
    Node node = nodeFromValue(value, format, 0, error);
    if (!node) return std::nullopt;
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == PropertyListFormat::Binary) {
        plist_to_bin(node.get(), &bytes, &length);
    } else {
        plist_to_xml(node.get(), &bytes, &length);
    }
    if (!bytes) {
        invalid(error, "the encoder failed");
        return std::nullopt;
    }
    Bytes out;
    out.reserve(length);
    for (uint32_t i = 0; i < length; ++i) {
        // The encoder writes a carriage return inside a string as it is, and every XML reader
        // turns that into a line feed; as a character reference it survives. The encoder's own
        // line ends are line feeds, so every CR here belongs to a string.
        if (format == PropertyListFormat::XML && bytes[i] == '\r') {
            for (char c : std::string_view("&#13;")) out.push_back(uint8_t(c));
        } else {
            out.push_back(uint8_t(bytes[i]));
        }
    }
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
