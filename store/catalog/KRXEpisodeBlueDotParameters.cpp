/*
 * Reads one episode's fields out of a store item dictionary for the new-episode check, and
 * prepares podcast pages so that their episodes can be read that way. For a podcast the
 * preparation comes first: it puts the parent into each episode, where the reader looks for the
 * podcast's GUID and feed URL.
 */
#include "store/catalog/KRXEpisodeBlueDotParameters.h"

#include "media/model/GXMediaType.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"

// Defined here, where GXMediaType is a complete type; the header only declares it.
KRXEpisodeBlueDotParameters::~KRXEpisodeBlueDotParameters() = default;

void KRXEpisodeBlueDotParameters::setMediaType(pf::Ref<GXMediaType> type) { _mediaType = std::move(type); }

pf::Ref<KRXEpisodeBlueDotParameters> KRXEpisodeBlueDotParameters::episodeBlueDotParametersFromItemDictionary(
    const pf::Value& item) {
    int64_t type = KRXMusicStoreCatalogAgent::itemType(item);
    if (type != KRXMusicStoreItemTypeTVEpisode && type != KRXMusicStoreItemTypePodcastEpisode) return nullptr;
    const pf::Value& id = item["id"];
    // An id may be text or a whole number, so 42 and "42" give the same itemID; any other kind
    // counts as no id.
    std::string itemID = id.isString() ? id.stringValue() : id.isInteger() ? std::to_string(id.intValue()) : "";
    if (itemID.empty()) return nullptr;
    auto parameters = pf::make<KRXEpisodeBlueDotParameters>();
    parameters->setItemID(itemID);
    // A missing or unreadable date leaves the default release date in place.
    if (auto date = pf::Date::fromISO8601(item["release-date"].stringValue())) parameters->setReleaseDate(*date);
    parameters->setDurationHD(item["duration-hd"].doubleValue());
    parameters->setDurationSD(item["duration"].doubleValue());
    parameters->setHasBeenPurchased(item["is-purchased"].boolValue());
    parameters->setMediaType(type == KRXMusicStoreItemTypeTVEpisode ? GXMediaType::TVShow() : GXMediaType::podcast());
    const pf::Value& parent = item[KRXMusicStoreParentCollection];
    // The parent's value wins, and the episode's own is the default when the parent has none.
    parameters->setPodcastGUID(parent["podcast-guid"].stringValue(item["podcast-guid"].stringValue()));
    parameters->setPodcastURL(pf::URL::URLWithString(parent["feed-url"].stringValue(item["feed-url"].stringValue())));
    return parameters;
}

pf::Value KRXEpisodeBlueDotParameters::itemDictionaryPreparedForBlueDots(const pf::Value& item) {
    if (KRXMusicStoreCatalogAgent::itemType(item) != KRXMusicStoreItemTypePodcast || !item["items"].isArray()) return item;
    // The parent carried by each episode is the podcast without its episodes, so that the copy
    // does not hold itself.
    pf::Value parent = item;
    parent.removeObjectForKey("items");
    pf::Value prepared = item;
    pf::Value children = item["items"];
    for (size_t i = 0; i < children.count(); ++i) {
        pf::Value child = children[i];
        // Entries of another kind stay in the array unchanged, at their old index.
        if (!child.isDictionary()) continue;
        child.setObjectForKey(parent, KRXMusicStoreParentCollection);
        children.setAt(i, child);
    }
    prepared.setObjectForKey(children, "items");
    return prepared;
}
