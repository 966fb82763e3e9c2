/*
 * Checks how the providers turn the shared model into rows and keep both in step with what a
 * monitor reports. Most tests play the monitor themselves: they hand change records to a provider
 * and then look at the account, the collection or the image cache. The last group puts a real
 * monitor into the shared slot before making providers, since those take it from there, and
 * empties the slot afterwards. Data-set notices are counted per provider. Where their spacing
 * matters, the clock is moved by hand, so the counts do not depend on the speed of the machine.
 */
#include "photos/KRXFlickrAsset.h"
#include "photos/KRXFlickrCollection.h"
#include "photos/KRXFlickrContactsProviderForAccount.h"
#include "photos/KRXFlickrManagedAccount.h"
#include "photos/KRXFlickrMonitor.h"
#include "photos/KRXFlickrProvider.h"
#include "photos/KRXFlickrProviderForAccount.h"
#include "photos/KRXFlickrProviderForCollection.h"
#include "photos/KRXFlickrProviderForSavedSearches.h"
#include "photos/KRXFlickrURLFactory.h"
#include "photos/KRXInternetPhotosAccount.h"

#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "media/images/GXImageManager.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXImage.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Counts the data-set notices of one provider.
struct DataSetNotices {
    // The block captures this object's address, so a counter has to stay where it was made and
    // must not be copied.
    explicit DataSetNotices(const pf::Object* provider) {
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXProviderDataSetChangedNotification, provider, nullptr, [this](pf::Notification*) { ++count; });
    }
    // The observer is removed by its token and the provider is not touched, so a counter may
    // outlive the provider it was made for.
    ~DataSetNotices() { pf::NotificationCenter::defaultCenter()->removeObserver(token.get()); }
    int count = 0;
    pf::Ref<pf::Object> token;
};

pf::Value photoInfo(const std::string& identifier) {
    return pf::Value::dictionary({{"id", identifier}, {"secret", "ab"}, {"farm", "3"}, {"server", "2"}});
}

// Adds the update type to a copy of the info, as the monitor's change records carry it: 0 for new,
// 2 for gone. The value comes before the key in the call.
pf::Value record(pf::Value info, int64_t type) {
    info.setObjectForKey(type, KRXInternetPhotosMonitorUpdateType);
    return info;
}

template <typename Predicate> bool runLoopUntil(Predicate done) { return vtest::runMainLoopUntil(done, 10); }

// Providers tested without a monitor: nothing is loaded, results are handed in by the test.
class KRXFlickrProvidersTest : public ::testing::Test {
protected:
    // The shared slot and the image domain are static, so each test starts by setting them,
    // whatever ran before it.
    KRXFlickrProvidersTest() {
        KRXFlickrMonitor::setShared(nullptr);
        KRXFlickrURLFactory::setImageDomain("img.test");
    }
    ~KRXFlickrProvidersTest() override { KRXFlickrURLFactory::setImageDomain(""); }
    vtest::TestRoot root;
};

}  // namespace

TEST_F(KRXFlickrProvidersTest, NoProviderWithoutItsObjectAndNoRowBeyondTheCount) {
    EXPECT_FALSE(KRXFlickrProviderForCollection::providerForCollection(nullptr));
    // A collection of another kind is refused just like a missing one.
    EXPECT_FALSE(KRXFlickrProviderForCollection::providerForCollection(pf::make<GXPhotoMediaCollection>(pf::Value())));
    EXPECT_FALSE(KRXFlickrProviderForAccount::providerForAccount(nullptr));
    EXPECT_FALSE(KRXFlickrContactsProviderForAccount::providerForAccount(nullptr));

    auto account = KRXInternetPhotosAccount::account();
    // Each provider gets exactly one row, so that 0 is its only valid index and both 1 and -1 fall
    // outside.
    account->setMediaCollections({pf::make<KRXFlickrCollection>(pf::Value::dictionary({{"photosetID", "1"}, {"title", "Harbour"}}))});
    auto contact = KRXInternetPhotosAccount::account();
    contact->setAccountName("bo");
    account->setSubAccounts({contact});
    auto set = pf::make<KRXFlickrCollection>(pf::Value::dictionary({{"photosetID", "72157"}}));
    set->setMediaAssets({pf::IRef<GXMediaAsset>(KRXFlickrAsset::assetWithAssetInfo(photoInfo("5")))});
    pf::IRef<GXPhotoProviderForCollection> photos = KRXFlickrProviderForCollection::providerForCollection(set);
    ASSERT_TRUE(photos);
    EXPECT_TRUE(photos->canHaveZeroData());

    auto albums = KRXFlickrProviderForAccount::providerForAccount(account);
    auto contacts = KRXFlickrContactsProviderForAccount::providerForAccount(account);
    const struct {
        const char* name;
        const GXProvider* provider;
        // The value that identifies a row differs by provider: the title for an album, the account
        // name for a contact and the asset ID for a photo.
        std::optional<std::string> first;
    } providers[] = {{"albums", albums.get(), "Harbour"},
                     {"contacts", contacts.get(), "bo"},
                     {"photos", photos.get(), KRXFlickrAsset::assetWithAssetInfo(photoInfo("5"))->assetID()}};
    for (const auto& p : providers) {
        EXPECT_EQ(p.provider->dataCount(), 1) << p.name;
        EXPECT_EQ(p.provider->hashForDataAtIndex(0), p.first) << p.name;
        // Index 1 equals the count, the first one past the end. Beyond either end the answer is an
        // empty value, not an error.
        EXPECT_EQ(p.provider->hashForDataAtIndex(1), std::nullopt) << p.name;
        EXPECT_EQ(p.provider->hashForDataAtIndex(-1), std::nullopt) << p.name;
        EXPECT_TRUE(p.provider->dataAtIndex(1).isNull()) << p.name;
    }
}

