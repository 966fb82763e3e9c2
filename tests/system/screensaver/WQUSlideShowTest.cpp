/*
 * Runs the slideshow saver against a scripted archiver and checks which photos play. A test
 * activates the saver, which leaves a request waiting, then posts the archiver's announcement
 * through answer(); the saver reacts during that call, so the checks follow at once. A player
 * double registered in place of the real class keeps the list it was given, and playing() turns
 * its first photo back into a short name. Further notifications, such as a finished prefetch, a
 * new photo database or memory pressure, then exercise changes to a running show.
 */
#include "system/screensaver/WQUSlideShowControl.h"

#include "media/images/GXImageManager.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "media/player/GXMediaPlayerManager.h"
#include "photos/HNOstrelPhotoPlayer.h"
#include "photos/KRXFlickrCollection.h"
#include "photos/KRXFlickrMonitor.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXPreferences.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXScreenSaverTheme.h"
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "system/screensaver/GXPhotoURLMediaAsset.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXScreenSaverPrefetchTask.h"
#include "tests/system/doubles/ScreenSaverSources.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/foundation/GXPhotoPlayerOptions.h"

#include <gtest/gtest.h>

namespace {

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

// Puts each name at the end of a URL, where playing() reads it back as the last path component. An
// empty list gives a collection without photos.
std::vector<pf::IRef<GXMediaAsset>> photosNamed(const std::vector<std::string>& names) {
    std::vector<pf::IRef<GXMediaAsset>> assets;
    for (const auto& name : names)
        assets.emplace_back(pf::make<GXPhotoURLMediaAsset>(pf::URL::URLWithString("http://127.0.0.1:9/" + name)));
    return assets;
}

// A collection of the box's own photo library, whose database may be replaced.
class LocalPhotos final : public GXPhotoMediaCollection {
public:
    // Being local is what makes the saver start afresh when the photo database is replaced; the
    // plain collections used elsewhere here are left alone.
    LocalPhotos() : GXPhotoMediaCollection(pf::Value()) { setCollectionID(std::string("local")); }
    bool isLocal() const override { return true; }
};

// A photo-sharing collection, empty until its photos are loaded.
class SharedSet final : public KRXFlickrCollection {
public:
    // Gets no assets here, so it counts as empty until a test calls setMediaAssets().
    SharedSet() : KRXFlickrCollection(pf::Value::dictionary({{"photosetID", "72157"}})) {}
    pf::Value archivableCollectionInfo() const override { return pf::Value::dictionary({{"photosetID", "72157"}}); }
};

// The provider of a photo-sharing collection: the test says when its data set changed.
class SharedSetProvider final : public pf::Object, public GXProvider {
public:
    // Reports no data of its own, so the photos that play after a change must come from the set
    // and not from the provider.
    int32_t dataCount() const override { return 0; }
    pf::Value dataAtIndex(int32_t) const override { return {}; }
    std::optional<std::string> hashForDataAtIndex(int32_t) const override { return std::nullopt; }
    pf::IRef<GXControlFactory> controlFactory() const override { return nullptr; }
    // Posts with itself as the object, so a listener can tell this provider's change from
    // another's.
    void changed() { notifications().postNotificationNameObject(GXProviderDataSetChangedNotification, this); }
};

// Stands in for the monitor that loads sharing sets. It loads nothing: it notes who was asked for
// and answers with startsLoads, which decides whether the saver waits or falls back.
class LoadingMonitor final : public KRXFlickrMonitor {
public:
    void registerCollectionForDataMonitoring(pf::Object*) override {}
    void addPathsToSaveTo(std::set<std::string>&) override {}
    bool loadAssetsForCollection(pf::Object* collection) override {
        asked.push_back(collection);
        return startsLoads;
    }
    bool startsLoads = true;
    // Plain pointers used to compare identity; they keep no collection alive.
    std::vector<pf::Object*> asked;
};

// The slideshow player, remembering the photos it was given.
class PhotoPlayer final : public HNOstrelPhotoPlayer {
public:
    // The list is noted before the real player handles it, so it is on record even if that call
    // fails.
    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& list, pf::Ref<pf::Error>* error) override {
        photos = list;
        return HNOstrelPhotoPlayer::setMediaAtIndexInTrackList(index, list, error);
    }
    // Leaves photos untouched, so playing() goes on naming the first photo of the list the show
    // started with.
    void setMediaAsCurrentlyPlayingAppendingTrackList(const AssetList& list) override {
        appended.push_back(list.size());
        HNOstrelPhotoPlayer::setMediaAsCurrentlyPlayingAppendingTrackList(list);
    }
    AssetList photos;
    // The sizes of the lists added while playing.
    std::vector<size_t> appended;

private:
    // Private because the object is reference counted: it ends with its last reference and cannot
    // be made on the stack.
    ~PhotoPlayer() override = default;
};

