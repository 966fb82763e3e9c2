#pragma once

#include "platform/services/KRXDataItem.h"

class KRXRadioItem;
class RadioAudioClip;
class RadioTrack;

// An intro or outro a station plays around a track: it answers from the clip and, where that
// is safe, from the track it belongs to.
class KRXRadioClipItem : public KRXDataItem {
public:
    KRXRadioClipItem(const pf::Ref<KRXDataClient>& dataClient, pf::Ref<RadioAudioClip> audioClip, pf::Ref<RadioTrack> track);

    const pf::Ref<KRXRadioItem>& clipItem() const { return _clipItem; }
    const pf::Ref<KRXRadioItem>& trackItem() const { return _trackItem; }
    pf::Ref<RadioAudioClip> audioClip() const;
    pf::Ref<RadioTrack> radioTrack() const;
    pf::Value trackInfo() const;

    // NO for what would play, buy, start or schedule ads by the track.
    static bool _canFallbackToTrackForProperty(const std::string& property);
    std::string description() const override;

protected:
    ~KRXRadioClipItem() override = default;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXRadioClipItem"; }

private:
    std::string _typeStr() const;

    const pf::Ref<KRXRadioItem> _clipItem;
    const pf::Ref<KRXRadioItem> _trackItem;
};
