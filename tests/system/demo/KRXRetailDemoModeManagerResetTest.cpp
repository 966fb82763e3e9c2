/*
 * Runs the retail demo manager's reset, and the chains that refill the favourites from store
 * charts, and checks what they leave in preferences, accounts, files and favourites. The fixture
 * puts a favourites manager in place as the singleton and then starts the demo manager; tests that
 * involve podcasts also sign in a store account and start a podcast manager before any chain runs.
 * Tests serve chart and item pages, connect a store front whose menus point at them, and then run
 * the main loop until the manager reports that it is no longer updating. Much of this state is
 * shared by the whole process, so what a test installs is taken out again at its end or in
 * TearDown.
 */
#include "system/demo/KRXRetailDemoModeManager.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "media/model/GXMediaType.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "podcasts/kvstore/KRXKeyValueStoreUtilities.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "settings/store/KRXSettingsFacade.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"
#include "store/catalog/KRXStoreFavoritesCatalog.h"
#include "system/demo/KRXRetailDemoMenuFocusInterface.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "tests/system/demo/RetailDemoTestSupport.h"
#include "tests/system/doubles/ScreenSaverSources.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/textentry/GXTextEntryHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unistd.h>

using namespace demotest;

namespace {

// A concrete account class for the tests to register with the account type; its one difference
// from the base is the class name it reports for archiving.
class PhotoSharingAccount final : public GXAccount {
public:
    using GXAccount::GXAccount;
    std::string classNameForArchiver() const override { return "KRXFlickrManagedAccount"; }

private:
    // Being private, it keeps the account off the stack and from being deleted through this type;
    // destruction goes through the base class.
    ~PhotoSharingAccount() override = default;
};

// Registers itself as the shared menu for as long as it lives and keeps the requested identifiers
// in call order. Only one should exist at a time, because the destructor clears the shared pointer
// whoever set it.
class RecordingMenu final : public KRXRetailDemoMenuFocusInterface {
public:
    RecordingMenu() { setShared(this); }
    ~RecordingMenu() override { setShared(nullptr); }
    void focusApplianceWithIdentifier(const std::string& identifier) override { focused.push_back(identifier); }
    std::vector<std::string> focused;
};

// Wraps the entries the way the store front's menus are laid out, as a dictionary with one "items"
// array.
pf::Value menu(std::initializer_list<pf::Value> items) { return pf::Value::dictionary({{"items", pf::Value::array(items)}}); }

// The manager on a shop's box with the real favourites over a store file of the test's root.
class KRXRetailDemoModeManagerResetTest : public RetailDemoTest {
protected:
    // The base class comes first because the rest builds on its test root. The favourites
    // singleton is set before the manager starts, so the manager works on this fixture's
    // favourites from its first moment.
    void SetUp() override {
        RetailDemoTest::SetUp();
        KRXStoreFavoritesCatalog::install();
        kvs = KRXKeyValueStore::initWithDomain("com.zelto.vimmera");
        ASSERT_TRUE(kvs);
        favorites = pf::make<KRXFavoritesManager>(kvs);
        KRXFavoritesManager::setSingleton(favorites);
        manager = startManager();
        ASSERT_TRUE(manager);
    }
    // The singletons are cleared while the fixture's members still hold the objects, and the base
    // teardown comes last because the steps before it still use the main loop and the shared
    // services.
    void TearDown() override {
        KRXFavoritesManager::setSingleton(nullptr);
        // The observer's block captures the fixture, so it has to go before the fixture is
        // destroyed.
        if (addedToken) pf::NotificationCenter::defaultCenter()->removeObserver(addedToken.get());
        KRXPodcastManager::setSingleton(nullptr);
        KRXMusicStoreShowInfo::resetForTesting();
        // Dropping the account is not enough: the key-value utilities must be told to look at the
        // active account again, and availability falls only later on the main loop. Without the
        // wait the next test could begin with the store still available.
        if (signedIn) {
            QVAccountStore::defaultStore()->resetForTesting();
            KRXKeyValueStoreUtilities::sharedInstance()->updateBoundActiveStoreAccount();
            EXPECT_TRUE(runMainUntil([] { return !KRXKeyValueStoreUtilities::sharedInstance()->isKeyValueStoreAvailable(); }));
        }
        RetailDemoTest::TearDown();
    }

