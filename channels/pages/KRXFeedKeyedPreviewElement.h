#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"

// A preview of texts with a table of keys and values and like and dislike counts.
class KRXFeedKeyedPreviewElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedKeyedPreviewElement, KRXFeedElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& rightLabel() const { return _rightLabel; }
    void setRightLabel(std::optional<std::string> value) { _rightLabel = std::move(value); }
    const std::optional<std::string>& summary() const { return _summary; }
    void setSummary(std::optional<std::string> value) { _summary = std::move(value); }
    const std::optional<std::string>& footnote() const { return _footnote; }
    void setFootnote(std::optional<std::string> value) { _footnote = std::move(value); }
    const std::optional<std::string>& rating() const { return _rating; }
    void setRating(std::optional<std::string> value) { _rating = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    void setImage(pf::Ref<KRXFeedImageElement> value) { _image = std::move(value); }
    const std::vector<std::string>& metadataKeys() const { return _metadataKeys; }
    void setMetadataKeys(std::vector<std::string> value) { _metadataKeys = std::move(value); }
    const std::vector<std::string>& metadataValues() const { return _metadataValues; }
    void setMetadataValues(std::vector<std::string> value) { _metadataValues = std::move(value); }
    int32_t likeCount() const { return _likeCount; }
    void setLikeCount(int32_t value) { _likeCount = value; }
    int32_t dislikeCount() const { return _dislikeCount; }
    void setDislikeCount(int32_t value) { _dislikeCount = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _title;
    std::optional<std::string> _rightLabel;
    std::optional<std::string> _summary;
    std::optional<std::string> _footnote;
    std::optional<std::string> _rating;
    pf::Ref<KRXFeedImageElement> _image;
    std::vector<std::string> _metadataKeys;
    std::vector<std::string> _metadataValues;
    int32_t _likeCount = 0;
    int32_t _dislikeCount = 0;
};
