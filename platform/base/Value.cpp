/*
 * Reads, changes, compares, hashes and prints the variant behind a dynamic value. A read of the
 * wrong type, a missing key or an index past the end gives a fallback or an empty instance.
 * Changes to arrays and dictionaries go through mutableArray() or mutableDictionary(), which first
 * copy storage that another value also holds; a write that bypassed them would show up in the
 * copies. Accessors on temporaries use the same ownership test to choose between moving and
 * copying. Equality and hash() have to change together, since numbers of different kinds can be
 * equal.
 */
#include "platform/base/Value.h"

#include "platform/base/OutputBound.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace pf {

namespace {
// This and the three helpers below allocate once and never delete, so the references that
// accessors hand out stay valid even while static objects are being destroyed at exit.
const std::string& emptyString() {
    static const std::string* s = new std::string();
    return *s;
}
const Bytes& emptyBytes() {
    static const Bytes* b = new Bytes();
    return *b;
}
const Value::Array& emptyArray() {
    static const Value::Array* a = new Value::Array();
    return *a;
}
const Value::Dictionary& emptyDictionary() {
    static const Value::Dictionary* d = new Value::Dictionary();
    return *d;
}

// Whether the storage may be changed in place. A copy on another thread may have just let go of
// it; the fence orders that thread's last reads before our writes (use_count() alone is a
// relaxed load and gives no such order).
template <typename T> bool isSoleOwner(const std::shared_ptr<T>& storage) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer cannot model the fence; always copying is slower but equally correct.
    (void)storage;
    return false;
#else
    // With a count of 1 no other thread can gain a share except by copying this very Value, and
    // callers must not let that run alongside a change to it.
    if (storage.use_count() != 1) return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
#endif
}

// The content of storage a temporary value holds: moved out when no other value shares it.
template <typename T> T takeContent(std::shared_ptr<T>& storage) {
    // After the move the storage is still attached but its content is unspecified, so this suits
    // only values about to be destroyed.
    if (isSoleOwner(storage)) return std::move(*storage);
    return *storage;
}

// The integer a real number stands for exactly, if there is one.
std::optional<int64_t> integralValue(double d) {
    // The bounds are -2^63, which int64_t can hold, and 2^63, which it cannot, hence < on one side
    // and >= on the other. NaN fails the floor comparison and infinities fail the range, so the
    // cast below is always defined. 2.0 gives 2; 2.5 gives nothing.
    if (!(d == std::floor(d)) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
        return std::nullopt;
    return int64_t(d);
}

// Depends on order: the seed is shifted into the result, so swapping two elements normally changes
// the hash.
size_t combine(size_t seed, size_t h) { return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

// Empty text needs quotes or it would vanish from the output. The loop variable is unsigned
// because std::isalnum is undefined for negative values.
bool needsQuotes(const std::string& s) {
    if (s.empty()) return true;
    for (unsigned char c : s) {
        if (!(std::isalnum(c) || c == '_' || c == '.' || c == '/' || c == '-' || c == ':' || c == '$'))
            return true;
    }
    return false;
}

void appendQuoted(std::string& out, const std::string& s) {
    if (!needsQuotes(s)) {
        out += s;
        return;
    }
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                // Control characters without a short escape get four hex digits: 0x01 becomes
                // \U0001, six characters plus the terminator, which fits buf.
                std::snprintf(buf, sizeof buf, "\\U%04x", c);
                out += buf;
            } else {
                // Bytes from 0x80 up pass through unchanged, so multi-byte UTF-8 characters stay
                // whole.
                out += char(c);
            }
        }
    }
    out += '"';
}

