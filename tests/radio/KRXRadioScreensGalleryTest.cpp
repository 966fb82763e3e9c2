/*
 * Puts the radio's screens on the harness's controller stack, waits until their lists and pictures
 * have loaded, and saves a screenshot of each. A test first calls start with its screen size,
 * which fills the fixture with artwork and connects the radio. It then pushes its screen, most
 * often through one of the fixture's screen methods, and lets it settle before the picture is
 * taken. The image managers, the installed screens and the saved menu selection are shared by the
 * process, so tear-down clears them.
 */
#include "media/images/GXImageManager.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/graphics/Image.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "radio/screens/KRXRadioNavigationBarController.h"
#include "radio/screens/KRXRadioScreens.h"
#include "radio/screens/KRXRadioStationControl.h"
#include "radio/screens/KRXRadioAddController.h"
#include "radio/screens/KRXRadioEditViewController.h"
#include "radio/screens/KRXRadioStationEditController.h"
#include "radio/screens/KRXRadioStationsController.h"
#include "radio/screens/KRXRadioSubScreens.h"
#include "radio/screens/KRXRadioTopShelfController.h"
#include "radio/screens/KRXStackItemControl.h"
#include "radio/service/KRXRadioScreensInterface.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/KRXRadioStationsDataSource.h"
#include "tests/radio/RadioScreensTestSupport.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "tests/support/ArtServer.h"
#include "tests/support/TestImages.h"
#include "ui/controls/GXTopShelfView.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/widgets/KRXNavigationBarController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using V = pf::Value;

// The radio's screens over the stand-in's stations with artwork from the art server, drawn to
// test-artifacts/ for a look by eye.
class KRXRadioScreensGalleryTest : public radiotest::RadioUtilitesTest {
protected:
    // The order matters: the size comes before the base set-up, and the fixture is edited before
    // the connection, so that the stations which get loaded already have their artwork. It returns
    // once the stations data source reports them as loaded.
    void start(int width, int height) {
        useSize(width, height);
        radiotest::RadioUtilitesTest::SetUp();
        GXImageManager::_resetSharedManagersForTesting();
        art.serve("/square.png", vtest::markedPNG(600, 600));
        art.serve("/wide.png", vtest::markedPNG(600, 300));
        pf::RadioServiceStandIn::shared().editFixture([this](V& fixture) {
            for (const char* list : {"stations", "featuredStations"}) {
                V stations = fixture[list];
                V withArt = V::array();
                size_t index = 0;
                for (V station : stations.arrayValue()) {
                    // Counting starts from zero in each list, so stations 0, 2 and 4 get the
                    // square picture and 1, 3 and 5 the wide one. The wide one is really 600 by
                    // 300 though its record says 600 by 600, so the tiles are also drawn with a
                    // picture of an unexpected shape.
                    std::string path = index++ % 2 ? "/wide.png" : "/square.png";
                    station.setObjectForKey(V::array({V::dictionary({{"URL", art.url(path)}, {"width", 600}, {"height", 600}})}),
                                            "artworks");
                    withArt.append(station);
                }
                fixture.setObjectForKey(withArt, list);
            }
        });
        KRXRadioScreensInstall();
        ASSERT_NO_FATAL_FAILURE(rig->connect());
        auto source = KRXRadioStationsDataSource::stationsDataSourceWithObserver();
        ASSERT_TRUE(spinUntil([&] { return source->status() == KRXRadioStationsDataSource::kStatusLoaded; }));
    }
    // Empty because the base set-up is run by start, once the test's size is known. A test that
    // doesn't call start gets no set-up at all.
    void SetUp() override {}
    void TearDown() override {
        // The loader's queue is emptied first, while the screens and image managers are still in
        // place. The screens are then popped before the radio's screens are uninstalled, and the
        // managers are reset last.
        KRXRadioStationImageLoader::processingQueue()->waitUntilAllOperationsAreFinished();
        // Pops down to the bottom controller, with a settle after each pop so that one transition
        // is over before the next begins.
        while (ui().stack().controllers().size() > 1) {
            ui().stack().popController();
            ui().settle();
        }
        radiotest::uninstallRadioScreens();
        // The selection is saved under a key and outlives the screen. Left in place, it could make
        // the next test open on another tab than the stations one.
        GXMenuSavedState::clearSavedSelectionForOwnerKey(KRXRadioNavigationBarController::kSavedStateOwnerKey);
        radiotest::RadioUtilitesTest::TearDown();
        GXImageManager::_resetSharedManagersForTesting();
    }
    // Every visible tile of the stations grid has its stack.
    bool stacksLoaded(GXGridView& grid) {
        for (const auto& control : grid.visibleControlsWithRange(nullptr)) {
            auto* tile = dynamic_cast<KRXRadioStationControl*>(control.get());
            // A loaded tile has three items in its stack. The tile that creates a station is
            // exempt, and controls of other kinds are passed over because the cast gives null. A
            // grid with no visible tiles counts as loaded, so the caller has to wait for the grid
            // itself first.
            if (tile && tile->style() != KRXStackAttributes::kStyleCreateStation && tile->stackItems().size() != 3) return false;
        }
        return true;
    }
    void shoot(const std::string& name) {
        // The path is relative, so the pictures land below the directory the tests are run from. A
        // directory that already exists is no error.
        std::filesystem::create_directories("test-artifacts");
        EXPECT_TRUE(ui().screenshot()->writePNGToFile("test-artifacts/" + name));
    }
    void stationsScreen(const std::string& name) {
        auto root = pf::dynamicCast<KRXRadioNavigationBarController>(KRXRadioScreensInterface::shared()->makeNavigationRoot());
        ui().stack().pushController(root);
        ui().settle();
        // The cast gives null when another tab is selected, and the assertion then stops before
        // the pointer is used.
        auto* stations = dynamic_cast<KRXRadioStationsController*>(root->navigationBarController()->selectedViewController());
        ASSERT_TRUE(stations);
        // The screen's own list of stations loads as it is pushed; the grid shows once it has.
        ASSERT_TRUE(spinUntil([&] { return stations->view() == stations->stationsView(); })) << ui().dump();
        GXGridView& grid = *stations->stationsView()->stationsGridView();
        // An expectation and not an assertion: if some stacks don't load in time the test fails,
        // but the picture is still taken and shows which ones.
        EXPECT_TRUE(spinUntil([&] { return stacksLoaded(grid); }));
        ui().settle();
        shoot(name);
    }

