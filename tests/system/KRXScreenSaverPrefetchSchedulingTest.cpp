/*
 * Drives the shared screen-saver manager with the events that change its prefetch task (a new
 * archive, a finished task, a server changing status, a new store account) and checks which task
 * it holds afterwards. The archive in the preferences decides whether a prefetch is needed and
 * which server matters, so it is stored before an event is posted. A one-time task is recognised
 * by interval 0, a repeating one by 43200 seconds or the stress interval. The manager, preferences
 * and settings are process-wide, so tests replace state that an earlier step or SetUp left there.
 */
#include "system/screensaver/KRXScreenSaverManager.h"

#include "media/images/GXImageManager.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXScreenSaverPrefetchTask.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/system/doubles/ScreenSaverSources.h"

#include <gtest/gtest.h>

namespace {

// The server's id "den" is the one the stored archive names, so status changes on this computer
// concern the archived source.
class KRXScreenSaverPrefetchSchedulingTest : public vtest::ScreenSaverSourcesTest {
protected:
    void SetUp() override {
        vtest::ScreenSaverSourcesTest::SetUp();
        computer = pf::make<KRXDataServer>("Den", pf::Value("den"), kKRXDataServerTypeLibrary);
        KRXDataServer::addServer(computer);
        storeArchive(pf::Value::dictionary({{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeLocal},
                                            {KRXScreenSaverArchiverServerID, "den"},
                                            {KRXScreenSaverArchiverCollectionID, "12"}}));
        // A server coming back starts a task only while this flag is false, so the tests begin
        // from there.
        KRXSettingsFacade::sharedInstance()->setScreenSaverPrefetchComplete(false);
    }
    void TearDown() override {
        KRXDataServer::removeServer(computer);
        // The repeating-task test leaves 60 under this key; a null value takes its place, since
        // other tests expect 43200.
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), "ScreenSaverPrefetchStressInterval");
        vtest::ScreenSaverSourcesTest::TearDown();
    }

    static pf::Ref<KRXScreenSaverManager> manager() { return KRXScreenSaverManager::sharedInstance(); }
    static void storeArchive(const pf::Value& archive) { sharedDorvanePreferences()->setObjectForKey(archive, "ScreenSaverPrefKey"); }
    // Only tells the manager of a choice; the stored archive stays as it is. Without a collection
    // the key is absent from the user info, which leads the manager to a task that reopens the
    // source itself.
    static void announceArchive(const pf::Ref<pf::Object>& collection) {
        pf::Value info = pf::Value::dictionary();
        if (collection) info.setObjectForKey(pf::Value(collection), KRXSettingsFacadeScreenSaverCollectionKey);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            KRXSettingsFacadeScreenSaverArchiveChangedNotification, nullptr, info);
    }
    static pf::Ref<GXPhotoMediaCollection> threePhotos() {
        auto collection = pf::make<GXPhotoMediaCollection>(pf::Value());
        std::vector<pf::IRef<GXMediaAsset>> assets;
        for (const char* path : {"http://127.0.0.1:9/1", "http://127.0.0.1:9/2", "http://127.0.0.1:9/3"})
            assets.push_back(pf::IRef<GXMediaAsset>(pf::make<GXPhotoURLMediaAsset>(pf::URL::URLWithString(path))));
        collection->setMediaAssets(std::move(assets));
        return collection;
    }

    pf::Ref<KRXDataServer> computer;
};

}  // namespace