TEST_F(KRXFlickrProvidersTest, ABurstOfChangesGivesOneNoticeAtOnceAndOneASecondLater) {
    ManualClockScope clock;
    auto account = KRXInternetPhotosAccount::account();
    auto provider = KRXFlickrProviderForAccount::providerForAccount(account);
    DataSetNotices notices(provider.get());
    // Ten changes 0.05 seconds apart span half a second. The first is told at once; the other nine
    // fall within the second after it and share one later notice.
    for (int i = 0; i < 10; ++i) {
        provider->processChangeForObject(account.get());
        clock.advance(0.05);
    }
    EXPECT_EQ(notices.count, 1);
    // Gives the main loop a turn, in which the shared notice must not come early: only half a
    // second has passed.
    pf::RunLoop::current()->runOnce(0);
    EXPECT_EQ(notices.count, 1);
    // Now 1.5 seconds after the first notice, the waiting one is due.
    clock.advance(1);
    ASSERT_TRUE(runLoopUntil([&] { return notices.count == 2; }));
    clock.advance(1);
    // More than the spacing has passed since the second notice and none is waiting, so this change
    // is told during the call, without the main loop.
    provider->processChangeForObject(account.get());
    EXPECT_EQ(notices.count, 3);
}

// A step of the wall date (the box setting its clock) neither lets a change within the second
// through at once nor holds back one made after it.
TEST_F(KRXFlickrProvidersTest, TheSpacingOfNoticesIsCountedOnTheMonotonicClock) {
    // This clock can move the wall date apart from the monotonic time, which the simpler manual
    // clock of the test above is not asked to do.
    std::shared_ptr<JumpingClock> clock = JumpingClock::continuingCurrent();
    SystemClockBack back;
    auto account = KRXInternetPhotosAccount::account();
    auto provider = KRXFlickrProviderForAccount::providerForAccount(account);
    DataSetNotices notices(provider.get());
    provider->processChangeForObject(account.get());
    EXPECT_EQ(notices.count, 1);
    // Set forward an hour at once: the next change is still within the second, and waits for it.
    clock->jumpWallDate(3600);
    // By the wall date an hour has passed since the first notice, by the monotonic clock nothing.
    // If the date were used, this change would be told at once and the count would be 2.
    provider->processChangeForObject(account.get());
    EXPECT_EQ(notices.count, 1);
    pf::RunLoop::current()->runOnce(0);  // the later notice is scheduled on the main loop
    EXPECT_EQ(notices.count, 1);
    clock->advance(1);
    ASSERT_TRUE(runLoopUntil([&] { return notices.count == 2; }));
    // Set back an hour, a second and more on: a change is told at once.
    clock->jumpWallDate(-3600);
    // By the wall date the last notice now lies almost an hour in the future, which would hold
    // this change back for that long. On the monotonic clock 1.5 seconds have passed, so it is
    // told at once.
    clock->advance(1.5);
    provider->processChangeForObject(account.get());
    EXPECT_EQ(notices.count, 3);
}

