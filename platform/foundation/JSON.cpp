#include "platform/foundation/JSON.h"

#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/base/OutputBound.h"
#include "platform/foundation/PropertyList.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <variant>

namespace pf {

namespace {

using json = nlohmann::json;

// Hostile input must not build nesting that later recursive walks cannot survive.
constexpr size_t kMaximumDepth = 512;

void corrupt(Ref<Error>* error, const std::string& reason) {
    setError(error, Error::withDescription(PFFoundationErrorDomain, kPFPropertyListReadCorruptError,
                                           "The JSON text could not be read: " + reason));
}

void invalid(Ref<Error>* error, const std::string& reason) {
    setError(error, Error::withDescription(PFFoundationErrorDomain, kPFPropertyListWriteInvalidError,
                                           "The JSON text could not be written: " + reason));
}

// Builds values straight from the parser's events, so no intermediate document is made.
class ValueBuilder {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    bool null() { return add(Value()); }
    bool boolean(bool value) { return add(Value(value)); }
    bool number_integer(number_integer_t value) { return add(Value(int64_t(value))); }
    bool number_unsigned(number_unsigned_t value) {
        // Beyond the integer range the magnitude is kept as a real.
        if (value <= uint64_t(std::numeric_limits<int64_t>::max())) return add(Value(int64_t(value)));
        return add(Value(double(value)));
    }
    bool number_float(number_float_t value, const string_t&) { return add(Value(double(value))); }
    bool string(string_t& value) { return add(Value(std::move(value))); }
    bool binary(binary_t&) { return fail("unsupported value"); }

    bool start_object(size_t) { return open(Value::Dictionary()); }
    bool key(string_t& key) {
        _frames.back().key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(size_t) { return open(Value::Array()); }
    bool end_array() { return close(); }

    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) {
        return fail("malformed JSON");
    }

    Value& result() { return _result; }
    const std::string& failure() const { return _failure; }

private:
    struct Frame {
        std::variant<Value::Array, Value::Dictionary> container;
        std::string key;
    };

    bool fail(std::string reason) {
        if (_failure.empty()) _failure = std::move(reason);
        return false;
    }

    bool add(Value value) {
        if (_frames.empty()) {
            _result = std::move(value);
            return true;
        }
        Frame& frame = _frames.back();
        if (auto* array = std::get_if<Value::Array>(&frame.container)) {
            array->push_back(std::move(value));
        } else {
            // A repeated key keeps its last value.
            std::get<Value::Dictionary>(frame.container).insert_or_assign(std::move(frame.key),
                                                                          std::move(value));
        }
        return true;
    }

    bool open(std::variant<Value::Array, Value::Dictionary> container) {
        if (_frames.size() >= kMaximumDepth) return fail("nested too deeply");
        _frames.push_back(Frame{std::move(container), {}});
        return true;
    }

    bool close() {
        Frame frame = std::move(_frames.back());
        _frames.pop_back();
        if (auto* array = std::get_if<Value::Array>(&frame.container)) return add(Value(std::move(*array)));
        return add(Value(std::move(std::get<Value::Dictionary>(frame.container))));
    }

    std::vector<Frame> _frames;
    Value _result;
    std::string _failure;
};

// Writes straight into one buffer that grows by doubling; every piece of text is copied into
// room made beforehand, with no string built per value. Keys come out sorted because
// dictionaries are ordered.
class Writer {
public:
    Writer(bool pretty, Ref<Error>* error) : _pretty(pretty), _error(error) {}

    bool write(const Value& value, size_t depth) {
        if (depth > kMaximumDepth) return refuse("nested too deeply");
        if (_used > kMaximumWrittenBytes) return refuse(kOutputTooLargeReason);
        switch (value.type()) {
        case Value::Type::Null: put("null", 4); return true;
        case Value::Type::Bool:
            if (value.boolValue()) put("true", 4);
            else put("false", 5);
            return true;
        case Value::Type::Integer: return writeInteger(value.intValue());
        case Value::Type::Real: return writeReal(value.doubleValue());
        case Value::Type::String: return writeString(value.stringValue());
        case Value::Type::Array:
        case Value::Type::Dictionary: return writeContainer(value, depth);
        case Value::Type::Data:
        case Value::Type::Date:
        case Value::Type::Object:
            return refuse(std::string("a value of type ") + value.typeName() + " has no JSON form");
        }
        return false;
    }

