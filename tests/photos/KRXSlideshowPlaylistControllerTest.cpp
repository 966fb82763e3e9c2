/*
 * Pushes the slideshow's playlist screen and checks how it ends: it hands the playlists to its
 * completion handler and leaves the stack, or it shows an alert and stays. The screen gets only a
 * server identifier and a client type, so the test's Library, which keeps its server listed while
 * it lives, must outlast the screen's work. The Connect mode picks the outcome, settle() lets
 * pending work finish, and the result is read from `handed`. The playlist query is also run on its
 * own against both kinds of library.
 */
#include "photos/KRXSlideshowPlaylistController.h"

#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "tests/photos/MusicLibraryTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace musictest;

// A set, so order and repeats do not count. An entry that is not a collection is passed over
// without failing the test.
std::set<std::string> namesOf(const pf::Value& playlists) {
    std::set<std::string> names;
    for (const pf::Value& result : playlists.arrayValue())
        if (auto playlist = result.objectValueAs<KRXDataCollection>())
            names.insert(playlist->valueForProperty(kKRXDataPropertyName).stringValue());
    return names;
}

class KRXSlideshowPlaylistControllerTest : public vtest::UIHarnessTest {
protected:
    // Must be in place before a screen is pushed, as a computer's library is connected through
    // this shared manager.
    void SetUp() override { KRXLNSManagerInterface::setShared(&lanshare); }
    void TearDown() override {
        // Cleared because lanshare ends with the fixture and the shared pointer would outlive it.
        KRXLNSManagerInterface::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    // Pushes the screen over a root screen; the handler's playlists land in `handed`.
    pf::Ref<KRXSlideshowPlaylistController> pushFor(const Library& library) {
        // The root screen gives the playlist screen something to leave to.
        ui().pushController(pf::make<GXViewController>());
        auto screen = KRXSlideshowPlaylistController::initWithServerIDDataClientTypeCompletionHandler(
            library.server->serverID(), library.client->clientType(),
            [this](const pf::Value& playlists) { handed = playlists; });
        ui().pushController(screen);
        return screen;
    }
    // Compares addresses, so the caller has to hold its reference to a screen that may have left.
    bool onStack(const GXController* screen) {
        for (const auto& controller : ui().stack().controllers())
            if (controller.get() == screen) return true;
        return false;
    }

    Lanshare lanshare;
    // Empty until the handler runs, which tells a handler never called from one called with an
    // empty array.
    std::optional<pf::Value> handed;
};

}  // namespace

// Both rows hold Road, Empty, Folder and Booklet. The booklet, being album extras, is listed in
// neither; the folder is missing only for the server type kKRXDataServerTypeNotServed.
TEST_F(KRXSlideshowPlaylistControllerTest, OnlyTheCloudLibraryLeavesItsFoldersOut) {
    struct Row {
        const char* name;
        uint32_t serverType;
        std::set<std::string> listed;
    };
    const Row rows[] = {
        {"computer's library", kKRXDataServerTypeLibrary, {"Road", "Empty", "Folder"}},
        {"cloud library", kKRXDataServerTypeNotServed, {"Road", "Empty"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Library library(row.serverType, MusicClient::Connect::now, row.name);
        library.library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Folder"},
                                                            {kKRXDataPropertyIsFolderPlaylist, true}}),
                                     {library.songs[0]});
        library.library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Booklet"},
                                                            {kKRXDataPropertyMediaType, kKRXDataTypeAlbumExtras}}),
                                     {});
        // The query goes straight to the client, so this checks the filters without a screen or a
        // connection.
        auto query = KRXSlideshowPlaylistController::newPlaylistsQueryWithDataClient(library.client.get());
        EXPECT_EQ(query->queryType(), kKRXDataQueryTypePlaylists);
        EXPECT_EQ(query->properties(), (std::vector<std::string>{kKRXDataPropertyName, kKRXDataPropertyPlaylistKind,
                                                                 kKRXDataPropertyIsSmartPlaylist,
                                                                 kKRXDataPropertyIsFolderPlaylist}));
        EXPECT_EQ(namesOf(library.client->resultsForQuery(*query)), row.listed);
    }
}