// A cloud photo client that stays connecting, so that a reopening of its photos waits and the
// test answers it.
class ConnectingCloudClient final : public KRXDataClient {
public:
    ConnectingCloudClient() : KRXDataClient("cloud", kKRXDataClientTypeCloudPhotos) {}

protected:
    ~ConnectingCloudClient() override = default;
    // Does nothing, so the connection started in SetUp does not complete by itself.
    void concreteDataClientConnect() override {}
};

// Holds the saver under test and the cloud client. Tests that run several cases replace the saver
// each time and have to deactivate the old one first.
class SlideShowTest : public vtest::ScreenSaverSourcesTest {
protected:
    void SetUp() override {
        vtest::ScreenSaverSourcesTest::SetUp();
        // Registered under the real player's class but makes the recording one, which is what lets
        // playing() cast the saver's player to PhotoPlayer.
        GXMediaPlayerManager::sharedInstance()->registerPlayerClass<HNOstrelPhotoPlayer>(
            [] { return pf::Ref<GXMediaPlayer>(pf::make<PhotoPlayer>()); });
        cloud = pf::make<ConnectingCloudClient>();
        KRXDataServer::defaultServer()->registerDataClient(cloud);
        cloud->connect();
        // The stored choice has to be in place before a saver is activated, since activation is
        // what sends the request to the archiver.
        sharedDorvanePreferences()->setObjectForKey(
            pf::Value::dictionary({{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeHalvern},
                                   {KRXScreenSaverArchiverCollectionID, "album"}}),
            "ScreenSaverPrefKey");
        // Needed by logged(), which the tests ask for messages at levels 3 and 4.
        ui().captureLog({kKRXSystemLog}, 4);
    }
    // The saver goes first, while the player manager and the data server it may use are still set
    // up. Some tests have already deactivated it, so a second deactivation must do no harm; in the
    // options test there is no saver at all.
    void TearDown() override {
        if (saver) saver->controlWasDeactivated();
        saver = nullptr;
        KRXFlickrMonitor::setShared(nullptr);
        KRXScreenSaverArchiver::_resetForTesting();
        KRXDataServer::defaultServer()->unregisterDataClient(cloud);
        GXMediaPlayerManager::sharedInstance()->_resetForTesting();
        vtest::ScreenSaverSourcesTest::TearDown();
    }

