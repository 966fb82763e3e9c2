#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "platform/graphics/PFColor.h"

// A star rating, in percent.
class KRXFeedStarRatingElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedStarRatingElement, KRXFeedElement)

    float ratingPercentage() const { return _ratingPercentage; }
    void setRatingPercentage(float value) { _ratingPercentage = value; }
    const std::optional<std::string>& rightLabel() const { return _rightLabel; }
    void setRightLabel(std::optional<std::string> value) { _rightLabel = std::move(value); }
    bool hasUserSetRating() const { return _hasUserSetRating; }
    void setHasUserSetRating(bool value) { _hasUserSetRating = value; }
    const pf::Value& styleKeyValues() const { return _styleKeyValues; }
    void setStyleKeyValues(pf::Value value) { _styleKeyValues = std::move(value); }

    pf::Ref<PFColor> labelColor() const { return KRXFeedStyleColor(_styleKeyValues, "labelColor"); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    float _ratingPercentage = 0;
    std::optional<std::string> _rightLabel;
    bool _hasUserSetRating = false;
    pf::Value _styleKeyValues;
};
