#pragma once

#include "channels/pages/KRXFeedElement.h"

// A badge with a label: closed captions, audio description, SDH, Dolby Digital or Common Sense.
class KRXFeedBadgeLabelElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedBadgeLabelElement, KRXFeedElement)

    int32_t badgeType() const { return _badgeType; }
    void setBadgeType(int32_t value) { _badgeType = value; }
    const std::optional<std::string>& label() const { return _label; }
    void setLabel(std::optional<std::string> value) { _label = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    int32_t _badgeType = 0;
    std::optional<std::string> _label;
};