    // The saver, active, with its request to the archiver waiting for the answer.
    void activate() {
        // Makes a new saver on each call and does not deactivate the one it replaces.
        saver = pf::make<WQUSlideShowControl>();
        // The size comes back in the layout check, where the slideshow has to fill it.
        saver->setFrame({0, 0, 1280, 720});
        saver->controlWasActivated();
    }
    // What the archiver announces.
    static void answer(const pf::Ref<pf::Object>& collection, const pf::Ref<pf::Object>& provider = nullptr) {
        // A missing collection or provider leaves its key out instead of storing a null, which is
        // how "no collection" reaches the saver.
        pf::Value info = pf::Value::dictionary();
        if (collection) info.setObjectForKey(pf::Value(collection), KRXScreenSaverCollectionKey);
        if (provider) info.setObjectForKey(pf::Value(provider), KRXScreenSaverProviderKey);
        notifications().postNotificationNameObjectUserInfo(KRXScreenSaverDataReadyNotification, nullptr, info);
    }
    // An empty list of photos still gives a collection with an identifier, which the fallback to
    // built-in photos depends on.
    static pf::Ref<GXPhotoMediaCollection> collectionOf(const char* identifier, std::vector<std::string> photos) {
        auto collection = pf::make<GXPhotoMediaCollection>(pf::Value());
        collection->setCollectionID(std::string(identifier));
        collection->setMediaAssets(photosNamed(photos));
        return collection;
    }
    // The first photo of the playing slideshow, by its name ("Nature" for the built-in set).
    std::string playing() const {
        GXMediaPlayer* player = saver->player();
        if (!player || player->playerState() != kGXMediaPlayerStatePlaying) return "";
        auto* given = dynamic_cast<PhotoPlayer*>(player);
        if (!given) return "?";
        auto* photo = given->photos.empty() ? nullptr : dynamic_cast<GXPhotoURLMediaAsset*>(given->photos[0].get());
        return photo ? photo->url().lastPathComponent() : "?";
    }
    // Has no value either when the saver shows no media collection or when the collection has no
    // identifier.
    std::optional<std::string> shownCollectionID() const {
        auto* collection = dynamic_cast<GXMediaCollection*>(saver->collection());
        return collection ? collection->collectionID() : std::nullopt;
    }
    // The level must match exactly but the message just has to begin with the text, so "Error: "
    // finds an error whatever its details.
    bool logged(int level, const std::string& message) {
        for (const auto& line : ui().logLines())
            if (line.level == level && line.message.rfind(message, 0) == 0) return true;
        return false;
    }

    pf::Ref<ConnectingCloudClient> cloud;
    pf::Ref<WQUSlideShowControl> saver;
};

}  // namespace

TEST_F(SlideShowTest, OptionsFollowHowTheSaverStartedItsSourceAndTheTheme) {
    auto facade = KRXSettingsFacade::sharedInstance();
    // An unusual number of seconds, so that finding 7 in the options shows it came from the
    // setting.
    facade->setScreenSaverSecondsPerSlide(7);
    auto streaming = GXStreamingPhotoCollection::initWithStreamingAssetsDataClient({}, nullptr);
    // This flag, not the class of the collection alone, marks the stream as the saver's own, which
    // earns it the screen saver's image manager.
    streaming->setUseForScreenSaver(true);
    auto plain = collectionOf("plain", {"a"});
    // The expected options are compared as a whole dictionary, so a surplus key fails as surely as
    // a missing one. "KenBurns" with "Cube" gives four keys; "Classic" with an empty transition
    // drops that key and gives three; "Reflections" gets its style but neither seconds nor
    // transition, although "Cube" is set.
    struct Case {
        const char* name;
        bool autoFired;
        pf::Ref<pf::Object> collection;
        const char* style;
        const char* transition;
        pf::Value expected;
    } cases[] = {
        {"idle timer", true, plain, "", "Cube",
         pf::Value::dictionary({{GXPhotoPlayerUseForScreenSaver, true}, {GXPhotoPlayerDisableLoadingSpinnerKey, true}})},
        {"on request", false, plain, "", "Cube", pf::Value::dictionary({{GXPhotoPlayerUseForScreenSaver, true}})},
        {"the saver's stream", false, streaming, "", "Cube",
         pf::Value::dictionary({{GXPhotoPlayerUseForScreenSaver, true},
                                {GXPhotoPlayerPreferredImageManager, pf::Value(pf::Ref<pf::Object>(GXImageManager::screenSaverManager()))}})},
        {"ken burns", false, plain, "KenBurns", "Cube",
         pf::Value::dictionary({{GXPhotoPlayerUseForScreenSaver, true}, {GXPhotoPlayerSlideshowStyle, "KenBurns"},
                                {kGXPhotoPlayerSecondsPerSlideKey, 7}, {kGXPhotoPlayerSlideTransitionStyleKey, "Cube"}})},
        {"classic without a transition", false, plain, "Classic", "",
         pf::Value::dictionary({{GXPhotoPlayerUseForScreenSaver, true}, {GXPhotoPlayerSlideshowStyle, "Classic"},
                                {kGXPhotoPlayerSecondsPerSlideKey, 7}})},
        {"another style", false, plain, "Reflections", "Cube",
         pf::Value::dictionary({{GXPhotoPlayerUseForScreenSaver, true}, {GXPhotoPlayerSlideshowStyle, "Reflections"}})},
    };
    // One control serves all cases and is not activated. Auto-firing is set in the first case and
    // cleared in the second, so the spinner option must follow the current value.
    auto control = pf::make<WQUSlideShowControl>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Theme and transition live in shared settings, so each case sets both again and inherits
        // nothing from the one before.
        KRXScreenSaverTheme::Fields fields;
        fields.screensaverIdentifier = kKRXScreenSaverSlideshowIdentifier;
        fields.slideShowKey = c.style;
        fields.usableForPhotos = true;
        facade->setSelectedScreenSaverTheme(*pf::make<KRXScreenSaverTheme>(fields));
        facade->setScreenSaverTransition(c.transition);
        control->_setScreenSaverAutoFired(c.autoFired);
        EXPECT_EQ(control->_playerOptionsForCollection(c.collection.get()), c.expected);
    }
}