    std::string& text() {
        _out.resize(_used);
        return _out;
    }
    size_t size() const { return _used; }

private:
    bool refuse(const std::string& reason) {
        invalid(_error, reason);
        return false;
    }

    // Room for `n` more bytes at the end of what is written.
    char* room(size_t n) {
        if (_out.size() - _used < n) _out.resize(std::max(_out.size() * 2, _used + n + 4096));
        return _out.data() + _used;
    }
    void put(char c) {
        *room(1) = c;
        ++_used;
    }
    void put(const char* text, size_t n) {
        std::memcpy(room(n), text, n);
        _used += n;
    }

    bool writeInteger(int64_t number) {
        char* at = room(24);
        _used = size_t(std::to_chars(at, at + 24, number).ptr - _out.data());
        return true;
    }

    bool writeReal(double number) {
        if (!std::isfinite(number)) return refuse("a real that is not finite");
        // The shortest text that reads back as the same double, with ".0" when it would
        // otherwise read back as an integer.
        char* at = room(64);
        _used = size_t(nlohmann::detail::to_chars(at, at + 64, number) - _out.data());
        return true;
    }

    // Bytes a JSON string cannot hold as they are: controls, the quote and the backslash.
    static constexpr bool escaped(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

    bool writeString(const std::string& text) {
        static constexpr char kHex[] = "0123456789abcdef";
        const char* from = text.data();
        const char* const end = from + text.size();
        // Room for the string unescaped and its quotes; an escape makes room for the longest
        // one and the rest of the string again.
        char* out = room(text.size() + 2);
        *out++ = '"';
        unsigned char seen = 0;  // every byte or-ed together: its high bit says "not ASCII"
        for (;;) {
            // A run that needs no escape goes over in one copy.
            const char* run = from;
            while (from < end && !escaped(static_cast<unsigned char>(*from))) seen |= static_cast<unsigned char>(*from++);
            std::memcpy(out, run, size_t(from - run));
            out += from - run;
            if (from == end) break;
            const unsigned char c = static_cast<unsigned char>(*from++);
            const size_t at = size_t(out - _out.data());
            const size_t need = at + 6 + size_t(end - from) + 1;
            if (_out.size() < need) _out.resize(std::max(_out.size() * 2, need + 4096));
            out = _out.data() + at;
            *out++ = '\\';
            switch (c) {
            case '"': *out++ = '"'; break;
            case '\\': *out++ = '\\'; break;
            case '\b': *out++ = 'b'; break;
            case '\f': *out++ = 'f'; break;
            case '\n': *out++ = 'n'; break;
            case '\r': *out++ = 'r'; break;
            case '\t': *out++ = 't'; break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = kHex[c >> 4];
                *out++ = kHex[c & 0xf];
            }
        }
        // Strict UTF-8: a string with invalid bytes is refused rather than mangled. Plain ASCII,
        // the common case, needs no second look.
        if ((seen & 0x80) && !isValidUTF8(text)) return refuse("a string that is not valid UTF-8");
        *out++ = '"';
        _used = size_t(out - _out.data());
        return true;
    }

    void newline(size_t depth) {
        if (!_pretty) return;
        char* out = room(depth * 2 + 1);
        *out = '\n';
        std::memset(out + 1, ' ', depth * 2);
        _used += depth * 2 + 1;
    }

    bool writeContainer(const Value& value, size_t depth) {
        if (const auto* earlier = _spellings.earlierSpelling(value, depth)) {
            auto [offset, length] = *earlier;
            if (_used + length > kMaximumWrittenBytes) return refuse(kOutputTooLargeReason);
            char* at = room(length);  // may move the buffer: the earlier text is found after
            std::memcpy(at, _out.data() + offset, length);
            _used += length;
            return true;
        }
        size_t start = _used;
        bool ok = value.isArray() ? writeArray(value.arrayValue(), depth)
                                  : writeDictionary(value.dictionaryValue(), depth);
        if (ok) _spellings.remember(value, depth, start, _used);
        return ok;
    }

    static void prefetchStorage(const Value& value) {
        if (value.isArray()) __builtin_prefetch(&value.arrayValue());
        else if (value.isDictionary()) __builtin_prefetch(&value.dictionaryValue());
    }
    // An entry spans two cache lines: the key and the value beside it.
    static void prefetchEntry(const void* entry) {
        __builtin_prefetch(entry);
        __builtin_prefetch(static_cast<const char*>(entry) + 64);
    }

    bool writeArray(const Value::Array& items, size_t depth) {
        if (items.empty()) {
            put("[]", 2);
            return true;
        }
        put('[');
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) put(',');
            newline(depth + 1);
            // The items' containers lie elsewhere in memory: their storage is asked for two items
            // ahead and the first entry of a dictionary one ahead, so the walk does not wait on
            // each in turn.
            if (i + 2 < items.size()) prefetchStorage(items[i + 2]);
            if (i + 1 < items.size() && items[i + 1].isDictionary() && !items[i + 1].dictionaryValue().empty())
                prefetchEntry(&*items[i + 1].dictionaryValue().begin());
            if (!write(items[i], depth + 1)) return false;
        }
        newline(depth);
        put(']');
        return true;
    }

