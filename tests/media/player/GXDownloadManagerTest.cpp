/*
 * Tests the download managers: the registry that finds them by media type, the texts for progress
 * and state, the notices about list changes, and the alert that offers a title once it can be
 * played. The registry is static, so it is reset around the tests. TestDownload stands in for a
 * real download, and each test sets the numbers that the call under test reads. For an alert the
 * order matters: the title has to be in a manager's list before the notice that it became playable
 * is posted.
 */
#include "media/player/GXDownloadManager.h"

#include "media/model/GXDownload.h"
#include "media/model/GXMediaAsset.h"
#include "media/playback-ui/GXDownloadPlayableAlertControl.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include "tests/media/doubles/NowPlayingDoubles.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/MainStackScope.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A title being downloaded, with the counts and estimate the test sets; it records what it is
// told.
class TestDownload final : public SongItem, public GXDownload {
public:
    explicit TestDownload(pf::Ref<GXMediaType> type = GXMediaType::movie(), std::optional<std::string> id = "d1")
        : SongItem(std::move(type), std::move(id)) {}
    int32_t downloadState() const override { return state; }
    int32_t qualifiedDownloadState() const override { return qualified; }
    int32_t downloadStateContext() const override { return context; }
    uint64_t expectedSize() const override { return expected; }
    uint64_t byteCount() const override { return bytes; }
    double timeUntilPlayable() const override { return untilPlayable; }
    // Just counts the calls. The state stays as the test set it, so a paused download goes on
    // reporting the same one.
    void pause() override { ++pauses; }
    void resume() override {}

    // The two states are read by different calls: downloadsInProgress goes by state, while the
    // item texts, downloadsWithQualifiedState and pauseCurrentDownloads go by qualified. A test
    // has to set the one its call reads. Both start at 2, which reads as downloading.
    int32_t state = 2, qualified = 2, context = 0;
    uint64_t expected = 0, bytes = 0;
    double untilPlayable = 0;
    int pauses = 0;
};

pf::IRef<GXDownload> asDownload(const pf::Ref<TestDownload>& download) { return pf::IRef<GXDownload>(download); }

// Reduces interface references to plain object addresses, so lists can be compared by identity and
// order. The addresses are borrowed, so the downloads must be kept alive by the caller.
std::vector<const pf::Object*> objects(const std::vector<pf::IRef<GXDownload>>& list) {
    std::vector<const pf::Object*> out;
    for (const auto& download : list) out.push_back(download.object().get());
    return out;
}

// A download manager that runs the speed test, as the store's does.
class SpeedTestManager final : public GXDownloadManager, public GXDownloadTestManagerInterface {
public:
    bool networkDiagnosticsAvailable() const override { return true; }
    bool networkTestInProgress() const override { return false; }
    void startNetworkSpeedTestWithUserInput(const pf::Value&) override {}
    void cancelNetworkSpeedTest() override {}
};

// The registry hands back a reference to the interface, so both sides are brought down to the
// underlying object before they are compared.
bool isRegisteredTest(const pf::Ref<GXDownloadManager>& manager) {
    return GXDownloadManager::downloadTestManager().object() == pf::Ref<pf::Object>(manager);
}

class GXDownloadManagerTest : public testing::Test {
protected:
    void SetUp() override { GXDownloadManager::_resetRegistryForTesting(); }
    void TearDown() override { GXDownloadManager::_resetRegistryForTesting(); }
};

}  // namespace

