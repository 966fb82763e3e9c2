#pragma once

#include "channels/pages/KRXFeedElement.h"

// A button over a playing video; what it does comes from its onSelect and onPlay scripts.
class KRXFeedVideoFloatingButtonElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedVideoFloatingButtonElement, KRXFeedElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _title;
};
