#pragma once

#include "channels/pages/KRXFeedAudioAssetElement.h"
#include "channels/pages/KRXFeedRootElement.h"

// The page "audioPlayer": a list of audio assets, all of the kind of the first.
class KRXFeedAudioPlayerElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedAudioPlayerElement, KRXFeedRootElement)

    const std::vector<pf::Ref<KRXFeedAudioAssetElement>>& audioElements() const {
        return _audioElements;
    }
    void setAudioElements(std::vector<pf::Ref<KRXFeedAudioAssetElement>> value) {
        _audioElements = std::move(value);
    }
    int32_t startPlaybackAtIndex() const { return _startPlaybackAtIndex; }
    void setStartPlaybackAtIndex(int32_t value) { _startPlaybackAtIndex = value; }
    bool indefinitePlaylist() const { return _indefinitePlaylist; }
    void setIndefinitePlaylist(bool value) { _indefinitePlaylist = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::vector<pf::Ref<KRXFeedAudioAssetElement>> _audioElements;
    int32_t _startPlaybackAtIndex = 0;
    bool _indefinitePlaylist = false;
};