TEST_F(GXDownloadManagerTest, PercentageOfTheBytesRoundedToTheNearestWhole) {
    struct Case {
        uint64_t bytes, expected;
        int32_t percent;
    };
    // 1/3 is 33.3 and gives 33, 2/3 is 66.7 and gives 67, and 1/200 is exactly a half and goes up
    // to 1. An expected size of 0 gives 0 without a division. The largest sizes must still give
    // 100, although bytes times 100 wouldn't fit in 64 bits.
    for (Case c : {Case{50, 200, 25}, Case{1, 3, 33}, Case{2, 3, 67}, Case{1, 200, 1}, Case{7, 0, 0},
                   Case{UINT64_MAX, UINT64_MAX, 100}}) {
        auto download = pf::make<TestDownload>();
        download->bytes = c.bytes, download->expected = c.expected;
        EXPECT_EQ(GXDownloadManager::percentageForItem(*download), c.percent) << c.bytes << "/" << c.expected;
    }
}

TEST_F(GXDownloadManagerTest, TimeUntilPlayableTexts) {
    using Text = GXDownloadManager::PlayableTimeText;
    struct Case {
        double seconds;
        int32_t qualified;
        std::optional<Text> text;
    };
    // Counts are rounded with halves going up: 5400 seconds is 1.5 hours and reads as 2. A unit is
    // kept until just under the next: 84600 seconds is 23.5 hours and reads as 24 hours, but 84700
    // is already one day; 3570 is 59.5 minutes and reads as 60, but 3580 is one hour. Zero means
    // now, while a negative estimate, or a state of 1 or complete, gives no text.
    const Case cases[] = {
        {84700, 2, Text{"ReadyToPlayInOneDay", {}}},  {200000, 2, Text{"ReadyToPlayInXDays", 2}},
        {84600, 2, Text{"ReadyToPlayInXHours", 24}},  {3580, 2, Text{"ReadyToPlayInOneHour", {}}},
        {5400, 2, Text{"ReadyToPlayInXHours", 2}},    {3570, 2, Text{"ReadyToPlayInXMinutes", 60}},
        {90, 2, Text{"ReadyToPlayInXMinutes", 2}},    {61, 2, Text{"ReadyToPlayInOneMinute", {}}},
        {60, 2, Text{"ReadyToPlayInOneMinute", {}}},  {30, 2, Text{"ReadyToPlayInOneMinute", {}}},
        {0, 2, Text{"ReadyToPlayNow", {}}},           {-1, 2, std::nullopt},
        {600, 1, std::nullopt},                       {600, kGXDownloadStateComplete, std::nullopt},
    };
    auto manager = pf::make<GXDownloadManager>();
    for (const Case& c : cases) {
        auto download = pf::make<TestDownload>();
        download->untilPlayable = c.seconds, download->qualified = c.qualified;
        EXPECT_EQ(GXDownloadManager::estimatedTimeUntilPlayableTextForItem(*download), c.text)
            << c.seconds << " in state " << c.qualified;
        // The display string is the localized key, with the count filled in for keys that have
        // one. Where there is no text it is empty.
        std::string shown;
        if (c.text)
            shown = c.text->count ? pf::format(GXLocalizedString(c.text->key), *c.text->count) : GXLocalizedString(c.text->key);
        EXPECT_EQ(manager->displayStringForDownloadEstimatedTimeUntilPlayableForItem(*download), shown) << c.seconds;
    }
}