TEST_F(KRXSlideshowPlaylistControllerTest, AConnectedLibraryHandsOverItsPlaylistsAndTheScreenLeaves) {
    ui();
    Library library(kKRXDataServerTypeNotServed, MusicClient::Connect::now, "cloud");
    // Connected before the push, so the screen meets a library that is ready and has no connection
    // to wait for.
    library.client->connect();
    ASSERT_EQ(library.client->status(), kKRXDataClientStatusConnected);
    auto screen = pushFor(library);
    ui().settle();
    ASSERT_TRUE(handed);
    EXPECT_EQ(namesOf(*handed), (std::set<std::string>{"Road", "Empty"}));
    EXPECT_FALSE(onStack(screen.get()));
}

TEST_F(KRXSlideshowPlaylistControllerTest, AComputerIsConnectedWhileTheWaitPromptShows) {
    ui();
    // Connect::never leaves the attempt open, which holds the screen at its wait prompt until the
    // test completes the connection by hand.
    Library library(kKRXDataServerTypeLibrary, MusicClient::Connect::never);
    auto screen = pushFor(library);
    EXPECT_NE(dynamic_cast<GXWaitPromptControl*>(screen->view()), nullptr);
    EXPECT_EQ(lanshare.connects, 1);
    EXPECT_FALSE(handed);

    // Stands in for the client's own answer; the playlists are handed over only after it.
    library.client->connectionCompletedWithStatus(kKRXDataClientStatusConnected);
    ui().settle();
    ASSERT_TRUE(handed);
    EXPECT_EQ(namesOf(*handed), (std::set<std::string>{"Road", "Empty"}));
    EXPECT_FALSE(onStack(screen.get()));
}

TEST_F(KRXSlideshowPlaylistControllerTest, ALibraryWithoutPlaylistsStillHandsOverAndLeaves) {
    ui();
    auto empty = pf::make<KRXDataLibrary>();
    Library library(kKRXDataServerTypeLibrary, MusicClient::Connect::now);
    // Replaces the library that holds Road and Empty, and must come before the push, which starts
    // the connection.
    library.client->setLibrary(empty);
    auto screen = pushFor(library);
    ui().settle();
    ASSERT_TRUE(handed);
    EXPECT_TRUE(handed->isArray());
    EXPECT_EQ(handed->count(), 0u);
    EXPECT_FALSE(onStack(screen.get()));
}

TEST_F(KRXSlideshowPlaylistControllerTest, ALibraryThatCannotBeConnectedShowsTheAlertAndKeepsTheHandlerUncalled) {
    ui();
    struct Row {
        const char* name;
        uint32_t serverType;
        const char* title;
        const char* text;
    };
    const Row rows[] = {
        {"computer", kKRXDataServerTypeLibrary, "LanshareFailedToConnectTitle", "LanshareFailedToConnectDesc"},
        {"cloud", kKRXDataServerTypeNotServed, "LumoraMatchTitle", "LumoraMatchConnectionFailure"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what an earlier row may have left, so the check below speaks for this row alone.
        handed.reset();
        Library library(row.serverType, MusicClient::Connect::fails, row.name);
        auto screen = pushFor(library);
        ui().settle();
        // The alert takes the place of the screen's own view, so the same controller stays on the
        // stack.
        auto* alert = dynamic_cast<GXAlertControl*>(screen->view());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->type(), 2);
        EXPECT_EQ(alert->primaryText(), row.title);  // the harness's lookups answer their keys
        EXPECT_EQ(alert->secondaryText(), row.text);
        EXPECT_FALSE(handed);
        EXPECT_TRUE(onStack(screen.get()));
        // After a failure the screen does not leave by itself; it is taken off here, before this
        // row's library is unlisted and the next row pushes its own.
        ui().stack().removeController(screen);
        ui().settle();
    }
}
