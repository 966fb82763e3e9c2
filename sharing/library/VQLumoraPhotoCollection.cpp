#include "sharing/library/VQLumoraPhotoCollection.h"

#include "media/images/GXImageManager.h"
#include "mediacore/library/LMPhotoDatabase.h"
#include "mediacore/runtime/LMTextEncoding.h"
#include "platform/base/Format.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "sharing/library/VQLumoraPhotoDatabase.h"
#include "sharing/library/VQLumoraPhotoItem.h"
#include "sharing/library/VQPhotoMediaContext.h"

namespace {

const char* collectionTypeOfAlbum(const LMPhotoAlbum& album) {
    switch (album.type) {
    case kLMPhotoAlbumTypeLibrary: return kKRXDataPropertyCollectionTypePhotoAll;
    case kLMPhotoAlbumTypeEvent: return kKRXDataPropertyCollectionTypePhotoEvent;
    case kLMPhotoAlbumTypeFaces: return kKRXDataPropertyCollectionTypePhotoFaces;
    default: return kKRXDataPropertyCollectionTypePhotoAlbum;
    }
}

std::string albumName(const LMPhotoAlbum* album) {
    UStr255 name;
    if (LMPhotoItemCopyName(album, name) != 0) return {};
    return LMUTF16ToUTF8(std::u16string_view(reinterpret_cast<const char16_t*>(name + 1), name[0]));
}

}  // namespace

VQLumoraPhotoCollection::VQLumoraPhotoCollection(const pf::Ref<KRXDataClient>& client,
                                                 pf::Ref<VQPhotoMediaContext> context)
    : KRXDataCollection(client), _context(std::move(context)) {
    setValueWithoutTransactionForProperty(pf::Value(_context), kKRXDataPropertyContext);
}

pf::Ref<VQLumoraPhotoCollection> VQLumoraPhotoCollection::collectionForAlbum(
    const pf::Ref<KRXDataClient>& client, const pf::Ref<VQLumoraPhotoDatabase>& database,
    const pf::Ref<VQPhotoRecordSlots>& slots, const LMPhotoAlbum* album) {
    auto collection = pf::make<VQLumoraPhotoCollection>(client, pf::make<VQPhotoMediaContext>(database, slots, album));
    pf::Value items = pf::Value::array();
    std::lock_guard guard(slots->lock());
    for (int32_t i = 0; i < album->itemCount; ++i) {
        const LMPhotoImage* image = LMPhotoAlbumGetImageAtIndex(album, i);
        if (!image) continue;
        auto item = pf::dynamicCast<VQLumoraPhotoItem>(slots->objectForRecord(image));
        if (!item) {
            item = pf::make<VQLumoraPhotoItem>(client, pf::make<VQPhotoMediaContext>(database, slots, image));
            slots->setObjectForRecord(item, image);
        }
        items.append(pf::Value(item));
    }
    slots->setObjectForRecord(collection, album);
    collection->setValueWithoutTransactionForProperty(std::move(items), kKRXDataPropertyCollectionMediaItems);
    return collection;
}

pf::Value VQLumoraPhotoCollection::mediaItems() const { return valueForProperty(kKRXDataPropertyCollectionMediaItems); }

pf::Ref<VQLumoraPhotoItem> VQLumoraPhotoCollection::_primaryPhoto() const {
    const LMPhotoAlbum* album = _context->album();
    if (!album) return nullptr;
    const pf::Ref<VQPhotoRecordSlots>& slots = _context->slots();
    std::lock_guard guard(slots->lock());
    // The lookup builds the database's index on first use, hence under the lock.
    const LMPhotoImage* key = album->keyImageID ? LMPhotoLibraryFindImage(album->library, album->keyImageID, true)
                                                : LMPhotoAlbumGetImageAtIndex(album, 0);
    return key ? pf::dynamicCast<VQLumoraPhotoItem>(slots->objectForRecord(key)) : nullptr;
}

pf::Value VQLumoraPhotoCollection::concreteValueForProperty(const std::string& property) const {
    const LMPhotoAlbum* album = _context->album();
    if (!album) return {};
    if (property == kKRXDataPropertyID) return pf::format("%lu", (unsigned long)album->albumID);
    if (property == kKRXDataPropertyName) return albumName(album);
    if (property == kKRXDataPropertyCollectionCount) return int64_t(album->itemCount);
    if (property == kKRXDataPropertyCollectionType) return collectionTypeOfAlbum(*album);
    if (property == kKRXDataPropertyMediaType) return pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto));
    if (property == kKRXDataPropertyImageManager) return pf::Value(GXImageManager::generalPurposeManager());
    if (property == kKRXDataPropertyCollectionPrimaryItem || property == kKRXDataPropertyArtworkIdentifier ||
        property == kKRXDataPropertyCollectionPrimaryItemID) {
        auto primary = _primaryPhoto();
        if (!primary) return {};
        if (property == kKRXDataPropertyCollectionPrimaryItem) return pf::Value(primary);
        return primary->valueForProperty(property == kKRXDataPropertyCollectionPrimaryItemID
                                             ? kKRXDataPropertyID
                                             : kKRXDataPropertyArtworkIdentifier);
    }
    return {};
}
