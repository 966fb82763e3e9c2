#include "radio/screens/VQInternetRadioController.h"
#include "radio/screens/VQInternetRadioGenreController.h"

#include "mediacore/radiotuner/RadioTunerServices.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataServer.h"
#include "sharing/library/VQInternetRadioDataClient.h"
#include "sharing/library/VQLumoraCoreMessageCallback.h"
#include "tests/mediacore/radiotuner/RadioDirectoryPeer.h"
#include "tests/mediacore/support/ContextFixture.h"
#include "tests/radio/RadioScreensTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/core/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/lists/GXMetadataPreviewControl.h"

#include <gtest/gtest.h>


#include <string>
#include <vector>

namespace {

// The headless screens with a box root of the media core's own beside theirs.
class HarnessWithRoot : public vtest::UIHarnessTest {
protected:
    vtest::TestRoot root;
};

// The internet-radio screens over the real directory client: the media core with the real tuner,
// its directory the TLS peer over the directory stand-in's fixtures (Jazz, Pop, Rock).
class VQInternetRadioScreensTest : public mctest::ContextFixtureT<HarnessWithRoot> {
protected:
    VQInternetRadioScreensTest() { RadioTunerSetServices(nullptr); }
    void SetUp() override {
        useSize(1920, 1080);
        radiotest::useBuiltThemePictures(vtest::UIHarnessTest::root().path());  // the rows' accessory pictures
        ui();
        ASSERT_TRUE(peer.store.isRunning());
        LMContextParams p = params();
        p.callback = VQLumoraCoreMessageCallback;
        ASSERT_EQ(LMContextCreate(&p), 0);
        ASSERT_NE(context, nullptr);
        client = VQInternetRadioDataClient::internetRadioDataClientWithAppContext(context);
        client->connect();
        ASSERT_TRUE(until([&] { return client->status() != kKRXDataClientStatusConnecting; }));
        ASSERT_EQ(client->status(), kKRXDataClientStatusConnected);
        ui().captureLog({"InternetRadio"}, 3);
    }
    void TearDown() override {
        while (ui().stack().controllers().size() > 1) {
            ui().stack().popController();
            ui().settle();
        }
        screen = nullptr;
        if (client) {
            client->disconnect();
            // The harness's clock stands: only ready work runs, no wait for a timer.
            for (int i = 0; i < 20; ++i) LMContextIdle(context);
            ui().runUntilIdle();
            KRXDataServer::defaultServer()->unregisterDataClient(client);
        }
        HarnessWithRoot::TearDown();
    }

    // The media core's idle work and the screens' run loop, until `done` (bounded passes).
    bool until(const std::function<bool()>& done, int passes = 20000) {
        for (int i = 0; i < passes && !done(); ++i) {
            LMContextIdle(context);
            pf::RunLoop::main()->runOnce(0.001);
        }
        return done();
    }
    void showRoot() {
        screen = pf::make<VQInternetRadioController>(client, client->clientType());
        ui().pushController(screen);
        ASSERT_TRUE(until([&] {
            ui().runUntilIdle();
            return !screen->isProcessingQuery() && !screen->categories().arrayValue().empty();
        }));
        ui().settle();
    }
    GXListView& list() { return *screen->mediaMenuView()->list(); }
    std::vector<std::string> rowTexts(int32_t section) {
        std::vector<std::string> texts;
        const int32_t rows = screen->listNumberOfRowsInSection(list(), section).value_or(0);
        for (int32_t row = 0; row < rows; ++row) {
            auto item = screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(section, row));
            auto* menu = item ? dynamic_cast<GXMenuItem*>(item->get()) : nullptr;
            texts.push_back(menu ? menu->text() : "?");
        }
        return texts;
    }
    bool categoryRowHas(int32_t row, int32_t accessory) {
        auto item = screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(2, row));
        auto* menu = item ? dynamic_cast<GXMenuItem*>(item->get()) : nullptr;
        return menu && menu->hasAccessoryOfType(accessory);
    }
    int32_t rowOf(const std::string& genre) {
        auto path = screen->listIndexPathForItemID(list(), genre);
        return path && *path ? (*path)->row() : -1;
    }
    bool logged(const std::string& message) {
        for (const auto& line : ui().logLines())
            if (line.message == message) return true;
        return false;
    }
    GXController* top() { return ui().stack().peekController(); }

    mctest::RadioDirectoryPeer peer{root.path()};
    pf::Ref<KRXDataClient> client;
    pf::Ref<VQInternetRadioController> screen;
};

TEST_F(VQInternetRadioScreensTest, RootListsTheGenresWithNoNowPlayingRowAndPlayGoesToTheList) {
    ASSERT_NO_FATAL_FAILURE(showRoot());
    EXPECT_EQ(screen->numberOfSectionsInList(list()), 3);
    EXPECT_EQ(rowTexts(0), std::vector<std::string>{});
    EXPECT_EQ(rowTexts(1), std::vector<std::string>{});
    EXPECT_EQ(rowTexts(2), (std::vector<std::string>{"Jazz", "Pop", "Rock"}));
    for (int32_t row = 0; row < 3; ++row) EXPECT_TRUE(categoryRowHas(row, kGXMenuItemAccessoryMenuArrow)) << row;
    EXPECT_FALSE(screen->listSectionHeaderForSection(list(), 1)->get()) << "no favourites, no divider";
    EXPECT_TRUE(screen->listSectionHeaderForSection(list(), 2)->get());
    // Item IDs name the genres; the now-playing ID means nothing without a station.
    EXPECT_EQ(rowOf("Pop"), 1);
    EXPECT_EQ(rowOf("NowPlayingID"), -1);
    // Play with nothing playing is the list's: it asks for the selected genre's stations, to play.
    ASSERT_TRUE(screen->listDidPlayItemAtIndexPath(list(), pf::IndexPath::make(2, 0).get()));
    ASSERT_NE(screen->stationQuery(), nullptr);
    EXPECT_EQ(screen->stationQuery()->objectForKey("followUpAction").intValue(), VQInternetRadioController::kFollowUpPlay);
    EXPECT_EQ(screen->fetchingStationsForIndex(), 0);
}

