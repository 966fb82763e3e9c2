#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

DuzurazEmbeddedLocalizedStringsProvider::DuzurazEmbeddedLocalizedStringsProvider(
    std::string localeIdentifier, std::string tableName, std::map<std::string, std::string> table)
    : _localeIdentifier(std::move(localeIdentifier)),
      _stringsTableName(std::move(tableName)),
      _stringsTable(std::move(table)) {}

std::string DuzurazEmbeddedLocalizedStringsProvider::localizedString(const std::string& key) const {
    auto found = _stringsTable.find(key);
    return found == _stringsTable.end() ? key : found->second;
}
