#pragma once

#include "channels/pages/KRXFeedElement.h"

// One stored size of an image; the base of "photoAsset" and "videoPreviewImage".
class KRXFeedImageAssetElementType : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedImageAssetElementType, KRXFeedElement)

    const std::optional<std::string>& name() const { return _name; }
    void setName(std::optional<std::string> value) { _name = std::move(value); }
    float width() const { return _width; }
    void setWidth(float value) { _width = value; }
    float height() const { return _height; }
    void setHeight(float value) { _height = value; }
    const std::optional<std::string>& src() const { return _src; }
    void setSrc(std::optional<std::string> value) { _src = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _name;
    float _width = 0;
    float _height = 0;
    std::optional<std::string> _src;
};
