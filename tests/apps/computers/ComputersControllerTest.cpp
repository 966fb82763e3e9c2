// A computer's shared library screen in the headless harness, over an in-memory library on a
// listed server whose client answers the screen's queries as a computer's does.
#include "apps/computers/ComputersController.h"

#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "platform/services/KRXDataItem.h"
#include "apps/computers/COMPUTERSTopShelfController.h"
#include "apps/computers/ComputersBrowsersInterface.h"
#include "tests/apps/computers/ComputersTestSupport.h"
#include "tests/media/doubles/OnePlayerManager.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/LibraryClients.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXIconPreviewController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace computerstest;

class NamedScreen final : public GXViewController {
public:
    explicit NamedScreen(std::string name) : name(std::move(name)) {}
    const std::string name;
};

// Every browser the menu opens, as one line: what was asked for and of which client.
class RecordingBrowsers final : public NoBrowsers {
public:
    pf::Ref<GXController> musicMainControllerWithDataClient(const pf::Ref<KRXDataClient>& client, uint32_t type,
                                                             const std::string& textEntryClient,
                                                             const std::string& title) override {
        return opened("music " + textEntryClient + " " + title, client, type);
    }
    pf::Ref<GXController> rentalsControllerWithDataClient(const pf::Ref<KRXDataClient>& client, uint32_t type) override {
        return opened("rentals", client, type);
    }
    pf::Ref<GXController> moviesControllerWithMediaTypeDataClient(const pf::Ref<KRXDataType>& mediaType,
                                                                   const pf::Ref<KRXDataClient>& client,
                                                                   uint32_t type) override {
        return opened("movies " + mediaType->name(), client, type);
    }
    pf::Ref<GXController> showsControllerWithMediaTypeDataClient(const pf::Ref<KRXDataType>& mediaType,
                                                                  const pf::Ref<KRXDataClient>& client,
                                                                  uint32_t type) override {
        return opened("shows " + mediaType->name(), client, type);
    }
    // The photo screens find the computer by its server's ID, not by a client.
    pf::Ref<GXController> photoQueryControllerWithModeDataServerID(int32_t mode, const pf::Value& serverID) override {
        photosServerID = serverID;
        return pf::make<NamedScreen>("photos " + std::to_string(mode));
    }

    pf::Value photosServerID;

    KRXDataClient* expectedClient = nullptr;

private:
    pf::Ref<GXController> opened(const std::string& what, const pf::Ref<KRXDataClient>& client, uint32_t type) {
        EXPECT_EQ(client.get(), expectedClient) << what;
        EXPECT_EQ(type, kKRXDataClientTypeSharedLibrary) << what;
        return pf::make<NamedScreen>(what);
    }
};

class ComputersControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        KRXLNSManagerInterface::setShared(&lanshare);
        ComputersBrowsersInterface::setShared(&browsers);
    }
    void TearDown() override {
        COMPUTERSTopShelfController::setSingleton(nullptr);
        KRXLNSManagerInterface::setShared(nullptr);
        ComputersBrowsersInterface::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }

    pf::Ref<ComputersController> open(const Computer& computer) {
        browsers.expectedClient = computer.client.get();
        if (!ui().stack().peekController()) ui().pushController(pf::make<NamedScreen>("root"));
        auto screen = pf::make<ComputersController>(computer.serverID);
        ui().pushController(screen);
        ui().settle();
        return screen;
    }
    static std::vector<std::string> rows(ComputersController& screen) {
        std::vector<std::string> texts;
        GXListView* list = screen.mediaMenuView()->list();
        for (int32_t row = 0; row < int32_t(screen.listItems().size()); ++row) {
            auto* item = dynamic_cast<GXMenuItem*>(list->visibleRowAtIndexPath(*pf::IndexPath::make(0, row)));
            if (!item) return {"row " + std::to_string(row) + " not shown"};
            EXPECT_EQ(item->accessories().count(kGXMenuItemAccessoryMenuArrow), 1u);
            texts.push_back(item->text());
        }
        return texts;
    }
    std::string topName() {
        auto* screen = dynamic_cast<NamedScreen*>(ui().stack().peekController());
        return screen ? screen->name : "";
    }
    void focusRow(ComputersController& screen, int32_t row) {
        screen.mediaMenuView()->list()->selectRowAtIndexPath(*pf::IndexPath::make(0, row));
        ui().settle();
    }

    vtest::LanshareConnector lanshare;
    RecordingBrowsers browsers;
};

}  // namespace

