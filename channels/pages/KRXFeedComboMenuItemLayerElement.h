#pragma once

#include "channels/pages/KRXFeedMenuItemElement.h"

// A menu row with bottom labels and like and dislike counts.
class KRXFeedComboMenuItemLayerElement : public KRXFeedMenuItemElement {
    KRX_FEED_ELEMENT(KRXFeedComboMenuItemLayerElement, KRXFeedMenuItemElement)

    const std::optional<std::string>& bottomLeftLabel() const { return _bottomLeftLabel; }
    void setBottomLeftLabel(std::optional<std::string> value) {
        _bottomLeftLabel = std::move(value);
    }
    const std::optional<std::string>& bottomCenterLabel() const { return _bottomCenterLabel; }
    void setBottomCenterLabel(std::optional<std::string> value) {
        _bottomCenterLabel = std::move(value);
    }
    int32_t likeCount() const { return _likeCount; }
    void setLikeCount(int32_t value) { _likeCount = value; }
    int32_t dislikeCount() const { return _dislikeCount; }
    void setDislikeCount(int32_t value) { _dislikeCount = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _bottomLeftLabel;
    std::optional<std::string> _bottomCenterLabel;
    int32_t _likeCount = 0;
    int32_t _dislikeCount = 0;
};
