#pragma once

#include "channels/pages/KRXFeedMediaAssetElement.h"

// An audio asset fetched as a file ("httpFileAudioAsset").
class KRXFeedAudioAssetElement : public KRXFeedMediaAssetElement {
    KRX_FEED_ELEMENT(KRXFeedAudioAssetElement, KRXFeedMediaAssetElement)

    const std::optional<std::string>& artist() const { return _artist; }
    void setArtist(std::optional<std::string> value) { _artist = std::move(value); }
    const std::optional<std::string>& collection() const { return _collection; }
    void setCollection(std::optional<std::string> value) { _collection = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _artist;
    std::optional<std::string> _collection;
};