TEST_F(ComputersControllerTest, TheSpecialPlaylistsMakeOneRowPerKindInTheirOrder) {
    struct Case {
        const char* name;
        std::vector<Special> specials;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"podcasts, movies and music, listed in any order",
         {{1, 3}, {4, 2, {kKRXDataTypeMovie}}, {6, 200}},
         {"ComputersContentMusicMenuTitle", "ComputersContentMoviesMenuTitle", "ComputersContentPodcastsMenuTitle"}},
        {"home videos only", {{4, 1, {kKRXDataTypeHomeVideo}}}, {"ComputersContentHomeVideosMenuTitle"}},
        {"movies and home videos",
         {{4, 1, {kKRXDataTypeHomeVideo, kKRXDataTypeMovie}}},
         {"ComputersContentMoviesMenuTitle", "ComputersContentHomeVideosMenuTitle"}},
        {"an empty listing means movies", {{4, 1}}, {"ComputersContentMoviesMenuTitle"}},
        {"two music playlists", {{6, 5}, {6, 9}}, {"ComputersContentMusicMenuTitle"}},
        {"rentals, shows and Lumora U; empty and unknown playlists left out",
         {{13, 1}, {5, 1}, {10, 1}, {1, 0}, {6, 0}, {99, 4}},
         {"ComputersContentRentalsMenuTitle", "ComputersContentTVMenuTitle", "ComputersContentLumoraUMenuTitle"}},
    };
    uint64_t machine = 0x100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Computer den("Den Library", ++machine, c.specials);
        auto screen = open(den);
        ASSERT_EQ(screen->view(), screen->mediaMenuView());
        EXPECT_EQ(screen->mediaMenuView()->title(), "Den Library");
        EXPECT_EQ(rows(*screen), c.rows);
        ASSERT_EQ(den.client->asked(kKRXDataQueryTypePlaylists).size(), 1u);
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(ComputersControllerTest, ALibraryWithNothingToBrowseShowsTheNoContentError) {
    Computer empty("Attic", 0x200, {{6, 0}});
    auto screen = open(empty);
    auto* alert = dynamic_cast<GXAlertControl*>(screen->view());
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(screen->listItems().empty());
}

TEST_F(ComputersControllerTest, EachRowPreviewsItsAlbumsOnceAndOpensItsBrowser) {
    Computer den("Den Library", 0x300,
                 {{6, 2}, {10, 1}, {4, 1, {kKRXDataTypeMovie, kKRXDataTypeHomeVideo}}, {5, 1}, {1, 1}, {13, 1}});
    auto screen = open(den);
    ASSERT_EQ(screen->listItems(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));

    // Movies, focused twice: one query for its albums, the preview kept under its key.
    auto askedFor = [&](const std::string& key) {
        std::vector<pf::Ref<KRXDataQuery>> found;
        for (const auto& query : den.client->asked(kKRXDataQueryTypeCollections))
            if (query->objectForKey("previewKey").stringValue() == key) found.push_back(query);
        return found;
    };
    focusRow(*screen, 2);
    ASSERT_EQ(askedFor("0_2").size(), 1u);
    EXPECT_EQ(askedFor("0_2")[0]->range(), KRXDataQueryMakeRange(0, 20));
    EXPECT_EQ(askedFor("0_2")[0]->results().count(), 1u) << "the movie album alone";
    ASSERT_EQ(screen->listPreviews().count("0_2"), 1u);
    GXControl* moviesPreview = screen->listPreviews().at("0_2").get();
    EXPECT_EQ(screen->mediaMenuView()->preview(), moviesPreview);
    focusRow(*screen, 0);
    EXPECT_NE(screen->mediaMenuView()->preview(), moviesPreview);
    focusRow(*screen, 2);
    EXPECT_EQ(askedFor("0_2").size(), 1u);
    EXPECT_EQ(screen->mediaMenuView()->preview(), moviesPreview);
    // Rentals ask for either kind of rental's albums; the library has none, so nothing is kept.
    focusRow(*screen, 1);
    ASSERT_EQ(askedFor("0_1").size(), 1u);
    EXPECT_EQ(askedFor("0_1")[0]->results().count(), 0u);
    EXPECT_EQ(screen->mediaMenuView()->preview(), nullptr);
    EXPECT_EQ(screen->listPreviews().count("0_1"), 0u);

    const std::string opened[] = {
        "music com.zelto.vimmera.lansharemusic ComputersContentMusicMenuTitle",
        "rentals",
        "movies kKRXDataTypeMovie",
        "shows kKRXDataTypeTVShow",
        "movies kKRXDataTypeHomeVideo",
        "shows kKRXDataTypePodcast",
        "shows kKRXDataTypeLumoraU",
    };
    // The top shelf learns the library and the kind chosen.
    lanshare.computers = {den.server};
    auto shelf = COMPUTERSTopShelfController::initWithAppliance(nullptr);
    const pf::Ref<KRXDataType> told[] = {kKRXDataTypeSong,      kKRXDataTypeRentals, kKRXDataTypeMovie,
                                         kKRXDataTypeTVShow,    kKRXDataTypeHomeVideo, kKRXDataTypePodcast,
                                         kKRXDataTypeLumoraU};
    for (int32_t row = 0; row < int32_t(std::size(opened)); ++row) {
        SCOPED_TRACE(row);
        focusRow(*screen, row);
        ui().press(kGXRemotePlayPauseSelectButton);
        ui().settle();
        EXPECT_EQ(topName(), opened[row]);
        EXPECT_EQ(shelf->lastAccessedMediaType(), told[row]);
        EXPECT_EQ(shelf->lastAccessedDataServer(), den.server.get());
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(ComputersControllerTest, ALibraryThatSharesPhotosEndsWithThePhotosRowAndBecomesTheActiveServer) {
    Computer den("Den Library", 0x380, {{6, 2}});
    den.library->setPhotoDatabase(pf::Bytes{1, 2, 3});
    auto screen = open(den);
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{"ComputersContentMusicMenuTitle", "ComputersContentPhotosMenuTitle"}));
    EXPECT_EQ(KRXDataServer::activeServer(), den.server) << "screens without a server of their own follow it";
    focusRow(*screen, 1);
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(topName(), "photos 0");
    EXPECT_EQ(browsers.photosServerID, den.serverID);
    ui().stack().popController();
    ui().settle();

    Computer attic("Attic", 0x381, {{6, 2}});
    auto plain = open(attic);
    EXPECT_EQ(rows(*plain), std::vector<std::string>{"ComputersContentMusicMenuTitle"});
    EXPECT_EQ(KRXDataServer::activeServer(), attic.server);
    KRXDataServer::setActiveServer(nullptr);
}