    // A podcast saved as a favourite is a subscription of the signed-in account's podcast list.
    void startPodcastSubscriptions() {
        // The service is switched on in the script before an account becomes active, so it is
        // already offered when the utilities bind to that account.
        baseScript.setObjectForKey(true, "kvsService");
        store.setScript(baseScript);
        QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("shop@example.com", 1));
        KRXKeyValueStoreUtilities::sharedInstance()->updateBoundActiveStoreAccount();
        // Set before the first check that can leave the method, so TearDown undoes the sign-in
        // even when the store never becomes available.
        signedIn = true;
        ASSERT_TRUE(runMainUntil([] { return KRXKeyValueStoreUtilities::sharedInstance()->isKeyValueStoreAvailable(); }));
        auto podcastStore = KRXKeyValueStore::initWithDomain(KRXPodcastManager::kDomain);
        ASSERT_TRUE(podcastStore);
        podcasts = pf::make<KRXPodcastManager>(podcastStore, kvs);
        // Added before start(), so a subscription announced during start-up or migration is
        // recorded too.
        addedToken = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            KRXPodcastItemAddedNotification, podcasts.get(), nullptr, [this](pf::Notification* notification) {
                // Pairs with the lock in subscribeAnnounced(): subscriptions settle on the store's
                // queue, so this block may run while the test reads the list. Entries that are not
                // favourites are passed over.
                std::lock_guard guard(announcedLock);
                for (const auto& f : notification->userInfo()[KRXPodcastSubscriptionsChangedKey].arrayValue())
                    if (auto favorite = f.objectValueAs<KRXFavorite>()) announced.push_back(favorite->itemID());
            });
        KRXPodcastManager::setSingleton(podcasts);
        podcasts->start();
        // Tests go on only after the migration is over, so its work cannot mix with the
        // subscriptions they count.
        ASSERT_TRUE(runMainUntil([this] { return !podcasts->isMigrating(); })) << allLogText();
    }
    // Of `candidates`, the podcasts the chain subscribed to, as the podcast list announced them
    // once each subscription settled on the store's queue.
    std::vector<std::string> subscribedIDs(const std::vector<std::string>& candidates) {
        // Waits until none of the candidates is in flight. The outcome of the wait is not checked
        // here; a timeout shows up as a wrong list in the caller's comparison. The ids must be
        // decimal numbers, since std::stoll throws on anything else.
        runMainUntil([&] {
            for (const auto& id : candidates)
                if (podcasts->hasInflightStatusForItemID(std::stoll(id))) return false;
            return true;
        });
        // Lets work still queued on the main loop run before the announcements are read.
        runMainPasses();
        std::vector<std::string> ids;
        // The announcements pile up over the whole test, so those of earlier cases are filtered
        // out here. Repeats are kept, which makes a podcast announced twice fail the comparison.
        for (const auto& id : subscribeAnnounced())
            if (std::find(candidates.begin(), candidates.end(), id) != candidates.end()) ids.push_back(id);
        // The order in which subscriptions settle is not part of the contract, so callers compare
        // against a sorted list.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Returns a copy made under the lock, so callers can walk it while new announcements arrive.
    std::vector<std::string> subscribeAnnounced() {
        std::lock_guard guard(announcedLock);
        return announced;
    }
    // Keeps the manager's own order, unlike subscribedIDs(), so comparisons with it also check the
    // order of the favourites.
    std::vector<std::string> favoriteIDs(int64_t type) const {
        std::vector<std::string> ids;
        for (const auto& favorite : favorites->orderedFavoritesForType(type)) ids.push_back(favorite->itemID());
        return ids;
    }
    // A chart of the stand-in: its heading, then `count` items naming the pages "<prefix><i>".
    void serveChart(const std::string& path, const std::string& prefix, int count) {
        // With the prefix "/case1/item" and a count of 21 the links run from "/case1/item0.plist"
        // to "/case1/item20.plist". A link is written for every place, whether or not a page is
        // served behind it.
        pf::Value items = pf::Value::array();
        for (int i = 0; i < count; ++i)
            items.append(pf::Value::dictionary({{"type", "link"}, {"url", store.url(prefix + std::to_string(i) + ".plist")}}));
        servePage(path, pf::Value::dictionary(
                            {{"items", pf::Value::array({pf::Value::dictionary({{"title", "Top"}}),
                                                         pf::Value::dictionary({{"items", items}})})}}));
    }
    // The store page of a podcast or TV show of that rank (none: no rank).
    void serveItem(const std::string& path, const std::string& kind, const std::string& id, std::optional<int64_t> rank) {
        pf::Value item = pf::Value::dictionary(
            {{"type", kind == "podcast" ? "podcast" : "tv-season"},
             {"krx-favorite-link-20", pf::Value::dictionary({{"url", store.url("/shows/" + id)}, {"title", "Item " + id}})}});
        // The id goes under a different key for each kind, so a podcast page has no "tv-show-id"
        // and a show page no "item-id".
        item.setObjectForKey(pf::Value(id), kind == "podcast" ? "item-id" : "tv-show-id");
        // Only a podcast page carries a feed address and an episode list; one episode is enough,
        // its id being the podcast's with "01" added.
        if (kind == "podcast") {
            item.setObjectForKey(pf::Value(store.url("/feeds/" + id)), "feed-url");
            item.setObjectForKey(pf::Value::array({pf::Value::dictionary({{"type", "podcast-episode"},
                                                                           {"id", id + "01"},
                                                                           {"release-date", "2026-12-01T07:00:00Z"}})}),
                                 "items");
        }
        // Without a rank the whole "rating" entry is left out, which is a different case from a
        // low or zero rank.
        if (rank) item.setObjectForKey(pf::Value::dictionary({{"rank", *rank}}), "rating");
        servePage(path, pf::Value::dictionary({{"items", pf::Value::array({item})}}));
    }
    // updateRetailFavorites() returns while the chains are still running, so results may be read
    // only after this wait.
    void runFavoritesChains() {
        manager->updateRetailFavorites();
        ASSERT_TRUE(runMainUntil([&] { return !manager->isUpdatingRetailFavorites(); }));
    }

    // One store serves both the favourites manager and, once it is started, the podcast manager.
    pf::Ref<KRXKeyValueStore> kvs;
    pf::Ref<KRXFavoritesManager> favorites;
    pf::Ref<KRXRetailDemoModeManager> manager;
    // Null until startPodcastSubscriptions() has run, which subscribedIDs() therefore needs first.
    pf::Ref<KRXPodcastManager> podcasts;
    pf::Ref<pf::Object> addedToken;
    // Guards `announced`, which the notification block fills and the test reads.
    std::mutex announcedLock;
    std::vector<std::string> announced;
    // Tells TearDown that there is a store account to sign out.
    bool signedIn = false;
};