TEST_F(GXDownloadManagerTest, StateTexts) {
    using S = std::optional<std::string>;
    struct Case {
        int32_t state, context;
        S display, shortDisplay;
    };
    // States 0 and 1 share a text, as do 3 and 4. The context matters for state 2000, where -34
    // picks the disk-full text and 5 the general one; the short text is the same for both. Numbers
    // that aren't states give nothing, and that includes -34 when it is passed as the state.
    const Case cases[] = {
        {0, 0, "DownloadStatePending", "ShortDownloadStatePending"},
        {1, 0, "DownloadStatePending", "ShortDownloadStatePending"},
        {2, 0, "DownloadStateDownloading", "ShortDownloadStateDownloading"},
        {3, 0, "DownloadStateFinishing", "ShortDownloadStateFinishing"},
        {4, 0, "DownloadStateFinishing", "ShortDownloadStateFinishing"},
        {1000, 0, "DownloadStateDone", "ShortDownloadStateDone"},
        {2000, -34, "DownloadStateErrorDiskFull", "ShortDownloadStateError"},
        {2000, 5, "DownloadStateError", "ShortDownloadStateError"},
        {7, 0, std::nullopt, std::nullopt},
        {-34, 0, std::nullopt, std::nullopt},
    };
    // Carries a missing key through as a missing text, so the unknown states can be compared like
    // the others.
    auto localized = [](const S& key) { return key ? S(GXLocalizedString(*key)) : std::nullopt; };
    auto manager = pf::make<GXDownloadManager>();
    for (const Case& c : cases) {
        EXPECT_EQ(GXDownloadManager::displayStringForDownloadStateContext(c.state, c.context), localized(c.display))
            << c.state << "/" << c.context;
        EXPECT_EQ(GXDownloadManager::shortDisplayStringForDownloadState(c.state), localized(c.shortDisplay)) << c.state;
        // Beside the percentage of a download, other states read the same.
        if (c.state == 2) continue;
        // The long form returns a plain string and so gives "" for an unknown state, where the
        // short form gives no value.
        auto download = pf::make<TestDownload>();
        download->qualified = c.state, download->context = c.context;
        EXPECT_EQ(manager->displayStringForDownloadStateWithPercentageForItem(*download), localized(c.display).value_or(""))
            << c.state;
        EXPECT_EQ(GXDownloadManager::shortDisplayStringForDownloadStateWithPercentageForItem(*download),
                  localized(c.shortDisplay))
            << c.state;
    }
    // The default state is already 2, so only the byte counts are set: 50 of 200 is 25 percent.
    // The long and short forms use the same text here.
    auto downloading = pf::make<TestDownload>();
    downloading->bytes = 50, downloading->expected = 200;
    const std::string withPercent = pf::format(GXLocalizedString("DownloadStateDownloadingWithPercent"), int64_t(25));
    EXPECT_EQ(manager->displayStringForDownloadStateWithPercentageForItem(*downloading), withPercent);
    EXPECT_EQ(GXDownloadManager::shortDisplayStringForDownloadStateWithPercentageForItem(*downloading), withPercent);
}

TEST_F(GXDownloadManagerTest, RegistryByMediaTypeAndTheSpeedTestManager) {
    auto movies = pf::make<GXDownloadManager>(), shows = pf::make<GXDownloadManager>();
    auto test = pf::make<SpeedTestManager>();
    EXPECT_FALSE(movies->downloadsInProgress());

    GXDownloadManager::registerDownloadManagerForMediaType(movies, GXMediaType::movie());
    GXDownloadManager::registerDownloadManagerForMediaType(shows, GXMediaType::TVShow());
    // Registering null for a type is allowed and leaves that type without a manager.
    GXDownloadManager::registerDownloadManagerForMediaType(nullptr, GXMediaType::song());
    GXDownloadManager::registerDownloadManagerForMediaType(test, nullptr);
    EXPECT_EQ(GXDownloadManager::downloadManagerForMediaType(GXMediaType::movie()), movies);
    EXPECT_EQ(GXDownloadManager::downloadManagerForMediaType(GXMediaType::TVShow()), shows);
    EXPECT_FALSE(GXDownloadManager::downloadManagerForMediaType(GXMediaType::song()));
    EXPECT_FALSE(GXDownloadManager::downloadManagerForMediaType(nullptr));

    auto film = pf::make<TestDownload>(), episode = pf::make<TestDownload>(GXMediaType::TVShow(), "e1");
    auto sample = pf::make<TestDownload>(GXMediaType::movie(), "sample");
    // None of the three is in state 2, so nothing counts as in progress until a test line below
    // changes one.
    film->state = 1, episode->state = 1000, sample->state = 1;
    movies->addDownload(asDownload(film));
    shows->addDownload(asDownload(episode));
    test->addDownload(asDownload(sample));
    // A plain download manager is not taken as the speed test.
    GXDownloadManager::registerDownloadTestManager(movies);
    EXPECT_FALSE(GXDownloadManager::downloadTestManager());
    GXDownloadManager::registerDownloadTestManager(test);
    EXPECT_TRUE(isRegisteredTest(test));
    // Gathers the lists of all three managers, including the speed test's, which was registered
    // without a media type. The order isn't part of the check.
    auto all = objects(GXDownloadManager::allDownloads());
    EXPECT_EQ(all.size(), 3u);
    for (const pf::Object* o : {static_cast<pf::Object*>(film.get()), static_cast<pf::Object*>(episode.get()),
                                static_cast<pf::Object*>(sample.get())})
        EXPECT_NE(std::find(all.begin(), all.end(), o), all.end());

    // Only a download of state 2 counts, whichever manager holds it and whichever is asked.
    EXPECT_FALSE(shows->downloadsInProgress());
    sample->state = 2;
    EXPECT_TRUE(shows->downloadsInProgress());
    sample->state = 1;
    // The manager lives on and still holds the film, but it is out of the registry, so the film's
    // state 2 no longer counts for the others.
    GXDownloadManager::removeDownloadManagerForMediaType(GXMediaType::movie());
    film->state = 2;
    EXPECT_FALSE(shows->downloadsInProgress());
    EXPECT_FALSE(GXDownloadManager::downloadManagerForMediaType(GXMediaType::movie()));
}

