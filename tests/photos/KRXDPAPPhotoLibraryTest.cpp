// The shared-library browser over a computer's photo library as a data client of type 4 answers
// it: photos in files, albums, events and faces, at both screen sizes.
#include "photos/KRXDPAPPhotoBrowserController.h"

#include "media/images/GXImageManager.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/KRXPhotoBrowserView.h"
#include "platform/foundation/FileSystem.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/photos/SharedPhotoLibrary.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXCyclerControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXGridView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class KRXDPAPPhotoLibraryTest : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The process's image managers start afresh under this test's root: the pictures an earlier
        // test received (still waiting for their write on a loaded machine) are not this test's,
        // which must ask the library for its own.
        GXImageManager::_resetSharedManagersForTesting();
        useSize(GetParam() * 16 / 9, GetParam());
        for (int i = 0; i < 4; ++i) {
            const std::string file = root().path() + "/photo" + std::to_string(i) + ".jpg";
            ASSERT_TRUE(pf::writeFileAtomically(file, vtest::markedJPEG(320, 240)));
            photos.push_back(shared.addPhoto("Photo " + std::to_string(i), file, 1000.0 * i, i == 3,
                                             i == 0 ? std::vector<std::string>{"Ada"} : std::vector<std::string>{}));
        }
        summer = shared.addCollection("Summer", kKRXDataPropertyCollectionTypePhotoAlbum, photos);
        shared.addCollection("Everything", kKRXDataPropertyCollectionTypePhotoAll, photos);
        shared.addCollection("Paris", kKRXDataPropertyCollectionTypePhotoEvent, {photos[0], photos[1]});
        shared.addCollection("Rome", kKRXDataPropertyCollectionTypePhotoEvent, {photos[2]});
        shared.addCollection("Ada", kKRXDataPropertyCollectionTypePhotoFaces, {photos[0]});
        ui().pushController(pf::make<GXViewController>());
    }
    double scaled(double designHeight) const { return designHeight * GetParam() / 720; }
    pf::Ref<KRXDPAPPhotoBrowserController> pushAlbum(int64_t id) {
        auto browser = KRXDPAPPhotoBrowserController::controllerForCollectionDataClient(
            shared.client->collection(id), pf::Ref<KRXDataClient>(shared.client));
        ui().pushController(browser);
        return browser;
    }
    static GXGridView& grid(KRXDPAPPhotoBrowserController& browser) { return *browser.photoBrowserView()->gridView(); }
    // A cell cuts its picture to size on a worker and shows it when the main loop hears back,
    // which a settled screen does not wait for: wait for that answer (a lost one fails the test).
    static bool pictureComes(const std::function<bool()>& shown) { return vtest::runMainLoopUntil(shown, 30); }

    ManagerScope scope;
    phototest::SharedPhotoLibrary shared;
    std::vector<int64_t> photos;
    int64_t summer = 0;
};

}  // namespace

TEST_P(KRXDPAPPhotoLibraryTest, AlbumsEventsAndFacesHaveTheirColumnsAndHeights) {
    auto album = pushAlbum(summer);
    ui().settle();
    ASSERT_EQ(album->photoBrowserView(), album->view());
    EXPECT_EQ(1, album->photoBrowserView()->style());
    EXPECT_EQ("Summer", album->photoBrowserView()->headerView()->title());
    EXPECT_EQ(4, grid(*album).numberOfItems());  // three photos and the video
    EXPECT_EQ(7, grid(*album).numberOfColumns());
    EXPECT_NEAR(scaled(146), grid(*album).controlFrameAtIndex(0).size.height, 0.5);
    // The pictures come from the photos' files.
    EXPECT_GT(shared.client->imageRequests, 0);
    auto* cell = dynamic_cast<GXAsyncImageControl*>(grid(*album).visibleControlAtIndex(1));
    ASSERT_NE(nullptr, cell);
    EXPECT_TRUE(pictureComes([cell] { return cell->image() != nullptr; }));
    ui().stack().removeController(album);
    ui().settle();

    struct Case {
        const char* type;
        int32_t columns;
        double height;
        int32_t count;
    };
    for (const Case& c : {Case{kKRXDataPropertyCollectionTypePhotoEvent, 5, 259, 2},
                          Case{kKRXDataPropertyCollectionTypePhotoFaces, 5, 202, 1}}) {
        SCOPED_TRACE(c.type);
        auto list = KRXDPAPPhotoBrowserController::controllerForCollectionTypeDataClient(
            c.type, pf::Ref<KRXDataClient>(shared.client));
        ui().pushController(list);
        ui().settle();
        ASSERT_EQ(list->photoBrowserView(), list->view());
        EXPECT_EQ(c.count, grid(*list).numberOfItems());
        EXPECT_EQ(c.columns, grid(*list).numberOfColumns());
        EXPECT_NEAR(scaled(c.height), grid(*list).controlFrameAtIndex(0).size.height, 0.5);
        ui().stack().removeController(list);
        ui().settle();
    }
}

