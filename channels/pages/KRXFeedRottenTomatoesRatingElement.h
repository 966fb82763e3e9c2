#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "platform/graphics/PFColor.h"

// The critics' rating with its freshness mark.
class KRXFeedRottenTomatoesRatingElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedRottenTomatoesRatingElement, KRXFeedElement)

    const std::optional<std::string>& freshness() const { return _freshness; }
    void setFreshness(std::optional<std::string> value) { _freshness = std::move(value); }
    float ratingPercentage() const { return _ratingPercentage; }
    void setRatingPercentage(float value) { _ratingPercentage = value; }
    const pf::Value& styleKeyValues() const { return _styleKeyValues; }
    void setStyleKeyValues(pf::Value value) { _styleKeyValues = std::move(value); }

    pf::Ref<PFColor> labelColor() const { return KRXFeedStyleColor(_styleKeyValues, "labelColor"); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _freshness;
    float _ratingPercentage = 0;
    pf::Value _styleKeyValues;
};
