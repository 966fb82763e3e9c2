// The Computers top shelf in the headless harness, over computers' in-memory libraries on listed
// servers.
#include "apps/computers/COMPUTERSTopShelfController.h"

#include "platform/base/IndexPath.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/apps/computers/ComputersTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXTopShelfView.h"
#include "ui/core/appliances/GXAppliance.h"
#include "ui/lists/GXMediaShelfView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace computerstest;

// The Lanshare manager as the shelf reads it: the libraries, the sharing state, the account.
class ShelfLanshare final : public KRXLNSManagerInterface {
public:
    std::optional<std::string> lnsGroupID() override { return "G1"; }
    void cleanUpOrEnableLanshareState() override {}
    // Connects the library's client if the server has one. The result only says that there was a
    // client, not that the connection has been completed; the answers arrive later, which is why
    // the tests wait in answered().
    bool connectToServer(KRXDataServer* server) override {
        auto client = server->dataClientOfType(kKRXDataClientTypeSharedLibrary);
        if (client) client->connect();
        return bool(client);
    }
    std::vector<pf::Ref<KRXDataServer>> lansharesOfTypes(uint32_t) override { return computers; }
    int32_t sharingState() override { return state; }
    std::optional<std::string> lnsAccountName() override { return "ann@example.com"; }

    std::vector<pf::Ref<KRXDataServer>> computers;
    int32_t state = 2;
};

// A date of zero or less leaves its property out altogether, which is how the undated and
// played-only items are made: item("played song", kKRXDataTypeSong, 2, 0, 500) has a played date
// and no added date. The collection name is derived from the album number, so album 8 is called
// "album 8".
pf::Value item(const std::string& name, const pf::Ref<KRXDataType>& type, int64_t album, double added,
               double played = 0) {
    pf::Value properties = pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                  {kKRXDataPropertyMediaType, type},
                                                  {kKRXDataPropertyAlbumIDForItem, album},
                                                  {kKRXDataPropertyCollectionName, "album " + std::to_string(album)}});
    if (added > 0) properties.setObjectForKey(pf::Date(added), kKRXDataPropertyDateAdded);
    if (played > 0) properties.setObjectForKey(pf::Date(played), kKRXDataPropertyDatePlayed);
    return properties;
}

// The items carry no data; each is a separate object, so a test can tell by identity which ones
// were kept and in what order.
std::vector<pf::Ref<KRXDataItem>> rentals(size_t count) {
    std::vector<pf::Ref<KRXDataItem>> items;
    for (size_t n = 0; n < count; ++n) items.push_back(pf::make<KRXDataItem>(nullptr));
    return items;
}

// Carries a description of the request that made it, so the name of the screen on top of the stack
// tells which browser method was called and with what arguments.
class Named final : public GXViewController {
public:
    explicit Named(std::string name) : name(std::move(name)) {}
    const std::string name;
};

// The shows and albums opened and the objects played, as lines.
class ShelfBrowsers final : public NoBrowsers {
public:
    pf::Ref<GXController> showsControllerForShowWithID(const pf::Value& albumID, const std::string& name,
                                                        bool unwatched, const pf::Ref<KRXDataType>& mediaType,
                                                        const pf::Ref<KRXDataClient>& client,
                                                        uint32_t type) override {
        // Arguments that have the same expected value in each call are checked here, while those
        // that vary go into the name, such as "show 7 album 7 kKRXDataTypeTVShow".
        EXPECT_FALSE(unwatched);
        EXPECT_NE(client, nullptr);
        EXPECT_EQ(type, kKRXDataClientTypeSharedLibrary);
        return pf::make<Named>("show " + std::to_string(albumID.intValue()) + " " + name + " " + mediaType->name());
    }
    pf::Ref<GXController> songsControllerForAlbumWithID(const pf::Value& albumID, const pf::Ref<KRXDataClient>& client,
                                                         uint32_t type) override {
        EXPECT_NE(client, nullptr);
        EXPECT_EQ(type, kKRXDataClientTypeSharedLibrary);
        return pf::make<Named>("album " + std::to_string(albumID.intValue()));
    }
    void playObject(const pf::Value& object) override {
        // A collection is recorded with its name and a single item likewise under its own prefix,
        // so playing an album and playing one of its songs give different lines. Since the
        // collection's name already begins with "album", album 8 is recorded as "album album 8".
        if (auto collection = object.objectValueAs<KRXDataCollection>())
            played.push_back("album " + collection->valueForProperty(kKRXDataPropertyName).stringValue());
        else if (auto item = object.objectValueAs<KRXDataItem>())
            played.push_back("item " + item->valueForProperty(kKRXDataPropertyName).stringValue());
    }
    std::vector<std::string> played;
};

class COMPUTERSTopShelfControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { KRXLNSManagerInterface::setShared(&lanshare); }
    void TearDown() override {
        // The singleton is dropped first, while the manager it reads from is still in place, and
        // only then are the manager and the network override taken away.
        COMPUTERSTopShelfController::setSingleton(nullptr);
        KRXLNSManagerInterface::setShared(nullptr);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        vtest::UIHarnessTest::TearDown();
    }

    // The shelf, made as the appliance makes it, with its view shown.
    COMPUTERSTopShelfController& shelf() {
        if (!_shelf) {
            ui();
            pf::NetworkUtilities::setAvailabilityForTesting(true, true);
            _shelf = COMPUTERSTopShelfController::initWithAppliance(nullptr);
            auto host = pf::make<GXViewController>();
            // The view is given a host controller on the stack because the shelf by itself is not
            // a screen that could be pushed.
            host->setView(pf::Ref<GXControl>(_shelf->mainMenuShelfView()));
            ui().pushController(host);
            // With no libraries there is no answer to wait for, so letting the interface settle is
            // enough.
            if (lanshare.computers.empty()) ui().settle();
            else answered();
        }
        return *_shelf;
    }
    // Waits for the library's answers to the shelf's last reload (they come from its client's
    // queue); gives up after a minute.
    void answered() {
        // At most 1200 turns of 0.05 s, which makes 60 s. Calling shelf() here does not recurse,
        // because _shelf is already set by the time shelf() calls this method. A failed assertion
        // ends only this helper, not the test that called it.
        for (int i = 0; i < 1200 && !shelf().queryResultsParsed(); ++i) pf::RunLoop::main()->runOnce(0.05);
        ASSERT_TRUE(shelf().queryResultsParsed());
        ui().settle();
    }
    // Names in the order in which the shelf shows them, so a comparison checks grouping and
    // sorting together.
    std::vector<std::string> names() {
        std::vector<std::string> shown;
        for (const auto& item : shelf().lanshareItems())
            shown.push_back(item->valueForProperty(kKRXDataPropertyName).stringValue());
        return shown;
    }
    // A running count of the item queries the library has received. One reload asks two, so tests
    // compare it with an earlier count.
    size_t askedItems(const Computer& computer) { return computer.client->asked(kKRXDataQueryTypeItems).size(); }

    ShelfLanshare lanshare;
    pf::Ref<COMPUTERSTopShelfController> _shelf;
};

}  // namespace

TEST_F(COMPUTERSTopShelfControllerTest, RentalsShareTheShelfFairly) {
    struct Case {
        size_t movies, shows, shownMovies, shownShows;
    };
    // At most 25 are shown. When both kinds are plentiful the movies get 13 and the shows 12; room
    // that one kind cannot fill goes to the other, so 30 and 5 give 20 and 5, and 10 and 30 give
    // 10 and 15. With 14 and 12, one over the limit, it is a movie that is left out.
    const Case cases[] = {{20, 20, 13, 12}, {30, 5, 20, 5}, {10, 30, 10, 15}, {3, 4, 3, 4}, {14, 12, 13, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.movies) + "+" + std::to_string(c.shows));
        auto movies = rentals(c.movies);
        auto shows = rentals(c.shows);
        auto shown = COMPUTERSTopShelfController::rentalsToShow(movies, shows);
        ASSERT_EQ(shown.size(), c.shownMovies + c.shownShows);
        EXPECT_EQ(shown.front(), movies.front());
        // The first show comes right after the last movie kept, so the number of movies shown is
        // its index. Each case has at least one show, which keeps the index in range.
        EXPECT_EQ(shown[c.shownMovies], shows.front()) << "the movies first, then the shows";
    }
}