TEST_F(SlideShowTest, TheArchivedPhotosPlayMutedRepeatingAndShuffledAsTheOnlyControl) {
    activate();
    // Activation alone starts nothing; the player appears once the archiver has answered.
    EXPECT_FALSE(saver->player());
    answer(collectionOf("album", {"one", "two"}));
    ASSERT_TRUE(saver->player());
    EXPECT_EQ(playing(), "one");
    EXPECT_EQ(shownCollectionID(), std::optional<std::string>("album"));
    GXMediaPlayer* player = saver->player();
    EXPECT_TRUE(player->muted());
    EXPECT_EQ(player->repeatMode(), 1);
    EXPECT_TRUE(player->shufflePlayback());
    EXPECT_TRUE(player->playerSpecificOptions()[GXPhotoPlayerUseForScreenSaver].boolValue());
    // The player's visuals must be the one subview, with nothing left beside or beneath it.
    ASSERT_EQ(saver->subviews().size(), 1u);
    EXPECT_EQ(pf::Ref<pf::Object>(saver->subviews()[0]), player->visuals());
    // Forces the pending layout, since the subview's frame is read on the next line.
    saver->layoutIfNeeded();
    EXPECT_EQ(saver->subviews()[0]->frame(), pf::Rect(0, 0, 1280, 720));

    // Taken away, the saver stops its slideshow.
    saver->controlWasDeactivated();
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStateStopped);
}

