#include "channels/script/KRXAddSiteEntry.h"

KRXAddSiteEntry::KRXAddSiteEntry(std::optional<std::string> name, std::optional<std::string> siteURL)
    : _name(std::move(name)), _siteURL(std::move(siteURL)) {}

pf::Ref<KRXAddSiteEntry> KRXAddSiteEntry::entryWithNameAndURL(std::optional<std::string> name,
                                                              std::optional<std::string> siteURL) {
    return pf::make<KRXAddSiteEntry>(std::move(name), std::move(siteURL));
}

pf::Value KRXAddSiteEntry::dictionaryRepresentation() const {
    pf::Value dictionary = pf::Value::dictionary({{"Name", _name.value_or("")}});
    if (_siteURL) dictionary.setObjectForKey(*_siteURL, "URL");
    return dictionary;
}

bool KRXAddSiteEntry::isEqual(const pf::Object& other) const {
    auto* entry = dynamic_cast<const KRXAddSiteEntry*>(&other);
    return entry && entry->_name == _name && entry->_siteURL == _siteURL;
}

std::string KRXAddSiteEntry::description() const { return _name.value_or(""); }
