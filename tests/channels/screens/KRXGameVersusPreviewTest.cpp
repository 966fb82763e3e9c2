// The head-to-head banner at 1280 x 720: the pictures touching the centre text with 28 to spare at
// the ends, and the banner staying hidden until each of its three pictures has loaded or failed.

#include "channels/screens/KRXGameVersusPreview.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "tests/channels/screens/PictureProxyDouble.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXTextControl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class KRXGameVersusPreviewTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { ui(); }
    // The banner has no parent here, so layout is run by hand, and the frame and the text are set
    // first because the layout works from both.
    pf::Ref<KRXGameVersusPreview> banner(const std::string& text) {
        auto made = pf::make<KRXGameVersusPreview>();
        made->setFrame({0, 0, 568, 335});
        made->setCenterText(text);
        made->layoutSubcontrols();
        return made;
    }
    int readyPosts(const pf::Ref<KRXGameVersusPreview>& preview) const {
        int count = 0;
        // Senders are matched by address alone and not read, so a post from any other object is
        // simply left out of the count.
        for (const pf::Object* sender : _readySenders) count += sender == preview.get();
        return count;
    }
    void watchReady() {
        // The null object lets posts from every sender through, and readyPosts picks out one
        // banner's afterwards. The block captures the fixture, so the token is kept for TearDown.
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXReadyNotification, nullptr, nullptr,
            [this](pf::Notification* n) { _readySenders.push_back(n->object()); });
    }
    // A case's banner may take the address of the one before it.
    void forgetReadyPosts() { _readySenders.clear(); }
    // The observer is removed before the harness goes, because its block writes into this fixture.
    // A test that did not call watchReady has no token and skips the removal.
    void TearDown() override {
        if (_token) pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        vtest::UIHarnessTest::TearDown();
    }

private:
    std::vector<const pf::Object*> _readySenders;
    pf::Ref<pf::Object> _token;
};

TEST_F(KRXGameVersusPreviewTest, TheTeamPicturesTouchTheCentreTextAndKeep28FromTheEnds) {
    for (const std::string text : {"vs", "Gulls and Hawks, the long way round"}) {
        auto preview = banner(text);
        const pf::Rect centre = preview->centerTextControl()->frame();
        // The centre column is the text's fitting width plus 24, and the sides share the rest
        // evenly. A fitting width of 76 gives c = 100, a column from 234 to 334 and 234 - 28 = 206
        // for each picture: the left one from 28 to 234, the right one from 334 to 540.
        const double c = preview->centerTextControl()->sizeThatFits({568, 335}).width + 24;
        EXPECT_NEAR(centre.size.width, c, 1) << text;
        EXPECT_NEAR(centre.origin.x, (568 - c) / 2, 1) << text << ": centred";
        const double side = (568 - c) / 2 - 28;
        EXPECT_EQ(preview->backgroundImageControl()->frame(), (pf::Rect{0, 0, 568, 335})) << text;
        EXPECT_EQ(preview->leftImageControl()->frame(), (pf::Rect{28, 0, side, 335})) << text;
        // Measured from the column's actual edge and not from c, so the two must touch exactly
        // even where the column is a fraction off.
        EXPECT_EQ(preview->rightImageControl()->frame(), (pf::Rect{centre.maxX(), 0, side, 335})) << text;
        EXPECT_NEAR(preview->rightImageControl()->frame().maxX(), 540, 1) << text << ": 28 from the right end";
        EXPECT_EQ(preview->centerText(), text);
    }
}

TEST_F(KRXGameVersusPreviewTest, TheBannerShowsOnceEachPictureHasLoadedOrFailed) {
    watchReady();
    struct Case {
        const char* name;
        bool leftCached;       // the left picture is in the cache already
        bool rightGiven;       // the page gave a right picture
    } cases[] = {{"all three fail", false, true}, {"left at hand, right not given", true, false}};
    for (const Case& c : cases) {
        forgetReadyPosts();
        auto preview = banner("vs");
        auto background = pf::make<PictureProxyDouble>(std::string("bg-") + c.name);
        // A proxy double made with a picture has it at hand when the banner asks; one made without
        // stays outstanding until its failure is posted.
        auto left = pf::make<PictureProxyDouble>(std::string("left-") + c.name, c.leftCached ? redPicture() : nullptr);
        auto right = pf::make<PictureProxyDouble>(std::string("right-") + c.name);
        preview->backgroundImageControl()->setImageProxy(pf::IRef<GXImageProxy>(background));
        preview->leftImageControl()->setImageProxy(pf::IRef<GXImageProxy>(left));
        // Without a proxy the right control has nothing to wait for and must not hold the banner
        // back.
        if (c.rightGiven) preview->rightImageControl()->setImageProxy(pf::IRef<GXImageProxy>(right));

        preview->getReady();
        ui().runUntilIdle();
        // A cached picture reaches its control at once, yet the control stays hidden with the rest
        // until the banner as a whole is ready.
        EXPECT_EQ(preview->leftImageControl()->image() != nullptr, c.leftCached) << c.name;
        EXPECT_FALSE(preview->isReady()) << c.name << ": the background is outstanding";
        EXPECT_TRUE(preview->centerTextControl()->isHidden()) << c.name;
        EXPECT_TRUE(preview->leftImageControl()->isHidden()) << c.name;
        // A failure counts as an answer just as a picture does. The background is kept for last,
        // so the banner has to stay unready through the side pictures and turn ready on that one
        // post.
        if (!c.leftCached) postPictureUnavailable(left->id());
        if (c.rightGiven) postPictureUnavailable(right->id());
        EXPECT_FALSE(preview->isReady()) << c.name;
        postPictureUnavailable(background->id());
        EXPECT_TRUE(preview->isReady()) << c.name;
        EXPECT_FALSE(preview->centerTextControl()->isHidden()) << c.name;
        EXPECT_FALSE(preview->backgroundImageControl()->isHidden()) << c.name;
        EXPECT_FALSE(preview->rightImageControl()->isHidden()) << c.name;
        EXPECT_EQ(readyPosts(preview), 1) << c.name;
        // Asking again and repeating the last failure after the banner is ready must not post a
        // second ready notification.
        preview->getReady();
        postPictureUnavailable(background->id());
        EXPECT_EQ(readyPosts(preview), 1) << c.name << ": announced once";
        EXPECT_FALSE(preview->acceptsFocus());
    }
}

}  // namespace
