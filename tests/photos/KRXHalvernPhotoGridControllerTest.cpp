#include "photos/KRXHalvernPhotoGridController.h"

#include "media/model/GXStreamingPhotoAsset.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/KRXPhotoBrowserView.h"
#include "platform/foundation/Notification.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXGridView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class KRXHalvernPhotoGridControllerTest : public vtest::UIHarnessTest {
protected:
    // A stream (whose fresh copy the bare client never delivers) of photos whose identifiers are not in any sorted order, as the service sends them.
    void SetUp() override {
        client = pf::make<KRXDataClient>("cloud photos", 16);
        stream = pf::make<KRXDataCollection>(client);
        stream->setValueWithoutTransactionForProperty(pf::Value("Friends"), kKRXDataPropertyName);
        stream->setValueWithoutTransactionForProperty(pf::Value(int64_t(3)), kKRXDataPropertyCollectionCount);
        for (const char* id : {"c", "a", "b"}) {
            auto photo = pf::make<KRXDataItem>(client);
            photo->setValueWithoutTransactionForProperty(pf::Value(id), kKRXDataPropertyID);
            photo->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto)),
                                                         kKRXDataPropertyMediaType);
            photos.push_back(photo);
        }
        pf::Value::Array items;
        for (const auto& photo : photos) items.emplace_back(pf::Ref<pf::Object>(photo));
        stream->setValueWithoutTransactionForProperty(pf::Value(items), kKRXDataPropertyCollectionMediaItems);
    }
    // Pushes the screen and waits for its grid: the screen's query goes through the client's
    // work queue, a worker of the process's pool, whose answer may come after the main loop has
    // run dry (the pool's workers may still be busy with earlier tests' work).
    pf::Ref<KRXHalvernPhotoGridController> push() {
        ui();
        grid = KRXHalvernPhotoGridController::controllerForCollectionDataClient(stream, client);
        ui().pushController(grid);
        EXPECT_TRUE(vtest::runHarnessUntil(ui(), [&] { return grid->view() && grid->view() == grid->browserView(); }));
        ui().settle();
        return grid;
    }
    GXGridView& gridView() { return *grid->browserView()->gridView(); }
    pf::Ref<KRXDataItem> itemShownAt(int32_t index) {
        GXControl* cell = gridView().visibleControlAtIndex(index);
        if (!cell) return nullptr;
        auto photo = cell->object().objectValueAs<GXStreamingPhotoAsset>();
        return photo ? photo->mediaItem() : nullptr;
    }

    pf::Ref<KRXDataClient> client;
    pf::Ref<KRXDataCollection> stream;
    std::vector<pf::Ref<KRXDataItem>> photos;
    pf::Ref<KRXHalvernPhotoGridController> grid;
};

}  // namespace

TEST_F(KRXHalvernPhotoGridControllerTest, ShowsTheStreamInItsOwnOrderUnderItsHeader) {
    push();
    ASSERT_EQ(grid->browserView(), grid->view());
    const GXPhotoBrowserHeaderControl& header = *grid->browserView()->headerView();
    EXPECT_EQ("Friends", header.title());
    EXPECT_EQ(3, header.count());
    // The line under the title: a collection of no known kind without a latest photo says it has none.
    EXPECT_EQ("NoPhotosInAlbumMessage", header.subtitle());
    EXPECT_EQ(7, gridView().numberOfColumns());
    // 146 design lines of 720.
    EXPECT_NEAR(146.0, gridView().controlFrameAtIndex(0).size.height, 0.5);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(photos[size_t(i)], itemShownAt(i));
    }
    EXPECT_EQ(nullptr, gridView().visibleControlAtIndex(3));

    // Notices of changed data alone never ask this screen for a refresh.
    auto notice = pf::Notification::notificationWithNameObjectUserInfo(
        kKRXDataClientDataUpdateNotification, client, pf::Value::dictionary({{kKRXDataClientDataUpdateClientType, 16}}));
    grid->noteDataUpdate(notice.get());
    EXPECT_FALSE(grid->dataRequiresUpdate());
}

TEST_F(KRXHalvernPhotoGridControllerTest, SelectHandsThePhotoToTheBlockAndOpensNothing) {
    push();
    // Without a block Select does nothing at all.
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_EQ(grid->browserView(), grid->view());
    EXPECT_EQ(grid.get(), ui().stack().controllers().back().get());

    std::vector<pf::Ref<KRXDataItem>> chosen;
    grid->setSelectionBlock([&](const pf::Ref<KRXDataItem>& item) { chosen.push_back(item); });
    ui().press(kGXRemoteRightButton);
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_EQ((std::vector<pf::Ref<KRXDataItem>>{photos[1]}), chosen);
    EXPECT_EQ(grid->browserView(), grid->view());
    EXPECT_EQ(grid.get(), ui().stack().controllers().back().get());
}
