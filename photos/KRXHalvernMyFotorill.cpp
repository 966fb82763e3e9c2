/*
 * Presents the personal stream as a photo collection and its photos as items, both of which work
 * out property values on request. A request is compared with one property key after another, and a
 * key that nothing matches gives a null value. The collection answers from constants and the
 * account, apart from the two item counts, which are stored when it is built from an access
 * object. An item answers from its asset and derives its batch from the photo's age at that
 * moment.
 */
#include "photos/KRXHalvernMyFotorill.h"

#include "photos/KRXHalvernAsset.h"
#include "photos/KRXHalvernMyZFAccessObject.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr double kWeek = 604800;

}  // namespace

std::string KRXHalvernMyFotorill::idForZeltoAccount(const pf::SystemAccount* account) {
    std::string personID = account ? account->personID() : std::string();
    return personID.empty() ? kInvalidID : personID;
}

pf::Value KRXHalvernMyFotorill::accountValueForProperty(const pf::SystemAccount* account, const std::string& property) {
    if (!account) return {};
    if (property == kKRXDataPropertyEmail) return account->primaryEmail();
    if (property == kKRXDataPropertyFullName) return account->firstName() + " " + account->lastName();
    return {};
}

pf::Ref<KRXHalvernMyFotorill> KRXHalvernMyFotorill::collectionWithDataClientAccessObject(
    const pf::Ref<KRXDataClient>& dataClient, KRXHalvernMyZFAccessObject* accessObject) {
    if (!accessObject) return nullptr;
    auto collection = pf::make<KRXHalvernMyFotorill>(dataClient, accessObject->zeltoAccount());
    // A snapshot: photos that the access object gains or loses later do not change the counts
    // stored here.
    uint64_t count = accessObject->assets().size();
    collection->setObjectForKey(count, kKRXDataPropertyCollectionItemCount);
    collection->setObjectForKey(count, kKRXDataPropertyCollectionCount);
    return collection;
}

KRXHalvernMyFotorill::KRXHalvernMyFotorill(const pf::Ref<KRXDataClient>& dataClient,
                                           pf::Ref<pf::SystemAccount> zeltoAccount)
    : KRXDataCollection(dataClient), _zeltoAccount(std::move(zeltoAccount)) {}

KRXHalvernMyFotorill::~KRXHalvernMyFotorill() = default;

// Fixed answers and the identifier come first; whatever is left goes to accountValueForProperty,
// which knows the e-mail address and the name and returns null for the rest.
pf::Value KRXHalvernMyFotorill::concreteValueForProperty(const std::string& property) const {
    if (property == kKRXDataPropertyName) return localizedStoreString("FotorillMyFotorillMenuItemTitle");
    if (property == kKRXDataPropertyID) return idForZeltoAccount(_zeltoAccount.get());
    if (property == kKRXDataPropertyCollectionType) return kKRXDataPropertyCollectionTypePhotoAlbum;
    if (property == kKRXDataPropertyFotorillCollectionType) return kKRXDataPropertyFotorillLegacyCollectionType;
    if (property == kKRXDataPropertyMediaType) return kKRXDataTypePhoto;
    return accountValueForProperty(_zeltoAccount.get(), property);
}

// Each limit belongs to the older batch: at 604799 seconds a photo is in this week's batch, at
// exactly 604800 in last week's and at 1209600 in the earlier one. A negative age, from a date in
// the future, counts as this week.
const char* KRXHalvernMyFotorillItem::batchIDForAge(double age) {
    if (age < kWeek) return kThisWeekBatchID;
    if (age < 2 * kWeek) return kLastWeekBatchID;
    return kEarlierBatchID;
}

KRXHalvernMyFotorillItem::KRXHalvernMyFotorillItem(const pf::Ref<KRXDataClient>& dataClient,
                                                   pf::Ref<KRXHalvernMyZFAsset> asset)
    : KRXDataItem(dataClient), _asset(std::move(asset)) {}

KRXHalvernMyFotorillItem::~KRXHalvernMyFotorillItem() = default;

const char* KRXHalvernMyFotorillItem::batchID() const {
    std::optional<pf::Date> created = _asset ? _asset->dateContentCreated() : std::nullopt;
    // Without an asset or a date the age is 0, which puts the item in this week's batch.
    double age = created ? pf::Clock::currentDate().timeIntervalSinceDate(*created) : 0;
    return batchIDForAge(age);
}

pf::Value KRXHalvernMyFotorillItem::concreteValueForProperty(const std::string& property) const {
    if (property == kKRXDataPropertyMediaType) return kKRXDataTypePhoto;
    if (property == kKRXDataPropertyCanBeDeleted || property == kKRXDataPropertyFotorillIsLegacyItem) return true;
    // The answers above hold even for an item without an asset; everything below depends on it.
    if (!_asset) return {};
    if (property == kKRXDataPropertyID) return _asset->assetID();
    if (property == kKRXDataPropertyAssetImageSize) {
        pf::Ref<pf::CloudStreamAsset> streamAsset = _asset->asset();
        // A missing stream asset gives a size of 0 by 0, not a null value.
        double width = streamAsset ? streamAsset->pixelWidth() : 0;
        double height = streamAsset ? streamAsset->pixelHeight() : 0;
        return pf::valueWithSize(pf::Size{width, height});
    }
    if (property == kKRXDataPropertyDateCreated) {
        std::optional<pf::Date> created = _asset->dateContentCreated();
        return created ? pf::Value(*created) : pf::Value();
    }
    // The batch id stands for its date too: as strings the three sort as their dates do.
    if (property == kKRXDataPropertyFotorillBatchID || property == kKRXDataPropertyFotorillBatchCreationDate)
        return batchID();
    if (property == kKRXDataPropertyFotorillBatchDescription) return localizedStoreString(batchID());
    return {};
}
