#include "vaz/app/zud/Variant.h"

#include "vaz/app/zud/formatters/JSONFormatter.h"

#include <cassert>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <variant>

namespace duzuraz::zud {

struct Variant::Record {
    Type type;
    std::variant<std::monostate, std::string, VariantArray, VariantMap, int32_t, double, bool> payload;
};

Variant::Variant(const std::string& text) : mRecord(std::make_shared<Record>(Record{String, text})) {}
Variant::Variant(const char* text) : Variant(std::string(text ? text : "")) {}
Variant::Variant(int32_t number) : mRecord(std::make_shared<Record>(Record{Integer, number})) {}
Variant::Variant(double number) : mRecord(std::make_shared<Record>(Record{Double, number})) {}
Variant::Variant(bool flag) : mRecord(std::make_shared<Record>(Record{Boolean, flag})) {}
Variant::Variant(const VariantArray& array) : mRecord(std::make_shared<Record>(Record{Array, array})) {}
Variant::Variant(const VariantMap& map) : mRecord(std::make_shared<Record>(Record{Map, map})) {}
Variant::Variant(const std::string& key, const Variant& value) : Variant(VariantMap{{key, value}}) {}

Variant::Type Variant::type() const { return mRecord ? mRecord->type : Null; }

const std::string& Variant::string() const {
    assert(isString());
    return std::get<std::string>(mRecord->payload);
}
const Variant::VariantArray& Variant::array() const {
    assert(isArray());
    return std::get<VariantArray>(mRecord->payload);
}
const Variant::VariantMap& Variant::map() const {
    assert(isMap());
    return std::get<VariantMap>(mRecord->payload);
}
int32_t Variant::integer() const {
    assert(isInteger());
    return std::get<int32_t>(mRecord->payload);
}
double Variant::doubleValue() const {
    assert(isDouble());
    return std::get<double>(mRecord->payload);
}
bool Variant::boolean() const {
    assert(isBoolean());
    return std::get<bool>(mRecord->payload);
}

namespace {

// A whole text as a 32-bit integer in the given base; strtoll takes the blanks, the sign and,
// in base 16, a "0x".
bool readInteger(const std::string& text, int base, int32_t& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, base);
    if (errno != 0 || end == text.c_str() || end != text.c_str() + text.size()) return false;
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(number);
    return true;
}

bool readDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    // Always the POSIX form, whatever locale the process runs in.
    static const locale_t posix = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const double number = strtod_l(text.c_str(), &end, posix);
    if (end == text.c_str() || end != text.c_str() + text.size()) return false;
    out = number;
    return true;
}

}  // namespace

Variant Variant::convert(Type target) const {
    const Type source = type();
    if (source == Null) return Variant();
    if (source == target) return *this;
    switch (target) {
    case String:
        return Variant(toString());
    case Integer:
        if (source == String) {
            int32_t number = 0;
            if (readInteger(string(), 10, number) || readInteger(string(), 16, number)) return Variant(number);
            return Variant();
        }
        if (source == Double) {
            const double number = doubleValue();
            // Truncation of a value outside the range would be undefined.
            if (!std::isfinite(number) || number <= std::numeric_limits<int32_t>::min() - 1.0 ||
                number >= std::numeric_limits<int32_t>::max() + 1.0)
                return Variant();
            return Variant(static_cast<int32_t>(number));
        }
        if (source == Boolean) return Variant(static_cast<int32_t>(boolean() ? 1 : 0));
        return Variant();
    case Double:
        if (source == String) {
            double number = 0;
            return readDouble(string(), number) ? Variant(number) : Variant();
        }
        if (source == Integer) return Variant(static_cast<double>(integer()));
        if (source == Boolean) return Variant(boolean() ? 1.0 : 0.0);
        return Variant();
    case Boolean:
        if (source == String) {
            if (string() == "true") return Variant(true);
            if (string() == "false") return Variant(false);
            double number = 0;
            return readDouble(string(), number) ? Variant(number != 0.0) : Variant();
        }
        if (source == Integer) return Variant(integer() != 0);
        if (source == Double) return Variant(doubleValue() != 0.0);
        return Variant();
    default:
        return Variant();
    }
}

template <>
int Variant::value<int>(bool* ok, const int& defaultValue) const {
    const Variant converted = convert(Integer);
    if (ok) *ok = !converted.isNull();
    return converted.isNull() ? defaultValue : converted.integer();
}

template <>
bool Variant::value<bool>(bool* ok, const bool& defaultValue) const {
    const Variant converted = convert(Boolean);
    if (ok) *ok = !converted.isNull();
    return converted.isNull() ? defaultValue : converted.boolean();
}

template <>
std::string Variant::value<std::string>(bool* ok, const std::string& defaultValue) const {
    if (ok) *ok = !isNull();
    if (isNull()) return defaultValue;
    return isString() ? string() : toString();
}

std::string Variant::toString() const { return JSONFormatter().format(*this); }

}  // namespace duzuraz::zud
