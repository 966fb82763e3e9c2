#pragma once

#include "channels/pages/KRXFeedElement.h"

// A link: the URL in its own text.
class KRXFeedLinkElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedLinkElement, KRXFeedElement)

    const std::optional<std::string>& url() const { return _url; }
    void setUrl(std::optional<std::string> value) { _url = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _url;
};