// One method receives results for accounts and for collections, and tells them apart by the object
// they come with. The test feeds it both kinds in turn.
TEST_F(KRXFlickrProvidersTest, CollectionAndPhotoResultsAreAppliedToTheSharedModel) {
    auto account = KRXInternetPhotosAccount::account();
    auto provider = KRXFlickrProviderForAccount::providerForAccount(account);
    pf::Value first = pf::Value::dictionary(
        {{KRXInternetPhotosMonitorAccountID, "1@N00"},
         {KRXInternetPhotosMonitorDisplayName, " Ann Lee\n"},
         {KRXInternetPhotosMonitortMediaCollections,
          pf::Value::array({record(pf::Value::dictionary({{"photosetID", "72157"}, {"title", "Harbour"}, {"nsid", "1@N00"},
                                                          {"primaryPhotoInfo", photoInfo("12")}}),
                                   0)})}});
    // The display name arrives with a space before it and a line break behind it, and is stored
    // without them.
    provider->handleDataUpdateUpdateData(account.get(), first);
    EXPECT_EQ(account->accountID(), "1@N00");
    EXPECT_EQ(account->displayName(), "Ann Lee");
    ASSERT_EQ(account->mediaCollections().size(), 1u);
    // The provider itself makes the collection from the record; the account had none before.
    auto set = pf::dynamicCast<KRXFlickrCollection>(account->mediaCollections()[0]);
    ASSERT_TRUE(set);
    // The update names no last modified collection, so the first in the list takes that place.
    EXPECT_EQ(account->lastModifiedCollection(), account->mediaCollections()[0]);
    // What is archived is the set's own description. The update type belongs to the one message
    // and the primary photo's info is left out as well.
    EXPECT_EQ(set->archivableCollectionInfo(), pf::Value::dictionary({{"photosetID", "72157"}, {"title", "Harbour"}, {"nsid", "1@N00"}}));

    // The last collection gone on the service: the old list stays.
    provider->handleDataUpdateUpdateData(
        account.get(), pf::Value::dictionary({{KRXInternetPhotosMonitortMediaCollections,
                                               pf::Value::array({record(pf::Value::dictionary({{"photosetID", "72157"}}), 2)})}}));
    EXPECT_EQ(account->mediaCollections().size(), 1u);

    // The primary photo stays the key photo across refreshes; the gone photo leaves.
    pf::Value photos = pf::Value::dictionary(
        {{KRXInternetPhotosMonitorMediaAssets, pf::Value::array({record(photoInfo("11"), 0), record(photoInfo("12"), 0), record(photoInfo("13"), 0)})}});
    provider->handleDataUpdateUpdateData(set.get(), photos);
    ASSERT_EQ(set->mediaAssets().size(), 3u);
    // The primary photo named when the set was made has ID 12, so it wins over 11, although 11
    // comes first.
    EXPECT_EQ(set->keyImageFlickrIdentifier(), "12");
    // The record of a gone photo has just its ID, which is enough to find the photo to remove.
    // Photos the update does not mention stay, so 12 and 13 are left.
    provider->handleDataUpdateUpdateData(
        set.get(), pf::Value::dictionary({{KRXInternetPhotosMonitorMediaAssets, pf::Value::array({record(pf::Value::dictionary({{"id", "11"}}), 2)})}}));
    EXPECT_EQ(set->mediaAssets().size(), 2u);
    EXPECT_EQ(set->keyImageFlickrIdentifier(), "12");
    // The asset ID is derived from the photo's info, so a second asset made from the same info has
    // an equal one.
    EXPECT_EQ(set->keyAssetID(), KRXFlickrAsset::assetWithAssetInfo(photoInfo("12"))->assetID());

    // A set whose primary photo is not among its photos shows its first one.
    auto other = pf::make<KRXFlickrCollection>(pf::Value::dictionary({{"photosetID", "72158"}, {"primaryPhotoInfo", photoInfo("99")}}));
    provider->handleDataUpdateUpdateData(
        other.get(), pf::Value::dictionary({{KRXInternetPhotosMonitorMediaAssets, pf::Value::array({record(photoInfo("21"), 0)})}}));
    EXPECT_EQ(other->keyImageFlickrIdentifier(), "21");

    // Contacts become the account's sub-accounts.
    provider->handleDataUpdateUpdateData(
        account.get(), pf::Value::dictionary({{KRXInternetPhotosMonitorSubAccounts,
                                               pf::Value::array({pf::Value::dictionary({{"nsid", "5@N00"}, {"username", "bo"}})})}}));
    ASSERT_EQ(account->subAccounts().size(), 1u);
    // The contact's nsid becomes the ID of the sub-account.
    EXPECT_EQ(account->subAccounts()[0]->accountID(), "5@N00");
}