// Appends at the current position: the caller has already padded the first line, and indent only
// places inner lines and the closing bracket. A dictionary with a = [1, 2] at indent 0 puts "a =
// (" at 4 spaces, the items at 8, ");" at 4 and "}" at 0.
void describe(const Value& value, std::string& out, int indent) {
    // Past the bound every remaining node returns at once, so a shared-storage ladder costs no
    // more than the bound itself.
    if (out.size() > kMaximumWrittenBytes) return;
    auto pad = [&](int level) { out.append(size_t(level) * 4, ' '); };
    switch (value.type()) {
    case Value::Type::Null: out += "<null>"; break;
    // Prints like the integers 1 and 0, so the text does not tell a bool from a number; likewise
    // the real 1.0 prints as "1".
    case Value::Type::Bool: out += value.boolValue() ? "1" : "0"; break;
    case Value::Type::Integer: out += std::to_string(value.intValue()); break;
    case Value::Type::Real: {
        // The shortest text that reads back as the same double, with a '.' in any locale.
        char buf[40];
        auto result = std::to_chars(buf, buf + sizeof buf, value.doubleValue());
        out.append(buf, result.ptr);
        break;
    }
    case Value::Type::String: appendQuoted(out, value.stringValue()); break;
    case Value::Type::Data: {
        static const char hex[] = "0123456789abcdef";
        out += '<';
        const Bytes& bytes = value.dataValue();
        for (size_t i = 0; i < bytes.size(); ++i) {
            // A space after every fourth byte: five bytes 00 to 04 give <00010203 04>.
            if (i && i % 4 == 0) out += ' ';
            out += hex[bytes[i] >> 4];
            out += hex[bytes[i] & 15];
        }
        out += '>';
        break;
    }
    case Value::Type::Date: out += value.dateValue().iso8601String(); break;
    case Value::Type::Array: {
        const auto& items = value.arrayValue();
        if (items.empty()) {
            out += "(\n";
            pad(indent);
            out += ")";
            break;
        }
        out += "(\n";
        for (size_t i = 0; i < items.size(); ++i) {
            pad(indent + 1);
            describe(items[i], out, indent + 1);
            // Array items are separated by commas with none after the last, whereas each
            // dictionary entry below ends in a semicolon.
            if (i + 1 < items.size()) out += ',';
            out += '\n';
        }
        pad(indent);
        out += ')';
        break;
    }
    case Value::Type::Dictionary: {
        out += "{\n";
        for (const auto& [key, item] : value.dictionaryValue()) {
            pad(indent + 1);
            appendQuoted(out, key);
            out += " = ";
            describe(item, out, indent + 1);
            out += ";\n";
        }
        pad(indent);
        out += '}';
        break;
    }
    case Value::Type::Object: {
        auto object = value.objectValue();
        out += object ? object->description() : "<null>";
        break;
    }
    }
}
}  // namespace

// Because the result is itself a Value, chained lookups such as v["a"]["b"] work when "a" is
// missing: the null reads as an empty dictionary and yields null again.
const Value& nullValue() {
    static const Value* v = new Value();
    return *v;
}

Value::Value(Ref<Object> o) {
    // A null reference leaves the variant at its default, so the value is Null and not an Object
    // holding nothing.
    if (o) _v = std::move(o);
}

Value Value::data(const void* bytes, size_t length) {
    auto p = static_cast<const uint8_t*>(bytes);
    // A zero length gives an empty value that still has type Data, not Null.
    return Value(Bytes(p, p + length));
}

const char* Value::typeName() const {
    // Indexed by the variant alternative, so this order must match both Storage and the Type enum;
    // a new alternative has to be added at the same position in all three.
    static const char* const names[] = {"null", "bool",  "integer",    "real",  "string",
                                        "data", "date",  "array", "dictionary", "object"};
    return names[_v.index()];
}

bool Value::boolValue(bool fallback) const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(_v);
    case Type::Integer: return std::get<int64_t>(_v) != 0;
    // NaN is not equal to 0 and therefore reads as true here, although intValue() turns it into 0.
    case Type::Real: return std::get<double>(_v) != 0;
    default: return fallback;
    }
}

int64_t Value::intValue(int64_t fallback) const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(_v) ? 1 : 0;
    case Type::Integer: return std::get<int64_t>(_v);
    case Type::Real: {
        double d = std::get<double>(_v);
        // Casting NaN or an out-of-range double to int64_t is undefined, so NaN becomes 0 and
        // large magnitudes saturate first. What remains is cut toward zero: 2.9 gives 2 and -2.9
        // gives -2.
        if (std::isnan(d)) return 0;
        if (d >= 9.2233720368547758e18) return INT64_MAX;
        if (d <= -9.2233720368547758e18) return INT64_MIN;
        return int64_t(d);
    }
    default: return fallback;
    }
}

double Value::doubleValue(double fallback) const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(_v) ? 1 : 0;
    // Integers beyond 2^53 in magnitude may be rounded here, which is why operator== does not
    // compare mixed numbers through this method.
    case Type::Integer: return double(std::get<int64_t>(_v));
    case Type::Real: return std::get<double>(_v);
    default: return fallback;
    }
}

const std::string& Value::stringValue() const& {
    if (auto s = std::get_if<std::string>(&_v)) return *s;
    return emptyString();
}

std::string Value::stringValue() && {
    if (auto s = std::get_if<std::string>(&_v)) return std::move(*s);
    return std::string();
}

std::string Value::stringValue(std::string_view fallback) const {
    if (auto s = std::get_if<std::string>(&_v)) return *s;
    return std::string(fallback);
}

const Bytes& Value::dataValue() const& {
    if (auto d = std::get_if<std::shared_ptr<Bytes>>(&_v)) return **d;
    return emptyBytes();
}

Bytes Value::dataValue() && {
    if (auto d = std::get_if<std::shared_ptr<Bytes>>(&_v)) return takeContent(*d);
    return Bytes();
}