    // The Add tab's screen over two genre groups of the stand-in.
    void addScreen(const std::string& name) {
        pf::RadioServiceStandIn::shared().editFixture([](V& fixture) {
            auto genre = [](int64_t id, const char* title) {
                return V::dictionary({{"id", id}, {"name", title}, {"station-dict", V::dictionary({{"station-hash", "h17"}})}});
            };
            V genres = fixture["genres"];
            // Only the entry "0" is replaced; the other genres stay as they were. Its children are
            // two groups of two, Jazz with Blues and Rock with Pop. All four share one station
            // hash, so their ids are what sets them apart.
            genres.setObjectForKey(V::dictionary({{"name", "Genres"}, {"grouped-children", V::array({V::array({genre(7, "Jazz"), genre(8, "Blues")}),
                                                                                                     V::array({genre(9, "Rock"), genre(10, "Pop")})})}}),
                                   "0");
            fixture.setObjectForKey(genres, "genres");
        });
        auto add = pf::dynamicCast<KRXRadioAddController>(KRXRadioSubScreens::makeAddController());
        ASSERT_TRUE(add);
        ui().stack().pushController(add);
        ASSERT_TRUE(spinUntil([&] { return add->mediaMenuView() != nullptr; }));
        ui().settle();
        shoot(name);
    }

    // One station's settings: its name and mix, what it plays more of and never plays.
    void editStationScreen(const std::string& name) {
        auto like = [](int64_t storeID, const char* title, const char* artist) {
            return V::dictionary({{"storeID", storeID}, {"type", 1}, {"seedMetadata", V::dictionary({{"title", title}, {"subtitle", artist}})}});
        };
        pf::RadioServiceStandIn::shared().editFixture([&](V& fixture) {
            // Likes and bans are both kept under the fixture's "likes", by station ID written as a
            // string. These belong to station 17.
            fixture.setObjectForKey(V::dictionary({{"17", V::dictionary({{"likes", V::array({like(501, "Blue in Green", "Quintet"), like(502, "So What", "Sextet")})},
                                                                          {"bans", V::array({like(601, "Loud Song", "Band")})}})}}),
                                    "likes");
        });
        auto source = KRXRadioStationsDataSource::stationsDataSourceWithObserver();
        ASSERT_TRUE(spinUntil([&] { return source->status() == KRXRadioStationsDataSource::kStatusLoaded; }));
        ASSERT_TRUE(source->personalStations() && !source->personalStations()->empty());
        pf::Ref<KRXDataCollection> mine = source->personalStations()->front();
        auto wrapped = pf::dynamicCast<KRXRadioStation>(mine);
        ASSERT_TRUE(wrapped && wrapped->radioStation());
        V fields = wrapped->radioStation()->fields();
        // Both fields have to be listed for the name and the mix to be editable; a station that
        // lists only its name answers false for editing the mix.
        fields.setObjectForKey(V::array({"name", "mix-type"}), "editableFields");
        fields.setObjectForKey(true, "likesEnabled");
        fields.setObjectForKey(1, "songMixType");
        // The changed fields are put back before the controller is made, so the screen is built
        // from a station that can already be edited.
        wrapped->radioStation()->updateFields(fields);
        auto screen = pf::make<KRXRadioStationEditController>(mine);
        ui().stack().pushController(screen);
        // Two things are awaited: the menu becoming the screen's view, and the likes and bans
        // arriving. A picture taken after the first alone could lack the songs.
        ASSERT_TRUE(spinUntil([&] { return screen->view() == screen->mediaMenuView() && !screen->stationLikesBans().isNull(); }));
        ui().settle();
        shoot(name);
    }