    bool writeDictionary(const Value::Dictionary& entries, size_t depth) {
        if (entries.empty()) {
            put("{}", 2);
            return true;
        }
        put('{');
        bool first = true;
        for (auto at = entries.begin(); at != entries.end(); ++at) {
            const auto& [key, item] = *at;
            if (!first) put(',');
            first = false;
            newline(depth + 1);
            if (auto next = std::next(at); next != entries.end()) prefetchEntry(&*next);
            if (!writeString(key)) return false;
            if (_pretty) put(": ", 2);
            else put(':');
            if (!write(item, depth + 1)) return false;
        }
        newline(depth);
        put('}');
        return true;
    }

    std::string _out;  // written bytes, then spare room
    size_t _used = 0;
    bool _pretty;
    Ref<Error>* _error;
    SharedStorageSpellings _spellings;
};

}  // namespace

std::optional<Value> JSONObjectWithData(std::string_view text, Ref<Error>* error) {
    // The parser takes a NUL byte for the end of the text; JSON allows none anywhere (inside a
    // string it must be escaped), so "123" followed by NUL and garbage must not pass as 123.
    if (text.find('\0') != std::string_view::npos) {
        corrupt(error, "a NUL byte in the text");
        return std::nullopt;
    }
    try {
        ValueBuilder builder;
        if (!json::sax_parse(text.begin(), text.end(), &builder)) {
            corrupt(error, builder.failure().empty() ? "malformed JSON" : builder.failure());
            return std::nullopt;
        }
        return std::move(builder.result());
    } catch (const std::exception& exception) {
        corrupt(error, exception.what());
        return std::nullopt;
    }
}

std::optional<Value> JSONObjectWithData(const Bytes& data, Ref<Error>* error) {
    return JSONObjectWithData(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), error);
}

std::optional<std::string> JSONStringWithObject(const Value& value, JSONWriting style,
                                                Ref<Error>* error) {
    Writer writer(style == JSONWriting::Pretty, error);
    if (!writer.write(value, 0)) return std::nullopt;
    if (writer.size() > kMaximumWrittenBytes) {
        invalid(error, kOutputTooLargeReason);
        return std::nullopt;
    }
    return std::move(writer.text());
}

}  // namespace pf