Date Value::dateValue(Date fallback) const {
    if (auto d = std::get_if<Date>(&_v)) return *d;
    return fallback;
}

const Value::Array& Value::arrayValue() const& {
    if (auto a = std::get_if<std::shared_ptr<Array>>(&_v)) return **a;
    return emptyArray();
}

Value::Array Value::arrayValue() && {
    if (auto a = std::get_if<std::shared_ptr<Array>>(&_v)) return takeContent(*a);
    return Array();
}

std::string& Value::mutableString() {
    // Strings sit directly in the variant and are not shared between copies, so no ownership test
    // is needed before handing out a writable reference.
    if (!std::holds_alternative<std::string>(_v)) _v = std::string();
    return std::get<std::string>(_v);
}


const Value::Dictionary& Value::dictionaryValue() const& {
    if (auto d = std::get_if<std::shared_ptr<Dictionary>>(&_v)) return **d;
    return emptyDictionary();
}

Value::Dictionary Value::dictionaryValue() && {
    if (auto d = std::get_if<std::shared_ptr<Dictionary>>(&_v)) return takeContent(*d);
    return Dictionary();
}

Ref<Object> Value::objectValue() const {
    if (auto o = std::get_if<Ref<Object>>(&_v)) return *o;
    return nullptr;
}

// Strings and data count as 0 too; only containers have a count.
size_t Value::count() const {
    if (isArray()) return arrayValue().size();
    if (isDictionary()) return dictionaryValue().size();
    return 0;
}

const Value& Value::operator[](size_t index) const& {
    const Array& a = arrayValue();
    return index < a.size() ? a[index] : nullValue();
}

Value Value::operator[](size_t index) && {
    // Works on the storage directly rather than through arrayValue() &&, which would copy the
    // whole array when it is shared; this way only the one element is copied.
    auto a = std::get_if<std::shared_ptr<Array>>(&_v);
    if (!a || index >= (*a)->size()) return Value();
    if (isSoleOwner(*a)) return std::move((**a)[index]);
    return (**a)[index];
}

const Value& Value::operator[](std::string_view key) const& {
    const Dictionary& d = dictionaryValue();
    // The map's std::less<> comparator lets find() take the string_view without building a
    // std::string.
    auto it = d.find(key);
    return it == d.end() ? nullValue() : it->second;
}

Value Value::operator[](std::string_view key) && {
    auto d = std::get_if<std::shared_ptr<Dictionary>>(&_v);
    if (!d) return Value();
    auto it = (*d)->find(key);
    if (it == (*d)->end()) return Value();
    if (isSoleOwner(*d)) return std::move(it->second);
    return it->second;
}

bool Value::containsKey(std::string_view key) const {
    const Dictionary& d = dictionaryValue();
    return d.find(key) != d.end();
}

std::vector<std::string> Value::allKeys() const {
    std::vector<std::string> keys;
    // Keys come out in the map's sorted order, not in the order of insertion.
    for (const auto& entry : dictionaryValue()) keys.push_back(entry.first);
    return keys;
}

// The copy is one level deep: nested containers remain shared and are copied in turn when they are
// changed. Fetch the reference again after copying this value, because a write through an older
// one would go into storage the copy now shares.
Value::Array& Value::mutableArray() {
    auto a = std::get_if<std::shared_ptr<Array>>(&_v);
    if (!a) {
        _v = std::make_shared<Array>();
        a = std::get_if<std::shared_ptr<Array>>(&_v);
    } else if (!isSoleOwner(*a)) {
        *a = std::make_shared<Array>(**a);
    }
    return **a;
}

Value::Dictionary& Value::mutableDictionary() {
    auto d = std::get_if<std::shared_ptr<Dictionary>>(&_v);
    if (!d) {
        _v = std::make_shared<Dictionary>();
        d = std::get_if<std::shared_ptr<Dictionary>>(&_v);
    } else if (!isSoleOwner(*d)) {
        *d = std::make_shared<Dictionary>(**d);
    }
    return **d;
}

void Value::append(Value item) { mutableArray().push_back(std::move(item)); }

void Value::insert(size_t index, Value item) {
    Array& a = mutableArray();
    // Inserting at 10 into an array of two appends as the third element; a value that was not an
    // array becomes one holding just the item.
    if (index > a.size()) index = a.size();
    a.insert(a.begin() + std::ptrdiff_t(index), std::move(item));
}

void Value::removeAt(size_t index) {
    // Tested through the read accessor first, so an index out of range neither copies shared
    // storage nor turns a value of another type into an array. setAt() relies on the same order.
    if (index >= arrayValue().size()) return;
    Array& a = mutableArray();
    a.erase(a.begin() + std::ptrdiff_t(index));
}

