/*
 * Drives the full-screen photo view with remote keys and touches, then checks the three pictures
 * it holds, the reports its delegate gets and the images it prefetches. Photos feeds the view and
 * records its reports, while LibraryClient takes image requests without ever completing them, so
 * no picture arrives by itself. The helper show() builds all three and puts the view on the
 * screen; it has to run before shown(), controls() or any check on the view, because these read
 * the members it fills. Input goes through the harness, which must be run until idle or settled
 * before the result is read.
 */
#include "photos/KRXPhotoFullScreenView.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/store/QVStoreConfiguration.h"
#include "tests/photos/PhotoViewScreen.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/window/GXScreen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A shared photo library's client: it records the image loads asked of it and never answers.
class LibraryClient final : public KRXDataClient {
public:
    LibraryClient() : KRXDataClient("library", 4) {}
    // The returned item is a bare one that nothing here ever fills, so a load that has been asked
    // for stays open until a test posts the completion notice itself.
    pf::Ref<pf::Object> imageRequestWithAssetImageIDSizeCropContext(const pf::Ref<pf::Object>&, const std::string& imageID,
                                                                    pf::Size, bool, const pf::Ref<pf::Object>&) override {
        requested.push_back(imageID);
        return pf::make<KRXDataItem>(nullptr);
    }
    void cancelImageRequest(const pf::Ref<pf::Object>&) override {}
    std::vector<std::string> requested;
};

// Photos P0 ... P<n-1>; the one at `movie` a video named "Party".
class Photos final : public pf::Object, public KRXPhotoFullScreenViewDataSource, public KRXPhotoFullScreenViewDelegate {
public:
    // A movie index outside 0 to count - 1, such as the -1 that show() passes by default, matches
    // no item, and the whole set is then photos.
    Photos(pf::Ref<KRXDataClient> client, int count, int movie) {
        for (int i = 0; i < count; ++i) {
            auto item = pf::make<KRXDataItem>(client);
            item->setValueWithoutTransactionForProperty("P" + std::to_string(i), kKRXDataPropertyArtworkIdentifier);
            item->setValueWithoutTransactionForProperty(
                pf::Value(pf::Ref<pf::Object>(i == movie ? kKRXDataTypeMovie : kKRXDataTypePhoto)), kKRXDataPropertyMediaType);
            // Only the video gets a name. The photos stay without one, which lets the
            // accessibility test see a label made of the media type alone next to one that joins
            // name and type.
            if (i == movie) item->setValueWithoutTransactionForProperty("Party", kKRXDataPropertyName);
            items.push_back(item);
        }
    }
    int32_t numberOfItemsInFullScreenView(KRXPhotoFullScreenView&) override { return int32_t(items.size()); }
    pf::Ref<KRXDataObject> fullScreenViewObjectAtIndex(KRXPhotoFullScreenView&, int32_t index) override {
        // Null means that the photo cannot be had, either because a test put its index in missing
        // or because the index lies outside the list. numberOfItemsInFullScreenView still counts a
        // missing photo, so the view finds the gap only when it asks for the object.
        if (missing.count(index) || index < 0 || size_t(index) >= items.size()) return nullptr;
        return items[size_t(index)];
    }
    void fullScreenViewDidSelectItemAtIndex(KRXPhotoFullScreenView&, int32_t index) override { selected.push_back(index); }
    void fullScreenViewDidDisplayItemAtIndex(KRXPhotoFullScreenView&, int32_t index) override { displayed.push_back(index); }

    std::vector<pf::Ref<KRXDataItem>> items;
    std::set<int32_t> missing;
    std::vector<int32_t> selected, displayed;
};

class PhotoFullScreenTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // The configuration is static and outlives a test, so it is pointed at the local machine
        // here and set back to an empty URL in TearDown.
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        GXImageManager::_resetSharedManagersForTesting();  // their caches go under this root
    }
    void TearDown() override {
        // The base class tears down first, so the local URL is still set while the harness is
        // being taken apart.
        vtest::UIHarnessTest::TearDown();
        QVStoreConfiguration::setBagURL(pf::URL());
    }
    // Each call replaces client, photos and view, so a test that calls it in a loop must fetch
    // anything it kept from the earlier view again.
    pf::Ref<KRXPhotoFullScreenView> show(int count, int32_t start, int movie = -1, bool prefetch = false) {
        ui();
        client = pf::make<LibraryClient>();
        client->connect();
        photos = pf::make<Photos>(client, count, movie);
        view = KRXPhotoFullScreenView::fullScreenWithStartIndex(start);
        // The view gets only weak references to its data source and delegate. The photos member is
        // what keeps the object alive for as long as the view may call it.
        view->setDataSource(pf::IWeak<KRXPhotoFullScreenViewDataSource>(photos));
        view->setDelegate(pf::IWeak<KRXPhotoFullScreenViewDelegate>(photos));
        // Prefetching is chosen before the push, so the flag is in place when the view first comes
        // on the screen.
        view->setPrefetchImages(prefetch);
        pushPhotoViewScreen(ui(), view);
        return view;
    }
    // The artwork of each picture, previous first.
    std::vector<std::string> shown() const {
        std::vector<std::string> names;
        for (const auto& child : view->subviews()) {
            auto* image = dynamic_cast<GXAsyncImageControl*>(child.get());
            // The path runs from the subview to its image proxy, to the data object behind it and
            // to that object's artwork identifier. A step that fails yields "-" instead of being
            // skipped, so a name's position still tells its slot: 0 previous, 1 current, 2 next.
            auto* proxy = image ? dynamic_cast<GXKRXDataImageProxy*>(image->imageProxy().get()) : nullptr;
            auto* item = proxy ? dynamic_cast<KRXDataObject*>(proxy->object().get()) : nullptr;
            names.push_back(item ? item->valueForProperty(kKRXDataPropertyArtworkIdentifier).stringValue() : "-");
        }
        return names;
    }
    // Gives the controls themselves rather than their artwork, so a test can tell a picture that
    // was carried over from a new one showing the same photo.
    std::vector<GXControl*> controls() const {
        std::vector<GXControl*> list;
        for (const auto& child : view->subviews()) list.push_back(child.get());
        return list;
    }
    // Unlike press(), this lets the test choose the event value: 1 for a plain press, 2 for a
    // repeat of a held key.
    void send(int32_t action, int32_t value) {
        ui().postEvent(GXEvent::eventWithActionValue(action, value));
        ui().runUntilIdle();
    }
    // The position travels in the event's dictionary as an array with one point. Its y is fixed at
    // 300, so a sequence of calls describes a purely horizontal drag.
    void touch(int32_t action, double x) {
        pf::Value points = pf::Value::array({pf::valueWithPoint({x, 300})});
        ui().postEvent(GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
            action, 1, ui().now(), 0, pf::Value::dictionary({{"TouchEvent_PositionArray", points}})));
        ui().runUntilIdle();
    }

    pf::Ref<LibraryClient> client;
    pf::Ref<Photos> photos;
    pf::Ref<KRXPhotoFullScreenView> view;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(PhotoFullScreenTest, MovesWrapAndAOneStepMoveMakesOneNewPicture) {
    struct Move {
        int32_t action;
        int32_t expected;
        Names shown;
    };
    struct Case {
        int count;
        int32_t start;
        Names first;
        std::vector<Move> moves;
    };
    // Each row gives the photo count, the start index, the three pictures expected at first and
    // the moves made one after another. With 3 photos and start 2, a right move goes to (2 + 1) %
    // 3 = 0 and shows P2, P0, P1. With 1 photo each neighbour is P0 itself, so the index stays 0
    // whichever way the move goes.
    const std::vector<Case> cases = {
        {1, 0, {"P0", "P0", "P0"}, {{kGXRemoteRightButton, 0, {"P0", "P0", "P0"}}, {kGXRemoteLeftButton, 0, {"P0", "P0", "P0"}}}},
        {3, 2, {"P1", "P2", "P0"}, {{kGXRemoteRightButton, 0, {"P2", "P0", "P1"}}, {kGXRemoteLeftButton, 2, {"P1", "P2", "P0"}},
                                    {kGXRemoteLeftButton, 1, {"P0", "P1", "P2"}}}},
        {10, 0, {"P9", "P0", "P1"}, {{kGXRemoteLeftButton, 9, {"P8", "P9", "P0"}}, {kGXRemoteRightButton, 0, {"P9", "P0", "P1"}},
                                     {kGXRemoteRightButton, 1, {"P0", "P1", "P2"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " photos");
        show(c.count, c.start);
        EXPECT_EQ(c.first, shown());
        for (const Move& move : c.moves) {
            SCOPED_TRACE(move.action == kGXRemoteRightButton ? "right" : "left");
            const std::vector<GXControl*> before = controls();
            ui().press(move.action);
            ui().settle();
            EXPECT_EQ(move.expected, view->displayedItemIndex());
            EXPECT_EQ(move.shown, shown());
            const std::vector<GXControl*> after = controls();
            // This has to stop the test on failure, since the checks below index all three slots.
            ASSERT_EQ(3u, after.size());
            // Two pictures carried over, one new at the end the move went towards.
            const bool right = move.action == kGXRemoteRightButton;
            // A wrap over a single photo moves by one as well.
            EXPECT_EQ(right ? before[1] : before[0], right ? after[0] : after[1]);
            // A right move turns slots a, b, c into b, c, new, so the old slot 2 is now slot 1. A
            // left move turns them into new, a, b, so the old slot 1 is now slot 2.
            EXPECT_EQ(right ? before[2] : before[1], right ? after[1] : after[2]);
            GXControl* fresh = right ? after[2] : after[0];
            EXPECT_TRUE(fresh != before[0] && fresh != before[1] && fresh != before[2]);
        }
        // Takes this view off the stack, so the next row's show() does not push on top of it.
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(PhotoFullScreenTest, RepeatsAreSwallowedAndSelectionGoesToTheDelegate) {
    show(5, 1);
    send(kGXRemoteRightButton, 2);
    send(kGXRemoteLeftButton, 2);
    EXPECT_EQ(1, view->displayedItemIndex());
    for (int32_t action : {kGXRemoteSelectButton, kGXRemotePlayPauseButton, kGXRemotePlayPauseSelectButton, kGXRemotePlay})
        send(action, 1);
    // Each of the four actions reports the index on display, which is still 1 because the repeats
    // above moved nothing.
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 1}), photos->selected);
    ui().press(kGXRemoteRightButton);
    ui().settle();
    // Swapped out of the screen, it tells the owner which photo was last shown.
    view->removeFromSuperview();
    ui().settle();
    // There is one entry in all: the move from 1 to 2 and the removal together give a single
    // report, with the last index.
    EXPECT_EQ((std::vector<int32_t>{2}), photos->displayed);
}

TEST_F(PhotoFullScreenTest, ADragPullsThePicturesAndItsEndMoves) {
    show(5, 0);
    touch(kGXRemoteTouchStart, 100);
    touch(kGXRemoteTouchMove, 40);
    EXPECT_FLOAT_EQ(-256, view->touchOffset());
    ASSERT_EQ(3u, view->subviews().size());
    // The finger went 60 to the left, which the view scales to an offset of -256. On a screen 1280
    // wide the current picture's centre moves from 640 to 640 - 256 = 384, and the previous
    // picture keeps one full width to its left, at 384 - 1280 = -896.
    EXPECT_DOUBLE_EQ(384, view->subviews()[1]->center().x);
    EXPECT_DOUBLE_EQ(384 - 1280, view->subviews()[0]->center().x);
    // Letting go turns the pull into a one-step move and clears the offset; without the reset the
    // new current picture would stay off centre.
    touch(kGXRemoteTouchEnd, 40);
    EXPECT_EQ(1, view->displayedItemIndex());
    EXPECT_FLOAT_EQ(0, view->touchOffset());
    // A drag to the right goes back; a touch that ends where it began changes nothing.
    touch(kGXRemoteTouchStart, 100);
    touch(kGXRemoteTouchMove, 160);
    touch(kGXRemoteTouchEnd, 160);
    EXPECT_EQ(0, view->displayedItemIndex());
    touch(kGXRemoteTouchStart, 100);
    touch(kGXRemoteTouchEnd, 100);
    EXPECT_EQ(0, view->displayedItemIndex());
    EXPECT_EQ((Names{"P4", "P0", "P1"}), shown());
}

TEST_F(PhotoFullScreenTest, AMovieWearsThePlayBadgeAndIsAnnouncedAsAVideo) {
    // Photo 1 of 3 is the video and the view starts at 0, so the slots hold P2, P0, P1. The badge
    // belongs in slot 2 at first and in slot 1 after the right move.
    show(3, 0, 1);
    EXPECT_EQ("mediaTypePhoto", view->accessibilityLabel());
    EXPECT_TRUE(view->isAccessibilityElement());
    // Takes a slot number, not a photo index. The cast result is used unchecked, so it relies on
    // the view's subviews being image controls.
    auto badgeOf = [&](size_t slot) {
        return dynamic_cast<GXAsyncImageControl*>(view->subviews()[slot].get())->badgeAtPosition(0);
    };
    EXPECT_EQ(nullptr, badgeOf(1));
    EXPECT_NE(nullptr, badgeOf(2));
    ui().press(kGXRemoteRightButton);
    ui().settle();
    EXPECT_EQ(GXAXJoinLabels("Party", "mediaTypeVideo"), view->accessibilityLabel());
    EXPECT_NE(nullptr, badgeOf(1));
}

TEST_F(PhotoFullScreenTest, AMissingItemLeavesTheViewAsItWas) {
    show(5, 0);
    // The view shows P4, P0, P1, so a right move would centre P1, which is there, and need P2 as
    // the new neighbour. That one missing photo is enough to call off the whole move, and neither
    // the index nor the pictures change.
    photos->missing = {2};
    ui().press(kGXRemoteRightButton);
    ui().settle();
    EXPECT_EQ(0, view->displayedItemIndex());
    EXPECT_EQ((Names{"P4", "P0", "P1"}), shown());
}

TEST_F(PhotoFullScreenTest, PrefetchingWalksOnePhotoAtATimeAndKeepsAtMostFiveLoadsOutstanding) {
    ui();
    // P1 and P2 are cached already: the walk passes them on the following turns.
    auto picture = KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(2, 2, std::vector<uint32_t>(4, 0xff808080u).data()), true);
    // The cache key is the artwork identifier followed by "_l", the same form in which the view
    // lists its requested images.
    for (const char* id : {"P1_l", "P2_l"}) GXImageManager::generalPurposeManager()->writeImage(picture, id, false);
    // Lets the cache writes finish before the view starts its walk; otherwise P1 and P2 could
    // still count as not cached.
    ui().runUntilIdle();
    show(10, 0, -1, true);
    auto outstanding = [&] { return Names(view->requestedImages().begin(), view->requestedImages().end()); };
    // From P0 the walk passes the cached P1 and P2, asks for P3 and then waits for that load.
    EXPECT_EQ((Names{"P3_l"}), outstanding());
    // Stands in for the image manager's completion notice, which the silent client never brings
    // about. The view is told only the image ID.
    auto written = [&](const std::string& id) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXImageWriteCompleteNotification, nullptr, pf::Value::dictionary({{GXImageIDKey, id}}));
        ui().runUntilIdle();
    };
    written("unrelated");
    EXPECT_EQ((Names{"P3_l"}), outstanding());
    written("P3_l");
    EXPECT_EQ((Names{"P4_l"}), outstanding());
    // Each return to the screen asks for one more, up to five at once.
    for (int i = 0; i < 6; ++i) {
        // The parent is taken before the removal, because a removed view no longer has one to go
        // back to.
        auto parent = view->parent();
        view->removeFromSuperview();
        parent->addSubview(view);
        ui().runUntilIdle();
    }
    // P4 was outstanding already. The first four returns add P5 to P8, which makes five, and the
    // last two returns add nothing.
    EXPECT_EQ((Names{"P4_l", "P5_l", "P6_l", "P7_l", "P8_l"}), outstanding());
    // The walk ends where the view started.
    for (const char* id : {"P4_l", "P5_l", "P6_l", "P7_l"}) written(id);
    // Four loads are done, yet only P9 joins: the next photo after it would be P0, where the walk
    // began, so the freed places stay empty.
    EXPECT_EQ((Names{"P8_l", "P9_l"}), outstanding());
    written("P8_l");
    written("P9_l");
    EXPECT_TRUE(outstanding().empty());
}
