#pragma once

#include "channels/pages/KRXFeedHeaderElement.h"

// A divider between collections; it reads what a header reads.
class KRXFeedDividerElement : public KRXFeedHeaderElement {
    KRX_FEED_ELEMENT(KRXFeedDividerElement, KRXFeedHeaderElement)

    const std::optional<std::string>& alignment() const { return _alignment; }
    void setAlignment(std::optional<std::string> value) { _alignment = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _alignment;
};