// The sizes go in one after another, and each must land in the image cache under the photo's own
// name for that size.
TEST_F(KRXFlickrProvidersTest, ThumbnailsPostANoticeAndTheLargerSizesOnlyFillTheCache) {
    auto set = pf::make<KRXFlickrCollection>(pf::Value::dictionary({{"photosetID", "72157"}}));
    auto photo = KRXFlickrAsset::assetWithAssetInfo(photoInfo("31"));
    set->setMediaAssets({pf::IRef<GXMediaAsset>(photo)});
    pf::IRef<GXPhotoProviderForCollection> provider = KRXFlickrProviderForCollection::providerForCollection(set);
    auto* flickr = dynamic_cast<KRXFlickrProviderForCollection*>(provider.get());
    ASSERT_TRUE(flickr);
    pf::Ref<KRXImage> image = KRXImage::initWithData(vtest::markedPNG(40, 30));
    ASSERT_TRUE(image);
    // Time stands still during the test, so no delayed notice can fall due between the checks.
    ManualClockScope clock;
    DataSetNotices notices(flickr);
    const struct {
        const char* key;
        std::string cacheName;
        // The number of notices expected so far, not for this size alone. The thumbnail is last on
        // purpose of the count: a notice for one of the larger sizes would come at once and be
        // seen as 1 where 0 is expected.
        int notices;
    } sizes[] = {{KRXInternetPhotosMonitorImageSizeCoverArt, photo->coverArtID(), 0},
                 {KRXInternetPhotosMonitorImageSizeFull, photo->fullSizeArtID(), 0},
                 {KRXInternetPhotosMonitorImageSizeThumb, photo->thumbnailArtID(), 1}};
    for (const auto& size : sizes) {
        flickr->handleDataUpdateUpdateData(photo.get(), pf::Value::dictionary({{size.key, pf::Ref<pf::Object>(image)}}));
        EXPECT_TRUE(GXImageManager::generalPurposeManager()->imageNamed(size.cacheName)) << size.key;
        EXPECT_EQ(notices.count, size.notices) << size.key;
    }
}

// Follows one user from the monitor through the provider to the account store and back, then hands
// the delegate's role on.
TEST_F(KRXFlickrProvidersTest, ASavedUserIsStoredOnceAndTheNextProviderTakesOverAsDelegate) {
    pf::Ref<KRXFlickrMonitor> monitor = pf::make<KRXFlickrMonitor>();
    // The slot is filled before the providers are made, because they register with the shared
    // monitor as its delegate when they are created.
    KRXFlickrMonitor::setShared(monitor.get());
    // The account store has to know which class stands for this account type before an account of
    // that type can be kept there.
    GXAccountManager::sharedInstance()->registerClassForType(GXAccountClass::of<KRXFlickrManagedAccount>(), GXAccountType::flickr().get());
    auto saved = KRXFlickrProvider::providerOfPersistentAccounts();
    auto second = KRXFlickrProviderForSavedSearches::providerOfSavedSearchCollections();
    // Both providers are registered by now, and the one made first is the current delegate.
    EXPECT_EQ(monitor->currentUpdateDelegate().get(), saved.get());
    DataSetNotices notices(saved.get());
    // Counts are compared with what was there before, since the account store is shared by the
    // process and may already hold accounts.
    int before = saved->dataCount();

    auto stored = [&] { return GXAccountManager::sharedInstance()->accountsOfType(GXAccountType::flickr().get()).size(); };
    size_t storedBefore = stored();
    auto account = KRXInternetPhotosAccount::account();
    account->setAccountName("providers-test-user");
    account->setAccountID("7@N00");
    // The test does not call the provider: the monitor passes the account on, and the provider
    // extends its list, stores the account and posts one notice.
    monitor->addAccount(account.get());
    EXPECT_EQ(saved->dataCount(), before + 1);
    EXPECT_EQ(stored(), storedBefore + 1);
    EXPECT_TRUE(saved->accountIsPersistent(account.get()));
    EXPECT_EQ(notices.count, 1);
    // The same user again changes neither the store nor the list.
    monitor->addAccount(account.get());
    EXPECT_EQ(saved->dataCount(), before + 1);
    EXPECT_EQ(stored(), storedBefore + 1);
    EXPECT_EQ(notices.count, 1);

    // A name is enough to remove the user from both the list and the store. The account object
    // itself lives on in the test, and is no longer counted as persistent.
    monitor->removeAccountWithName("providers-test-user");
    EXPECT_EQ(saved->dataCount(), before);
    EXPECT_EQ(stored(), storedBefore);
    EXPECT_FALSE(saved->accountIsPersistent(account.get()));

    // This gives up the test's hold on the first provider. Once it is gone the monitor must not
    // keep pointing to it, and the next registered provider becomes the delegate.
    saved = nullptr;
    EXPECT_EQ(monitor->currentUpdateDelegate().get(), second.get());
    KRXFlickrMonitor::setShared(nullptr);
}