TEST_F(KRXScreenSaverPrefetchSchedulingTest, ChoosingAComputersPhotosStartsAOneTimeTaskWithThem) {
    auto collection = threePhotos();
    // Reverses the false from SetUp, so the final check can show that the announcement itself
    // reset the flag.
    KRXSettingsFacade::sharedInstance()->setScreenSaverPrefetchComplete(true);
    announceArchive(collection);
    auto* task = manager()->prefetchTask();
    ASSERT_TRUE(task);
    EXPECT_EQ(task->interval(), 0);
    EXPECT_EQ(task->delay(), 0);
    EXPECT_TRUE(task->isAsync());
    const pf::Value& info = task->userInfo();
    ASSERT_EQ(info[KRXScreenSaverPrefetchTaskItemsKey].arrayValue().size(), 3u);
    // The task carries the collection's own asset objects, in the collection's order; shuffling is
    // left to the task's run.
    EXPECT_EQ(info[KRXScreenSaverPrefetchTaskItemsKey].arrayValue()[0].objectValue(), collection->mediaAssets()[0].object());
    // With the photos at hand nothing has to be reopened, and the purge on start drops the images
    // of the source chosen before.
    EXPECT_EQ(info[KRXScreenSaverPrefetchLoadScreenSaverKey], pf::Value(false));
    EXPECT_EQ(info[KRXScreenSaverPrefetchTaskPurgeOnStartKey], pf::Value(true));
    EXPECT_FALSE(KRXSettingsFacade::sharedInstance()->screenSaverPrefetchComplete());

    // A collection without photos has the task reopen the source instead.
    announceArchive(nullptr);
    ASSERT_TRUE(manager()->prefetchTask());
    EXPECT_EQ(manager()->prefetchTask()->userInfo()[KRXScreenSaverPrefetchLoadScreenSaverKey], pf::Value(true));
}

TEST_F(KRXScreenSaverPrefetchSchedulingTest, TheOneTimeTaskHandsBackToTheRepeatingOneWhenItCompletes) {
    announceArchive(threePhotos());
    // The reference keeps the first task alive after the manager lets go of it. Otherwise a new
    // task could get the same address and the inequality below would mean nothing.
    pf::Ref<KRXScreenSaverPrefetchTask> oneTime(manager()->prefetchTask());
    ASSERT_TRUE(oneTime);
    // Completion is posted by hand, with the task as the notification's object, in place of
    // waiting for real loads. The result is read once the run loop is idle.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXScreenSaverPrefetchCompleteNotification, oneTime.get());
    ui().runUntilIdle();
    ASSERT_TRUE(manager()->prefetchTask());
    EXPECT_NE(manager()->prefetchTask(), oneTime.get());
    EXPECT_EQ(manager()->prefetchTask()->interval(), 43200);
}

TEST_F(KRXScreenSaverPrefetchSchedulingTest, TheRepeatingTaskRunsTwiceADayOrAtTheStressInterval) {
    manager()->_startRepeatingPrefetchTask();
    ASSERT_TRUE(manager()->prefetchTask());
    EXPECT_EQ(manager()->prefetchTask()->interval(), 43200);
    // The delay equals the interval, so the first run comes half a day after the start and not at
    // once: 86400 / 2 = 43200 seconds.
    EXPECT_EQ(manager()->prefetchTask()->delay(), 43200);
    EXPECT_EQ(manager()->prefetchTask()->userInfo()[KRXScreenSaverPrefetchLoadScreenSaverKey], pf::Value(true));
    sharedDorvanePreferences()->setDoubleForKey(60, "ScreenSaverPrefetchStressInterval");
    // The task already held keeps its interval; starting again is what picks up the preference.
    manager()->_startRepeatingPrefetchTask();
    EXPECT_EQ(manager()->prefetchTask()->interval(), 60);
}

