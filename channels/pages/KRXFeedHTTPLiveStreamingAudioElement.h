#pragma once

#include "channels/pages/KRXFeedAudioAssetElement.h"
#include "platform/base/Date.h"

// An audio stream over HTTP Live Streaming.
class KRXFeedHTTPLiveStreamingAudioElement : public KRXFeedAudioAssetElement {
    KRX_FEED_ELEMENT(KRXFeedHTTPLiveStreamingAudioElement, KRXFeedAudioAssetElement)

    bool indefiniteDuration() const { return _indefiniteDuration; }
    void setIndefiniteDuration(bool value) { _indefiniteDuration = value; }
    const std::optional<pf::Date>& startDate() const { return _startDate; }
    void setStartDate(std::optional<pf::Date> value) { _startDate = std::move(value); }
    bool beginPlaybackAtStartDate() const { return _beginPlaybackAtStartDate; }
    void setBeginPlaybackAtStartDate(bool value) { _beginPlaybackAtStartDate = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    bool _indefiniteDuration = false;
    std::optional<pf::Date> _startDate;
    bool _beginPlaybackAtStartDate = false;
};
