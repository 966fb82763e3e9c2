/*
 * Checks the panel that describes a title over playback: where its parts are drawn, which texts
 * and picture it takes, and when it appears and goes. Tests that need an item on screen fill a
 * scripted one and pass it to overlayFor, which joins it to a new player and overlay; they then
 * show or query the overlay and read back its state. The offer and wait-control tests build their
 * controls directly. Time-outs run by advancing the harness clock, and picture loading is driven
 * by counting proxies, a fake cache and posted notifications.
 */
#include "media/images/GXImageNotifications.h"
#include "media/playback-ui/GXDescriptionOverlayControl.h"
#include "media/playback-ui/GXMediaPlayerWaitControl.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controllers/GXController.h"

#include "tests/media/doubles/FakeImageManager.h"
#include "tests/media/doubles/PickerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

namespace {

class GXDescriptionOverlayControlTest : public vtest::UIHarnessTest {
protected:
    // The result of ui() is dropped: the call is made for its effect, before a test body creates
    // its first control.
    void SetUp() override { ui(); }
    // An overlay on a screen of its own, at its place on a 1280 x 720 screen, for the item.
    pf::Ref<GXDescriptionOverlayControl> overlayFor(pf::Ref<SongItem> item) {
        // Both members are replaced on every call, so afterwards they belong to the latest item; a
        // test that works with several overlays keeps the returned references. The player gets its
        // item before the overlay gets the player, so the overlay never sees a player that is
        // still empty.
        overlay = pf::make<GXDescriptionOverlayControl>();
        overlay->setFrame(GXDescriptionOverlayControl::defaultFrameWithBounds({1280, 720}));
        player = pf::make<TracksPlayer>();
        player->item = pf::IRef<GXMediaAsset>(item);
        overlay->setPlayer(player);
        auto screen = pf::make<GXController>();
        screen->addSubview(overlay);
        ui().pushController(screen);
        ui().settle();
        return overlay;
    }
    // artAspect is width over height for a picture 100 high: 2 gives 200 x 100 and 0.5 gives 50 x
    // 100. Zero leaves the item without any artwork proxy, which is also how tests start when they
    // attach a proxy of their own. No description is set, so a test that needs one must add it.
    static pf::Ref<DescribedItem> described(double artAspect = 2) {
        auto item = pf::make<DescribedItem>();
        item->name = "The Long Way Home";
        item->publisherName = "Lumen Pictures";
        if (artAspect > 0) {
            auto art = pf::make<CountingArtProxy>();
            art->loaded = pictureOfSize(int(100 * artAspect), 100);
            item->art = pf::IRef<GXImageProxy>(art);
        }
        return item;
    }

    // Declared before the player and the overlay and therefore destroyed after them, so the fake
    // cache outlives the fixture's own references to both.
    FakeImageManager images;
    pf::Ref<TracksPlayer> player;
    pf::Ref<GXDescriptionOverlayControl> overlay;
};

}  // namespace