TEST_F(GXDownloadManagerTest, TheStoresDownloadTestIsRegisteredFromItsMaker) {
    auto registry = pf::make<GXDownloadManager>();
    // With no maker set this registers nothing and does no harm to the empty registry.
    registry->registerLumoraDownloadTestManager();
    EXPECT_FALSE(GXDownloadManager::downloadTestManager());

    // Held as a plain download manager, so the registration has to find the speed-test interface
    // on the object itself.
    pf::Ref<GXDownloadManager> made = pf::make<SpeedTestManager>();
    int makes = 0;
    // The maker refers to two locals of this test, so it must not be called after the test has
    // returned.
    GXDownloadManager::setLumoraDownloadTestManagerMaker([&] {
        ++makes;
        return made;
    });
    registry->registerLumoraDownloadTestManager();
    EXPECT_EQ(makes, 1);
    EXPECT_TRUE(isRegisteredTest(made));
}

TEST_F(GXDownloadManagerTest, ListChangesAreAnnouncedAndKeptInPriorityOrder) {
    auto manager = pf::make<GXDownloadManager>();
    std::vector<std::pair<std::string, const pf::Object*>> posted;
    auto center = pf::NotificationCenter::defaultCenter();
    std::vector<pf::Ref<pf::Object>> tokens;
    // The observers are tied to this one manager. The results are read right after each call
    // without a run loop, so the notices have to arrive while the call is still running.
    for (const char* name : {GXDownloadWillBeAddedNotification, GXDownloadWasAddedNotification,
                             GXDownloadWillBeRemovedNotification, GXDownloadWasRemovedNotification})
        tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            name, manager.get(), nullptr, [&](pf::Notification* n) {
                EXPECT_EQ(n->object(), manager.get());
                posted.push_back({n->name(), n->userInfo()[GXDownloadObjectKey].objectValue().get()});
            }));
    auto a = pf::make<TestDownload>(GXMediaType::movie(), "a"), b = pf::make<TestDownload>(GXMediaType::movie(), "b");
    auto c = pf::make<TestDownload>(GXMediaType::movie(), "c");
    manager->addDownload(asDownload(a));
    manager->addDownload(asDownload(b));
    // Null is ignored: it posts nothing, and the lists checked below have no entry for it.
    manager->addDownload(nullptr);
    EXPECT_EQ(posted, (std::vector<std::pair<std::string, const pf::Object*>>{
                          {GXDownloadWillBeAddedNotification, a.get()},
                          {GXDownloadWasAddedNotification, a.get()},
                          {GXDownloadWillBeAddedNotification, b.get()},
                          {GXDownloadWasAddedNotification, b.get()}}));

    // Moves b from behind a to the front without adding it a second time.
    manager->prioritizeDownload(asDownload(b));
    EXPECT_EQ(objects(manager->downloads()), (std::vector<const pf::Object*>{b.get(), a.get()}));
    // One not in the list goes to the front too.
    manager->prioritizeDownload(asDownload(c));
    EXPECT_EQ(objects(manager->downloads()), (std::vector<const pf::Object*>{c.get(), b.get(), a.get()}));

    // b is set to a state other than 2, so the filter leaves it out and keeps the list's own
    // order, c before a. The pause that follows reaches the same two and skips b.
    a->qualified = 2, b->qualified = 0, c->qualified = 2;
    EXPECT_EQ(objects(manager->downloadsWithQualifiedState(2)), (std::vector<const pf::Object*>{c.get(), a.get()}));
    manager->pauseCurrentDownloads();
    EXPECT_EQ(std::make_tuple(a->pauses, b->pauses, c->pauses), std::make_tuple(1, 0, 1));

    posted.clear();
    // Deleting goes through the same pair of notices as a removal: one before and one after, both
    // carrying the download.
    manager->deleteDownloadFromLumoraQueueRemoveFromDisk(asDownload(b), true);
    EXPECT_EQ(posted, (std::vector<std::pair<std::string, const pf::Object*>>{
                          {GXDownloadWillBeRemovedNotification, b.get()},
                          {GXDownloadWasRemovedNotification, b.get()}}));
    EXPECT_EQ(objects(manager->downloads()), (std::vector<const pf::Object*>{c.get(), a.get()}));
    // The blocks write to posted, a local of this test, so they are removed before it goes away.
    for (const auto& token : tokens) center->removeObserver(token.get());
}

