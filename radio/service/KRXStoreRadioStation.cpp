#include "radio/service/KRXStoreRadioStation.h"

#include "platform/base/Format.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioUtilites.h"

#include <functional>

KRXStoreRadioStation::KRXStoreRadioStation(const pf::Ref<KRXDataClient>& dataClient, pf::Value radioStation,
                                           pf::Value highlightRanges)
    : KRXDataCollection(dataClient), _radioStation(std::move(radioStation)), _highlightRanges(std::move(highlightRanges)) {}

pf::Value KRXStoreRadioStation::highlightMap() const {
    pf::Value map = pf::Value::dictionary();
    for (const std::string& field : _highlightRanges.allKeys()) {
        const char* property = field == "name"             ? kKRXDataPropertyName
                               : field == "core-seed-name" ? KRXDataPropertyRadioSeedName
                               : field == "description"    ? kKRXDataPropertyDescription
                                                           : nullptr;
        if (!property) continue;
        pf::Value ranges = pf::Value::array();
        for (const auto& range : _highlightRanges[field].arrayValue()) {
            RadioRange r = RadioSearchHighlightRangeFromDictionary(range);
            ranges.append(pf::Value::dictionary({{"location", r.location}, {"length", r.length}}));
        }
        map.setObjectForKey(ranges, property);
    }
    return map.count() ? map : pf::Value();
}

pf::Value KRXStoreRadioStation::concreteValueForProperty(const std::string& p) const {
    const pf::Value& s = _radioStation;
    const pf::Value& rules = s["rules"];
    if (p == kKRXDataPropertyStationAdamID) return s["adam-id"];
    if (p == kKRXDataPropertyName) return s["name"];
    if (p == KRXDataPropertyRadioSeedName) return s["core-seed-name"].isNull() ? s["name"] : s["core-seed-name"];
    if (p == kKRXDataPropertyDescription) return s["description"];
    if (p == kKRXDataPropertyArtworkURL) {
        if (!s["artwork"].isArray()) return {};
        pf::URL url = KRXRadioUtilites::artworkURLFromVariants(s["artwork"]);
        if (!url) return {};
        const_cast<KRXStoreRadioStation*>(this)->setObjectForKey(url.absoluteString(), kKRXDataPropertyArtworkURL);
        return url.absoluteString();
    }
    if (p == kKRXDataPropertyStationHash) return s["station-hash"];
    if (p == kKRXDataPropertyStationIsSponsored) return s["is-sponsored"].boolValue();
    if (p == kKRXDataPropertyStationIsFeatured) return s["is-featured"].boolValue();
    if (p == kKRXDataPropertyRadioAdData) {
        if (!s["ad-data"].isDictionary()) return {};
        std::optional<pf::Bytes> data = pf::dataWithPropertyList(s["ad-data"], pf::PropertyListFormat::Binary);
        return data ? pf::Value(*data) : pf::Value();
    }
    if (p == kKRXDataPropertyImpressionThreshold) return s["impression-threshold"];
    if (p == kKRXDataPropertyLikesEnabled) return rules.isDictionary() ? rules["like-enabled"] : pf::Value();
    if (p == kKRXDataPropertySkipEnabled) return rules.isDictionary() ? rules["skip-enabled"] : pf::Value();
    if (p == kKRXDataPropertySkipFrequency) return rules["skip-rules"]["frequency"];
    if (p == kKRXDataPropertySkipInterval) return rules["skip-rules"]["interval-in-seconds"];
    if (p == kKRXDataPropertyStationSeeds) return s["seeds"];
    if (p == kKRXDataPropertyIsStreaming) return s["stream-url"].isString() ? pf::Value(true) : pf::Value();
    if (p == kKRXDataPropertyMediaItemPlaybackURL) {
        pf::URL url = pf::URL::URLWithString(s["stream-url"].stringValue());
        return url ? pf::Value(url.absoluteString()) : pf::Value();
    }
    if (p == kKRXDataPropertyItemPropertiesHighlightRanges) return highlightMap();
    return {};
}

bool KRXStoreRadioStation::isEqual(const pf::Object& other) const {
    auto* station = dynamic_cast<const KRXStoreRadioStation*>(&other);
    return station && _radioStation["station-hash"].isString() &&
           _radioStation["station-hash"] == station->_radioStation["station-hash"];
}

size_t KRXStoreRadioStation::hash() const { return std::hash<std::string>()(_radioStation["station-hash"].stringValue()); }

std::string KRXStoreRadioStation::description() const {
    return pf::format("KRXStoreRadioStation [%p] Name [%@] AdamID [%@] Hash [%@]", static_cast<const void*>(this),
                      _radioStation["name"], _radioStation["adam-id"], _radioStation["station-hash"]);
}
