#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace duzuraz::zud {

// The one value that crosses the bridge: property values, method results, event data and the
// maps that become the texts sent to the facade. A handle on a shared, immutable record; copies
// share it (the count is atomic, so a value may be handed between threads freely).
class Variant {
public:
    enum Type : int32_t { Null = 0, String = 1, Array = 2, Map = 3, Integer = 4, Double = 5, Boolean = 6 };
    using VariantArray = std::vector<Variant>;
    using VariantMap = std::map<std::string, Variant>;

    Variant() = default;
    Variant(const std::string& text);
    Variant(const char* text);
    Variant(int32_t number);
    Variant(double number);
    Variant(bool flag);
    Variant(const VariantArray& array);
    Variant(const VariantMap& map);
    // A map of the one entry.
    Variant(const std::string& key, const Variant& value);

    Type type() const;
    bool isNull() const { return type() == Null; }
    bool isString() const { return type() == String; }
    bool isArray() const { return type() == Array; }
    bool isMap() const { return type() == Map; }
    bool isInteger() const { return type() == Integer; }
    bool isDouble() const { return type() == Double; }
    bool isBoolean() const { return type() == Boolean; }

    // Each requires its kind.
    const std::string& string() const;
    const VariantArray& array() const;
    const VariantMap& map() const;
    int32_t integer() const;
    double doubleValue() const;
    bool boolean() const;

    // A value of the target kind, or null when this one cannot become it.
    Variant convert(Type target) const;

    // The value converted to the type's kind; on failure the default, with ok false.
    template <typename T>
    T value(bool* ok = nullptr, const T& defaultValue = T()) const;

    // The value's JSON text.
    std::string toString() const;

    // Whether two handles share one record (a copy, not an equal value).
    bool sharesRecordWith(const Variant& other) const { return mRecord == other.mRecord; }
    long useCount() const { return mRecord.use_count(); }

private:
    struct Record;
    explicit Variant(std::shared_ptr<const Record> record) : mRecord(std::move(record)) {}
    std::shared_ptr<const Record> mRecord;
};

template <>
int Variant::value<int>(bool* ok, const int& defaultValue) const;
template <>
bool Variant::value<bool>(bool* ok, const bool& defaultValue) const;
template <>
std::string Variant::value<std::string>(bool* ok, const std::string& defaultValue) const;

}  // namespace duzuraz::zud