TEST_F(KRXScreenSaverPrefetchSchedulingTest, WhichSourcesArePrefetched) {
    struct Case {
        const char* type;
        bool prefetched;
    } cases[] = {
        {KRXScreenSaverArchiverTypeLocal, true},          {KRXScreenSaverArchiverTypeLumoraMatch, true},
        {KRXScreenSaverArchiverTypeAlbumArtLanshare, true}, {KRXScreenSaverArchiverTypeFeed, true},
        {KRXScreenSaverArchiverTypeStaticPhotos, true},   {KRXScreenSaverArchiverTypeHalvern, false},
        {KRXScreenSaverArchiverTypeFlickr, false},        {KRXScreenSaverArchiverTypeDefaultNaturePhotos, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Only the type is stored, with no server or collection id, so the answer has to come from
        // the type alone.
        storeArchive(pf::Value::dictionary({{KRXScreenSaverArchiverType, c.type}}));
        EXPECT_EQ(manager()->screenSaverRequiresPrefetch(), c.prefetched);
    }
}

TEST_F(KRXScreenSaverPrefetchSchedulingTest, ASourceThatNeedsNoPrefetchStopsTheTaskAndEmptiesTheCache) {
    manager()->_startRepeatingPrefetchTask();
    ASSERT_TRUE(manager()->prefetchTask());
    GXImageManager::screenSaverManager()->writeImage(KRXImage::initWithData(vtest::markedJPEG(8, 8)), "kept", false);
    // The archive is stored before the announcement because the need for a prefetch is judged from
    // the stored type, not from the collection in the notification.
    storeArchive(pf::Value::dictionary({{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeDefaultNaturePhotos}}));
    announceArchive(photos.zeltoDefaultPhotosCollection(0));
    EXPECT_FALSE(manager()->prefetchTask());
    EXPECT_FALSE(GXImageManager::screenSaverManager()->isImageAvailable("kept"));
    EXPECT_FALSE(manager()->screenSaverPrefetchActive());
}

TEST_F(KRXScreenSaverPrefetchSchedulingTest, TheArchivedComputerComingAndGoing) {
    manager()->_startRepeatingPrefetchTask();
    pf::Ref<KRXScreenSaverPrefetchTask> repeating(manager()->prefetchTask());
    ASSERT_TRUE(repeating);

    computer->setServerStatus(2);  // resolving: a prefetch under way is left alone
    computer->setServerStatus(3);
    EXPECT_EQ(manager()->prefetchTask(), repeating.get());
    EXPECT_TRUE(repeating->isEnabled());

    // Status 1 replaces the repeating task, as the completion flag is still false.
    computer->setServerStatus(1);
    pf::Ref<KRXScreenSaverPrefetchTask> oneTime(manager()->prefetchTask());
    ASSERT_TRUE(oneTime);
    EXPECT_NE(oneTime, repeating);
    EXPECT_EQ(oneTime->interval(), 0);
    // Just the load flag: the task reopens the archived source, and without a purge key the images
    // already cached are kept.
    EXPECT_EQ(oneTime->userInfo(), pf::Value::dictionary({{KRXScreenSaverPrefetchLoadScreenSaverKey, true}}));

    computer->setServerStatus(0);
    // The task is disabled but not dropped; the comparisons below still find it in the manager.
    EXPECT_FALSE(oneTime->isEnabled());

    // Another server, or a finished prefetch, changes nothing.
    auto other = pf::make<KRXDataServer>("Attic", pf::Value("attic"), kKRXDataServerTypeLibrary);
    KRXDataServer::addServer(other);
    other->setServerStatus(1);
    EXPECT_EQ(manager()->prefetchTask(), oneTime.get());
    KRXSettingsFacade::sharedInstance()->setScreenSaverPrefetchComplete(true);
    // The same change from 0 to 1 that started a task above has no effect now, because the flag is
    // true.
    computer->setServerStatus(1);
    EXPECT_EQ(manager()->prefetchTask(), oneTime.get());
    // TearDown removes only the archived computer, so this one has to go here.
    KRXDataServer::removeServer(other);
}

TEST_F(KRXScreenSaverPrefetchSchedulingTest, ANewStoreAccountReplacesATemplateApplicationsPhotos) {
    storeArchive(pf::Value::dictionary({{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeStaticPhotos}}));
    // Account activity without a change of account must leave the archive alone. This is checked
    // first, since the real change below overwrites the static photos type.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kKRXStoreAccountActivityNotification, nullptr, pf::Value::dictionary({{kKRXStoreAccountChangedKey, false}}));
    EXPECT_EQ(KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive()[KRXScreenSaverArchiverType],
              pf::Value(KRXScreenSaverArchiverTypeStaticPhotos));
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kKRXStoreAccountActivityNotification, nullptr, pf::Value::dictionary({{kKRXStoreAccountChangedKey, true}}));
    EXPECT_EQ(KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive()[KRXScreenSaverArchiverType],
              pf::Value(KRXScreenSaverArchiverTypeDefaultNaturePhotos));
}