TEST_F(COMPUTERSTopShelfControllerTest, SongsShowOnePosterPerAlbumNewestFirstAndAtMost25) {
    Computer den("Den Library", 0x10, {}, kKRXDataServerTypeLibrary, false);
    den.library->addItem(item("old song", kKRXDataTypeSong, 1, 100));
    den.library->addItem(item("new song", kKRXDataTypeSong, 1, 900));
    den.library->addItem(item("played song", kKRXDataTypeSong, 2, 0, 500));
    den.library->addItem(item("undated song", kKRXDataTypeSong, 3, 0));
    // Its date is newer than any song's, so it would come first if the shelf did not restrict
    // itself to songs, the kind it shows when none has been browsed yet.
    den.library->addItem(item("a movie", kKRXDataTypeMovie, 4, 950));
    lanshare.computers = {den.server};
    shelf();
    EXPECT_EQ(shelf().lanshareTitle(), "Den Library");
    ASSERT_EQ(names().size(), 3u) << "one per album, songs only";
    // Album 1 has songs dated 100 and 900 and is represented by the later one. Album 2 has only a
    // played date, 500, which puts it second, and album 3 has no date at all.
    EXPECT_EQ(names(), (std::vector<std::string>{"new song", "played song", "undated song"}))
        << "the album's newest song; newest first, by date added else played; undated last";
    EXPECT_EQ(shelf().mainMenuShelfView()->state(), GXTopShelfView::kStateShelf);

    // Thirty more albums make 33 in all, enough to reach the limit of 25. They share one date, so
    // only the number shown is checked, not the order.
    for (int64_t album = 10; album < 40; ++album) den.library->addItem(item("song", kKRXDataTypeSong, album, 1000));
    shelf().requeryLanshare();
    answered();
    EXPECT_EQ(shelf().lanshareItems().size(), COMPUTERSTopShelfController::kMostShownItems);
}

TEST_F(COMPUTERSTopShelfControllerTest, TheKindBrowsedLastDecidesWhatIsShown) {
    Computer den("Den Library", 0x20, {}, kKRXDataServerTypeLibrary, false);
    // Heat has both dates, so it matches the date-added query as well as the date-played one, and
    // the shelf has to merge the two results.
    den.library->addItem(item("Heat", kKRXDataTypeMovie, 1, 300, 400));
    den.library->addItem(item("Ronin", kKRXDataTypeMovie, 2, 200));
    // Both episodes belong to album 3. If rentals were grouped by album, as songs are, only one
    // would remain.
    den.library->addItem(item("Pilot", kKRXDataTypeTVShowRental, 3, 100));
    den.library->addItem(item("Finale", kKRXDataTypeTVShowRental, 3, 150));
    lanshare.computers = {den.server};
    shelf();
    GXMediaShelfView& media = *shelf().mainMenuShelfView()->shelf();

    shelf().setLastAccessedMediaTypeFromDataServer(kKRXDataTypeMovie, den.server);
    answered();
    EXPECT_EQ(names().size(), 2u) << "a movie added and played shows once";
    // The column count depends on what is shown: 6 here for movies, and 4 further down when the
    // shelf holds nothing but TV-show rentals.
    EXPECT_EQ(shelf().numberOfFlatColumnsInMediaShelf(media), 6);

    shelf().setLastAccessedMediaTypeFromDataServer(kKRXDataTypeRentals, den.server);
    answered();
    EXPECT_EQ(names().size(), 2u) << "TV-show rentals are not grouped";
    EXPECT_EQ(shelf().numberOfFlatColumnsInMediaShelf(media), 4) << "only TV-show rentals";

    // No kind for the same library keeps its kind.
    shelf().setLastAccessedMediaTypeFromDataServer(nullptr, den.server);
    EXPECT_EQ(shelf().lastAccessedMediaType(), kKRXDataTypeRentals);
}

