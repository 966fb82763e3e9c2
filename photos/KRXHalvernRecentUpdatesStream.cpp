/*
 * Presents the photos of all shared albums as one collection, with its totals and news flag worked
 * out once, when it is created. The factory method reads the access object's albums and stores the
 * results as properties. The remaining properties are answered on request, either with fixed
 * values or from the account the collection was made for.
 */
#include "photos/KRXHalvernRecentUpdatesStream.h"

#include "photos/KRXHalvernMyFotorill.h"
#include "photos/KRXHalvernSharedFotorill.h"
#include "photos/KRXHalvernSharedZFAccessObject.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/cloudphotos/CloudAlbumObjects.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "ui/widgets/KRXImageUtilities.h"

std::string KRXHalvernRecentUpdatesStream::idForZeltoAccount(const pf::SystemAccount* account) {
    // The prefix keeps this id apart from the personal stream's id for the same account: "abc"
    // there becomes "Recents_abc" here.
    return "Recents_" + KRXHalvernMyFotorill::idForZeltoAccount(account);
}

pf::Ref<KRXHalvernRecentUpdatesStream> KRXHalvernRecentUpdatesStream::collectionWithDataClientAccessObject(
    const pf::Ref<KRXDataClient>& dataClient, KRXHalvernSharedZFAccessObject* accessObject) {
    if (!accessObject) return nullptr;
    auto collection = pf::make<KRXHalvernRecentUpdatesStream>(dataClient, accessObject->zeltoAccount());
    uint64_t count = 0;
    // Adds up the assets of every album ID, viewable or not: albums of 3, 0 and 12 assets give 15.
    // The sum is stored under both count properties, and albums changed later do not alter it.
    for (const std::string& albumID : accessObject->albumIDs()) count += accessObject->numberOfAssetsForAlbumID(albumID);
    collection->setObjectForKey(count, kKRXDataPropertyCollectionItemCount);
    collection->setObjectForKey(count, kKRXDataPropertyCollectionCount);
    bool hasNews = false;
    // Only a viewable album can raise the news flag, and one unviewed album is enough, so the
    // search stops at the first.
    for (const auto& album : accessObject->albums())
        if (KRXHalvernSharedFotorill::isViewableAlbum(album.get()) && accessObject->isAlbumUnviewedForAlbumID(album->GUID)) {
            hasNews = true;
            break;
        }
    collection->setObjectForKey(hasNews, kKRXDataPropertyHasNewContent);
    return collection;
}

KRXHalvernRecentUpdatesStream::KRXHalvernRecentUpdatesStream(const pf::Ref<KRXDataClient>& dataClient,
                                                             pf::Ref<pf::SystemAccount> zeltoAccount)
    : KRXDataCollection(dataClient), _zeltoAccount(std::move(zeltoAccount)) {}

KRXHalvernRecentUpdatesStream::~KRXHalvernRecentUpdatesStream() = default;

// Properties that are the same for every such collection are settled first. Anything not listed
// falls through to the account lookup shared with the personal stream, so a new fixed answer must
// stand above the last line.
pf::Value KRXHalvernRecentUpdatesStream::concreteValueForProperty(const std::string& property) const {
    if (property == kKRXDataPropertyName) return localizedStoreString("FotorillRecentUpdatesMenuItemTitle");
    if (property == kKRXDataPropertyID) return idForZeltoAccount(_zeltoAccount.get());
    if (property == kKRXDataPropertyCollectionType) return kKRXDataPropertyCollectionTypePhotoAlbum;
    if (property == kKRXDataPropertyFotorillCollectionType) return kKRXDataPropertyFotorillRecentsCollectionType;
    if (property == kKRXDataPropertyMediaType) return kKRXDataTypePhoto;
    if (property == kKRXDataPropertyFotorillAllowsMultipleContributors) return true;
    return KRXHalvernMyFotorill::accountValueForProperty(_zeltoAccount.get(), property);
}