namespace {

// The registry's offer of a playable title, on the screens' harness. The box is held busy, so
// each alert made waits for its turn and shows as the waiting one.
class GXDownloadManagerAlertTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        GXDownloadManager::_resetRegistryForTesting();
        GXDownloadPlayableAlertControl::_resetForTesting();
        GXBackgroundTaskManager::holdOffBackgroundTasks();
    }
    // The waiting alert is reset and an open dialog dismissed first, then the run loop finishes
    // what that set off while the harness still stands.
    void TearDown() override {
        GXDownloadPlayableAlertControl::_resetForTesting();
        GXDialog::dismissDialogWithIdentifier(kGXDownloadPlayableAlertIdentifier);
        ui().runUntilIdle();
        vtest::UIHarnessTest::TearDown();
    }
    // Gives the title a name and artwork that is already loaded, so an alert has its contents at
    // hand.
    pf::Ref<TestDownload> download(pf::Ref<GXMediaType> type, std::string id) {
        auto item = pf::make<TestDownload>(std::move(type), std::move(id));
        item->name = "Night Train";
        auto art = pf::make<ArtProxy>();
        art->loaded = picture();
        item->art = pf::IRef<GXImageProxy>(art);
        return item;
    }
    // The run loop has to turn after the post, because an offer may be put off to the main loop,
    // as the test with a second thread shows.
    void becamePlayable(const pf::Ref<TestDownload>& item) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaAssetBecamePlayableNotification,
                                                                            item.get());
        ui().runUntilIdle();
    }
    // Null when no alert is waiting. The pointer leads into the alert itself, so it is good only
    // as long as that alert lives.
    static const pf::IRef<GXMediaAsset>* offered() {
        auto* alert = GXDownloadPlayableAlertControl::waitingControl();
        return alert ? &alert->asset() : nullptr;
    }

    MainStackScope mainStack;
    MusicSettings settings;
    ManagerScope scope;
    // Not entered in the registry by these tests: a manager makes its offers from its own list.
    pf::Ref<GXDownloadManager> manager = pf::make<GXDownloadManager>();
};

}  // namespace

