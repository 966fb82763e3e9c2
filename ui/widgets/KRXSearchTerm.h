#pragma once

#include "platform/base/Date.h"
#include "ui/lists/GXMenuItemLayerPopulator.h"

#include <string>

// One remembered search term and when it was last used, shown as a menu row: the term on the
// left, the day it was last used on the right.
class KRXSearchTerm final : public GXSimpleMenuItem {
public:
    KRXSearchTerm(std::string searchTerm, pf::Date lastUsed);
    // Last used now.
    static pf::Ref<KRXSearchTerm> searchTermWithString(const std::string& searchTerm);
    static pf::Ref<KRXSearchTerm> initWithSearchTermDate(const std::string& searchTerm, pf::Date lastUsed);

    const std::string& searchTerm() const { return title(); }
    pf::Date lastUsed() const { return _lastUsed; }
    void updateLastUsed();

    std::optional<std::string> rightJustifiedText() const override;
    std::string description() const override { return title(); }

private:
    ~KRXSearchTerm() override;

    pf::Date _lastUsed;
};
