#include "radio/service/KRXStoreGenreRadioStation.h"

#include "platform/base/Format.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataProperties.h"

KRXStoreGenreRadioStation::KRXStoreGenreRadioStation(const pf::Ref<KRXDataClient>& dataClient, pf::Value genreNode)
    : KRXDataCollection(dataClient), _genreNode(std::move(genreNode)) {}

pf::Value KRXStoreGenreRadioStation::concreteValueForProperty(const std::string& p) const {
    const pf::Value& station = radioStation();
    if (p == kKRXDataPropertyID) return _genreNode["id"];
    if (p == kKRXDataPropertyStationIsGenreNode) return true;
    if (p == kKRXDataPropertyName) return _genreNode["name"];
    if (p == kKRXDataPropertyDescription) return station["description"];
    if (p == kKRXDataPropertyArtworkURL) {
        pf::URL url = pf::URL::URLWithString(_genreNode["artwork-url"].stringValue());
        return url ? pf::Value(url.absoluteString()) : pf::Value();
    }
    if (p == kKRXDataPropertyStationHash) return station["station-hash"];
    return {};
}

bool KRXStoreGenreRadioStation::isEqual(const pf::Object& other) const {
    auto* genre = dynamic_cast<const KRXStoreGenreRadioStation*>(&other);
    if (!genre) return false;
    const pf::Value& id = _genreNode["id"];
    const pf::Value& otherID = genre->_genreNode["id"];
    if (!id.isNull() && !otherID.isNull()) return id == otherID;
    const pf::Value& hash = radioStation()["station-hash"];
    return !hash.isNull() && hash == genre->radioStation()["station-hash"];
}

// Two nodes may be equal through their ids or through their station hashes, and one node may
// have only one of the two, so no field can be hashed consistently with equality.
size_t KRXStoreGenreRadioStation::hash() const { return 0x6e7265; }

std::string KRXStoreGenreRadioStation::description() const {
    return pf::format("KRXStoreGenreRadioStation [%p] Name [%@] ID [%@] Hash [%@]", static_cast<const void*>(this),
                      valueForProperty(kKRXDataPropertyName), valueForProperty(kKRXDataPropertyID),
                      valueForProperty(kKRXDataPropertyStationHash));
}
