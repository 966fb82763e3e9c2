#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "platform/base/Date.h"

// The item a list or grid selects first, as an index path (section first).
class KRXFeedInitialSelectionElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedInitialSelectionElement, KRXFeedElement)

    const std::optional<std::vector<uint64_t>>& indexPath() const { return _indexPath; }
    void setIndexPath(std::optional<std::vector<uint64_t>> value) { _indexPath = std::move(value); }
    const std::optional<pf::Date>& relevanceDate() const { return _relevanceDate; }
    void setRelevanceDate(std::optional<pf::Date> value) { _relevanceDate = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::vector<uint64_t>> _indexPath;
    std::optional<pf::Date> _relevanceDate;
};
