#pragma once

#include "channels/pages/KRXFeedMenuItemElement.h"

// A menu row for one search term.
class KRXFeedSearchTermMenuItemElement : public KRXFeedMenuItemElement {
    KRX_FEED_ELEMENT(KRXFeedSearchTermMenuItemElement, KRXFeedMenuItemElement)

    const std::optional<std::string>& searchTerm() const { return _searchTerm; }
    void setSearchTerm(std::optional<std::string> value) { _searchTerm = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _searchTerm;
};
