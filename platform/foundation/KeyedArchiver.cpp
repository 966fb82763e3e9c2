/*
 * Writes one object or one dictionary as a binary property list and reads it back. On the way out
 * an object puts its values into a coder by key, and the result is wrapped in a document with a
 * marker and a version. On the way in the document is checked from the outside inwards (size,
 * parse, marker, version, top entry) before a factory from the registry runs on the values. The
 * accessors a factory uses do not stop at a bad value: they note the first failure, which is
 * looked at once the factory has returned.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/PropertyList.h"

#include <limits>

namespace pf {

namespace {

// The document: {"$archiver": "PFKeyedArchiver", "$version": 1, "$top": top}, where top is
// {"$class": name, "$values": {key: value}} for an object and {"$dictionary": {…}} for a plain
// dictionary.
constexpr const char* kArchiverKey = "$archiver";
// Compared exactly on reading, so changing it makes archives already written unreadable.
constexpr const char* kArchiverName = "PFKeyedArchiver";
constexpr const char* kVersionKey = "$version";
constexpr const char* kTopKey = "$top";
constexpr const char* kClassKey = "$class";
constexpr const char* kValuesKey = "$values";
// A top entry has either this key or the pair above, which is how each of the two readers refuses
// the other kind of archive.
constexpr const char* kDictionaryKey = "$dictionary";

Ref<Error> archiveError(int64_t code, const std::string& description) {
    return Error::withDescription(PFFoundationErrorDomain, code, description);
}

// The version written here is also the upper limit that decodeDocument accepts, so a build can
// read back what it writes.
std::optional<Bytes> encodeDocument(Value top, Ref<Error>* error) {
    Value document = Value::dictionary({{kArchiverKey, kArchiverName},
                                        {kVersionKey, kPFKeyedArchiveFormatVersion},
                                        {kTopKey, std::move(top)}});
    return dataWithPropertyList(document, PropertyListFormat::Binary, error);
}

// The "$top" entry of a well-formed document of a version this build reads.
Value decodeDocument(const Bytes& data, Ref<Error>* error) {
    // Checked before the parser sees a byte. The limit itself still passes: 4194304 bytes are
    // parsed, 4194305 are refused.
    if (data.empty() || data.size() > kPFKeyedArchiveMaximumLength) {
        setError(error, archiveError(kPFKeyedArchiveCorruptError,
                                     pf::format("an archive of %lu bytes is refused",
                                                static_cast<unsigned long>(data.size()))));
        return {};
    }
    // Kept apart from the caller's error because parsing can succeed and still give something
    // unusable, such as an array at the root. Then there is no parse error to hand on, and the
    // message below is used instead.
    Ref<Error> parseError;
    Value document = propertyListWithData(data, &parseError);
    if (!document.isDictionary()) {
        setError(error, parseError ? parseError
                                   : archiveError(kPFKeyedArchiveCorruptError,
                                                  "the archive is not a dictionary"));
        return {};
    }
    // The version must be an integer before it is read as one; a missing version or one stored as
    // a string counts as no archive at all, not as an unreadable version.
    if (document[kArchiverKey].stringValue() != kArchiverName || !document[kVersionKey].isInteger()) {
        setError(error, archiveError(kPFKeyedArchiveCorruptError, "not a keyed archive"));
        return {};
    }
    int64_t version = document[kVersionKey].intValue();
    // With the current format version of 1, only 1 passes: 0 and 2 both end here. The separate
    // code lets a caller tell a newer archive from a damaged one.
    if (version < 1 || version > kPFKeyedArchiveFormatVersion) {
        setError(error, archiveError(kPFKeyedArchiveVersionError,
                                     pf::format("archive format version %lld is not readable",
                                                static_cast<long long>(version))));
        return {};
    }
    // This refers into the local document, so the function hands the entry back as a Value of its
    // own. A successful result is a dictionary and thus not null, which is what callers test for.
    const Value& top = document[kTopKey];
    if (!top.isDictionary()) {
        setError(error, archiveError(kPFKeyedArchiveCorruptError, "the archive holds no object"));
        return {};
    }
    return top;
}

}  // namespace

KeyedArchiveClassRegistry::KeyedArchiveClassRegistry() = default;
KeyedArchiveClassRegistry::~KeyedArchiveClassRegistry() = default;

void KeyedArchiveClassRegistry::registerClass(KeyedArchiveClass entry) {
    // An entry without a factory would be found by name and then fail when called, so it is kept
    // out from the start.
    if (entry.name.empty() || !entry.make) return;
    std::lock_guard lock(_mutex);
    // Copied first because the next line moves the whole entry, its name included, into the map.
    std::string name = entry.name;
    _classes.insert_or_assign(std::move(name), std::move(entry));
}

// Looks at registered names only. An old name that is merely mapped answers false here although
// classNamed may find a class for it.
bool KeyedArchiveClassRegistry::isClassRegistered(std::string_view name) const {
    std::lock_guard lock(_mutex);
    return _classes.find(name) != _classes.end();
}

// The current name need not be registered yet, since the mapping is resolved at each lookup.
// Mapping the same old name again replaces the earlier target.
void KeyedArchiveClassRegistry::setClassForClassName(std::string currentName, std::string oldName) {
    if (currentName.empty() || oldName.empty()) return;
    std::lock_guard lock(_mutex);
    _renamed.insert_or_assign(std::move(oldName), std::move(currentName));
}

std::optional<KeyedArchiveClass> KeyedArchiveClassRegistry::classNamed(
    std::string_view recordedName) const {
    std::lock_guard lock(_mutex);
    std::string_view name = recordedName;
    // The mapping comes first, so it wins over a class registered under the old name itself. One
    // step is followed: with A mapped to B and B mapped to C, looking up A gives the class B. The
    // view into the map stays valid because the lock is held to the end.
    if (auto renamed = _renamed.find(name); renamed != _renamed.end()) name = renamed->second;
    auto found = _classes.find(name);
    if (found == _classes.end()) return std::nullopt;
    // Returned as a copy, so the caller runs the factory after the lock is released and a factory
    // may use the registry itself.
    return found->second;
}

void KeyedArchiver::encodeBoolForKey(bool value, std::string_view key) {
    _values.setObjectForKey(value, key);
}

void KeyedArchiver::encodeInt32ForKey(int32_t value, std::string_view key) {
    _values.setObjectForKey(value, key);
}

void KeyedArchiver::encodeStringForKey(const std::string& value, std::string_view key) {
    _values.setObjectForKey(value, key);
}

void KeyedArchiver::encodeDateForKey(const Date& value, std::string_view key) {
    _values.setObjectForKey(value, key);
}

void KeyedArchiver::encodeDoubleForKey(double value, std::string_view key) {
    _values.setObjectForKey(value, key);
}

void KeyedArchiver::encodeDictionaryForKey(const Value& dictionary, std::string_view key) {
    // The encode methods return nothing, so a wrong type is remembered in a flag that is not
    // cleared again. archivedDataWithRootObject refuses the whole archive when it is set.
    if (!dictionary.isDictionary()) _invalid = true;
    _values.setObjectForKey(dictionary, key);
}

std::optional<Bytes> KeyedArchiver::archivedDataWithRootObject(const KeyedCoding& object,
                                                               Ref<Error>* error) {
    // Each archive gets a new coder, so neither values nor the invalid flag carry over from
    // another object.
    KeyedArchiver coder;
    object.encodeWithCoder(coder);
    std::string name = object.classNameForArchiver();
    // An empty name is refused on writing because the registry takes no class without a name, and
    // the record could not be built again.
    if (coder._invalid || name.empty()) {
        setError(error, archiveError(kPFKeyedArchiveCorruptError, "the object cannot be archived"));
        return std::nullopt;
    }
    return encodeDocument(Value::dictionary({{kClassKey, name}, {kValuesKey, coder._values}}),
                          error);
}

std::optional<Bytes> KeyedArchiver::archivedDataWithRootDictionary(const Value& dictionary,
                                                                   Ref<Error>* error) {
    if (!dictionary.isDictionary()) {
        setError(error, archiveError(kPFKeyedArchiveCorruptError, "only a dictionary is archived"));
        return std::nullopt;
    }
    return encodeDocument(Value::dictionary({{kDictionaryKey, dictionary}}), error);
}

// Only the first failure is kept; later ones often follow from it, and the first names the key to
// look at.
void KeyedUnarchiver::markCorrupt(std::string_view key, const char* expected) {
    if (_failure.empty()) _failure = pf::format("the value of %@ is not %@", std::string(key), expected);
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const {
    return _values.containsKey(key);
}

bool KeyedUnarchiver::decodeBoolForKey(std::string_view key) {
    const Value& value = _values[key];
    // A missing key is no failure, so an archive written before the key existed still decodes,
    // with false as its value.
    if (value.isNull()) return false;
    // The value returned after this does not matter: the recorded failure makes
    // unarchiveObjectWithData drop the object.
    if (!value.isBool()) markCorrupt(key, "a boolean");
    return value.boolValue();
}

int32_t KeyedUnarchiver::decodeInt32ForKey(std::string_view key) {
    const Value& value = _values[key];
    if (value.isNull()) return 0;
    // The range is tested on the 64-bit value before the cast, which would otherwise change it
    // silently: 2147483647 is returned, 2147483648 marks the archive as corrupt.
    if (!value.isInteger() || value.intValue() < std::numeric_limits<int32_t>::min() ||
        value.intValue() > std::numeric_limits<int32_t>::max()) {
        markCorrupt(key, "a 32-bit integer");
        return 0;
    }
    return static_cast<int32_t>(value.intValue());
}

std::optional<std::string> KeyedUnarchiver::decodeStringForKey(std::string_view key) {
    const Value& value = _values[key];
    // A missing string is nullopt and so differs from a stored empty one; the bool and integer
    // accessors make no such difference, and containsValueForKey is there for that.
    if (value.isNull()) return std::nullopt;
    if (!value.isString()) {
        markCorrupt(key, "a string");
        return std::nullopt;
    }
    return value.stringValue();
}

std::optional<Date> KeyedUnarchiver::decodeDateForKey(std::string_view key) {
    const Value& value = _values[key];
    if (value.isNull()) return std::nullopt;
    if (!value.isDate()) {
        markCorrupt(key, "a date");
        return std::nullopt;
    }
    return value.dateValue();
}

std::optional<double> KeyedUnarchiver::decodeDoubleForKey(std::string_view key) {
    const Value& value = _values[key];
    if (value.isNull()) return std::nullopt;
    // Integers are let through so that a number recorded as 3 can be read as 3.0.
    if (!value.isReal() && !value.isInteger()) {
        markCorrupt(key, "a number");
        return std::nullopt;
    }
    return value.doubleValue();
}

Value KeyedUnarchiver::decodeDictionaryForKey(std::string_view key) {
    const Value& value = _values[key];
    if (value.isNull()) return {};
    if (!value.isDictionary()) {
        markCorrupt(key, "a dictionary");
        return {};
    }
    return value;
}

Ref<Object> KeyedUnarchiver::unarchiveObjectWithData(const Bytes& data,
                                                     const KeyedArchiveClassRegistry& registry,
                                                     Ref<Error>* error) {
    Value top = decodeDocument(data, error);
    // Null means that decodeDocument refused the data and has already reported why.
    if (top.isNull()) return nullptr;
    const Value& className = top[kClassKey];
    const Value& values = top[kValuesKey];
    // Also the way out for an archive made from a plain dictionary, whose top entry has neither
    // key.
    if (!className.isString() || !values.isDictionary()) {
        setError(error, archiveError(kPFKeyedArchiveCorruptError, "the archive holds no object"));
        return nullptr;
    }
    // The recorded name only selects among registered factories; a name that is not registered
    // builds nothing.
    auto entry = registry.classNamed(className.stringValue());
    if (!entry) {
        setError(error, archiveError(kPFKeyedArchiveUnknownClassError,
                                     pf::format("cannot decode object of class (%@)",
                                                className.stringValue())));
        return nullptr;
    }
    KeyedUnarchiver coder(values);
    Ref<Object> object = entry->make(coder);
    // Tested before the null check, so a factory that gives up after a bad value is reported with
    // the key at fault. An object that was built in spite of a bad value is dropped as well.
    if (!coder._failure.empty()) {
        setError(error, archiveError(kPFKeyedArchiveCorruptError, coder._failure));
        return nullptr;
    }
    if (!object) {
        setError(error, archiveError(kPFKeyedArchiveCorruptError,
                                     pf::format("the object of class (%@) could not be made",
                                                className.stringValue())));
        return nullptr;
    }
    return object;
}

Value KeyedUnarchiver::unarchiveDictionaryWithData(const Bytes& data, Ref<Error>* error) {
    Value top = decodeDocument(data, error);
    if (top.isNull()) return {};
    const Value& dictionary = top[kDictionaryKey];
    // An object archive ends here too, because its top entry holds a class and values instead.
    if (!dictionary.isDictionary()) {
        setError(error, archiveError(kPFKeyedArchiveCorruptError, "the archive holds no dictionary"));
        return {};
    }
    return dictionary;
}

}  // namespace pf
