#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "platform/base/Geometry.h"
#include "platform/foundation/URL.h"

// An image of a page: a URL per display class, with optional insets.
class KRXFeedImageElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedImageElement, KRXFeedElement)

    bool required() const { return _required; }
    void setRequired(bool value) { _required = value; }
    const std::optional<std::string>& style() const { return _style; }
    void setStyle(std::optional<std::string> value) { _style = std::move(value); }
    const std::optional<std::string>& src1080() const { return _src1080; }
    void setSrc1080(std::optional<std::string> value) { _src1080 = std::move(value); }
    const std::optional<std::string>& src720() const { return _src720; }
    void setSrc720(std::optional<std::string> value) { _src720 = std::move(value); }
    const std::optional<std::string>& src() const { return _src; }
    void setSrc(std::optional<std::string> value) { _src = std::move(value); }
    const std::optional<std::string>& insetsStr1080() const { return _insetsStr1080; }
    void setInsetsStr1080(std::optional<std::string> value) { _insetsStr1080 = std::move(value); }
    const std::optional<std::string>& insetsStr720() const { return _insetsStr720; }
    void setInsetsStr720(std::optional<std::string> value) { _insetsStr720 = std::move(value); }
    const std::optional<std::string>& insetsStr() const { return _insetsStr; }
    void setInsetsStr(std::optional<std::string> value) { _insetsStr = std::move(value); }

    // The URL for this display: src1080 on a 1080-line display, else src720, src, the own text.
    std::optional<std::string> url() const;
    // Replaces the URL given as the element's own text.
    void setUrl(std::optional<std::string> url) { _textURL = std::move(url); }
    std::optional<pf::URL> urlAsURL() const;
    // The insets that go with the URL chosen for this display.
    pf::EdgeInsets insets() const;

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _textURL;
    bool _required = false;
    std::optional<std::string> _style;
    std::optional<std::string> _src1080;
    std::optional<std::string> _src720;
    std::optional<std::string> _src;
    std::optional<std::string> _insetsStr1080;
    std::optional<std::string> _insetsStr720;
    std::optional<std::string> _insetsStr;
};