TEST_F(ComputersControllerTest, ALibraryOfAnOlderSharingVersionIsExplainedAndNotConnected) {
    Computer old("Old Mac", 0x400, {{6, 5}}, kKRXDataServerTypeOlderLibrary);
    auto screen = open(old);
    auto* alert = dynamic_cast<GXAlertControl*>(screen->view());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->primaryText().rfind("LumoraUnsupportedVersionExplanation", 0), 0u);
    EXPECT_EQ(old.client->status(), kKRXDataClientStatusNotConnected);
    EXPECT_TRUE(old.client->asked(kKRXDataQueryTypePlaylists).empty());
}

TEST_F(ComputersControllerTest, EnteringALibraryClosesTheOtherLibrariesConnections) {
    Computer den("Den Library", 0x500, {{6, 5}});
    Computer attic("Attic", 0x501, {{6, 5}});
    auto photos = pf::make<vtest::ConnectingLibraryClient>("Attic photos", kKRXDataClientTypePhotoApp,
                                                           pf::make<KRXDataLibrary>(),
                                                           vtest::ConnectingLibraryClient::Connect::now);
    attic.server->registerDataClient(photos);
    attic.client->connect();
    photos->connect();
    ASSERT_EQ(attic.client->status(), kKRXDataClientStatusConnected);
    // A song of the study's library plays.
    Computer study("Study", 0x502, {{6, 5}});
    study.client->connect();
    auto songs = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    bool done = false;
    study.client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(songs, 1, pf::DispatchQueue::main(),
                                                                             [&] { done = true; });
    for (int i = 0; i < 1200 && !done; ++i) pf::RunLoop::main()->runOnce(0.05);
    ASSERT_GT(songs->results().count(), 0u);
    auto player = pf::make<ScriptedPlayer>();
    OnePlayerManager<ScriptedPlayer> players(player);
    player->item = pf::IRef<GXMediaAsset>(
        GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(songs->results()[size_t(0)].objectValueAs<KRXDataItem>()));
    lanshare.computers = {attic.server, study.server, den.server};

    auto screen = open(den);
    EXPECT_EQ(den.client->status(), kKRXDataClientStatusConnected);
    EXPECT_EQ(attic.client->status(), kKRXDataClientStatusNotConnected);
    EXPECT_EQ(photos->status(), kKRXDataClientStatusNotConnected);
    EXPECT_EQ(study.client->status(), kKRXDataClientStatusConnected) << "the one playing stays";
}
