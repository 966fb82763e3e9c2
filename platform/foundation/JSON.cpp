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

// Writes straight into one buffer, sized up front from a guess at the text's length and doubled
// when the guess falls short; every piece of text is copied into room made beforehand, with no
// string built per value. Keys come out sorted because dictionaries are ordered.
class Writer {
public:
    Writer(bool pretty, Ref<Error>* error) : _pretty(pretty), _error(error) {}

    // Room for the whole text before the walk, so that it is written without moving.
    void reserveFor(const Value& value) {
        size_t budget = kEstimateNodes;
        const size_t guess = estimate(value, 0, budget);
        _out.resize(std::min(guess + guess / 8 + 256, kLargestReservation));
    }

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
        // A guess far above the text would keep its spare room for as long as the text lives.
        if (_out.capacity() > 2 * _used + 4096) _out.shrink_to_fit();
        return _out;
    }
    size_t size() const { return _used; }

private:
    // The guess visits at most this many values; containers are judged by their first few items.
    static constexpr size_t kEstimateNodes = 4096;
    static constexpr size_t kEstimateSample = 8;
    // A guess misled by unlike items reserves no more than this; longer texts grow as they go.
    static constexpr size_t kLargestReservation = size_t(16) << 20;

    // The length of the value's text, judging a long container by its first items. Only sizes
    // are read, no text is looked at; shared storage is counted as often as it appears, up to the
    // visits allowed.
    size_t estimate(const Value& value, size_t depth, size_t& budget) const {
        if (budget == 0 || depth > kMaximumDepth) return 8;
        --budget;
        switch (value.type()) {
        case Value::Type::Null:
        case Value::Type::Bool: return 5;
        case Value::Type::Integer: return digits(value.intValue());
        case Value::Type::Real: return 8;
        case Value::Type::String: return value.stringValue().size() + 2;
        case Value::Type::Array: {
            const Value::Array& items = value.arrayValue();
            const size_t sample = std::min(items.size(), kEstimateSample);
            size_t sum = 0;
            for (size_t i = 0; i < sample; ++i) sum += estimate(items[i], depth + 1, budget) + separator(depth);
            return 2 + scaled(sum, sample, items.size());
        }
        case Value::Type::Dictionary: {
            const Value::Dictionary& entries = value.dictionaryValue();
            size_t sum = 0, sample = 0;
            for (auto at = entries.begin(); at != entries.end() && sample < kEstimateSample; ++at, ++sample)
                sum += at->first.size() + 3 + estimate(at->second, depth + 1, budget) + separator(depth) + _pretty;
            return 2 + scaled(sum, sample, entries.size());
        }
        default: return 0;
        }
    }
    static size_t digits(int64_t number) {
        size_t n = number < 0 ? 2 : 1;
        for (uint64_t rest = number < 0 ? 0 - uint64_t(number) : uint64_t(number); rest >= 10; rest /= 10) ++n;
        return n;
    }
    // What stands between two items at this depth: the comma, and when pretty the line break and
    // the indent.
    size_t separator(size_t depth) const { return 1 + (_pretty ? depth * 2 + 3 : 0); }
    static size_t scaled(size_t sum, size_t sample, size_t count) {
        if (sample == 0) return 0;
        const size_t each = sum / sample + 1;
        return each > kMaximumWrittenBytes / count ? kMaximumWrittenBytes : each * count;
    }

    bool refuse(const std::string& reason) {
        invalid(_error, reason);
        return false;
    }

    // Room for `n` more bytes at the end of what is written.
    char* room(size_t n) {
        if (_out.size() - _used < n) [[unlikely]]
            grow(n);
        return _out.data() + _used;
    }
    void grow(size_t n) { _out.resize(std::max(_out.size() * 2, _used + n + 4096)); }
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

    // Whether any of eight bytes needs an escape: one below 0x20, a quote or a backslash. Exact
    // for "any", which is all that is asked; bytes from 0x80 up never count.
    static bool anyEscaped(uint64_t word) {
        constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        const uint64_t quote = word ^ (ones * '"'), backslash = word ^ (ones * '\\');
        const uint64_t below = (word - ones * 0x20) & ~word;
        const uint64_t isQuote = (quote - ones) & ~quote, isBackslash = (backslash - ones) & ~backslash;
        return ((below | isQuote | isBackslash) & highs) != 0;
    }

    bool writeString(const std::string& text) {
        static constexpr char kHex[] = "0123456789abcdef";
        const char* from = text.data();
        const char* const end = from + text.size();
        // Room for the string unescaped and its quotes; an escape makes room for the longest
        // one and the rest of the string again.
        char* out = room(text.size() + 2);
        *out++ = '"';
        uint64_t seen = 0;  // every byte or-ed together: a high bit says "not ASCII"
        for (;;) {
            // A run that needs no escape goes over in one copy, found eight bytes at a time.
            const char* run = from;
            while (end - from >= 8) {
                uint64_t word;
                std::memcpy(&word, from, 8);
                if (anyEscaped(word)) break;
                seen |= word;
                from += 8;
            }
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
        if ((seen & 0x8080808080808080ull) && !isValidUTF8(text)) return refuse("a string that is not valid UTF-8");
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
        // Storage no other value holds cannot have been spelled before, nor be met again.
        const bool shared = value.sharedContainerStorage() != nullptr;
        if (const auto* earlier = shared ? _spellings.earlierSpelling(value, depth) : nullptr) {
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
        if (ok && shared) _spellings.remember(value, depth, start, _used);
        return ok;
    }

    // What the walk will read soon, asked for ahead so that it does not wait on each load in
    // turn: a container's storage, a dictionary's first entry. Nothing ahead walks a dictionary's
    // entries: following a tree's links costs as much as the walk it would spare.
    static void prefetchStorage(const Value& value) {
        if (value.isArray()) __builtin_prefetch(&value.arrayValue());
        else if (value.isDictionary()) __builtin_prefetch(&value.dictionaryValue());
    }
    static void prefetchFirstEntry(const Value& value) {
        if (value.isDictionary() && !value.dictionaryValue().empty())
            __builtin_prefetch(&*value.dictionaryValue().begin());
    }
    // The items ahead of the one about to be written: the farther one's storage, then the nearer
    // one's first entry, whose storage the step before brought in.
    static void prefetchAhead(const Value::Array& items, size_t i) {
        const size_t n = items.size();
        if (i + 8 < n) prefetchStorage(items[i + 8]);
        if (i + 6 < n) prefetchFirstEntry(items[i + 6]);
    }
    // A dictionary's next entries: the links of the one after are read to find it.
    static void prefetchEntry(const Value::Dictionary::value_type* entry) {
        const char* at = reinterpret_cast<const char*>(entry);
        __builtin_prefetch(at);
        __builtin_prefetch(at + sizeof *entry - 1);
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
            prefetchAhead(items, i);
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
    writer.reserveFor(value);
    if (!writer.write(value, 0)) return std::nullopt;
    if (writer.size() > kMaximumWrittenBytes) {
        invalid(error, kOutputTooLargeReason);
        return std::nullopt;
    }
    return std::move(writer.text());
}

}  // namespace pf
