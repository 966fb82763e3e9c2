#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The still frames shown while a stream is wound forward or back.
class KRXFeedTrickPlayConfigElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedTrickPlayConfigElement, KRXFeedRootElement)

    double frameTimeDifferenceInSeconds() const { return _frameTimeDifferenceInSeconds; }
    void setFrameTimeDifferenceInSeconds(double value) { _frameTimeDifferenceInSeconds = value; }
    int32_t trickPlayCount() const { return _trickPlayCount; }
    void setTrickPlayCount(int32_t value) { _trickPlayCount = value; }
    const std::optional<std::string>& trickPlayURL() const { return _trickPlayURL; }
    void setTrickPlayURL(std::optional<std::string> value) { _trickPlayURL = std::move(value); }
    bool oneBasedNamingScheme() const { return _oneBasedNamingScheme; }
    void setOneBasedNamingScheme(bool value) { _oneBasedNamingScheme = value; }
    const std::optional<std::string>& thumbnailNameFormat() const { return _thumbnailNameFormat; }
    void setThumbnailNameFormat(std::optional<std::string> value) {
        _thumbnailNameFormat = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    double _frameTimeDifferenceInSeconds = 0;
    int32_t _trickPlayCount = 0;
    std::optional<std::string> _trickPlayURL;
    bool _oneBasedNamingScheme = false;
    std::optional<std::string> _thumbnailNameFormat;
};
