#pragma once

#include "channels/pages/KRXFeedTrickPlayConfigElement.h"
#include "channels/pages/KRXFeedVideoAssetElement.h"
#include "platform/base/Date.h"

// A video streamed over HTTP Live Streaming, with the URLs of its event-group documents.
class KRXFeedHTTPLiveStreamingVideoElement : public KRXFeedVideoAssetElement {
    KRX_FEED_ELEMENT(KRXFeedHTTPLiveStreamingVideoElement, KRXFeedVideoAssetElement)

    bool indefiniteDuration() const { return _indefiniteDuration; }
    void setIndefiniteDuration(bool value) { _indefiniteDuration = value; }
    const pf::Ref<KRXFeedTrickPlayConfigElement>& trickPlayConfig() const {
        return _trickPlayConfig;
    }
    void setTrickPlayConfig(pf::Ref<KRXFeedTrickPlayConfigElement> value) {
        _trickPlayConfig = std::move(value);
    }
    const std::vector<std::string>& eventGroups() const { return _eventGroups; }
    void setEventGroups(std::vector<std::string> value) { _eventGroups = std::move(value); }
    const std::vector<std::string>& requiredEventGroups() const { return _requiredEventGroups; }
    void setRequiredEventGroups(std::vector<std::string> value) {
        _requiredEventGroups = std::move(value);
    }
    float bookmarkNetTimeSec() const { return _bookmarkNetTimeSec; }
    void setBookmarkNetTimeSec(float value) { _bookmarkNetTimeSec = value; }
    const std::optional<pf::Date>& startDate() const { return _startDate; }
    void setStartDate(std::optional<pf::Date> value) { _startDate = std::move(value); }
    bool beginPlaybackAtStartDate() const { return _beginPlaybackAtStartDate; }
    void setBeginPlaybackAtStartDate(bool value) { _beginPlaybackAtStartDate = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    bool _indefiniteDuration = false;
    pf::Ref<KRXFeedTrickPlayConfigElement> _trickPlayConfig;
    std::vector<std::string> _eventGroups;
    std::vector<std::string> _requiredEventGroups;
    float _bookmarkNetTimeSec = 0;
    std::optional<pf::Date> _startDate;
    bool _beginPlaybackAtStartDate = false;
};
