#pragma once

#include "channels/pages/KRXFeedHeaderElement.h"

// A header with a rating text.
class KRXFeedMetadataTitleHeaderElement : public KRXFeedHeaderElement {
    KRX_FEED_ELEMENT(KRXFeedMetadataTitleHeaderElement, KRXFeedHeaderElement)

    const std::optional<std::string>& rating() const { return _rating; }
    void setRating(std::optional<std::string> value) { _rating = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _rating;
};