TEST_F(KRXFlickrProvidersTest, SavedSearchesFollowTheMonitorsFile) {
    pf::Ref<KRXFlickrMonitor> monitor = pf::make<KRXFlickrMonitor>();
    KRXFlickrMonitor::setShared(monitor.get());
    // One term is saved before the provider exists and one after, so both the first reading of the
    // list and its later changes are covered.
    monitor->saveSearchTerm(std::string("owls"));
    auto searches = KRXFlickrProviderForSavedSearches::providerOfSavedSearchCollections();
    ASSERT_EQ(searches->dataCount(), 1);
    monitor->saveSearchTerm(std::string("harbour"));
    // The new term is appended, so it is row 1, and the term itself identifies the row.
    EXPECT_EQ(searches->hashForDataAtIndex(1), "harbour");
    auto collection = searches->dataAtIndex(1).objectValueAs<KRXFlickrCollection>();
    ASSERT_TRUE(collection);
    // Search collections share one fixed set ID; it is the title that tells them apart and carries
    // the term.
    EXPECT_EQ(collection->archivableCollectionInfo(),
              pf::Value::dictionary({{"photosetID", KRXFlickrSearchResultsCollectionID}, {"title", "harbour"}}));
    monitor->removeSavedSearchTerm(std::string("owls"));
    EXPECT_EQ(searches->dataCount(), 1);
    // With row 0 removed, harbour moves up from row 1 to row 0. Rows are positions and do not stay
    // with a term.
    EXPECT_EQ(searches->hashForDataAtIndex(0), "harbour");
    KRXFlickrMonitor::setShared(nullptr);
}

// Compares the proxy's name for each size with the photo's own names, which are the ones the
// images are cached under.
TEST_F(KRXFlickrProvidersTest, APhotosImageProxyNamesTheCacheEntryOfEachSize) {
    auto photo = KRXFlickrAsset::assetWithAssetInfo(photoInfo("41"));
    // The ending tells the size: _s for the thumbnail and _b for the full picture. The rest of the
    // address is the same for both.
    EXPECT_EQ(photo->thumbURL(), "https://farm3.img.test/2/41_ab_s.jpg");
    EXPECT_EQ(photo->fullURL(), "https://farm3.img.test/2/41_ab_b.jpg");
    EXPECT_EQ(photo->mediaType(), GXMediaType::flickrPhoto());
    pf::IRef<GXImageProxy> proxy = photo->imageProxy();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->object().get(), photo.get());
    const struct {
        // Default, small and medium share the cover art, so one cached image serves three sizes.
        // The size 16 has no cache name at all.
        GXImageSize size;
        std::optional<std::string> identifier;
    } sizes[] = {{GXImageSizeDefault, photo->coverArtID()}, {GXImageSizeSmall, photo->coverArtID()},
                 {GXImageSizeMedium, photo->coverArtID()},  {GXImageSizeThumbnail, photo->thumbnailArtID()},
                 {GXImageSizeLarge, photo->fullSizeArtID()}, {16, std::nullopt}};
    for (const auto& size : sizes) {
        EXPECT_EQ(proxy->imageIDForImageSize(size.size), size.identifier) << size.size;
        // Support is claimed even for the size without a name, so a caller must be ready to get no
        // image after a yes.
        EXPECT_TRUE(proxy->supportsImageForImageSize(size.size));
        // Nothing cached and no monitor: no image yet, and nothing asked of the network.
        EXPECT_FALSE(proxy->imageForImageSize(size.size)) << size.size;
    }
    // Nothing was requested, so there is nothing to cancel; the call just has to return.
    proxy->cancelImageRequestsForImageSizes(GXImageSizeThumbnail);
}