TEST_F(COMPUTERSTopShelfControllerTest, WithNothingToShowThePanelSaysWhy) {
    struct Case {
        int32_t state;
        bool network;
        int32_t viewState;
        std::string description;
    };
    // The sharing state is looked at before the network: states 1, 3 and 0 bring up the panel even
    // with a network. Only in state 2 does the network matter, giving the error state without one
    // and the product logo with one. The descriptions are string keys, two of them joined by a
    // space for state 0.
    const Case cases[] = {
        {1, true, GXTopShelfView::kStateCustomLogo, "LansharesNotTurnedOnSubtext"},
        {3, true, GXTopShelfView::kStateCustomLogo, "NoLansharesAvailableText"},
        {0, true, GXTopShelfView::kStateCustomLogo, "NotConnectedToNetwork CheckNetworkConnection"},
        {2, false, GXTopShelfView::kStateError, ""},
        {2, true, GXTopShelfView::kStateProductLogo, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        lanshare.state = c.state;
        // The first pass creates the shelf and in doing so turns the network on, so this call has
        // to come before the case's own setting. Later passes reuse the same shelf.
        shelf();
        pf::NetworkUtilities::setAvailabilityForTesting(c.network, c.network);
        // Called directly so that the view is brought up to date with the new state at once,
        // without waiting for a notification.
        shelf()._validateTopShelf();
        GXTopShelfView* view = shelf().mainMenuShelfView();
        EXPECT_EQ(view->state(), c.viewState);
        // The other states show no panel, so their empty description is not compared with
        // anything.
        if (c.viewState != GXTopShelfView::kStateCustomLogo) continue;
        auto* panel = dynamic_cast<COMPUTERSTopShelfSharingView*>(view->customLogoControl());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->titleControl()->text(), "LanshareShelfTitle");
        EXPECT_EQ(panel->messageControl()->text(), c.description);
    }
}

TEST_F(COMPUTERSTopShelfControllerTest, ABurstOfUpdatesRefreshesOnceFiveSecondsAfterTheLastWhenBackgroundWorkIsAllowed) {
    Computer den("Den Library", 0x30, {}, kKRXDataServerTypeLibrary, false);
    den.library->addItem(item("song", kKRXDataTypeSong, 1, 100));
    lanshare.computers = {den.server};
    shelf();
    const size_t before = askedItems(den);
    ASSERT_EQ(before, 2u) << "the date-added and the date-played queries";
    auto& scheduler = pf::BackgroundTaskScheduler::shared();
    // Ten updates 0.3 s apart: the last is posted at 2.7 s and the loop ends at 3 s.
    for (int n = 0; n < 10; ++n) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXDataClientDataUpdateNotification,
                                                                            den.client.get());
        ui().advance(0.3);
    }
    scheduler.setTasksOfKindEnabled(pf::BackgroundTaskScheduler::kOrdinaryTasks, true);
    // This brings the clock to 7.5 s, which is 4.8 s after the last update but well over 5 s after
    // the first. An unchanged count therefore shows that each update starts the wait again.
    // Background work is allowed here, so it is not what holds the refresh back.
    ui().advance(4.5);
    EXPECT_EQ(askedItems(den), before) << "not before 5 s after the last update";
    scheduler.setTasksOfKindEnabled(pf::BackgroundTaskScheduler::kOrdinaryTasks, false);
    // At 8.5 s the wait is over, but the refresh stays pending for as long as ordinary tasks are
    // disabled; it is not dropped, as the next step shows.
    ui().advance(1);
    EXPECT_EQ(askedItems(den), before) << "5 s after the last update, but background work is held off";
    scheduler.setTasksOfKindEnabled(pf::BackgroundTaskScheduler::kOrdinaryTasks, true);
    ui().advance(0.1);
    answered();
    // One refresh asks the date-added and the date-played query once each, hence 2 more. Ten
    // separate refreshes would have added 20.
    EXPECT_EQ(askedItems(den), before + 2);
    ui().advance(10);
    EXPECT_EQ(askedItems(den), before + 2) << "once";
}