TEST_P(KRXDPAPPhotoLibraryTest, ASlowLibraryShowsTheWaitPromptAndAChangeIsShownAtOnce) {
    // Within a second and a half: straight to the grid.
    shared.client->answerDelay = 1.4;
    auto quick = pushAlbum(summer);
    ui().advance(1.39);
    EXPECT_EQ(nullptr, dynamic_cast<GXWaitPromptControl*>(quick->view()));
    ui().advance(0.06);
    EXPECT_EQ(quick->photoBrowserView(), quick->view());
    ui().stack().removeController(quick);
    ui().settle();

    shared.client->answerDelay = 2;
    auto slow = pushAlbum(summer);
    ui().advance(1.6);
    EXPECT_NE(nullptr, dynamic_cast<GXWaitPromptControl*>(slow->view()));
    ui().advance(0.5);
    ASSERT_EQ(slow->photoBrowserView(), slow->view());
    EXPECT_EQ(4, grid(*slow).numberOfItems());

    // A photo deleted on the computer goes once the library says it changed.
    shared.client->answerDelay = 0;
    ASSERT_TRUE(shared.library->removeItem(photos[1]));
    shared.client->changed();
    ui().settle();
    EXPECT_EQ(3, grid(*slow).numberOfItems());
    EXPECT_EQ(3, slow->photoBrowserView()->headerView()->count());
}

// The events list and an album over it share the library's client: each screen's pictures arrive.
TEST_P(KRXDPAPPhotoLibraryTest, AnAlbumOverTheEventsListAndTheListBeneathBothShowTheirPictures) {
    auto events = KRXDPAPPhotoBrowserController::controllerForCollectionTypeDataClient(
        kKRXDataPropertyCollectionTypePhotoEvent, pf::Ref<KRXDataClient>(shared.client));
    ui().pushController(events);
    ui().settle();
    auto album = pushAlbum(summer);
    ui().settle();
    ASSERT_EQ(album->photoBrowserView(), album->view());
    for (int32_t i = 0; i < grid(*album).numberOfItems(); ++i) {
        SCOPED_TRACE(i);
        auto* cell = dynamic_cast<GXAsyncImageControl*>(grid(*album).visibleControlAtIndex(i));
        ASSERT_NE(nullptr, cell);
        EXPECT_TRUE(pictureComes([cell] { return cell->image() != nullptr; }));
    }
    ui().stack().removeController(album);
    ui().settle();
    ASSERT_EQ(events->photoBrowserView(), events->view());
    ASSERT_EQ(2, grid(*events).numberOfItems());
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* cycler = dynamic_cast<GXCyclerControl*>(grid(*events).visibleControlAtIndex(i));
        ASSERT_NE(nullptr, cycler);
        auto* poster = dynamic_cast<GXPosterControl*>(cycler->shownControl());
        ASSERT_NE(nullptr, poster);
        EXPECT_TRUE(pictureComes([poster] { return poster->image() != nullptr; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, KRXDPAPPhotoLibraryTest, testing::Values(720, 1080));
