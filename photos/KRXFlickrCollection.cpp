/*
 * Turns a collection-info dictionary into a collection object and back again. The constructor
 * picks out the string fields, collectionWithCollectionInfo refuses information that cannot
 * identify a collection, and archivableCollectionInfo writes under the same keys, so its result
 * can be handed to the factory later. The key image identifier is the one piece of state kept
 * here; after construction it is read and written under the base class's lock.
 */
#include "photos/KRXFlickrCollection.h"

#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "photos/KRXFlickrMonitor.h"

namespace {

// A value of another type, such as a number, counts as absent and is not converted.
std::optional<std::string> stringOf(const pf::Value& value) {
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

}  // namespace

KRXFlickrCollection::KRXFlickrCollection(pf::Value collectionInfo) : KRXInternetPhotosCollection(collectionInfo) {
    setCollectionID(stringOf(collectionInfo["photosetID"]));
    setCollectionName(stringOf(collectionInfo["title"]));
    setParentAccountID(stringOf(collectionInfo["nsid"]));
    _keyImageFlickrIdentifier = stringOf(collectionInfo["primaryPhotoInfo"]["id"]);
}

KRXFlickrCollection::~KRXFlickrCollection() = default;

pf::Ref<pf::Object> KRXFlickrCollection::collectionWithCollectionInfo(const pf::Value& collectionInfo) {
    // The acquire load pairs with the release store in setMaker, so what was written before the
    // maker was installed is visible here. An installed maker decides alone: the "photosetID" test
    // below is not reached.
    if (Maker maker = makerSlot().load(std::memory_order_acquire)) return maker(collectionInfo);
    if (!collectionInfo["photosetID"].isString()) return nullptr;
    return pf::make<KRXFlickrCollection>(collectionInfo);
}

std::optional<std::string> KRXFlickrCollection::keyImageFlickrIdentifier() const {
    // The copy is made while the guard is held, so callers never get a reference into the guarded
    // field.
    std::lock_guard guard(lock());
    return _keyImageFlickrIdentifier;
}

void KRXFlickrCollection::setKeyImageFlickrIdentifier(std::optional<std::string> identifier) {
    std::lock_guard guard(lock());
    _keyImageFlickrIdentifier = std::move(identifier);
}

std::vector<pf::Ref<GXMediaType>> KRXFlickrCollection::mediaTypes() const { return {GXMediaType::flickrPhoto()}; }

pf::Ref<GXMediaCollectionType> KRXFlickrCollection::collectionType() const { return GXMediaCollectionType::pixendraAlbum(); }

pf::Value KRXFlickrCollection::archivableCollectionInfo() const {
    pf::Value info = pf::Value::dictionary();
    std::optional<std::string> identifier = collectionID();
    if (!identifier) return info;
    info.setObjectForKey(*identifier, "photosetID");
    std::optional<std::string> name = collectionName();
    if (!name) return info;
    info.setObjectForKey(*name, "title");
    // A photo set with identifier "72", title "Rome" and owner "9" yields all three keys. Without
    // the title only "photosetID" is written, even when the owner is known.
    if (*identifier == KRXFlickrSearchResultsCollectionID) return info;
    if (std::optional<std::string> owner = parentAccountID()) info.setObjectForKey(*owner, "nsid");
    return info;
}
