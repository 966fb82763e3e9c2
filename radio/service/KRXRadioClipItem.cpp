/*
 * Presents an audio clip and the track it belongs to as one data item, by wrapping each in a radio
 * item of its own. A property is looked up in the clip first and, if that gives null, in the
 * track, except for the properties that must describe the clip alone.
 */
#include "radio/service/KRXRadioClipItem.h"

#include "platform/base/Format.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/service/KRXRadioItem.h"

KRXRadioClipItem::KRXRadioClipItem(const pf::Ref<KRXDataClient>& dataClient, pf::Ref<RadioAudioClip> audioClip,
                                   pf::Ref<RadioTrack> track)
    : KRXDataItem(dataClient),
      _clipItem(pf::make<KRXRadioItem>(dataClient, std::move(audioClip))),
      _trackItem(pf::make<KRXRadioItem>(dataClient, std::move(track))) {}

// Null when the wrapped item has no audio clip; the callers here test for that.
pf::Ref<RadioAudioClip> KRXRadioClipItem::audioClip() const { return pf::dynamicCast<RadioAudioClip>(_clipItem->radioTrack()); }
pf::Ref<RadioTrack> KRXRadioClipItem::radioTrack() const { return _trackItem->radioTrack(); }
pf::Value KRXRadioClipItem::trackInfo() const {
    auto clip = audioClip();
    return clip ? clip->trackInfo() : pf::Value();
}

bool KRXRadioClipItem::_canFallbackToTrackForProperty(const std::string& p) {
    // For these a null from the clip is the answer. With the track's start time, for instance, the
    // clip would begin at a position meant for other audio.
    return p != kKRXDataPropertyMediaItemPlaybackURL && p != kKRXDataPropertyDownloadKey && p != kKRXDataPropertyStartTime &&
           p != kKRXDataPropertyRadioAdSlotIdentifier && p != kKRXDataPropertyRadioIsGatewayAdSlot &&
           p != kKRXDataPropertyRadioAdData;
}

pf::Value KRXRadioClipItem::concreteValueForProperty(const std::string& p) const {
    auto clip = audioClip();
    // Taken from the clip's own asset, and null without one.
    if (p == kKRXDataPropertyMediaItemPlaybackURL)
        return clip && clip->assetURL() ? pf::Value(clip->assetURL().absoluteString()) : pf::Value();
    // With no clip to forbid it, skipping is allowed.
    if (p == kKRXDataPropertySkipEnabled) return clip ? clip->isSkipable() : true;
    if (p == kKRXDataPropertyRadioAssetSupportsStationCreation) return false;
    pf::Value value = _clipItem->trackValueForProperty(p);
    // Only null passes the question on to the track; a false or an empty string from the clip
    // stands.
    if (value.isNull() && _canFallbackToTrackForProperty(p)) value = _trackItem->trackValueForProperty(p);
    return value;
}

std::string KRXRadioClipItem::_typeStr() const {
    // The presence of the property decides, not its value, and the intro wins if both are set.
    if (!objectForKey(kKRXDataPropertyRadioAssetIsIntro).isNull()) return "Intro";
    if (!objectForKey(kKRXDataPropertyRadioAssetIsOutro).isNull()) return "Outro";
    return "Audio Clip";
}

std::string KRXRadioClipItem::description() const {
    return pf::format("Radio Clip [%p] Name [%@] Type [%@]", static_cast<const void*>(this), valueForProperty(kKRXDataPropertyName),
                      _typeStr());
}