// Movies win over TV shows, a movie menu without items counts as absent, and music is taken when
// it stands alone. With no menus the expected list is empty, meaning that the main menu is not
// called at all.
TEST_F(KRXRetailDemoModeManagerResetTest, TheMainMenuFocusFollowsTheStoreFrontsMenus) {
    struct Case {
        const char* what;
        pf::Value menus;
        std::vector<std::string> focused;
    };
    const pf::Value someItems = menu({pf::Value::dictionary({{"canonical-name", "top"}})});
    const Case cases[] = {
        {"movies", pf::Value::dictionary({{"movies", someItems}, {"tv-shows", someItems}}),
         {"com.zelto.dorvane.appliance.movies"}},
        {"an empty movie menu", pf::Value::dictionary({{"movies", pf::Value::dictionary()}, {"tv-shows", someItems}}),
         {"com.zelto.dorvane.appliance.tv"}},
        {"music only", pf::Value::dictionary({{"music", someItems}}), {"com.zelto.dorvane.appliance.music"}},
        {"no menus", pf::Value::dictionary(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(connectStoreFront(c.menus));
        // Created anew for each case, so the list starts empty; leaving the scope also unregisters
        // it, and the last reset below therefore meets no menu.
        RecordingMenu recorder;
        manager->performRetailReset();
        EXPECT_EQ(recorder.focused, c.focused);
    }
    // Without a main menu to ask, nothing is focused and the reset goes on.
    manager->performRetailReset();
}

// Covers two kinds of result: preferences that must be gone after the reset, and settings that
// must hold the demo's own value.
TEST_F(KRXRetailDemoModeManagerResetTest, TheResetPutsBackTheDemosSettings) {
    // Shared by raw pointer although it lives on this stack frame, so the pointer has to be
    // cleared before the test ends.
    vtest::BuiltInPhotos photos;
    KRXDefaultPhotos::setShared(&photos);
    KRXScreenSaverArchiver::installShared();
    auto preferences = sharedDorvanePreferences();
    const char* removed[] = {"AllowScreenSaverOverMusic", "ClosedCaptioningMode", "MusicRepeatMode",
                             "ScreenSaverCompositionPath", "ScreenSaverCompositionRelativePath",
                             "EnablePlaylistsEverywhere", "SlideshowPlaylistName", "SlideshowRepeat",
                             "SlideshowSecondsPerSlide", "SlideshowShuffleMusic", "SlideshowShufflePhotos",
                             "SlideshowTransitionName", "StreamedSlideshowPlaylistName", "ScreenSaverTimeout",
                             "ScreenSaverSlideshowTheme"};
    for (const char* key : removed) preferences->setObjectForKey(pf::Value("a visitor's"), key);
    auto settings = KRXSettingsFacade::sharedInstance();
    // Each value differs from the one expected afterwards, so a setting the reset passed over
    // would fail: sounds go from off to on, sort mode from 1 to 2, and sleep timeout from 60 to
    // -1.
    settings->setUISoundsEnabled(false);
    settings->setMusicUseSoundCheck(true);
    settings->setFavoritesSortMode(1);
    settings->setSleepTimeout(60);
    auto reader = pf::make<GXSayline>();
    GXSayline::setShared(reader);
    reader->setEnabled(true);
    auto history = GXTextEntryHistory::sharedInstance();
    history->registerClient("search", {"searchText"}, std::nullopt);
    // Stored under the same client and field that are read back after the reset, so an empty
    // answer there means that the entry was cleared.
    history->setHistoryItem("what a visitor typed", {"search"}, {"searchText"});

    manager->performRetailReset();

    for (const char* key : removed) {
        // These two keys may hold a value again after the reset. They are checked through the
        // settings below, as a timeout of 2 and as not allowed over music.
        if (std::string(key) == "ScreenSaverTimeout" || std::string(key) == "AllowScreenSaverOverMusic") continue;
        EXPECT_TRUE(preferences->objectForKey(key).isNull()) << key;
    }
    EXPECT_TRUE(settings->UISoundsEnabled());
    EXPECT_FALSE(settings->musicUseSoundCheck());
    EXPECT_FALSE(settings->screenSaverAllowedOverMusic());
    EXPECT_EQ(settings->screenSaverTimeout(), 2);
    EXPECT_EQ(settings->favoritesSortMode(), 2);
    EXPECT_EQ(settings->sleepTimeout(), -1);
    EXPECT_EQ(settings->screenSaverCollectionArchive()["KRXScreenSaverArchiverType"],
              pf::Value(KRXScreenSaverArchiverTypeDefaultFlowerPhotos));
    EXPECT_FALSE(reader->enabled());
    auto typed = history->historyForClients({"search"}, {"searchText"});
    // No history and an empty history both count as cleared; otherwise the first leftover entry is
    // printed.
    EXPECT_TRUE(!typed || typed->empty()) << (typed ? typed->front() : "");
    GXSayline::setShared(nullptr);
    KRXDefaultPhotos::setShared(nullptr);
}

// Three resets run in a row over the same accounts and demo files, each with a different obstacle
// in the support folder, so the test also shows that the reset can be repeated.
TEST_F(KRXRetailDemoModeManagerResetTest, TheDemosPhotoAccountsFilesAndPlaylistAreRestored) {
    // The provisioning resource of the demo.
    ASSERT_TRUE(pf::createDirectory(root.pathFor("resources"), true));
    ASSERT_TRUE(pf::writePropertyListToFile(
        pf::Value::dictionary({{"flickrAccounts", pf::Value::array({"demo"})}, {"defaultMusicPlaylist", "Shop Mix"}}),
        root.pathFor("resources/InternetPhotoAccounts.plist"), pf::PropertyListFormat::XML));
    // The main bundle path is shared by the process; pointing it at the test root makes the reset
    // read the resource written above.
    pf::Bundle::setMainBundlePath(root.pathFor("resources"));
    auto accounts = GXAccountManager::sharedInstance();
    auto flickr = GXAccountType::flickr();
    // The type needs a class to create accounts from, both for the visitor's account here and for
    // the demo account of the reset.
    accounts->registerClassForType(GXAccountClass::of<PhotoSharingAccount>(), flickr.get());
    // Added once, before the loop. The first reset has to remove it, and the later ones have to
    // leave exactly one "demo" account rather than add another.
    accounts->manageAccount(accounts->accountWithNameOfTypeCreate("visitor", flickr.get(), true).get());

    // The files of the reset, with links a visitor could not have planted but a broken box might hold.
    const std::string support = ourApplicationSupportPath();
    const std::string outside = root.pathFor("outside");
    ASSERT_TRUE(pf::createDirectory(outside, true));
    // Has the same name as the history file in the support folder, so a reset that deleted through
    // the link would remove this one and the "keep" check would fail.
    ASSERT_TRUE(pf::writeFileAtomically(outside + "/YouTube History.plist", std::string_view("keep")));
    ASSERT_TRUE(pf::createDirectory(support + "/Retail", true));
    // Written once for all three cases, so the reset has to copy it into place and leave the
    // source for the next run.
    ASSERT_TRUE(pf::writeFileAtomically(support + "/Retail/Flickr Saved Searches.plist", std::string_view("demo searches")));
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"plain files", [&] {
             ASSERT_TRUE(pf::createDirectory(support + "/YouTube History", true));
             ASSERT_TRUE(pf::writeFileAtomically(support + "/YouTube History/YouTube History.plist", std::string_view("h")));
             ASSERT_TRUE(pf::createDirectory(support + "/Flickr Saved Searches", true));
             ASSERT_TRUE(pf::writeFileAtomically(support + "/Flickr Saved Searches/Flickr Saved Searches.plist",
                                                 std::string_view("a visitor's searches")));
         }},
        {"a file where the searches' folder goes", [&] {
             ASSERT_TRUE(pf::writeFileAtomically(support + "/Flickr Saved Searches", std::string_view("in the way")));
         }},
        {"links to folders elsewhere", [&] {
             ASSERT_EQ(::symlink(outside.c_str(), (support + "/YouTube History").c_str()), 0);
             ASSERT_EQ(::symlink(outside.c_str(), (support + "/Flickr Saved Searches").c_str()), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, since symlink() fails when its path already exists.
        // The result is ignored because there may be nothing to remove.
        for (const char* name : {"/YouTube History", "/Flickr Saved Searches"}) (void)pf::removeItem(support + name);
        c.arrange();
        // Set again for each case; otherwise the "Shop Mix" of the previous reset would satisfy
        // the check below.
        sharedDorvanePreferences()->setObjectForKey(pf::Value("a visitor's"), "SlideshowPlaylistName");

        manager->performRetailReset();

        std::vector<std::string> names;
        for (const auto& account : accounts->accountsOfType(flickr.get())) names.push_back(account->accountName());
        EXPECT_EQ(names, std::vector<std::string>{"demo"});
        // Passes when the history file is gone, or when the folder is still a link, through which
        // the outside file of the same name remains visible. The attributes are read only if the
        // file was found, so a folder that is gone is never dereferenced.
        EXPECT_FALSE(pf::fileExists(support + "/YouTube History/YouTube History.plist") &&
                     !pf::attributesOfItem(support + "/YouTube History")->isSymbolicLink);
        // Whatever stood in this place, a visitor's folder, a plain file or a link, a real folder
        // must be there now.
        auto folder = pf::attributesOfItem(support + "/Flickr Saved Searches");
        ASSERT_TRUE(folder);
        EXPECT_TRUE(folder->isDirectory && !folder->isSymbolicLink);
        EXPECT_EQ(pf::readTextFile(support + "/Flickr Saved Searches/Flickr Saved Searches.plist").value_or(""),
                  "demo searches");
        EXPECT_EQ(pf::contentsOfDirectory(support + "/Flickr Saved Searches"),
                  std::vector<std::string>{"Flickr Saved Searches.plist"});
        // Unchanged content and a single entry show that nothing was deleted or written through
        // either link; a searches file copied through one would appear here as a second name.
        EXPECT_EQ(pf::readTextFile(outside + "/YouTube History.plist").value_or(""), "keep");
        EXPECT_EQ(pf::contentsOfDirectory(outside), std::vector<std::string>{"YouTube History.plist"});
        EXPECT_EQ(sharedDorvanePreferences()->stringForKey("SlideshowPlaylistName"), "Shop Mix");
    }
    pf::Bundle::setMainBundlePath("");
}

TEST_F(KRXRetailDemoModeManagerResetTest, TheResetReplacesEveryFavouriteWithTheChartsOnes) {
    // Comes before the reset, because podcasts of the chart end up in this list and not among the
    // ordinary favourites.
    startPodcastSubscriptions();
    favorites->saveFavorite(pf::make<KRXStoreFavorite>(pf::Value::dictionary(
        {{"fav.class", "KRXStoreFavorite"}, {"fav.itemID", "visitor"}, {"store.item-type", 4}})));
    // Makes sure the visitor's favourite was really saved, so that its absence at the end proves a
    // removal.
    ASSERT_EQ(favorites->favorites().size(), 1u);
    ASSERT_TRUE(connectStoreFront(pf::Value::dictionary(
        {{"tv-shows", menu({pf::Value::dictionary({{"canonical-name", "top-tv-shows"},
                                                   {"url", store.url("/charts/top-tv-shows.plist")}})})},
         {"podcasts", menu({pf::Value::dictionary({{"canonical-name", "top-podcasts"},
                                                   {"url", store.url("/charts/top-podcasts.plist")}})})}})));
    manager->performRetailReset();
    ASSERT_TRUE(runMainUntil([&] { return !manager->isUpdatingRetailFavorites(); }));
    // The stand-in's charts: six items each, the pages at the even places.
    EXPECT_EQ(favoriteIDs(4), (std::vector<std::string>{"9200001", "9200003", "9200005"}));
    // All six ids are candidates, so a subscription from an odd place would be seen and fail the
    // comparison. The expected ids end in 1, 3 and 5 because places count from 0 and ids from 1.
    EXPECT_EQ(subscribedIDs({"9100001", "9100002", "9100003", "9100004", "9100005", "9100006"}),
              (std::vector<std::string>{"9100001", "9100003", "9100005"}));
    EXPECT_FALSE(favorites->favoriteExistsForItemID("visitor"));
}

// Each case serves a chart and some of its pages, runs the chains, and compares both the pages
// asked for and the favourites added, which shows where a chain stops as well as what it accepts.
TEST_F(KRXRetailDemoModeManagerResetTest, ChartsGiveFavouritesUntilNineOrTheirEnd) {
    struct Case {
        const char* what;
        const char* kind;  // "podcast" or "tv"
        int chartItems;    // 0: no chart page
        std::map<int, std::optional<int64_t>> ranks;  // by place on the chart; a missing place: no page
        std::vector<int> pagesAsked;                  // places whose pages were asked for
        std::vector<int> added;                       // places that became favourites
    };
    // For a count of 21 this fills the places 0, 2 and so on up to 20, eleven in all. Odd places
    // get no page.
    auto everyEvenPlace = [](int count, std::optional<int64_t> rank) {
        std::map<int, std::optional<int64_t>> ranks;
        for (int i = 0; i < count; i += 2) ranks[i] = rank;
        return ranks;
    };
    auto ranked = everyEvenPlace(21, 10);
    ranked[2] = 200;
    ranked[4] = 200;
    // In the first case eleven pages less two of rank 200 leave exactly nine, so all are asked
    // for. In the second, place 16 is the ninth accepted, and 18 and 20 are never asked for. For
    // TV shows rank 500 or no rank is accepted and 501 is not. When the page at place 2 is not
    // there, place 4 goes unasked although it is served.
    const Case cases[] = {
        {"21 podcasts, two of rank 200", "podcast", 21, ranked, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20},
         {0, 6, 8, 10, 12, 14, 16, 18, 20}},
        {"nine podcasts end the chain", "podcast", 21, everyEvenPlace(21, 10), {0, 2, 4, 6, 8, 10, 12, 14, 16},
         {0, 2, 4, 6, 8, 10, 12, 14, 16}},
        {"TV shows by rank", "tv", 6, {{0, 501}, {2, 500}, {4, std::nullopt}}, {0, 2, 4}, {2, 4}},
        {"a missing page ends the chain", "tv", 6, {{0, 1}, {4, 1}}, {0, 2}, {0}},
        {"a missing chart", "podcast", 0, {}, {}, {}},
    };
    startPodcastSubscriptions();
    // Gives each case its own folder and ids, because requests and announcements pile up across
    // cases. Place 16 of the second case has id 216; ids stay distinct as long as places are below
    // 100.
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string kind = c.kind;
        const std::string folder = "/case" + std::to_string(++run) + "/";
        const std::string chart = folder + "chart.plist";
        if (c.chartItems > 0) serveChart(chart, folder + "item", c.chartItems);
        for (const auto& [place, rank] : c.ranks)
            serveItem(folder + "item" + std::to_string(place) + ".plist", kind, std::to_string(run * 100 + place), rank);
        const pf::Value entry = menu({pf::Value::dictionary(
            {{"canonical-name", kind == "podcast" ? "top-podcasts" : "top-tv-shows"}, {"url", store.url(chart)}})});
        ASSERT_TRUE(connectStoreFront(pf::Value::dictionary({{kind == "podcast" ? "podcasts" : "tv-shows", entry}})));
        // Starts the case without the favourites of the previous one. `announced` is not emptied,
        // which is why the ids must differ.
        favorites->removeFavorites(favorites->favorites());

        runFavoritesChains();

        std::vector<std::string> asked, expectedAsked, added;
        // Compares bare paths: anything from the question mark on is cut off, and a path without
        // one is kept whole. The order counts, so the pages must be asked for from the top of the
        // chart down.
        for (const auto& path : pathsRequested(folder + "item")) asked.push_back(path.substr(0, path.find('?')));
        for (int place : c.pagesAsked) expectedAsked.push_back(folder + "item" + std::to_string(place) + ".plist");
        EXPECT_EQ(asked, expectedAsked);
        for (int place : c.added) added.push_back(std::to_string(run * 100 + place));
        if (kind == "podcast") {
            std::vector<std::string> candidates;
            // Takes in every place on the chart, so a podcast that should have been refused is
            // noticed.
            for (int place = 0; place < c.chartItems; ++place) candidates.push_back(std::to_string(run * 100 + place));
            // Sorted as text, the way subscribedIDs() sorts, so both sides have the same order.
            std::sort(added.begin(), added.end());
            EXPECT_EQ(subscribedIDs(candidates), added);
        } else {
            // Not sorted: shows must be saved in chart order, as in 302 and then 304 for the third
            // case.
            EXPECT_EQ(favoriteIDs(4), added);
        }
    }
}

// Saves the shows directly with their episode lists and starts at the step that marks episodes, so
// no chart or store page is needed.
TEST_F(KRXRetailDemoModeManagerResetTest, TheTVShowFavouritesKeepTheirLastEpisodesUnwatched) {
    // Nine shows with six episodes each in their latest season, and a tenth; the seventh has one.
    const std::vector<size_t> episodeCounts = {6, 6, 6, 6, 6, 6, 1, 6, 6, 6};
    for (size_t show = 0; show < episodeCounts.size(); ++show) {
        auto favorite = pf::make<KRXStoreFavorite>(pf::Value::dictionary(
            {{"fav.class", "KRXStoreFavorite"}, {"fav.itemID", "show" + std::to_string(show)},
             {"store.item-type", 4}, {"store.userindex", int64_t(show + 1)}}));
        std::vector<pf::Ref<pf::Object>> episodes;
        for (size_t e = 0; e < episodeCounts[show]; ++e) {
            auto episode = pf::make<KRXEpisodeBlueDotParameters>();
            // Ids such as "s2e5" name show and episode; the lookup at the end builds the same text
            // again.
            episode->setItemID("s" + std::to_string(show) + "e" + std::to_string(e));
            episode->setMediaType(GXMediaType::TVShow());
            episodes.push_back(episode);
        }
        favorite->setEpisodeBlueDotParametersForLatestSeason(std::move(episodes));
        favorites->saveFavorite(favorite);
    }
    // Atomic because the block may be called on a thread other than the one that waits.
    std::atomic<int> commits{0};
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        "KRXMusicStoreShowDataChanged", nullptr, nullptr, [&](pf::Notification*) { ++commits; });
    manager->_fetchNextTVShowFav();
    // Every mark goes out in one bulk update.
    EXPECT_TRUE(runMainUntil([&] { return commits > 0; }));
    // Gives a second notification time to arrive, so a count of 1 really means a single update.
    runMainPasses();
    EXPECT_EQ(commits, 1);
    // The block refers to the local counter, so it must be removed before the test returns.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());

    // The unwatched episodes per show, counted from the end of the season: 3, 4, 1, 2, 5, 1, 1, 1, 1.
    const std::vector<std::string> expected = {"000111", "001111", "000001", "000011", "011111",
                                               "000001", "1",      "000001", "000001", "??????"};
    for (size_t show = 0; show < episodeCounts.size(); ++show) {
        std::string marks;
        for (size_t e = 0; e < episodeCounts[show]; ++e) {
            // The last argument keeps the lookup from creating a record, so an episode the chain
            // never touched stays without one.
            auto info = KRXMusicStoreShowInfo::lookupShowInfoForItemIDMediaTypeInitIfNotFound(
                "s" + std::to_string(show) + "e" + std::to_string(e), GXMediaType::TVShow(), false);
            auto unwatched = info ? info->isMarkedUnwatched() : std::nullopt;
            // A question mark stands for no record as well as for a record without a mark, which
            // keeps "untouched" apart from "marked watched".
            marks += unwatched ? (*unwatched ? '1' : '0') : '?';
        }
        EXPECT_EQ(marks, expected[show]) << "show " << show;
    }
}

}  // namespace
