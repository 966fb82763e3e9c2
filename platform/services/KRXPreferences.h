#pragma once

#include "platform/base/Forward.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One preference domain of the current user (any host), read and written through the
// preferences store. The object keeps only the domain's name and asks the store on every call, so
// it follows a change of the box root. A value of the wrong type counts as absent: each typed read
// then answers its default. Writes reach the disk on synchronize(). Any thread.
class KRXPreferences final : public pf::Object {
public:
    // The one object of a domain, made on first use.
    static pf::Ref<KRXPreferences> preferencesForDomain(std::string_view domain);
    explicit KRXPreferences(std::string domain);

    const std::string& domain() const { return _domain; }

    pf::Value objectForKey(std::string_view key) const;
    // Only a stored string.
    std::optional<std::string> stringForKey(std::string_view key) const;
    bool boolForKeyDefaultValue(std::string_view key, bool defaultValue) const;
    int64_t integerForKey(std::string_view key) const;
    int64_t integerForKeyDefaultValue(std::string_view key, int64_t defaultValue) const;
    // 0 and *exists NO when the key holds no number.
    int64_t integerForKeyKeyExists(std::string_view key, bool* exists) const;
    float floatForKeyDefaultValue(std::string_view key, float defaultValue) const;
    double doubleForKeyDefaultValue(std::string_view key, double defaultValue) const;

    // A null value removes the key.
    void setObjectForKey(const pf::Value& value, std::string_view key);
    void setBoolForKey(bool value, std::string_view key);
    void setIntegerForKey(int64_t value, std::string_view key);
    void setFloatForKey(float value, std::string_view key);
    void setDoubleForKey(double value, std::string_view key);

    [[nodiscard]] bool synchronize(pf::Ref<pf::Error>* error = nullptr);
    [[nodiscard]] static bool synchronizeAllDomains(pf::Ref<pf::Error>* error = nullptr);

    std::string description() const override;

private:
    ~KRXPreferences() override;
    // A number (a boolean counts as 0 or 1), or nullopt.
    std::optional<pf::Value> numberForKey(std::string_view key) const;

    const std::string _domain;
};
