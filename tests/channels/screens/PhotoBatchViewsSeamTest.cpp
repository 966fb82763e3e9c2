// Channel pages' photo batches with the photo feature's views, installed as the program's start
// installs them.
#include "app/vimmera/PhotoBatchViews.h"
#include "channels/pages/KRXFeedPhotoBatchElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXPhotoBatchViewsInterface.h"
#include "photos/KRXPhotoBatchDescriptionView.h"
#include "photos/KRXPhotoBatchView.h"
#include "photos/KRXPhotoCommentCountBadgeView.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/services/KRXImage.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <gtest/gtest.h>

namespace {

using F = KRXFeedControlFactory;

class PhotoBatchViewsSeam : public FeedMakerTest {
protected:
    void TearDown() override {
        // The installed views sit in a slot that outlives the test, so it is emptied here, which
        // also happens when a failed ASSERT ends the test early.
        KRXPhotoBatchViewsInterface::setShared(nullptr);
        FeedMakerTest::TearDown();
    }
};

}  // namespace

// Follows one batch from page XML through the factory to the finished view, then checks the
// mosaic, the caption and the laid out photos in turn. The casts double as checks of which class
// was built, and the ASSERTs guard the dereferences after them.
TEST_F(PhotoBatchViewsSeam, APagesPhotoBatchIsThePhotoFeaturesBatchViewWithItsCaptionAndBadges) {
    installPhotoBatchViews();
    ASSERT_NE(nullptr, KRXPhotoBatchViewsInterface::shared());
    // No assertion needs a picture to load: the sizes are given by the width and height
    // attributes.
    auto batch = pf::dynamicCast<KRXFeedPhotoBatchElement>(element(
        "<photoBatch id=\"batch\"><title>Trip</title><boldTitle>Ana</boldTitle><items>"
        "<photo id=\"in\"><assets><photoAsset width=\"2048\" height=\"1536\" src=\"http://127.0.0.1:1/l.jpg\"/></assets>"
        "<badges><commentsBadge style=\"unreadComment\"/></badges></photo>"
        "<video id=\"v\"><previewImages><videoPreviewImage width=\"1280\" height=\"720\" src=\"http://127.0.0.1:1/v.jpg\"/>"
        "</previewImages></video></items></photoBatch>"));
    ASSERT_TRUE(batch && batch->items() && batch->items()->size() == 2);

    auto view = pf::dynamicCast<KRXPhotoBatchView>(F::controlForFeedElement(*batch));
    ASSERT_TRUE(view);
    ASSERT_EQ(2u, view->items().size());
    // Compares addresses, so the view must hold the batch's own element. The cast brings both
    // sides to the same base pointer type.
    EXPECT_EQ(view->items()[0].get(), static_cast<pf::Object*>((*batch->items())[0].get()));
    // The items' sizes reach the mosaic: two landscape pictures stack in one block.
    EXPECT_DOUBLE_EQ(1.0, view->calculatedSizeFraction().width);
    ASSERT_EQ(2u, view->photoFramesFraction().size());
    // Frames are fractions of the block. At equal widths, 2048x1536 is 0.75 high and 1280x720 is
    // 0.5625, so sharing one height in proportion gives about 0.571 and 0.429, both below 0.6.
    for (const pf::Rect& frame : view->photoFramesFraction()) {
        EXPECT_DOUBLE_EQ(1.0, frame.size.width);
        EXPECT_LT(frame.size.height, 0.6);
    }

    // The caption: the page's three parts, anchored at its lower left, fading in 0.2 s.
    auto* caption = dynamic_cast<KRXPhotoBatchDescriptionView*>(view->descriptionView());
    ASSERT_TRUE(caption);
    ASSERT_TRUE(caption->title() && caption->boldTitle());
    EXPECT_EQ("Trip", caption->title()->string());
    EXPECT_EQ("Ana", caption->boldTitle()->string());
    // The XML has a title and a bold title only, so the third part stays null.
    EXPECT_FALSE(caption->dimmedTitle());
    EXPECT_EQ(pf::Point(0, 0), caption->anchorPoint());
    auto fade = caption->actions().objectForKey("opacity").objectValueAs<PFBasicAnimation>();
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(0.2, fade->duration());

    // Laid out, the photos are the page's controls: the unread badge of the feature, the play mark.
    view->setFrame({0, 0, 1600, 580});
    // The rectangle equals the frame just set, so the whole view is covered before the layout
    // whose photoViews are read below.
    view->activateBlocksInRect({0, 0, 1600, 580});
    view->layoutSubcontrols();
    ASSERT_EQ(2u, view->photoViews().size());
    auto* photo = dynamic_cast<GXAsyncImageControl*>(view->photoViews()[0].get());
    ASSERT_TRUE(photo);
    auto* badge = dynamic_cast<KRXPhotoCommentCountBadgeView*>(photo->badgeAtPosition(2));
    ASSERT_TRUE(badge);
    EXPECT_EQ(KRXPhotoCommentCountBadgeView::kStyleSingle, badge->style());
    EXPECT_EQ(KRXPhotoCommentCountBadgeView::kCommentStyleUnread, badge->commentStyle());
    auto* video = dynamic_cast<GXAsyncImageControl*>(view->photoViews()[1].get());
    ASSERT_TRUE(video);
    auto* mark = dynamic_cast<GXImageControl*>(video->badgeAtPosition(0));
    ASSERT_TRUE(mark);
    // The mark is recognised by the resource name behind its proxy, so no pixels are compared.
    auto proxy = pf::dynamicCast<KRXResourceImageProxy>(mark->imageProxy().object());
    ASSERT_TRUE(proxy);
    EXPECT_EQ("PlayIndicator", proxy->imageName());
}
