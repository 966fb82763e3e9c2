#pragma once

#include "Duzuraz/strings/DuzurazLocalizedStringProvider.h"
#include "platform/base/Object.h"

#include <map>
#include <string>

// A message table compiled into the program: what the facade's errors say, per language, without
// a resource file on the box.
class DuzurazEmbeddedLocalizedStringsProvider : public pf::Object, public DuzurazLocalizedStringProvider {
public:
    DuzurazEmbeddedLocalizedStringsProvider(std::string localeIdentifier, std::string tableName,
                                            std::map<std::string, std::string> table);

    std::string localizedString(const std::string& key) const override;
    std::string localeIdentifier() const override { return _localeIdentifier; }
    std::string stringsTableName() const override { return _stringsTableName; }
    const std::map<std::string, std::string>& stringsTable() const { return _stringsTable; }

protected:
    ~DuzurazEmbeddedLocalizedStringsProvider() override = default;

private:
    const std::string _localeIdentifier;
    const std::string _stringsTableName;
    const std::map<std::string, std::string> _stringsTable;
};
