#pragma once

#include "platform/base/Forward.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// Keyed archives: binary property lists that record, for the one object they hold, its class name
// and its values by key, so that decoding makes an object of the same class again. A plain
// dictionary can be archived as well. The document carries a format version; a reader takes
// every version up to its own and refuses newer ones.
namespace pf {

class KeyedArchiver;
class KeyedUnarchiver;

// Codes of PFFoundationErrorDomain for keyed archives.
inline constexpr int64_t kPFKeyedArchiveCorruptError = 4864;
inline constexpr int64_t kPFKeyedArchiveUnknownClassError = 4865;
inline constexpr int64_t kPFKeyedArchiveVersionError = 4866;

inline constexpr int64_t kPFKeyedArchiveFormatVersion = 1;
// Archives are small records; anything larger is refused before it is parsed.
inline constexpr size_t kPFKeyedArchiveMaximumLength = 4 * 1024 * 1024;

// What an archivable object offers: the name it is recorded under and its keyed values.
class KeyedCoding {
public:
    virtual std::string classNameForArchiver() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;

protected:
    ~KeyedCoding() = default;
};

// One decodable class: its recorded name and what builds an object of it from the decoded values
// (its initWithCoder). A factory that answers null makes the decoding fail.
struct KeyedArchiveClass {
    std::string name;
    std::function<Ref<Object>(KeyedUnarchiver& coder)> make;
};

// The classes an unarchiver may build, by name, and old names mapped to current ones. Thread-safe.
class KeyedArchiveClassRegistry final : public Object {
public:
    KeyedArchiveClassRegistry();

    // Replaces an earlier entry of the same name; an entry without name or factory is ignored.
    void registerClass(KeyedArchiveClass entry);
    bool isClassRegistered(std::string_view name) const;
    // Records named `oldName` are built as `currentName`.
    void setClassForClassName(std::string currentName, std::string oldName);
    // The entry for a recorded name (after the mapping), or nullopt.
    std::optional<KeyedArchiveClass> classNamed(std::string_view recordedName) const;

private:
    ~KeyedArchiveClassRegistry() override;

    mutable std::mutex _mutex;
    std::map<std::string, KeyedArchiveClass, std::less<>> _classes;
    std::map<std::string, std::string, std::less<>> _renamed;
};

class KeyedArchiver {
public:
    void encodeBoolForKey(bool value, std::string_view key);
    void encodeInt32ForKey(int32_t value, std::string_view key);
    void encodeStringForKey(const std::string& value, std::string_view key);
    void encodeDateForKey(const Date& value, std::string_view key);
    void encodeDoubleForKey(double value, std::string_view key);
    // A property-list dictionary; anything else is refused when the archive is finished.
    void encodeDictionaryForKey(const Value& dictionary, std::string_view key);

    [[nodiscard]] static std::optional<Bytes> archivedDataWithRootObject(const KeyedCoding& object,
                                                                         Ref<Error>* error = nullptr);
    [[nodiscard]] static std::optional<Bytes> archivedDataWithRootDictionary(
        const Value& dictionary, Ref<Error>* error = nullptr);

private:
    KeyedArchiver() = default;
    Value _values = Value::dictionary();
    bool _invalid = false;
};

class KeyedUnarchiver {
public:
    // Accessors of the object being built. A missing key gives the fallback; a value of the wrong
    // type (or an integer outside 32 bits) marks the archive as corrupt, so decoding fails.
    bool containsValueForKey(std::string_view key) const;
    bool decodeBoolForKey(std::string_view key);
    int32_t decodeInt32ForKey(std::string_view key);
    std::optional<std::string> decodeStringForKey(std::string_view key);
    std::optional<Date> decodeDateForKey(std::string_view key);
    // A number; an integer reads as its value.
    std::optional<double> decodeDoubleForKey(std::string_view key);
    // A dictionary, or null when the key is missing.
    Value decodeDictionaryForKey(std::string_view key);
    // True once a value of the wrong type was asked for: the object will not be handed out.
    bool hasFailed() const { return !_failure.empty(); }

    // The object recorded in `data`, built through `registry`. Null with an error when the data
    // is not an archive, names a class the registry does not know, or holds values of the wrong
    // type.
    [[nodiscard]] static Ref<Object> unarchiveObjectWithData(const Bytes& data,
                                                             const KeyedArchiveClassRegistry& registry,
                                                             Ref<Error>* error = nullptr);
    // The dictionary of an archive made by archivedDataWithRootDictionary; null with an error for
    // anything else.
    [[nodiscard]] static Value unarchiveDictionaryWithData(const Bytes& data,
                                                           Ref<Error>* error = nullptr);

private:
    explicit KeyedUnarchiver(Value values) : _values(std::move(values)) {}
    void markCorrupt(std::string_view key, const char* expected);

    Value _values;
    std::string _failure;
};

}  // namespace pf