TEST_F(GXDownloadManagerAlertTest, EachTitleIsOfferedOnceUntilItsDownloadIsRemoved) {
    auto film = download(GXMediaType::movie(), "film");
    manager->addDownload(asDownload(film));
    becamePlayable(film);
    ASSERT_TRUE(offered());
    auto* first = GXDownloadPlayableAlertControl::waitingControl();
    EXPECT_EQ(offered()->get(), static_cast<GXMediaAsset*>(film.get()));
    EXPECT_TRUE(manager->playableAlertShownForAssetID("film"));

    // A second notice for the same title must leave the same alert in place.
    becamePlayable(film);
    EXPECT_EQ(GXDownloadPlayableAlertControl::waitingControl(), first);

    // Removing the download also clears the mark that the title was offered. Once it is listed
    // again, the next notice makes a new alert, which takes the place of the first as the waiting
    // one.
    manager->removeDownload(asDownload(film));
    EXPECT_FALSE(manager->playableAlertShownForAssetID("film"));
    manager->addDownload(asDownload(film));
    becamePlayable(film);
    EXPECT_NE(GXDownloadPlayableAlertControl::waitingControl(), first);
    EXPECT_TRUE(manager->playableAlertShownForAssetID("film"));
}

TEST_F(GXDownloadManagerAlertTest, OnlyFilmsAndShowsOfItsOwnListAreOffered) {
    struct Case {
        pf::Ref<GXMediaType> type;
        bool listed, offered;
    };
    // A rental film is offered but a rental show is not, and neither is a song. The last case is a
    // film that was never added to the list: its type would do, but it still gets no offer.
    const Case cases[] = {
        {GXMediaType::movie(), true, true},         {GXMediaType::storeRentalMovie(), true, true},
        {GXMediaType::TVShow(), true, true},        {GXMediaType::song(), true, false},
        {GXMediaType::storeRentalTVShow(), true, false}, {GXMediaType::movie(), false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        GXDownloadPlayableAlertControl::_resetForTesting();
        auto* before = GXDownloadPlayableAlertControl::waitingControl();
        // Each case has its own ID, since a title that was offered once wouldn't be offered again.
        const std::string id = "t" + std::to_string(n++);
        auto item = download(c.type, id);
        if (c.listed) manager->addDownload(asDownload(item));
        becamePlayable(item);
        // An offer shows as a change of the waiting alert, so it is compared with the one from
        // before the notice. The mark for the ID has to agree: a title that was passed over isn't
        // marked as shown.
        EXPECT_EQ(GXDownloadPlayableAlertControl::waitingControl() != before, c.offered) << c.type->typeString();
        EXPECT_EQ(manager->playableAlertShownForAssetID(id), c.offered) << c.type->typeString();
    }
}

TEST_F(GXDownloadManagerAlertTest, ANoticeFromAnotherThreadIsOfferedOnTheMainThread) {
    auto film = download(GXMediaType::movie(), "film");
    manager->addDownload(asDownload(film));
    // The notice is handled on the worker's thread. Joining at once means the mark is already set
    // when the main thread looks, and it also keeps film alive for the worker.
    std::thread worker([&] {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaAssetBecamePlayableNotification,
                                                                            film.get());
    });
    worker.join();
    EXPECT_TRUE(manager->playableAlertShownForAssetID("film"));
    // No alert exists yet at this point: it is made once the main run loop turns.
    EXPECT_FALSE(offered());
    ui().runUntilIdle();
    ASSERT_TRUE(offered());
    EXPECT_EQ(offered()->get(), static_cast<GXMediaAsset*>(film.get()));
}
