#pragma once

#include "channels/pages/KRXFeedElement.h"

// A tab of a navigation bar.
class KRXFeedNavigationItemElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedNavigationItemElement, KRXFeedElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& url() const { return _url; }
    void setUrl(std::optional<std::string> value) { _url = std::move(value); }
    const std::optional<std::string>& urlType() const { return _urlType; }
    void setUrlType(std::optional<std::string> value) { _urlType = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _title;
    std::optional<std::string> _url;
    std::optional<std::string> _urlType;
};