TEST_F(GXDescriptionOverlayControlTest, DefaultFrameTakesItsFractionsInSinglePrecision) {
    // The second row is the first times 1.5, position and size alike: 122 becomes 183 and 290
    // becomes 435. The frame thus scales with the screen and keeps no fixed margin.
    struct Case {
        pf::Size screen;
        pf::Rect frame;
    } cases[] = {
        {{1280, 720}, {122, 370, 1036, 290}},
        {{1920, 1080}, {183, 555, 1554, 435}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GXDescriptionOverlayControl::defaultFrameWithBounds(c.screen), c.frame) << c.screen.width;
}

TEST_F(GXDescriptionOverlayControlTest, PanelArtworkAndTextsStandWhereTheirNumbersPutThem) {
    // Landscape art of 2:1, no description, a publisher, no press-and-hold line.
    auto shown = overlayFor(described(2));
    shown->showOverlayWithLongTimeoutFromTapdeck();
    auto layout = shown->drawingLayout();
    // y grows upwards. The panel is inset 1.5 in the 1036 x 290 frame, so it is 1033 wide with its
    // top at 97.5 + 191 = 288.5. That top stays put in the other layouts too; a taller panel gets
    // a lower origin.
    EXPECT_EQ(layout.panel, pf::Rect(1.5, 97.5, 1033, 191));
    // The width is fixed at 145 and the height follows the aspect: 145 / 2 = 72.5, cut to 72. The
    // top is at 195.5 + 72 = 267.5, which is 21 below the panel's top.
    EXPECT_EQ(layout.artwork, pf::Rect(21, 195.5, 145, 72));
    EXPECT_EQ(layout.title, pf::Rect(187, 245, 807, 24));
    EXPECT_EQ(layout.publisher, pf::Rect(187, 221, 807, 24));
    EXPECT_TRUE(layout.description.isEmpty()) << "no description is drawn, but its room is kept";
    EXPECT_TRUE(layout.pressAndHold.isEmpty());

    struct Case {
        const char* name;
        double aspect;
        pf::Rect artwork;
    } cases[] = {
        // A square picture is drawn as a landscape one.
        {"square", 1, {21, 122.5, 145, 145}},
        // A portrait picture takes the panel's height less the margins.
        {"portrait", 0.5, {21, 118.5, 74, 149}},
        {"none", 0, {}},
    };
    for (const Case& c : cases) {
        auto other = overlayFor(described(c.aspect));
        other->showOverlayWithShortTimeout();
        auto drawn = other->drawingLayout();
        EXPECT_EQ(drawn.panel, pf::Rect(1.5, 97.5, 1033, 191)) << c.name;
        EXPECT_EQ(drawn.artwork, c.artwork) << c.name;
        const double width = c.artwork.size.width;
        // Texts start 21 past the artwork, which itself starts at 21, and end 42 before the right
        // edge. With the square picture that is x = 42 + 145 = 187 and a width of 1036 - 229 =
        // 807; with no picture it is 42 and 952.
        EXPECT_EQ(drawn.title, pf::Rect(42 + width, 245, 1036 - (84 + width), 24)) << c.name;
    }
}

TEST_F(GXDescriptionOverlayControlTest, ADescriptionTallerThanItsRoomIsCutAndWithoutAPublisherTheTextsMoveUp) {
    auto item = described(0);
    item->publisherName.reset();
    std::string text;
    // 80 repeats of 35 characters make 2800, far more than fits in the 150 points kept for the
    // description.
    for (int i = 0; i < 80; ++i) text += "A description that goes on and on. ";
    item->longDescription = text;
    auto shown = overlayFor(item);
    shown->showOverlayWithLongTimeoutFromTapdeck();
    auto layout = shown->drawingLayout();
    // 3F + O + 150 + O, less one line without publisher or rating: 237 of the 287 inside.
    EXPECT_EQ(layout.panel, pf::Rect(1.5, 51.5, 1033, 237));
    EXPECT_EQ(layout.description, pf::Rect(42, 84, 962, 150));
    EXPECT_TRUE(layout.publisher.isEmpty());
}

TEST_F(GXDescriptionOverlayControlTest, ThePressAndHoldLineComesWithPickableTracksExceptFromATouchRemote) {
    auto shown = overlayFor(described(2));
    player->subtitles = {subtitle("English", "en"), subtitle("French", "fr")};
    shown->showOverlayWithLongTimeout();
    EXPECT_TRUE(shown->pressAndHoldLineShown());
    auto layout = shown->drawingLayout();
    // The extra line is 24 high: 191 + 24 = 215. The top remains at 288.5, so the origin drops
    // from 97.5 to 73.5.
    EXPECT_EQ(layout.panel, pf::Rect(1.5, 73.5, 1033, 215)) << "one line more";
    EXPECT_EQ(layout.pressAndHold, pf::Rect(187, 84, 817, 24));
    shown->showOverlayWithShortTimeout();
    EXPECT_TRUE(shown->pressAndHoldLineShown());
    shown->showOverlayWithLongTimeoutFromTapdeck();
    EXPECT_FALSE(shown->pressAndHoldLineShown());

    // One subtitle option is no choice; two speakers are.
    player->subtitles.pop_back();
    shown->showOverlayWithLongTimeout();
    EXPECT_FALSE(shown->pressAndHoldLineShown());
    PickableSpeakers speakers;
    speakers.uids = {"box", "kitchen"};
    // No show call stands between this check and the failed one above, so the available choices
    // are looked up on each query. What the last show call settles is only whether the line is
    // permitted.
    EXPECT_TRUE(shown->pressAndHoldLineShown());
    // A new asset takes the permission back until the next show.
    shown->setAsset(pf::IRef<GXMediaAsset>(described(2)));
    EXPECT_FALSE(shown->pressAndHoldLineShown());
}

TEST_F(GXDescriptionOverlayControlTest, ContentIsADescriptionAPressAndHoldLineOrTheItemsOwnOverlay) {
    auto item = described(2);
    auto shown = overlayFor(item);
    EXPECT_FALSE(shown->hasContent()) << "title, publisher and art alone are not worth the overlay";
    item->summary = "From the summary";
    // The item was changed after the overlay received it, and no show or setPlayer call follows.
    // The query must therefore read the item afresh instead of relying on texts taken earlier.
    EXPECT_TRUE(shown->hasContent());
    EXPECT_EQ(shown->descriptionText(), "From the summary");
    item->longDescription = "The description wins";
    EXPECT_TRUE(shown->hasContent());
    EXPECT_EQ(shown->descriptionText(), "The description wins");

    // A scene names itself and its summary in place of title and publisher.
    item->scene = "Chapter One";
    item->sceneText = "In which it starts";
    // The result is ignored on purpose: this call makes the overlay take in the scene before its
    // texts are compared.
    shown->hasContent();
    EXPECT_EQ(shown->title(), "Chapter One");
    EXPECT_EQ(shown->publisher(), "In which it starts");
    EXPECT_EQ(shown->accessibilityLabel(), "Chapter One, In which it starts, The description wins");

    auto bare = described(0);
    bare->ownOverlay = pf::make<GXControl>();
    auto framed = overlayFor(bare);
    EXPECT_TRUE(framed->hasContent());
    EXPECT_EQ(framed->customOverlay(), bare->ownOverlay.get());
    // The item's own control has to be adopted as a subview, not merely returned, or it would not
    // be drawn with the overlay.
    EXPECT_EQ(bare->ownOverlay->superview(), framed.get());
}

TEST_F(GXDescriptionOverlayControlTest, ArtworkComesFromTheCacheOrWithItsAnnouncementAndLoadsOncePerIdentifier) {
    auto item = described(0);
    auto art = pf::make<CountingArtProxy>("poster");
    art->placeholder = pictureOfSize(10, 10);
    item->art = pf::IRef<GXImageProxy>(art);
    auto shown = overlayFor(item);
    shown->showOverlayWithShortTimeout();
    EXPECT_EQ(art->imageRequests, 1);
    EXPECT_EQ(art->sizesAsked.front(), GXImageSizeMedium);
    EXPECT_EQ(shown->image(), art->placeholder.get()) << "the placeholder stands in while it loads";
    shown->showOverlayWithShortTimeout();
    EXPECT_EQ(art->imageRequests, 1) << "the same identifier is not asked for again";

    auto center = pf::NotificationCenter::defaultCenter();
    // The two pictures are separate objects, so the pointer comparisons below can tell which
    // source was used.
    auto announced = pictureOfSize(30, 20), cached = pictureOfSize(40, 20);
    // The cache is filled before the foreign announcement. The placeholder must survive that one,
    // which shows that an unrelated identifier does not even trigger a look in the cache.
    images.images["poster"] = cached;
    center->postNotificationNameObjectUserInfo(GXImageUpdated, nullptr,
                                               pf::Value::dictionary({{GXImageIDKey, "other"},
                                                                      {GXImageKey, pf::Ref<pf::Object>(announced)}}));
    EXPECT_EQ(shown->image(), art->placeholder.get()) << "another identifier's picture is not ours";
    center->postNotificationNameObjectUserInfo(GXImageUpdated, nullptr,
                                               pf::Value::dictionary({{GXImageIDKey, "poster"},
                                                                      {GXImageKey, pf::Ref<pf::Object>(announced)}}));
    EXPECT_EQ(shown->image(), announced.get()) << "the announced picture, not the cache's";

    // An announcement without its picture falls back to the cache.
    auto second = described(0);
    auto secondArt = pf::make<CountingArtProxy>("still");
    second->art = pf::IRef<GXImageProxy>(secondArt);
    auto other = overlayFor(second);
    // This overlay is never shown; asking for its content is enough to have it follow the picture.
    other->hasContent();
    images.images["still"] = cached;
    center->postNotificationNameObjectUserInfo(GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, "still"}}));
    EXPECT_EQ(other->image(), cached.get());

    // Leaving the screen cancels what still loads.
    auto third = described(0);
    auto pending = pf::make<CountingArtProxy>("pending");
    third->art = pf::IRef<GXImageProxy>(pending);
    auto waiting = overlayFor(third);
    waiting->hasContent();
    waiting->controlWasDeactivated();
    EXPECT_EQ(pending->cancelled, std::vector<GXImageSize>{GXImageSizeMedium});
}