void Value::setAt(size_t index, Value item) {
    if (index >= arrayValue().size()) return;
    mutableArray()[index] = std::move(item);
}

void Value::setObjectForKey(Value item, std::string_view key) {
    Dictionary& d = mutableDictionary();
    // An existing entry is overwritten in place, and a std::string for the key is built only when
    // the entry is new.
    auto it = d.find(key);
    if (it != d.end())
        it->second = std::move(item);
    else
        d.emplace(std::string(key), std::move(item));
}

void Value::removeObjectForKey(std::string_view key) {
    if (!containsKey(key)) return;
    Dictionary& d = mutableDictionary();
    // Looked up again because mutableDictionary() may have switched to a fresh copy, where an
    // iterator from the old map would be invalid. The check above guarantees that the key is
    // found.
    d.erase(d.find(key));
}

bool Value::operator==(const Value& other) const {
    // Numbers compare by value across bool, integer and real, as the foundation's numbers do.
    if (isNumber() && other.isNumber()) {
        // As doubles, NaN differs even from itself and -0.0 equals 0.0; hash() agrees on the
        // latter, since integralValue() turns both into 0.
        if (isReal() && other.isReal()) return doubleValue() == other.doubleValue();
        // An integer and a real are compared exactly: going through double would make 2^53 + 1
        // equal to 2^53, break transitivity and disagree with hash().
        if (isReal()) return integralValue(doubleValue()) == std::optional<int64_t>(other.intValue());
        if (other.isReal()) return integralValue(other.doubleValue()) == std::optional<int64_t>(intValue());
        return intValue() == other.intValue();
    }
    if (type() != other.type()) return false;
    switch (type()) {
    case Type::Null: return true;
    case Type::String: return stringValue() == other.stringValue();
    case Type::Data: return dataValue() == other.dataValue();
    case Type::Date: return dateValue() == other.dateValue();
    case Type::Array: {
        auto& a = std::get<std::shared_ptr<Array>>(_v);
        auto& b = std::get<std::shared_ptr<Array>>(other._v);
        // Copies that still share storage are equal without walking the elements, and this holds
        // even if the array contains a NaN. The dictionary case does the same.
        return a == b || *a == *b;
    }
    case Type::Dictionary: {
        auto& a = std::get<std::shared_ptr<Dictionary>>(_v);
        auto& b = std::get<std::shared_ptr<Dictionary>>(other._v);
        return a == b || *a == *b;
    }
    case Type::Object: {
        auto a = objectValue();
        auto b = other.objectValue();
        // Identical objects are equal without asking isEqual(); otherwise the left-hand object
        // decides.
        return a.get() == b.get() || a->isEqual(*b);
    }
    // Bool, Integer and Real cannot get here: two values of the same numeric type have returned
    // from the number branch above.
    default: PF_NOTREACHED();
    }
}

size_t Value::hash() const {
    switch (type()) {
    case Type::Null: return 0;
    case Type::Bool:
    // intValue() maps true to 1, so true, 1 and 1.0 share one hash, as operator== requires.
    case Type::Integer: return std::hash<int64_t>()(intValue());
    case Type::Real: {
        // Equal numbers hash alike whatever their kind.
        if (auto integral = integralValue(doubleValue())) return std::hash<int64_t>()(*integral);
        return std::hash<double>()(doubleValue());
    }
    case Type::String: return std::hash<std::string>()(stringValue());
    case Type::Data: {
        const Bytes& b = dataValue();
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    case Type::Date: return std::hash<double>()(dateValue().timeIntervalSinceReferenceDate());
    case Type::Array: {
        // Different starting values keep an empty array and an empty dictionary from hashing
        // alike.
        size_t h = 0xa11a;
        for (const Value& v : arrayValue()) h = combine(h, v.hash());
        return h;
    }
    case Type::Dictionary: {
        size_t h = 0xd1c7;
        // The map iterates in key order, so equal dictionaries give the same hash however they
        // were filled, despite combine() depending on order.
        for (const auto& [k, v] : dictionaryValue())
            h = combine(combine(h, std::hash<std::string>()(k)), v.hash());
        return h;
    }
    // Equality defers to isEqual(), so an Object subclass that redefines it must give equal
    // objects equal hashes.
    case Type::Object: return objectValue()->hash();
    }
    PF_NOTREACHED();
}

std::string Value::description() const {
    std::string out;
    describe(*this, out, 0);
    // describe() stops only once the text is longer than the bound, so the excess is cut here and
    // marked; text of exactly the bound's length is complete and gets no marker.
    if (out.size() > kMaximumWrittenBytes) {
        out.resize(kMaximumWrittenBytes);
        out += "\n... (truncated)";
    }
    return out;
}

}  // namespace pf
