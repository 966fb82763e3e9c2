#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pf {

using Bytes = std::vector<uint8_t>;

// The one dynamic value: what property lists, JSON, user-info and event dictionaries and
// preference values are. Arrays, dictionaries and data share their storage between copies and
// copy it on the first change (copy-on-write), so copying a Value is cheap and changing a copy
// never changes the original.
class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary, Object };
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value, std::less<>>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : _v(b) {}
    Value(int i) : _v(int64_t(i)) {}
    Value(unsigned i) : _v(int64_t(i)) {}
    Value(long i) : _v(int64_t(i)) {}
    Value(unsigned long i) : _v(int64_t(i)) {}
    Value(long long i) : _v(int64_t(i)) {}
    Value(unsigned long long i) : _v(int64_t(i)) {}
    Value(double d) : _v(d) {}
    Value(float d) : _v(double(d)) {}
    Value(const char* s) : _v(std::string(s ? s : "")) {}
    Value(char* s) : Value(static_cast<const char*>(s)) {}
    Value(std::string s) : _v(std::move(s)) {}
    Value(std::string_view s) : _v(std::string(s)) {}
    Value(Bytes data) : _v(std::make_shared<Bytes>(std::move(data))) {}
    Value(Date d) : _v(d) {}
    Value(Array a) : _v(std::make_shared<Array>(std::move(a))) {}
    Value(Dictionary d) : _v(std::make_shared<Dictionary>(std::move(d))) {}
    Value(Ref<Object> o);
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(const Ref<T>& o) : Value(Ref<Object>(o)) {}
    // Pointers other than C strings would silently become bools; refuse them.
    template <typename T> Value(T*) = delete;

    static Value array(std::initializer_list<Value> items = {}) { return Value(Array(items)); }
    // Value::dictionary({{"key", 1}, {"other", "text"}})
    static Value dictionary(std::initializer_list<std::pair<const std::string, Value>> items = {}) {
        return Value(Dictionary(items));
    }
    static Value data(const void* bytes, size_t length);

    Type type() const { return static_cast<Type>(_v.index()); }
    const char* typeName() const;
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    // Bool, integer or real: what the foundation calls a number.
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isObject() const { return type() == Type::Object; }

    // Typed accessors: a number converts between bool, integer and real; any other mismatch
    // answers the default.
    // On a temporary, the accessors that hand out a reference hand out the content itself instead
    // (moved out when no other value shares its storage), so `for (auto& x : f().arrayValue())`
    // and `const auto& s = f()["name"].stringValue()` never refer into a value already destroyed.
    bool boolValue(bool fallback = false) const;
    int64_t intValue(int64_t fallback = 0) const;
    double doubleValue(double fallback = 0) const;
    const std::string& stringValue() const&;  // "" unless a string
    std::string stringValue() &&;
    std::string stringValue(std::string_view fallback) const;
    const Bytes& dataValue() const&;  // empty unless data
    Bytes dataValue() &&;
    Date dateValue(Date fallback = Date()) const;
    const Array& arrayValue() const&;  // empty unless an array
    Array arrayValue() &&;
    const Dictionary& dictionaryValue() const&;  // empty unless a dictionary
    Dictionary dictionaryValue() &&;
    Ref<Object> objectValue() const;            // null unless an object
    template <typename T> Ref<T> objectValueAs() const { return dynamicCast<T>(objectValue()); }

    // Arrays and dictionaries. Reading the wrong type answers as if empty; writing to a value that
    // is not of the container's type first turns it into an empty container of that type.
    size_t count() const;
    const Value& operator[](size_t index) const&;  // null when out of range
    Value operator[](size_t index) &&;
    const Value& operator[](std::string_view key) const&;  // null when missing
    Value operator[](std::string_view key) &&;
    const Value& objectForKey(std::string_view key) const& { return (*this)[key]; }
    Value objectForKey(std::string_view key) && { return std::move(*this)[key]; }
    bool containsKey(std::string_view key) const;
    std::vector<std::string> allKeys() const;

    void append(Value item);
    void insert(size_t index, Value item);  // index clamped to count()
    void removeAt(size_t index);            // no-op when out of range
    void setAt(size_t index, Value item);   // no-op when out of range
    void setObjectForKey(Value item, std::string_view key);
    void removeObjectForKey(std::string_view key);
    Array& mutableArray();
    Dictionary& mutableDictionary();
    // The text itself, to change or move out of (a value of another type becomes "").
    std::string& mutableString();
    // The storage of an array or dictionary that other values share, or null: lets a walk visit
    // storage met twice only once.
    const void* sharedContainerStorage() const {
        if (auto a = std::get_if<std::shared_ptr<Array>>(&_v)) return a->use_count() > 1 ? a->get() : nullptr;
        if (auto d = std::get_if<std::shared_ptr<Dictionary>>(&_v)) return d->use_count() > 1 ? d->get() : nullptr;
        return nullptr;
    }

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }
    size_t hash() const;

    // The property-list text style: {\n    key = value;\n}, (\n    a,\n    b\n), <0a1b>.
    std::string description() const;

private:
    using Storage = std::variant<std::monostate, bool, int64_t, double, std::string,
                                 std::shared_ptr<Bytes>, Date, std::shared_ptr<Array>,
                                 std::shared_ptr<Dictionary>, Ref<Object>>;
    Storage _v;
};

// Shared empty/null instances, so accessors can hand out references.
const Value& nullValue();

}  // namespace pf