TEST_F(GXDescriptionOverlayControlTest, ItFadesAfterItsTimeOutAndANewShowDuringTheFadeStartsAgain) {
    auto item = described(2);
    item->longDescription = "Something happens";
    auto shown = overlayFor(item);
    EXPECT_TRUE(shown->isHidden()) << "made hidden";
    shown->showOverlayWithShortTimeout();
    EXPECT_FALSE(shown->isHidden());
    ui().advance(4.9);
    EXPECT_FALSE(shown->fading());
    ui().advance(0.1);
    EXPECT_TRUE(shown->fading()) << "the short time-out is 5 s";
    // The new show comes 0.1 s into the fade. It must end the fade, keep the overlay visible and
    // count its own 30 s from here, with nothing left of the earlier 5 s.
    ui().advance(0.1);
    shown->showOverlayWithLongTimeout();
    EXPECT_FALSE(shown->fading());
    EXPECT_FALSE(shown->isHidden());
    ui().advance(29.9);
    EXPECT_FALSE(shown->fading());
    ui().advance(0.1);
    EXPECT_TRUE(shown->fading()) << "the long time-out is 30 s";
    ui().advance(0.5);
    EXPECT_TRUE(shown->isHidden());
    EXPECT_FALSE(shown->fading());

    shown->showOverlayWithLongTimeout();
    shown->hideOverlay();
    EXPECT_TRUE(shown->isHidden()) << "hidden at once";
    // 31 s is past the long time-out, so a timer that had survived hideOverlay would have started
    // a fade by now.
    ui().advance(31);
    EXPECT_FALSE(shown->fading()) << "and its timer went with it";
}

