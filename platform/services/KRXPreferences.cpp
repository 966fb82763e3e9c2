/*
 * Gives typed access to one preference domain on top of the shared preference store. Reads go
 * through objectForKey() and writes through setObjectForKey(), so the store is reached in one
 * place for each direction. Numeric reads also pass numberForKey(), which decides whether a value
 * counts as a number. The only state shared here is the table of objects by domain, guarded by its
 * own mutex.
 */
#include "platform/services/KRXPreferences.h"

#include "platform/base/Format.h"
#include "platform/prefs/PreferenceStore.h"

#include <map>
#include <mutex>

namespace {
pf::Ref<pf::PreferenceStore> store() { return pf::PreferenceStore::sharedInstance(); }
}  // namespace

pf::Ref<KRXPreferences> KRXPreferences::preferencesForDomain(std::string_view domain) {
    static std::mutex lock;
    // Leaked with the map: the objects are as long-lived as the domains they name.
    static auto* objects = new std::map<std::string, pf::Ref<KRXPreferences>, std::less<>>;
    // Held over lookup and insertion, so two threads asking for a new domain at once get the same
    // object.
    std::lock_guard guard(lock);
    // The transparent comparator std::less<> lets find() take the string_view without building a
    // string.
    auto it = objects->find(domain);
    if (it != objects->end()) return it->second;
    auto made = pf::make<KRXPreferences>(std::string(domain));
    objects->emplace(std::string(domain), made);
    return made;
}

KRXPreferences::KRXPreferences(std::string domain) : _domain(std::move(domain)) {}

KRXPreferences::~KRXPreferences() = default;

pf::Value KRXPreferences::objectForKey(std::string_view key) const {
    return store()->copyAppValue(key, _domain);
}

std::optional<std::string> KRXPreferences::stringForKey(std::string_view key) const {
    pf::Value value = objectForKey(key);
    // Nothing is converted: a stored number answers nullopt, not its digits.
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

std::optional<pf::Value> KRXPreferences::numberForKey(std::string_view key) const {
    pf::Value value = objectForKey(key);
    // A stored string such as "1" is no number here, so the numeric reads answer their defaults
    // for it.
    if (!value.isNumber()) return std::nullopt;
    return value;
}

bool KRXPreferences::boolForKeyDefaultValue(std::string_view key, bool defaultValue) const {
    auto number = numberForKey(key);
    // The default stands in only for a missing number; a stored 0 gives false even when the
    // default is true.
    return number ? number->boolValue() : defaultValue;
}

int64_t KRXPreferences::integerForKey(std::string_view key) const { return integerForKeyDefaultValue(key, 0); }

int64_t KRXPreferences::integerForKeyDefaultValue(std::string_view key, int64_t defaultValue) const {
    auto number = numberForKey(key);
    return number ? number->intValue() : defaultValue;
}

int64_t KRXPreferences::integerForKeyKeyExists(std::string_view key, bool* exists) const {
    auto number = numberForKey(key);
    // Tells a stored 0 from an absent number, which the return value alone cannot do. The pointer
    // may be null.
    if (exists) *exists = number.has_value();
    return number ? number->intValue() : 0;
}

float KRXPreferences::floatForKeyDefaultValue(std::string_view key, float defaultValue) const {
    auto number = numberForKey(key);
    // Read as a double and then narrowed, so digits beyond float precision are lost.
    return number ? float(number->doubleValue()) : defaultValue;
}

double KRXPreferences::doubleForKeyDefaultValue(std::string_view key, double defaultValue) const {
    auto number = numberForKey(key);
    return number ? number->doubleValue() : defaultValue;
}

void KRXPreferences::setObjectForKey(const pf::Value& value, std::string_view key) {
    store()->setAppValue(key, value, _domain);
}

void KRXPreferences::setBoolForKey(bool value, std::string_view key) { setObjectForKey(pf::Value(value), key); }
void KRXPreferences::setIntegerForKey(int64_t value, std::string_view key) { setObjectForKey(pf::Value(value), key); }
void KRXPreferences::setFloatForKey(float value, std::string_view key) { setObjectForKey(pf::Value(value), key); }
void KRXPreferences::setDoubleForKey(double value, std::string_view key) { setObjectForKey(pf::Value(value), key); }

// Covers this object's domain only; synchronizeAllDomains() hands the request to the store for all
// of them.
bool KRXPreferences::synchronize(pf::Ref<pf::Error>* error) { return store()->appSynchronize(_domain, error); }

bool KRXPreferences::synchronizeAllDomains(pf::Ref<pf::Error>* error) { return store()->synchronizeAll(error); }

std::string KRXPreferences::description() const { return pf::format("<KRXPreferences %@>", _domain); }
