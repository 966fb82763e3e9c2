/*
 * Builds menu rows from remembered search terms; the date kept beside each term supplies the row's
 * right-hand text.
 */
#include "ui/widgets/KRXSearchTerm.h"

#include "ui/core/foundation/DateGXAdditions.h"

KRXSearchTerm::KRXSearchTerm(std::string searchTerm, pf::Date lastUsed)
    : GXSimpleMenuItem(std::move(searchTerm), std::nullopt, 0, 0), _lastUsed(lastUsed) {}

KRXSearchTerm::~KRXSearchTerm() = default;

pf::Ref<KRXSearchTerm> KRXSearchTerm::searchTermWithString(const std::string& searchTerm) {
    return pf::make<KRXSearchTerm>(searchTerm, pf::Date::now());
}

pf::Ref<KRXSearchTerm> KRXSearchTerm::initWithSearchTermDate(const std::string& searchTerm, pf::Date lastUsed) {
    return pf::make<KRXSearchTerm>(searchTerm, lastUsed);
}

void KRXSearchTerm::updateLastUsed() { _lastUsed = pf::Date::now(); }

// Worked out from the date at each call, so the row follows updateLastUsed without further
// bookkeeping.
std::optional<std::string> KRXSearchTerm::rightJustifiedText() const { return stringFromDateForTVShows(_lastUsed); }
