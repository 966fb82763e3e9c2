/*
 * Wraps a radio framework station as a data collection, translating each property name into a call
 * on that station. Where the framework has an empty string, a zero ID or no URL, the answer is
 * mostly a null value, so readers can tell absence from content. Identity is delegated as well:
 * equality and hash come from the wrapped station, not from the wrapper, its dictionary or its
 * preview flag.
 */
#include "radio/service/KRXRadioStation.h"

#include "platform/base/Format.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/service/KRXRadioDataClient.h"

#include <algorithm>

namespace {

pf::Value stringOrNull(const std::string& text) { return text.empty() ? pf::Value() : pf::Value(text); }

// Mix numbers outside 1 to 3 give a null value rather than a default name.
pf::Value mixTypeName(int64_t mix) {
    switch (mix) {
    case 1: return kKRXDataPropertyStationMixTypeVariety;
    case 2: return kKRXDataPropertyStationMixTypeHits;
    case 3: return kKRXDataPropertyStationMixTypeDeepCuts;
    default: return {};
    }
}

}  // namespace

KRXRadioStation::KRXRadioStation(const pf::Ref<KRXDataClient>& dataClient, pf::Ref<RadioStation> radioStation,
                                 pf::Value stationDict)
    : KRXDataCollection(dataClient), _radioStation(std::move(radioStation)), _stationDict(std::move(stationDict)) {}

pf::Value KRXRadioStation::concreteValueForProperty(const std::string& p) const {
    // Without a framework station every property is null, even the preview flag, which the wrapper
    // itself holds.
    if (!_radioStation) return {};
    const RadioStation& s = *_radioStation;
    auto editable = [&](const char* field) {
        // Both iterators must come from one vector, so the list is kept in a local instead of
        // being fetched twice.
        std::vector<std::string> fields = s.editableFields();
        return std::find(fields.begin(), fields.end(), field) != fields.end();
    };
    // A zero station ID is reported as null, while the adam ID on the next line is passed on even
    // when zero.
    if (p == kKRXDataPropertyID) return s.stationID() ? pf::Value(s.stationID()) : pf::Value();
    if (p == kKRXDataPropertyStationAdamID) return pf::Value(s.adamID());
    if (p == kKRXDataPropertyStationHash) return stringOrNull(s.stationHash());
    if (p == kKRXDataPropertyName) return stringOrNull(s.name());
    // The seed name falls back to the station's name, so it is null only when both are empty.
    if (p == KRXDataPropertyRadioSeedName) return stringOrNull(s.coreSeedName().empty() ? s.name() : s.coreSeedName());
    if (p == kKRXDataPropertyDescription) return stringOrNull(s.stationDescription());
    if (p == kKRXDataPropertyArtworkURL) {
        // The artwork URL is requested for 600 by 600, whatever size the caller will show.
        pf::URL url = s.artworkURLForSizeExpectedSize({600, 600}, nullptr);
        return url ? pf::Value(url.absoluteString()) : pf::Value();
    }
    if (p == kKRXDataPropertyMixTypeEditEnabled) return editable("mix-type");
    if (p == kKRXDataPropertyNameEditable) return editable("name");
    if (p == kKRXDataPropertyLikesEnabled) return s.likesEnabled();
    // KRXRadioSkipLimiter reads this flag and the frequency after it to ration the station's
    // skips.
    if (p == kKRXDataPropertySkipEnabled) return s.skipEnabled();
    if (p == kKRXDataPropertySkipFrequency) return pf::Value(s.skipFrequency());
    if (p == kKRXDataPropertySkipInterval) return s.skipInterval();
    if (p == kKRXDataPropertyRadioAdData) return s.adData();
    if (p == kKRXDataPropertyImpressionThreshold) return pf::Value(s.impressionThreshold());
    if (p == kKRXDataPropertyStationIsSponsored) return s.isSponsored();
    if (p == kKRXDataPropertyStationIsFeatured) return s.isFeatured();
    if (p == kKRXDataPropertyStationIsVirtualPlayable) return s.virtualPlayEnabled();
    if (p == kKRXDataPropertyStationIsShared) return s.isShared();
    if (p == kKRXDataPropertyStationIsSubscribed) return s.isSubscribed();
    if (p == kKRXDataPropertyStationIsPreviewOnly) return s.isPreviewOnly();
    if (p == kKRXDataPropertyStationSubscriberCount) return pf::Value(s.subscriberCount());
    if (p == kKRXDataPropertyStationIsPreview) return _isPreviewStation;
    if (p == kKRXDataPropertyStationMixType) return mixTypeName(s.songMixType());
    // True or null, never false: a reader must take null as not streaming. The content rating
    // below works alike, with 1 or null.
    if (p == kKRXDataPropertyIsStreaming) return s.streamURL() ? pf::Value(true) : pf::Value();
    if (p == kKRXDataPropertyContentRating) return s.isExplicit() ? pf::Value(1) : pf::Value();
    if (p == kKRXDataPropertyMediaItemPlaybackURL) return s.streamURL() ? pf::Value(s.streamURL().absoluteString()) : pf::Value();
    return {};
}

bool KRXRadioStation::isEqual(const pf::Object& other) const {
    auto* station = dynamic_cast<const KRXRadioStation*>(&other);
    if (!station) return false;
    // With a framework station missing on either side this compares pointers, so two wrappers are
    // equal only if both lack one.
    if (!_radioStation || !station->_radioStation) return _radioStation == station->_radioStation;
    return _radioStation->isEqual(*station->_radioStation);
}

// Taken from the same object that isEqual compares; the 0 for a missing station keeps two empty
// wrappers, which are equal, on the same hash.
size_t KRXRadioStation::hash() const { return _radioStation ? _radioStation->hash() : 0; }

std::string KRXRadioStation::description() const {
    return pf::format("KRXRadioStation [%p] Name [%@] ID [%llu] Hash [%@]", static_cast<const void*>(this),
                      _radioStation ? _radioStation->name() : std::string(),
                      (unsigned long long)(_radioStation ? _radioStation->stationID() : 0),
                      _radioStation ? _radioStation->stationHash() : std::string());
}
