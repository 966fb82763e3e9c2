#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>

// One site the user added: a name and the URL of its vendor bag. Either may be missing in what
// the list file holds; an entry without URL is never stored.
class KRXAddSiteEntry final : public pf::Object {
public:
    KRXAddSiteEntry(std::optional<std::string> name, std::optional<std::string> siteURL);
    static pf::Ref<KRXAddSiteEntry> entryWithNameAndURL(std::optional<std::string> name,
                                                        std::optional<std::string> siteURL);

    const std::optional<std::string>& name() const { return _name; }
    const std::optional<std::string>& siteURL() const { return _siteURL; }
    // {"Name": the name or "", "URL": the URL (left out when there is none)}.
    pf::Value dictionaryRepresentation() const;

    bool isEqual(const pf::Object& other) const override;
    std::string description() const override;

private:
    ~KRXAddSiteEntry() override = default;
    const std::optional<std::string> _name;
    const std::optional<std::string> _siteURL;
};