TEST_F(VQInternetRadioScreensTest, SelectShowsTheSpinnerUntilTheReplyAndPushesTheGenreScreen) {
    ASSERT_NO_FATAL_FAILURE(showRoot());
    const int32_t rock = rowOf("Rock");
    ASSERT_GE(rock, 0);
    list().selectRowAtIndexPath(*pf::IndexPath::make(2, rock));
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    EXPECT_EQ(screen->fetchingStationsForIndex(), rock);
    EXPECT_TRUE(categoryRowHas(rock, kGXMenuItemAccessorySpinner));
    ASSERT_TRUE(screen->stationQuery());
    EXPECT_EQ(screen->stationQuery()->objectForKey("followUpAction").intValue(), VQInternetRadioController::kFollowUpBrowse);
    ASSERT_TRUE(until([&] { return top() != screen.get(); }));
    ui().settle();
    EXPECT_EQ(screen->fetchingStationsForIndex(), -1);
    EXPECT_TRUE(categoryRowHas(rock, kGXMenuItemAccessoryMenuArrow));
    auto* genre = dynamic_cast<VQInternetRadioGenreController*>(top());
    ASSERT_NE(genre, nullptr);
    EXPECT_FALSE(genre->stations().empty());
    EXPECT_EQ(genre->mediaMenuView()->title(), "Rock");

    // The focused station's metadata: its genre, and a duration that never ends.
    GXListView& stations = *genre->mediaMenuView()->list();
    ASSERT_TRUE(genre->listDidFocusItemAtIndexPath(stations, pf::IndexPath::make(0, 0).get()));
    auto* preview = dynamic_cast<GXMetadataPreviewControl*>(genre->mediaMenuView()->preview());
    ASSERT_NE(preview, nullptr);
    const std::string shown = preview->metadataControl()->accessibilityLabel() + ui().dump();
    for (const char* key : {"MetadataGenre", "MetadataDuration", "MetadataContinuousDuration"})
        EXPECT_NE(shown.find(key), std::string::npos) << key;
    // Out of range: logged, nothing shown.
    EXPECT_FALSE(genre->listDidFocusItemAtIndexPath(stations, pf::IndexPath::make(0, 999).get()));
    EXPECT_FALSE(genre->listMenuItemForRowAtIndexPath(stations, *pf::IndexPath::make(0, 999))->get());
}

TEST_F(VQInternetRadioScreensTest, RepliesActOnlyOnTopAndAFailedQueryAlerts) {
    ASSERT_NO_FATAL_FAILURE(showRoot());
    const int32_t rock = rowOf("Rock");
    ASSERT_GE(rock, 0);

    // A reply while another screen is on top does nothing: the spinner stays.
    screen->_performStationsQueryForListWithIndexPathWithFollowUpAction(list(), *pf::IndexPath::make(2, rock),
                                                                       VQInternetRadioController::kFollowUpBrowse);
    pf::Ref<KRXDataQuery> held(screen->stationQuery());
    ASSERT_TRUE(held);
    auto cover = pf::make<VQInternetRadioGenreController>(nullptr, std::vector<pf::Ref<KRXDataItem>>{});
    ui().pushController(cover);
    ui().settle();
    ASSERT_TRUE(until([&] { return held->isCompleted(); }));
    ui().settle();
    EXPECT_EQ(top(), cover.get());
    EXPECT_EQ(screen->fetchingStationsForIndex(), rock);
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(screen->fetchingStationsForIndex(), -1) << "coming back forgets the fetching row";

    // A station list the directory cannot give fails the query: logged and alerted.
    vtest::HTTPReply broken;
    broken.status = 500;
    peer.answer("2", broken);
    screen->_performStationsQueryForListWithIndexPathWithFollowUpAction(list(), *pf::IndexPath::make(2, rock),
                                                                       VQInternetRadioController::kFollowUpBrowse);
    ASSERT_TRUE(until([&] { return top() != screen.get(); }));
    ui().settle();
    EXPECT_NE(dynamic_cast<GXAlertController*>(top()), nullptr);
    EXPECT_TRUE(logged("InternetRadio: station query failed"));

    // An index outside the genres is logged and asks nothing.
    ui().stack().popController();
    ui().settle();
    screen->_performStationsQueryForListWithIndexPathWithFollowUpAction(list(), *pf::IndexPath::make(2, 99),
                                                                       VQInternetRadioController::kFollowUpBrowse);
    EXPECT_EQ(screen->stationQuery(), nullptr);
    EXPECT_TRUE(logged("InternetRadio: radio category index 99 out of range (0-3)"));
}

}  // namespace
