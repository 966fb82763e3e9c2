#pragma once

#include <string>

// A source of the facade's user-facing texts for one language and table.
class DuzurazLocalizedStringProvider {
public:
    // The key itself when the provider has no text for it.
    virtual std::string localizedString(const std::string& key) const = 0;
    virtual std::string localeIdentifier() const = 0;
    virtual std::string stringsTableName() const = 0;

protected:
    ~DuzurazLocalizedStringProvider() = default;
};