TEST_F(GXDescriptionOverlayControlTest, AnOfferGivesTitleSubtitleDescriptionAndArtwork) {
    auto art = pf::make<CountingArtProxy>("offer-art");
    art->loaded = pictureOfSize(200, 100);
    // The maker is shared by the whole class and the lambda refers to a local variable, so it has
    // to be cleared before this test ends. It is cleared right after setOffer; the picture is
    // still there afterwards because the proxy was obtained during that call.
    GXDescriptionOverlayControl::setOfferImageProxyMaker([&](const pf::Value& offer) {
        return offer["title"] == pf::Value("Night Train") ? pf::IRef<GXImageProxy>(art) : nullptr;
    });
    auto shown = pf::make<GXDescriptionOverlayControl>();
    shown->setOffer(pf::Value::dictionary({{"title", "Night Train"},
                                           {"subtitle", ""},
                                           {"KRXMusicStoreParentRef", pf::Value::dictionary({{"description", "All aboard"}})}}));
    GXDescriptionOverlayControl::setOfferImageProxyMaker(nullptr);
    EXPECT_EQ(shown->title(), "Night Train");
    EXPECT_EQ(shown->publisher(), "") << "an empty subtitle is no publisher";
    EXPECT_EQ(shown->descriptionText(), "All aboard");
    EXPECT_EQ(shown->image(), art->loaded.get());
    EXPECT_TRUE(shown->hasContent());

    auto odd = pf::make<GXDescriptionOverlayControl>();
    // A number as title and a string where a dictionary is expected must both read as absent,
    // without spoiling the valid subtitle between them. A subtitle alone does not count as
    // content.
    odd->setOffer(pf::Value::dictionary({{"title", 12}, {"subtitle", "By Someone"}, {"KRXMusicStoreParentRef", "x"}}));
    EXPECT_EQ(odd->title(), "") << "a value of the wrong kind is none";
    EXPECT_EQ(odd->publisher(), "By Someone");
    EXPECT_FALSE(odd->hasContent());
}

TEST_F(GXDescriptionOverlayControlTest, TheWaitControlDescribesItsTitleAboveTheWaitUnlessItWaitsForAPreview) {
    auto item = described(2);
    item->longDescription = "Something happens";
    auto forAsset = pf::make<GXMediaPlayerWaitControl>(pf::IRef<GXMediaAsset>(item));
    forAsset->setFrame({0, 0, 1280, 720});
    forAsset->layoutSubcontrols();
    GXDescriptionOverlayControl* description = forAsset->descriptionControl();
    ASSERT_TRUE(description);
    EXPECT_EQ(description->frame(), pf::Rect(122, 370, 1036, 290));
    EXPECT_FALSE(description->isHidden()) << "shown from the start, without a time-out";
    EXPECT_EQ(description->title(), "The Long Way Home");
    EXPECT_EQ(description->descriptionText(), "Something happens");
    // Longer than the 30 s time-out, so a description shown through the timed path would be fading
    // or gone.
    ui().advance(31);
    EXPECT_FALSE(description->isHidden());
    forAsset->setBandwidthHintForPreview(false);
    EXPECT_FALSE(description->isHidden()) << "an ordinary title keeps its description";
    forAsset->setBandwidthHintForPreview(true);
    EXPECT_TRUE(description->isHidden()) << "a preview's hint takes its place";

    auto forOffer = pf::make<GXMediaPlayerWaitControl>(pf::Value::dictionary({{"title", "Night Train"}}));
    EXPECT_EQ(forOffer->descriptionControl()->title(), "Night Train");
}
