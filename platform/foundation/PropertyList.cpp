/*
 * Reads property lists by looking at their first bytes and passing them to the binary or XML
 * reader, and writes them with two encoders of its own. The XML writer appends text while it walks
 * the value. The binary writer first numbers every object and only then emits bytes, since the
 * width of its references depends on the count. Both limit nesting depth and output size, and
 * report failure through the error argument with an empty result. The file functions at the end
 * wrap these conversions.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/base/Error.h"
#include "platform/base/OutputBound.h"
#include "platform/base/Strings.h"
#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/XMLPropertyListReader.h"


#include <charconv>
#include <algorithm>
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

// Always false, so that a writer can record the reason and fail in one return statement.
bool invalid(Ref<Error>* error, const std::string& reason) {
    setError(error, Error::withDescription(PFFoundationErrorDomain, kPFPropertyListWriteInvalidError,
                                           "The property list could not be written: " + reason));
    return false;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the text is well-formed UTF-8 and, for XML, made only of characters XML 1.0 allows.
// Anything else would be written but make the whole file unreadable (or, for the binary encoder,
// be converted from bytes it does not check).
bool isWritableText(std::string_view text, PropertyListFormat format) {
    size_t i = 0;
    while (i < text.size()) {
        // Decodes one character per pass. For E2 82 AC the lead byte gives code 2 and length 3,
        // the next byte makes it 0x82, and the last makes it 0x20AC, the euro sign.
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
        // A sequence cut off by the end of the text is refused before its missing bytes would be
        // read.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            uint8_t next = uint8_t(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by sequence length: the smallest code that needs that many bytes. C0 80 decodes
        // to 0 in two bytes, below 0x80, and is refused.
        const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF) return false;  // overlong or too large
        // Surrogates are halves of UTF-16 pairs and have no place in UTF-8; ED A0 80, which
        // decodes to 0xD800, fails here.
        if (code >= 0xD800 && code <= 0xDFFF) return false;
        // Control characters such as 0x01 are thus refused for XML but pass for the binary format.
        if (format == PropertyListFormat::XML) {
            if (code < 0x20 && code != '\t' && code != '\n' && code != '\r') return false;
            if (code == 0xFFFE || code == 0xFFFF) return false;
        }
        i += length;
    }
    return true;
}

// Dates as older readers keep them, in 32-bit seconds.
bool isWritableDate(Date date) {
    // Rounds down first, so 2147483647.9 still passes as 2147483647, while 2147483648 fails. NaN
    // and the infinities are refused as not finite.
    double seconds = std::floor(date.timeIntervalSinceReferenceDate());
    return std::isfinite(seconds) && seconds >= double(std::numeric_limits<int32_t>::min()) &&
           seconds <= double(std::numeric_limits<int32_t>::max());
}

// ---- Value -> XML text, written straight into one buffer.

class XMLWriter {
public:
    explicit XMLWriter(Ref<Error>* error) : _error(error) {
        _out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    }

    // Writes one value on a line of its own, indented by its depth, and calls itself through
    // writeContainer() for nested ones. The top value has depth 0, so depth 512 is still written
    // and 513 is refused. After a false return the buffer holds a partial document and must not be
    // used.
    bool write(const Value& value, int depth) {
        if (depth > kMaximumDepth) return invalid(_error, "nested too deeply");
        // Looked at before each value only, so the last one may still pass the bound;
        // dataWithPropertyList() measures the finished text again.
        if (_out.size() > kMaximumWrittenBytes) return invalid(_error, kOutputTooLargeReason);
        indent(depth);
        switch (value.type()) {
        case Value::Type::Bool: _out += value.boolValue() ? "<true/>\n" : "<false/>\n"; return true;
        case Value::Type::Integer: {
            // The longest 64-bit integer takes 20 characters with its sign. to_chars adds no NUL,
            // so the length comes from the end pointer.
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

    // Call once, after write() has succeeded: each call appends the closing tag again. The
    // reference is good only as long as the writer lives.
    std::string& finish() {
        _out += "</plist>\n";
        return _out;
    }

private:
    void indent(int depth) { _out.append(size_t(depth), '\t'); }

    // Puts the text in unescaped, so it is only for content that cannot hold markup, as the
    // numbers, dates and base64 passed here. Strings and keys go through writeText().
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
        // One cheap pass settles plain ASCII text; the full decoding check is run only when a byte
        // of 0x80 or more turns up.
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
        // Start of the stretch not yet copied. For a<b&c, the character at 1 flushes "a" and sets
        // run to 2, the one at 3 flushes "b" and sets it to 4, and the tail "c" is appended after
        // the loop.
        size_t run = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char* entity = nullptr;
            switch (text[i]) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '\r': entity = "&#13;"; break;
            // Continues the for loop, not the switch, so an ordinary character just lengthens the
            // stretch.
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
            // Without a precision, to_chars gives the shortest text that reads back as the same
            // double: 0.1 becomes 0.1, not a long expansion.
            auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
            element("real", std::string_view(buffer, size_t(result.ptr - buffer)));
        }
        return true;
    }

    // Whole seconds: the text form has always kept no fraction.
    bool writeDate(Date date) {
        if (!isWritableDate(date)) return invalid(_error, "date out of range");
        // Floors rather than truncates, so times before the reference date also move to the
        // earlier second: -0.5 becomes -1.
        element("date", Date(std::floor(date.timeIntervalSinceReferenceDate())).iso8601String());
        return true;
    }

    bool writeContainer(const Value& value, int depth) {
        // Asks first whether this container's text was written before. Copied means the text is
        // already in the buffer, so the children are not walked again. The depth is passed because
        // the indentation inside the text depends on it.
        switch (_spellings.appendEarlierSpelling(value, size_t(depth), _out)) {
        case SharedStorageSpellings::Result::Copied: return true;
        case SharedStorageSpellings::Result::TooLarge: return invalid(_error, kOutputTooLargeReason);
        case SharedStorageSpellings::Result::NotSeen: break;
        }
        // The range begins at the opening tag, after the tabs that write() has put in. It is kept
        // as offsets, which stay valid when the growing buffer moves.
        size_t start = _out.size();
        bool ok = value.isArray() ? writeArray(value.arrayValue(), depth)
                                  : writeDictionary(value.dictionaryValue(), depth);
        // Remembered only when complete; a container that failed halfway has no usable text.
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
            // The key's line is indented here because writeText() does not do it, while write()
            // indents the item itself. One entry at depth 0 gives a key line and a value line,
            // each with one tab.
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

// UTF-16 code units of text that isWritableText has accepted (well-formed UTF-8).
std::u16string utf16FromUTF8(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint8_t c = uint8_t(text[i]);
        // The lead byte alone gives the length and no bounds are tested, which holds only for text
        // already checked. Unchecked text could make the loop below read past the end.
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t code = length == 1 ? c : length == 2 ? (c & 0x1Fu) : length == 3 ? (c & 0x0Fu) : (c & 0x07u);
        for (size_t k = 1; k < length; ++k) code = (code << 6) | (uint8_t(text[i + k]) & 0x3Fu);
        i += length;
        if (code >= 0x10000) {
            // Splits a code above 0xFFFF into a surrogate pair. 0x1F600 less 0x10000 is 0xF600;
            // its upper bits, 0x3D, give 0xD83D and its low ten bits, 0x200, give 0xDE00.
            code -= 0x10000;
            units.push_back(char16_t(0xD800 + (code >> 10)));
            units.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(char16_t(code));
        }
    }
    return units;
}

// ---- Value -> binary property list, written straight into one buffer.

class BinaryWriter {
public:
    explicit BinaryWriter(Ref<Error>* error) : _error(error) {}

    // Lays out the header, the objects, the table of their offsets and a trailer. For the single
    // value true, the object is one byte at offset 8, the table is one byte at offset 9 and the
    // 32-byte trailer brings the file to 42 bytes. The buffer is moved out at the end, so a writer
    // serves for one call.
    std::optional<Bytes> write(const Value& value) {
        if (!add(value, 0)) return std::nullopt;
        const size_t count = _objects.size();
        // Must be settled before the first container is written, since its child numbers take this
        // width. Numbers run up to count - 1, so 255 objects use one byte each and 256 already use
        // two.
        _refSize = count < 0x100 ? 1 : count < 0x10000 ? 2 : 4;
        _out.assign(kBinaryHeader.begin(), kBinaryHeader.end());
        std::vector<uint64_t> offsets;
        offsets.reserve(count);
        for (const Object& object : _objects) {
            offsets.push_back(_out.size());
            writeObject(object);
        }
        const uint64_t tableOffset = _out.size();
        // The table lies behind every object, so a width that holds its own offset holds all the
        // object offsets too.
        const int offsetSize = tableOffset < 0x100 ? 1 : tableOffset < 0x10000 ? 2 : tableOffset < 0x100000000ull ? 4 : 8;
        for (uint64_t offset : offsets) appendBigEndian(offset, offsetSize);
        // The trailer is 32 bytes: six zeros, the two widths, then three eight-byte numbers.
        // Readers find it by counting back from the end of the file, so nothing may follow it.
        _out.insert(_out.end(), 6, 0);
        _out.push_back(uint8_t(offsetSize));
        _out.push_back(uint8_t(_refSize));
        appendBigEndian(count, 8);
        appendBigEndian(0, 8);  // the top object is the first
        appendBigEndian(tableOffset, 8);
        return std::move(_out);
    }

private:
    static constexpr std::string_view kBinaryHeader = "bplist00";

    // One object of the file: a value, or a dictionary key; containers list their children's
    // object numbers (keys first, then values, for a dictionary).
    struct Object {
        // Exactly one of value and key is set. Both point into the value given to write(), which
        // must stay alive and unchanged until write() returns.
        const Value* value;
        const std::string* key;
        std::vector<uint32_t> children;
    };

    // Appends the value and everything under it to _objects, parent before children, and checks on
    // the way that each can be written. An object's position in the vector is its number in the
    // file. Equal values are not merged: each use becomes an object of its own.
    bool add(const Value& value, int depth) {
        if (depth > kMaximumDepth) return invalid(_error, "nested too deeply");
        // Kept as an index, because adding children grows the vector and would leave a reference
        // to this entry dangling.
        const size_t index = _objects.size();
        _objects.push_back({&value, nullptr, {}});
        _estimate += 10;
        switch (value.type()) {
        case Value::Type::Null: return invalid(_error, "null has no property-list form");
        case Value::Type::Object: return invalid(_error, "an object has no property-list form");
        case Value::Type::String:
            // Doubled to cover the UTF-16 form: n bytes of UTF-8 make at most n units of two bytes
            // each.
            _estimate += value.stringValue().size() * 2;
            if (!isWritableKey(value.stringValue())) return invalid(_error, "a string that is not valid text");
            break;
        case Value::Type::Data: _estimate += value.dataValue().size(); break;
        case Value::Type::Date:
            if (!isWritableDate(value.dateValue())) return invalid(_error, "date out of range");
            break;
        case Value::Type::Array: {
            std::vector<uint32_t> children;
            children.reserve(value.arrayValue().size());
            for (const Value& item : value.arrayValue()) {
                // Taken before the call, as the child's own entry goes into the next free slot.
                // For a list holding "x" and a list of "y", the outer list is 0 with children 1
                // and 2, and "y" is 3.
                children.push_back(uint32_t(_objects.size()));
                if (!add(item, depth + 1)) return false;
            }
            _objects[index].children = std::move(children);
            break;
        }
        case Value::Type::Dictionary: {
            const Value::Dictionary& entries = value.dictionaryValue();
            std::vector<uint32_t> children(entries.size() * 2);
            size_t i = 0;
            // Keys are all numbered before the first value, because a value may bring in more
            // objects. With a = 1 and b = a list of 2 as object 0, the keys are 1 and 2, the
            // values 3 and 4, and the nested 2 is object 5. Both loops walk the same unchanged
            // dictionary, so key and value positions match.
            for (const auto& [key, item] : entries) {
                if (!isWritableKey(key)) return invalid(_error, "a key that is not valid text");
                children[i++] = uint32_t(_objects.size());
                _objects.push_back({nullptr, &key, {}});
                _estimate += 10 + key.size() * 2;
            }
            i = entries.size();
            for (const auto& [key, item] : entries) {
                children[i++] = uint32_t(_objects.size());
                if (!add(item, depth + 1)) return false;
            }
            _objects[index].children = std::move(children);
            break;
        }
        default: break;
        }
        // Shared storage would be spelled out once per use: stop before the machine fills up.
        if (_estimate > kMaximumWrittenBytes) return invalid(_error, kOutputTooLargeReason);
        return true;
    }

    // Other readers measure strings up to a NUL: what they could not read back the same is not
    // written.
    static bool isWritableKey(const std::string& text) {
        return text.find('\0') == std::string::npos && isWritableText(text, PropertyListFormat::Binary);
    }

    void appendBigEndian(uint64_t number, int size) {
        // Bytes above the given size are dropped without notice, so the caller must pick one that
        // holds the number. 0x1234 in two bytes gives 12 34.
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) _out.push_back(uint8_t(number >> shift));
    }

    // Takes the shortest form that holds the number: 200 becomes 10 C8 and 300 becomes 11 01 2C.
    // Negative numbers always take eight bytes, as the format reads the shorter forms as unsigned.
    void appendInteger(int64_t number) {
        if (number >= 0 && number < 0x100) {
            _out.push_back(0x10);
            appendBigEndian(uint64_t(number), 1);
        } else if (number >= 0 && number < 0x10000) {
            _out.push_back(0x11);
            appendBigEndian(uint64_t(number), 2);
        } else if (number >= 0 && number < 0x100000000ll) {
            _out.push_back(0x12);
            appendBigEndian(uint64_t(number), 4);
        } else {
            _out.push_back(0x13);
            appendBigEndian(uint64_t(number), 8);
        }
    }

    // A marker with its count in the low nibble, or 0xF and the count as an integer object.
    void appendMarker(uint8_t marker, size_t count) {
        // With marker 0x50, a count of 14 gives the one byte 5E, while 15 gives 5F 10 0F. The
        // nibble value 0xF is reserved for the long form, so 15 itself cannot be stored short.
        if (count < 15) {
            _out.push_back(uint8_t(marker | count));
            return;
        }
        _out.push_back(uint8_t(marker | 0xF));
        appendInteger(int64_t(count));
    }

    void appendDouble(uint8_t marker, double number) {
        uint64_t bits;
        // Copies the bit pattern, since converting the double to an integer would change its
        // value.
        std::memcpy(&bits, &number, sizeof bits);
        _out.push_back(marker);
        appendBigEndian(bits, 8);
    }

    void appendString(const std::string& text) {
        bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
        if (ascii) {
            appendMarker(0x50, text.size());
            _out.insert(_out.end(), text.begin(), text.end());
            return;
        }
        std::u16string units = utf16FromUTF8(text);
        // Counts UTF-16 units, not bytes: a lone U+00E9, two bytes in UTF-8, becomes 61 00 E9.
        appendMarker(0x60, units.size());
        for (char16_t unit : units) appendBigEndian(unit, 2);
    }

    void writeObject(const Object& object) {
        if (object.key) return appendString(*object.key);
        const Value& value = *object.value;
        switch (value.type()) {
        case Value::Type::Bool: _out.push_back(value.boolValue() ? 0x09 : 0x08); return;
        case Value::Type::Integer: appendInteger(value.intValue()); return;
        case Value::Type::Real: appendDouble(0x23, value.doubleValue()); return;
        // Keeps the fraction of a second, unlike the XML form.
        case Value::Type::Date: appendDouble(0x33, value.dateValue().timeIntervalSinceReferenceDate()); return;
        case Value::Type::String: appendString(value.stringValue()); return;
        case Value::Type::Data: {
            const Bytes& bytes = value.dataValue();
            appendMarker(0x40, bytes.size());
            _out.insert(_out.end(), bytes.begin(), bytes.end());
            return;
        }
        case Value::Type::Array:
        case Value::Type::Dictionary:
            // A dictionary's children hold keys and values, but its count is the number of pairs,
            // hence the half.
            appendMarker(value.isArray() ? 0xA0 : 0xD0,
                         value.isArray() ? object.children.size() : object.children.size() / 2);
            for (uint32_t child : object.children) appendBigEndian(child, _refSize);
            return;
        default: return;  // refused while adding
        }
    }

    Ref<Error>* _error;
    std::vector<Object> _objects;
    size_t _estimate = 0;
    // Bytes per object number in a container, set by write() once all objects are counted.
    int _refSize = 1;
    Bytes _out;
};

constexpr std::string_view kBinaryMagic = "bplist00";

}  // namespace

// Tells the format from the start of the data. The format argument is set before parsing, so it is
// filled in even when the reader then fails, and left alone when the data is neither kind.
Value propertyListWithData(std::string_view data, Ref<Error>* error, PropertyListFormat* format) {
    if (data.substr(0, kBinaryMagic.size()) == kBinaryMagic) {
        if (format) *format = PropertyListFormat::Binary;
        // Our own reader: the library asserts on some damaged input, and a file must never be
        // able to stop the box.
        return BinaryPropertyListReader(data).read(error);
    }
    // Only a view to peek past a byte order mark and blanks; the XML reader still gets the data
    // from its first byte.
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
    return BinaryWriter(error).write(value);
}

Value propertyListWithContentsOfFile(const std::string& path, Ref<Error>* error,
                                     PropertyListFormat* format) {
    auto contents = readTextFile(path, error);
    if (!contents) return {};
    // Caught in a local so that the file's path can be added before the caller sees the error. A
    // failure to read the file itself is passed on as readTextFile() reports it.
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
    // The whole value is encoded before the file is touched, so one that cannot be written leaves
    // an existing file as it was.
    auto data = dataWithPropertyList(value, format, error);
    if (!data) return false;
    return writeFileAtomically(path, *data, error, mode_t(mode));
}

}  // namespace pf