TEST_F(COMPUTERSTopShelfControllerTest, TheLastLibraryGoneEmptiesTheSection) {
    Computer den("Den Library", 0x40, {}, kKRXDataServerTypeLibrary, false);
    den.library->addItem(item("song", kKRXDataTypeSong, 1, 100));
    lanshare.computers = {den.server};
    shelf();
    ASSERT_EQ(names().size(), 1u);

    // The list is emptied before the status changes and the notification is posted, so whichever
    // of them the shelf reacts to, it finds no other library to turn to.
    lanshare.computers.clear();
    den.server->setServerStatus(kKRXDataServerStatusGone);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kKRXDataServersChangedNotification, nullptr, pf::Value::dictionary({{kKRXDataServersChangedServer, den.server}}));
    ui().settle();
    EXPECT_TRUE(shelf().lanshareItems().empty());
    EXPECT_EQ(shelf().lanshareTitle(), "");
    EXPECT_EQ(shelf().lastAccessedDataServer(), nullptr);
    // The sharing state is still 2 and the network is available, so the shelf falls back to the
    // product logo and not to a panel or an error.
    EXPECT_EQ(shelf().mainMenuShelfView()->state(), GXTopShelfView::kStateProductLogo);
}

TEST_F(COMPUTERSTopShelfControllerTest, ChoosingOpensTheShowOrTheAlbumAndPlayingASongPlaysItsAlbum) {
    ShelfBrowsers browsers;
    // The double is local to this test and the fixture does not reset it, so the shared pointer is
    // cleared at the end of the body, before the object goes away.
    ComputersBrowsersInterface::setShared(&browsers);
    Computer den("Den Library", 0x50, {}, kKRXDataServerTypeLibrary, false);
    den.library->addItem(item("Pilot", kKRXDataTypeTVShow, 7, 300));
    den.library->addItem(item("Intro", kKRXDataTypeSong, 8, 200));
    den.library->addItem(item("Outro", kKRXDataTypeSong, 8, 100));
    lanshare.computers = {den.server};
    shelf();
    GXMediaShelfView& media = *shelf().mainMenuShelfView()->shelf();
    // Gives an empty string when the screen on top is not a Named one, so a selection that opened
    // nothing shows up as a failed comparison.
    auto top = [&] {
        auto* screen = dynamic_cast<Named*>(ui().stack().peekController());
        return screen ? screen->name : std::string();
    };

    shelf().setLastAccessedMediaTypeFromDataServer(kKRXDataTypeTVShow, den.server);
    answered();
    ASSERT_EQ(names(), (std::vector<std::string>{"Pilot"}));
    // The library's items are in section 1 of the shelf, so this path means the first poster. It
    // is used for both kinds, since each time there is just one.
    shelf().mediaShelfDidSelectItemAtIndexPath(media, *pf::IndexPath::make(1, 0));
    ui().settle();
    // The show is opened by its album number and collection name, 7 and "album 7", not by the name
    // of the episode on the poster.
    EXPECT_EQ(top(), "show 7 album 7 kKRXDataTypeTVShow");
    shelf().mediaShelfDidPlayItemAtIndexPath(media, *pf::IndexPath::make(1, 0));
    // Playing a show's poster plays that one episode; the song below plays its whole album
    // instead.
    EXPECT_EQ(browsers.played, (std::vector<std::string>{"item Pilot"}));

    shelf().setLastAccessedMediaTypeFromDataServer(kKRXDataTypeSong, den.server);
    answered();
    ASSERT_EQ(names(), (std::vector<std::string>{"Intro"})) << "one poster for the album";
    shelf().mediaShelfDidSelectItemAtIndexPath(media, *pf::IndexPath::make(1, 0));
    ui().settle();
    EXPECT_EQ(top(), "album 8");
    // The wait below ends as soon as something has been recorded, so the episode's line has to be
    // removed first.
    browsers.played.clear();
    shelf().mediaShelfDidPlayItemAtIndexPath(media, *pf::IndexPath::make(1, 0));
    // The album is not played within the call itself, so the run loop is turned until the line
    // arrives, for up to a minute as in answered().
    for (int i = 0; i < 1200 && browsers.played.empty(); ++i) pf::RunLoop::main()->runOnce(0.05);
    EXPECT_EQ(browsers.played, (std::vector<std::string>{"album album 8"})) << "the whole album";
    ComputersBrowsersInterface::setShared(nullptr);
}