    // The Edit tab: the explicit-content switch, then the user's stations.
    void editListScreen(const std::string& name) {
        auto edit = pf::dynamicCast<KRXRadioEditViewController>(KRXRadioSubScreens::makeEditController());
        ASSERT_TRUE(edit);
        ui().stack().pushController(edit);
        ASSERT_TRUE(spinUntil([&] { return edit->view() == edit->mediaMenuView(); }));
        ui().settle();
        shoot(name);
    }

    // As a member it outlives TearDown, which still has the screens showing its pictures to pop.
    vtest::ArtServer art;
};

TEST_F(KRXRadioScreensGalleryTest, EditStationAt1080) {
    // A fatal failure inside start leaves only start itself. The macro ends the test as well,
    // which would otherwise go on with stations that never loaded.
    ASSERT_NO_FATAL_FAILURE(start(1920, 1080));
    editStationScreen("radio-edit-station-1080.png");
}

TEST_F(KRXRadioScreensGalleryTest, EditStationAt720) {
    ASSERT_NO_FATAL_FAILURE(start(1280, 720));
    // Each size writes a file of its own, so the two pictures of a screen can be laid side by side
    // and neither test overwrites the other's.
    editStationScreen("radio-edit-station-720.png");
}

TEST_F(KRXRadioScreensGalleryTest, EditStationsAt1080) {
    ASSERT_NO_FATAL_FAILURE(start(1920, 1080));
    editListScreen("radio-edit-1080.png");
}

TEST_F(KRXRadioScreensGalleryTest, EditStationsAt720) {
    ASSERT_NO_FATAL_FAILURE(start(1280, 720));
    editListScreen("radio-edit-720.png");
}

TEST_F(KRXRadioScreensGalleryTest, AddStationAt1080) {
    ASSERT_NO_FATAL_FAILURE(start(1920, 1080));
    addScreen("radio-add-1080.png");
}

TEST_F(KRXRadioScreensGalleryTest, AddStationAt720) {
    ASSERT_NO_FATAL_FAILURE(start(1280, 720));
    addScreen("radio-add-720.png");
}

TEST_F(KRXRadioScreensGalleryTest, StationsAt1080) {
    ASSERT_NO_FATAL_FAILURE(start(1920, 1080));
    stationsScreen("radio-stations-1080.png");
}

TEST_F(KRXRadioScreensGalleryTest, StationsAt720) {
    ASSERT_NO_FATAL_FAILURE(start(1280, 720));
    stationsScreen("radio-stations-720.png");
}

TEST_F(KRXRadioScreensGalleryTest, TopShelfAt1080) {
    ASSERT_NO_FATAL_FAILURE(start(1920, 1080));
    auto shelf = pf::make<KRXRadioTopShelfController>(nullptr);
    auto screen = pf::make<GXViewController>();
    auto board = pf::make<GXControl>();
    board->setFrame({0, 0, 1920, 1080});
    GXTopShelfView* view = shelf->mainMenuShelfView();
    // The shelf begins at 520 and is 560 high, so it ends at 1080, the lower edge of the screen.
    view->setFrame({0, 520, 1920, 560});
    board->addSubview(pf::Ref<GXControl>(view));
    screen->setView(board);
    ui().stack().pushController(screen);
    // Called by hand because the shelf's controller isn't on the stack; what was pushed is a plain
    // controller that holds its view.
    shelf->willBeShown();
    ui().settle();
    EXPECT_EQ(view->state(), GXTopShelfView::kStateShelf);
    KRXRadioStationImageLoader::processingQueue()->waitUntilAllOperationsAreFinished();
    // An empty queue doesn't mean that its results are on the screen yet. The condition never
    // comes true, so the main loop spins up to the limit of 200 and can handle what the loader
    // left for it before the last settle.
    radiotest::spinMainLoop([] { return false; }, 200);
    ui().settle();
    shoot("radio-topshelf-1080.png");
}

}  // namespace