TEST_F(SlideShowTest, EmptyOrMissingSourcesFallBackToTheBuiltInPhotos) {
    // An empty collection falls back according to its identifier: the flowers and animals bring
    // their own built-in set, while an unknown one such as "album" plays nothing yet stays the
    // saver's collection. With no collection at all, the nature set is used.
    struct Case {
        const char* name;
        pf::Ref<pf::Object> collection;
        const char* plays;
        std::optional<std::string> shown;
    } cases[] = {
        {"no collection", nullptr, "Nature", kKRXScreenSaverNaturePhotoCollectionID},
        {"the empty flowers", collectionOf(kKRXScreenSaverFlowerPhotoCollectionID, {}), "Flowers",
         kKRXScreenSaverFlowerPhotoCollectionID},
        {"the empty animals", collectionOf(kKRXScreenSaverAnimalPhotoCollectionID, {}), "Animals",
         kKRXScreenSaverAnimalPhotoCollectionID},
        {"an empty album", collectionOf("album", {}), "", "album"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        activate();
        answer(c.collection);
        EXPECT_EQ(playing(), c.plays);
        EXPECT_EQ(shownCollectionID(), c.shown);
        if (std::string(c.plays).empty()) {
            EXPECT_TRUE(saver->subviews().empty());
        }
        // Ends this round's saver and drops the archiver's state, so that the next activation
        // makes a request of its own.
        saver->controlWasDeactivated();
        KRXScreenSaverArchiver::_resetForTesting();
    }
}

TEST_F(SlideShowTest, AnEmptyPhotoSharingSetWaitsForItsPhotosWhileTheyLoad) {
    pf::Ref<LoadingMonitor> monitor = pf::make<LoadingMonitor>();
    // Installed before any saver is activated; the local reference keeps the monitor alive through
    // the loop.
    KRXFlickrMonitor::setShared(monitor.get());
    // Each case has two checkpoints: right after the answer and after the provider reports a
    // change. If a load starts, the screen stays empty until the change; if that change brings no
    // photos, the nature set comes on. If no load starts, the nature set plays at once and gives
    // way to "harbour" later.
    struct Case {
        const char* name;
        bool loads;
        const char* atOnce;
        std::vector<std::string> loaded;
        const char* afterChange;
    } cases[] = {
        {"loaded", true, "", {"harbour"}, "harbour"},
        {"stays empty", true, "", {}, "Nature"},
        {"no load starts", false, "Nature", {"harbour"}, "harbour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        monitor->startsLoads = c.loads;
        // Emptied per case, so the comparison below proves exactly one request, made for this
        // case's set.
        monitor->asked.clear();
        auto set = pf::make<SharedSet>();
        auto provider = pf::make<SharedSetProvider>();
        activate();
        answer(set, provider);
        EXPECT_EQ(monitor->asked, std::vector<pf::Object*>{set.get()});
        EXPECT_EQ(playing(), c.atOnce);
        EXPECT_EQ(saver->provider(), provider.get());

        // The photos must be in the set before the change is announced, because the saver looks at
        // the set when it hears of it.
        set->setMediaAssets(photosNamed(c.loaded));
        provider->changed();
        EXPECT_EQ(playing(), c.afterChange);
        // Once the set shows, its provider is let go; while it stays empty it is still followed.
        EXPECT_EQ(saver->provider() == nullptr, !c.loaded.empty());
        saver->controlWasDeactivated();
        KRXScreenSaverArchiver::_resetForTesting();
    }
}

// A missing monitor works like one that starts no load: the built-in photos bridge the gap, and
// the provider is still followed, so the set takes over once it has photos.
TEST_F(SlideShowTest, WithoutAMonitorAnEmptyPhotoSharingSetShowsTheNaturePhotosAtOnce) {
    auto set = pf::make<SharedSet>();
    auto provider = pf::make<SharedSetProvider>();
    activate();
    answer(set, provider);
    EXPECT_EQ(playing(), "Nature");
    set->setMediaAssets(photosNamed({"harbour"}));
    provider->changed();
    EXPECT_EQ(playing(), "harbour");
}

TEST_F(SlideShowTest, UpdatesWhilePlayingAppendOrStartAfresh) {
    activate();
    answer(collectionOf("album", {"one"}));
    // An owned reference keeps the first player's address from being reused, so the later
    // comparisons really tell two players apart.
    pf::Ref<GXMediaPlayer> first(saver->player());
    ASSERT_TRUE(first);

    // A prefetch ends: the refreshed photos join the running slideshow.
    notifications().postNotificationNameObject(KRXScreenSaverPrefetchCompleteNotification, nullptr);
    answer(collectionOf("album", {"one", "two"}));
    EXPECT_EQ(saver->player(), first.get());
    EXPECT_EQ(first->playerState(), kGXMediaPlayerStatePlaying);
    // The refreshed list is handed over whole, which gives one append of 2 photos and not just the
    // added one.
    EXPECT_EQ(dynamic_cast<PhotoPlayer*>(first.get())->appended, std::vector<size_t>{2});

    // The photo library's database is replaced under a collection of it: a fresh start.
    auto local = pf::make<LocalPhotos>();
    local->setMediaAssets(photosNamed({"beach"}));
    notifications().postNotificationNameObject(KRXScreenSaverPrefetchCompleteNotification, nullptr);
    // Joins the running show but makes the local collection the current one, which decides how the
    // saver takes the database change.
    answer(local);
    notifications().postNotificationNameObject(GXNewPhotoDatabaseAvailable, nullptr);
    // The old show stops at the notification itself; the new one waits for the next answer.
    EXPECT_EQ(first->playerState(), kGXMediaPlayerStateStopped);
    answer(local);
    ASSERT_TRUE(saver->player());
    // Another player shows that the photos were not appended to the old show.
    EXPECT_NE(saver->player(), first.get());
    EXPECT_EQ(playing(), "beach");

    // A collection from elsewhere is left alone when the database changes.
    pf::Ref<GXMediaPlayer> second(saver->player());
    notifications().postNotificationNameObject(KRXScreenSaverPrefetchCompleteNotification, nullptr);
    // Makes a collection that is not local the current one, so the same database notification must
    // now leave player and playback alone.
    answer(collectionOf("album", {"one"}));
    notifications().postNotificationNameObject(GXNewPhotoDatabaseAvailable, nullptr);
    EXPECT_EQ(saver->player(), second.get());
    EXPECT_EQ(second->playerState(), kGXMediaPlayerStatePlaying);
}

TEST_F(SlideShowTest, MemoryPressureFallsBackToTheNaturePhotos) {
    activate();
    answer(collectionOf("album", {"one"}));
    ASSERT_EQ(playing(), "one");
    // The fallback happens during this call, without waiting for the archiver.
    notifications().postNotificationNameObject(GXMemoryPressureNotification, nullptr);
    EXPECT_EQ(playing(), "Nature");
    // The saver's collection changes together with the photos, so it no longer holds the album.
    EXPECT_EQ(shownCollectionID(), std::optional<std::string>(kKRXScreenSaverNaturePhotoCollectionID));
    EXPECT_TRUE(logged(4, "WQUSlideshowScreenSaver: Got OS memory notification, fell back to default photos"));
    // The answer to the request that was out no longer counts.
    answer(collectionOf("album", {"one"}));
    EXPECT_EQ(playing(), "Nature");
}

TEST_F(SlideShowTest, WithoutAPlayerTheErrorIsLoggedAndTheScreenStaysEmpty) {
    // Drops the player class registered in SetUp, so the manager has none for photos. It has to
    // come before the answer, when the saver looks for a player.
    GXMediaPlayerManager::sharedInstance()->_resetForTesting();
    activate();
    answer(collectionOf("album", {"one"}));
    EXPECT_FALSE(saver->player());
    EXPECT_TRUE(saver->subviews().empty());
    // The wording after the prefix is left open; level 3 sets this apart from the level 4 message
    // about memory.
    EXPECT_TRUE(logged(3, "Error: "));
}

TEST_F(SlideShowTest, AnAnswerAfterTheSaverWentAwayStartsNothing) {
    activate();
    // Deactivated while its request is still out, so the answer that follows finds a saver that
    // must ignore it.
    saver->controlWasDeactivated();
    answer(collectionOf("album", {"one"}));
    EXPECT_FALSE(saver->player());
    EXPECT_TRUE(saver->subviews().empty());
}
