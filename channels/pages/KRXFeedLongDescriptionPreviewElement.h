#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedMediaBadgesElement.h"
#include "channels/pages/KRXFeedStarRatingElement.h"
#include "platform/graphics/PFColor.h"

// A preview of texts with a metadata block of labels, media badges and a star rating.
class KRXFeedLongDescriptionPreviewElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedLongDescriptionPreviewElement, KRXFeedElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& summary() const { return _summary; }
    void setSummary(std::optional<std::string> value) { _summary = std::move(value); }
    const std::optional<std::string>& footnote() const { return _footnote; }
    void setFootnote(std::optional<std::string> value) { _footnote = std::move(value); }
    const std::optional<std::string>& rating() const { return _rating; }
    void setRating(std::optional<std::string> value) { _rating = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    void setImage(pf::Ref<KRXFeedImageElement> value) { _image = std::move(value); }
    const std::optional<std::string>& mainLabel() const { return _mainLabel; }
    void setMainLabel(std::optional<std::string> value) { _mainLabel = std::move(value); }
    const std::vector<std::string>& metadataLabels() const { return _metadataLabels; }
    void setMetadataLabels(std::vector<std::string> value) { _metadataLabels = std::move(value); }
    const pf::Ref<KRXFeedMediaBadgesElement>& mediaBadges() const { return _mediaBadges; }
    void setMediaBadges(pf::Ref<KRXFeedMediaBadgesElement> value) {
        _mediaBadges = std::move(value);
    }
    const pf::Ref<KRXFeedStarRatingElement>& starRating() const { return _starRating; }
    void setStarRating(pf::Ref<KRXFeedStarRatingElement> value) { _starRating = std::move(value); }
    const pf::Value& styleKeyValues() const { return _styleKeyValues; }
    void setStyleKeyValues(pf::Value value) { _styleKeyValues = std::move(value); }

    pf::Ref<PFColor> titleColor() const { return KRXFeedStyleColor(_styleKeyValues, "titleColor"); }
    pf::Ref<PFColor> metadataColor() const {
        return KRXFeedStyleColor(_styleKeyValues, "metadataColor");
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _title;
    std::optional<std::string> _summary;
    std::optional<std::string> _footnote;
    std::optional<std::string> _rating;
    pf::Ref<KRXFeedImageElement> _image;
    std::optional<std::string> _mainLabel;
    std::vector<std::string> _metadataLabels;
    pf::Ref<KRXFeedMediaBadgesElement> _mediaBadges;
    pf::Ref<KRXFeedStarRatingElement> _starRating;
    pf::Value _styleKeyValues;
};
