/*
 * Tests the full-screen photo browser in a UI harness whose clock the tests move by hand. The main
 * fixture builds a browser over seven photos and sets its blocks before the photos, so that
 * details can be given as soon as they are asked for; several blocks log their calls. Tests press
 * keys or set the index, advance the clock and then read the carousel type, transition state,
 * sounds and log. Two derived fixtures put a fake or a real player behind the media manager for
 * the video at index 3. A separate gallery fixture takes screenshots with the shipped texts at two
 * screen sizes.
 */
#include "photos/KRXFullScreenPhotoBrowserController.h"
#include "photos/KRXPhotoCarouselItems.h"
#include "photos/KRXPhotoCommentCountBadgeView.h"
#include "photos/KRXPhotoDetailView.h"
#include "photos/KRXPhotoMetadataCommentView.h"
#include "photos/KRXPhotoMetadataHeaderView.h"
#include "photos/KRXPhotoMetadataViewConfigurator.h"
#include "photos/KRXPhotoPlayerSwapViewController.h"
#include "photos/KRXPhotoSwapView.h"
#include "photos/KRXScrollingCommentsView.h"
#include "photos/KRXSingleCommentView.h"

#include "media/images/GXURLImageProxy.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/foundation/FileSystem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "tests/support/JumpingClock.h"
#include "tests/photos/ClipPlayers.h"
#include "tests/photos/PlaceholderPictures.h"
#include "tests/photos/ShippedStrings.h"
#include "tests/support/TestImages.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/ui/GallerySheet.h"
#include "platform/foundation/Clock.h"
#include "tests/photos/ServedPhotos.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Browser = KRXFullScreenPhotoBrowserController;

// The monotonic clock, on which the time stamp of the browser's selection memento is read. The
// wall date would not do, since a test may make it jump.
double uptimeNow() { return pf::Clock::currentUptime(); }

// Names a proxy by its kind: a resource image gives its own name, a URL image gives "url", and
// anything else, a null proxy included, gives "?".
std::string imageName(const pf::IRef<GXImageProxy>& proxy) {
    auto* resource = dynamic_cast<KRXResourceImageProxy*>(proxy.get());
    return resource ? resource->imageName() : std::string(dynamic_cast<GXURLImageProxy*>(proxy.get()) ? "url" : "?");
}

}  // namespace

// A browser over seven photos ("p0" to "p6"; "v3" is a video) whose blocks are recorded.
class KRXFullScreenPhotoBrowserTest : public vtest::UIHarnessTest {
protected:
    // Pushes the browser, lets it settle and then clears the call log and the harness's records,
    // so a test sees just what its own actions cause. With metadata set to false the metadata
    // block is left unset.
    void open(int32_t type, int32_t initial = 0, bool metadata = true) {
        ui();
        browser = Browser::initWithType(type);
        browser->setShouldDisplayFullScreenCommentsBadge(true);
        browser->setPhotoDetails([this](const pf::Value& photo) {
            Browser::PhotoDetails details;
            // The first letter of the name decides: "v3" is a video, "p0" is not. A name must
            // therefore not be empty.
            details.isVideo = photo.stringValue()[0] == 'v';
            details.commentStatus = commentCount > 0 ? 2 : 0;
            details.captionText = "caption of " + photo.stringValue();
            return details;
        });
        browser->setPhotoAssetDetails([](const pf::Value& photo) {
            Browser::PhotoAssetDetails details;
            details.pixelWidth = 3000;
            details.pixelHeight = 2000;
            details.imageProxy = pf::IRef<GXImageProxy>(pf::make<OneImageProxy>(photo.stringValue()));
            return details;
        });
        if (metadata)
            browser->setPhotoMetadataDetails([this](const pf::Value& photo, int32_t* index) {
                // A call that passes an index pointer is logged with " asked", so a test can tell
                // it from a call that wants the details alone.
                calls.push_back("metadata " + photo.stringValue() + (index ? " asked" : ""));
                Browser::PhotoMetadataDetails details;
                details.contributorLine = "Ann";
                details.liked = false;
                details.likeStatus = "Like";
                details.totalCommentCount = commentCount;
                for (uint32_t i = 0; i < commentCount; ++i) {
                    auto comment = pf::make<KRXSingleCommentView>();
                    comment->setTextString("comment");
                    details.commentViews.push_back(comment);
                }
                // The pointer may be null, so the index is written just for a caller that asked
                // for it.
                if (index) *index = 0;
                return details;
            });
        browser->setOnPhotoSelection([this](Browser& b) { calls.push_back("select " + std::to_string(b.selectedIndex())); });
        // The browser only announces that its metadata is due; the owner has to answer with a
        // reload, as this block does. Without that answer the header and comments would not be
        // filled.
        browser->setOnMetadataRequiresUpdate([this](Browser& b) {
            calls.push_back("update");
            b.reloadPhotoMetadata();
        });
        browser->setOnMarkCommentsAsViewed([this](Browser&, int32_t index) { calls.push_back("viewed " + std::to_string(index)); });
        ui().pushController(browser);
        browser->setPhotosInitialIndex({pf::Value("p0"), pf::Value("p1"), pf::Value("p2"), pf::Value("v3"),
                                        pf::Value("p4"), pf::Value("p5"), pf::Value("p6")},
                                       initial);
        ui().settle();
        calls.clear();
        ui().clearRecords();
    }
    void press(int32_t action) { ui().press(action); }
    // Comments-only browsing, moved on to photo 1: the dwell clock starts there.
    void openCommentsOnPhotoOne() {
        open(KRXFullScreenPhotoBrowserTypeCommentsOnly);
        press(kGXRemoteRightButton);
        ui().settle();
        // A failed ASSERT leaves just this helper, which is why its callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(1, browser->selectedIndex());
        calls.clear();
    }
    // Gives the event straight to the browser and returns whether the browser itself consumed it;
    // press() goes through the harness and returns nothing.
    bool send(int32_t action) { return browser->gxEventAction(*GXEvent::eventWithActionValue(action, kGXEventValueButtonDown)); }
    KRXPhotoDetailView& detail() { return *browser->photoDetailView(); }
    bool metadataShown() { return !browser->photoMetadataView()->displayDisabled(); }

    pf::Ref<Browser> browser;
    std::vector<std::string> calls;
    // The blocks read this when they are called, so a test that wants another count sets it before
    // open().
    uint32_t commentCount = 3;
};

TEST_F(KRXFullScreenPhotoBrowserTest, StartsWithItsDefaultsAndTakesOnlyWebLikeImages) {
    auto fresh = Browser::initWithType(KRXFullScreenPhotoBrowserTypeSwitchable);
    EXPECT_EQ(0, fresh->photoSelectionMemento().timeStamp);
    // The largest int32_t is no index of a real photo list, so a fresh memento matches no photo.
    EXPECT_EQ(2147483647, fresh->photoSelectionMemento().index);
    EXPECT_EQ("smile-on", imageName(fresh->likeImageProxies().at("liked")));
    EXPECT_EQ("smile-off", imageName(fresh->likeImageProxies().at("default")));
    EXPECT_EQ(0, fresh->likeGap());
    EXPECT_EQ(KRXPhotoCarouselTypeFullScreen, fresh->photoDetailView()->carouselType());
    EXPECT_EQ(KRXPhotoCarouselTypeComments, Browser::initWithType(2)->photoDetailView()->carouselType());
    EXPECT_TRUE(fresh->selectedPhoto().isNull());

    // Two addresses and the expected "liked" image. An http or https address gives "url"; a file
    // or script address, a missing one and one without a scheme keep the built-in "smile-on", even
    // when the second address is a web address.
    struct Case { std::optional<std::string> liked, plain; const char* expected; };
    const Case cases[] = {{"https://a.example/on.png", "http://a.example/off.png", "url"},
                          {"file:///etc/passwd", "https://a.example/off.png", "smile-on"},
                          {"javascript:alert(1)", "javascript:alert(2)", "smile-on"},
                          {std::nullopt, "https://a.example/off.png", "smile-on"},
                          {"no scheme", "https://a.example/off.png", "smile-on"}};
    for (const Case& c : cases) {
        // Set back to 0 in each pass, so the 8 found afterwards comes from this very call, also
        // when the addresses are refused.
        fresh->setLikeGap(0);
        fresh->setLikeImageUrlDefaultURL(c.liked, c.plain);
        EXPECT_EQ(c.expected, imageName(fresh->likeImageProxies().at("liked"))) << c.liked.value_or("none");
        EXPECT_EQ(8.0f, fresh->likeGap());
    }
}

TEST_F(KRXFullScreenPhotoBrowserTest, SelectOnAPhotoEntersCommentsModeThroughTheTransition) {
    open(KRXFullScreenPhotoBrowserTypeSwitchable);
    ASSERT_EQ("ReadyToBegin", detail().transitionState());
    EXPECT_NE(std::string::npos, browser->accessibilityLabel().find("caption of p0"));
    EXPECT_EQ("FotorillFullScreenPhotoHint", browser->accessibilityHint());
    // The later advances are reckoned from this moment, so time used by the calls in between does
    // not add up. The test advances and does not settle, since settling would run the change to
    // its end.
    const double start = ui().now();
    press(kGXRemotePlayPauseSelectButton);
    EXPECT_EQ("ReloadingBeforeAnimation", detail().transitionState());
    EXPECT_EQ(KRXPhotoCarouselTypeComments, detail().carouselType());
    EXPECT_EQ(std::vector<int32_t>{1}, ui().soundsPlayed());
    EXPECT_EQ(KRXPhotoCarouselTypeFullScreen, browser->transitioningInfo().fromType.value_or(0));

    // A reload mid-change hands back the same controls.
    KRXCarouselView* carousel = detail().carousel();
    GXControl* centre = carousel->selectedItem();
    ASSERT_NE(nullptr, centre);
    // The controls of a running change are kept under the photo and its index: "p0|0" is p0 at
    // index 0.
    EXPECT_EQ(1u, browser->transitioningInfo().controls.count("p0|0"));
    EXPECT_EQ(centre, browser->carouselViewItemAtIndex(*carousel, 0).get());
    EXPECT_EQ((pf::Rect{0, 0, 1080, 821}), KRXPhotoCarouselItems::photoBounds(*centre));  // full size while leaving
    // The screen reader's label makes an item of its own, outside the change's controls.
    const size_t controls = browser->transitioningInfo().controls.size();
    (void)browser->accessibilityLabel();
    EXPECT_EQ(controls, browser->transitioningInfo().controls.size());

    // Sideways presses move nothing while the photos move.
    ui().advance(start + 0.3 - ui().now());
    EXPECT_EQ("Animating", detail().transitionState());
    press(kGXRemoteRightButton);
    EXPECT_EQ(0, browser->selectedIndex());
    // At 0.3 s the photos were moving. At 0.95 s they have stopped but the reload after the
    // animation is still running, and by 1.15 s the change is over and its map of controls is
    // empty.
    ui().advance(start + 0.95 - ui().now());
    EXPECT_EQ("ReloadingAfterEnd", detail().transitionState());
    ui().advance(start + 1.15 - ui().now());
    EXPECT_EQ("ReadyToBegin", detail().transitionState());
    EXPECT_TRUE(browser->transitioningInfo().controls.empty());

    // Comments mode: the header and comments of the selected photo.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "metadata p0 asked"), calls.end());
    auto* header = browser->photoMetadataView()->headerPart();
    ASSERT_NE(nullptr, header->actionsView());
    ASSERT_EQ(1u, header->photoBadgeViews().size());
    auto* badge = dynamic_cast<KRXPhotoCommentCountBadgeView*>(header->photoBadgeViews()[0].get());
    ASSERT_NE(nullptr, badge);
    // Comments mode shows the count in a bubble; the badge over a full-screen photo has the
    // slideshow style.
    EXPECT_EQ(KRXPhotoCommentCountBadgeView::kStyleCountBubble, badge->style());
    EXPECT_EQ(3, badge->commentCount());
    EXPECT_TRUE(header->shouldDisplayContributorLine());
    auto* comments = dynamic_cast<KRXScrollingCommentsView*>(browser->photoMetadataView()->commentsPart()->commentsView());
    ASSERT_NE(nullptr, comments);
    EXPECT_EQ(3u, comments->commentViews().size());
    // The fixture's metadata sets no caption view, so the comments view must not be told that a
    // caption is among its comments.
    EXPECT_FALSE(comments->valueForKey(Browser::kCaptionIsShowingInCommentsKey).boolValue());

    // The like button: the picture of a photo not liked, the status's label, the owner told.
    GXControl* actions = header->actionsView();
    ASSERT_EQ(2u, actions->subviews().size());
    auto* likeImage = dynamic_cast<GXImageControl*>(actions->subviews()[0].get());
    ASSERT_NE(nullptr, likeImage);
    // The fixture answers that the photo is not liked, hence the image stored under "default" and
    // not the one under "liked".
    EXPECT_EQ("smile-off", imageName(likeImage->imageProxy()));
    EXPECT_EQ("DontLikePhoto", actions->subviews()[1]->accessibilityLabel());
    int likes = 0;
    // Set after the button has been built, so the button has to find the owner's block when it is
    // pressed and not when it is made.
    browser->setOnLikeSelection([&](Browser&) { ++likes; });
    ASSERT_TRUE(actions->selectionHandler());
    EXPECT_TRUE(actions->selectionHandler()->handleSelectionForControl(*actions));
    EXPECT_EQ(1, likes);

    // Menu goes back to full screen with the back sound, and is consumed.
    ui().clearRecords();
    EXPECT_TRUE(send(kGXRemoteMenuButton));
    EXPECT_EQ(KRXPhotoCarouselTypeFullScreen, detail().carouselType());
    EXPECT_EQ(std::vector<int32_t>{2}, ui().soundsPlayed());
}

// A step of the wall date (the box setting its clock) is no dwell, and does not undo one.
TEST_F(KRXFullScreenPhotoBrowserTest, ADwellIsCountedOnTheMonotonicClock) {
    ASSERT_NO_FATAL_FAILURE(openCommentsOnPhotoOne());
    {
        // The harness's own clock comes back however the test ends.
        struct HarnessClockBack {
            std::shared_ptr<pf::Clock> clock = pf::Clock::current();
            ~HarnessClockBack() { pf::Clock::setCurrent(clock); }
        } back;
        // Takes over from the current clock's reading; otherwise the time stamp left by the helper
        // would belong to another time line.
        std::shared_ptr<JumpingClock> clock = JumpingClock::continuingCurrent();
        // One hour on the wall date and no uptime: a dwell measured by date would be 3600 s, while
        // by uptime the press below is still a glance.
        clock->jumpWallDate(3600);
        press(kGXRemoteRightButton);
        EXPECT_EQ(2, browser->selectedIndex());
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "viewed 1"), calls.end()) << "a glance, whatever the date says";
        // Two hours back and then one second of uptime: by date the dwell would be -7199 s, by
        // uptime it is 1 s, which is long enough to count.
        clock->jumpWallDate(-7200);
        clock->advance(1);
        press(kGXRemoteRightButton);
        EXPECT_EQ(3, browser->selectedIndex());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "viewed 2"), calls.end()) << testing::PrintToString(calls);
    }
    // Left until the harness's own clock is back in place, since settling works with that clock.
    ui().settle();
}

TEST_F(KRXFullScreenPhotoBrowserTest, CommentsCountAsViewedAfterADwell) {
    ASSERT_NO_FATAL_FAILURE(openCommentsOnPhotoOne());
    // Settling has already used some time, so what has passed since the memento's stamp is
    // subtracted and the press falls at 0.5 s of dwell, which is too short. The second press is
    // placed at 0.9 s in the same way and counts, so the limit lies between the two.
    ui().advance(0.5 - (uptimeNow() - browser->photoSelectionMemento().timeStamp));
    press(kGXRemoteRightButton);
    ui().settle();
    EXPECT_EQ(2, browser->selectedIndex());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "viewed 1"), calls.end());
    ui().advance(0.9 - (uptimeNow() - browser->photoSelectionMemento().timeStamp));
    press(kGXRemoteRightButton);
    ui().settle();
    EXPECT_EQ(3, browser->selectedIndex());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "viewed 2"), calls.end()) << testing::PrintToString(calls);
    // Menu after a dwell marks too, and in comments-only browsing is left to the screen stack.
    ui().advance(1);
    calls.clear();
    EXPECT_FALSE(send(kGXRemoteMenuButton));
    EXPECT_EQ(std::vector<std::string>{"viewed 3"}, calls);
    // Play on a photo does nothing here.
    browser->setSelectedIndex(4);
    // Leaving photo 3 may log calls of its own, so the log is emptied before the key is sent.
    calls.clear();
    EXPECT_FALSE(send(kGXRemotePlay));
    EXPECT_TRUE(calls.empty());
}

TEST_F(KRXFullScreenPhotoBrowserTest, MovingQuicklyKeepsTheMetadataHidden) {
    open(KRXFullScreenPhotoBrowserTypeCommentsOnly);
    ASSERT_TRUE(metadataShown());
    const double start = ui().now();
    // The moves fall at 0, 0.1 and 0.2 s and the loop ends at 0.3 s. Each move has to hide the
    // metadata and start the wait again.
    for (int move = 0; move < 3; ++move) {
        browser->setSelectedIndex(move + 1);
        EXPECT_FALSE(metadataShown());
        ui().advance(0.1);
    }
    // Last move at 0.2 s: shown again at 0.6 s.
    ui().advance(start + 0.59 - ui().now());
    EXPECT_FALSE(metadataShown());
    // Goes from 0.59 s to 0.61 s, on either side of the redisplay at 0.6 s. That is 0.4 s after
    // the last quick move, against 0.25 s for the lone move further down.
    ui().advance(0.02);
    EXPECT_TRUE(metadataShown());
    // A move 0.1 s after that redisplay waits out the rest of 0.2 s, then 0.2 s.
    ui().advance(0.1 - 0.01);
    // The redisplay came at 0.6 s and the clock now stands at 0.61 + 0.09 = 0.7 s. So 0.1 s of the
    // first 0.2 s is left and another 0.2 s follows: the metadata returns 0.3 s after this move,
    // which the checks at 0.29 s and 0.31 s enclose.
    browser->setSelectedIndex(5);
    const double moved = ui().now();
    ui().advance(moved + 0.29 - ui().now());
    EXPECT_FALSE(metadataShown());
    ui().advance(0.02);
    EXPECT_TRUE(metadataShown());
    // A lone move much later: 0.25 s.
    ui().advance(2);
    browser->setSelectedIndex(4);
    ui().advance(0.24);
    EXPECT_FALSE(metadataShown());
    ui().advance(0.02);
    EXPECT_TRUE(metadataShown());
}

TEST_F(KRXFullScreenPhotoBrowserTest, VideosAndTypesDecideWhatSelectAndPlayDo) {
    open(KRXFullScreenPhotoBrowserTypeSwitchable, 3);
    EXPECT_TRUE(send(kGXRemotePlayPauseSelectButton));  // a video: played, not switched
    EXPECT_EQ(std::vector<std::string>{"select 3"}, calls);
    EXPECT_EQ(std::vector<int32_t>{1}, ui().soundsPlayed());
    EXPECT_EQ(KRXPhotoCarouselTypeFullScreen, detail().carouselType());
    // A video's cell is a swap view before anything plays, so a player's picture can later take
    // its place in the same cell.
    EXPECT_TRUE(dynamic_cast<KRXPhotoSwapView*>(detail().carousel()->selectedItem()));

    browser->setOnPhotoSelection(nullptr);
    ui().clearRecords();
    EXPECT_TRUE(send(kGXRemotePlay));  // no block: consumed without a sound
    EXPECT_TRUE(ui().soundsPlayed().empty());

    // This browser is never pushed. It gets its photos and events directly, so its answers depend
    // on its type and not on the stack.
    auto only = Browser::initWithType(KRXFullScreenPhotoBrowserTypeFullScreenOnly);
    int selected = 0;
    only->setOnPhotoSelection([&](Browser&) { ++selected; });
    only->setPhotosInitialIndex({pf::Value("p0")}, 0);
    EXPECT_TRUE(only->gxEventAction(*GXEvent::eventWithActionValue(kGXRemotePlayPauseSelectButton, 1)));
    // Down is not consumed in this type, whereas in the switchable type it opens comments mode.
    EXPECT_TRUE(only->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteDownButton, 1)) == false);
    EXPECT_EQ(1, selected);
    EXPECT_EQ(KRXPhotoCarouselTypeFullScreen, only->photoDetailView()->carouselType());
}

TEST_F(KRXFullScreenPhotoBrowserTest, BadgesFollowTheCommentCount) {
    commentCount = 0;
    open(KRXFullScreenPhotoBrowserTypeSwitchable);
    // The full-screen badge exists even for a photo without comments; in comments mode the header
    // has no badge at all for such a photo, as the last checks show.
    auto* fullScreenBadge = dynamic_cast<KRXPhotoCommentCountBadgeView*>(detail().commentsBadge());
    ASSERT_NE(nullptr, fullScreenBadge);
    EXPECT_EQ(KRXPhotoCommentCountBadgeView::kStyleSlideshow, fullScreenBadge->style());
    EXPECT_EQ(0, fullScreenBadge->commentStyle());
    EXPECT_EQ(&detail(), fullScreenBadge->superview());
    send(kGXRemoteDownButton);
    ui().settle();
    ASSERT_EQ(KRXPhotoCarouselTypeComments, detail().carouselType());
    EXPECT_TRUE(browser->photoMetadataView()->headerPart()->photoBadgeViews().empty());
    EXPECT_EQ(nullptr, browser->photoMetadataView()->commentsPart()->commentsView());
}

TEST_F(KRXFullScreenPhotoBrowserTest, WithoutMetadataTheHeaderAndCommentsStayEmpty) {
    open(KRXFullScreenPhotoBrowserTypeCommentsOnly, 2, false);
    // A reload without a metadata block has to leave the parts below null and must not call the
    // unset block.
    browser->reloadPhotoMetadata();
    EXPECT_EQ(nullptr, browser->photoMetadataView()->commentsPart()->commentsView());
    EXPECT_EQ(nullptr, browser->photoMetadataView()->headerPart()->actionsView());
    EXPECT_EQ(nullptr, browser->photoMetadataView()->headerPart()->contributorLineView());
    EXPECT_TRUE(browser->photoMetadataView()->headerPart()->photoBadgeViews().empty());
    EXPECT_TRUE(browser->providersForContextMenu().empty());
    // The position phrase, with the shipped screen-reader texts.
    const std::string bundle = root().path() + "/Applications/Vimmera.app";
    // Copied in for this one check and removed again below. The string manager is shared beyond
    // this test, so it is told of the bundle after both changes; otherwise it could go on using
    // these texts.
    std::filesystem::copy_file(VIMMERA_SOURCE_RESOURCES "/strings/en.lproj/GXAccessibility.strings",
                               bundle + "/GXAccessibility.strings", std::filesystem::copy_options::overwrite_existing);
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    // The phrase counts from 1, so index 2 of seven photos reads "3 of 7".
    EXPECT_EQ("3 of 7", browser->accessibilityRangeString().value_or(""));
    std::filesystem::remove(bundle + "/GXAccessibility.strings");
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    browser->updatePhotoAtIndexUpdatedPhoto(9, pf::Value("x"));  // outside: ignored
    browser->updatePhotoAtIndexUpdatedPhoto(2, pf::Value("p2b"));
    EXPECT_EQ(pf::Value("p2b"), browser->selectedPhoto());
}

namespace {

// The browser over photo files of three shapes, with comments and likes, in the shipped
// texts, for a person to look at.
class KRXFullScreenPhotoBrowserGallery : public ShippedStringsTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The width follows from the height at 16:9: 720 gives 1280 and 1080 gives 1920.
        // Multiplying before dividing keeps the integer arithmetic exact.
        useSize(GetParam() * 16 / 9, GetParam());
        copyPlaceholderPictures(root(), {"CountBubble", "SlideshowSingle", "SlideshowSingleEmpty", "SlideshowSingleStrokeEmpty",
                                         "smile-on", "smile-off", "PlayIndicator"});
    }
    // Writes a JPEG of the given size and makes an asset whose thumbnail, cover and full picture
    // are that one file. The size is appended to sizes in the order of the calls, so photos have
    // to be made from index 0 upwards for sizes[i] to belong to photo i.
    pf::Ref<GXPhotoMediaAsset> photoFile(int i, int w, int h) {
        const std::string path = root().path() + "/photo" + std::to_string(i) + ".jpg";
        EXPECT_TRUE(pf::writeFileAtomically(path, vtest::markedJPEG(w, h)));
        auto asset = pf::make<GXPhotoMediaAsset>();
        asset->setArtID("photo" + std::to_string(i));
        asset->setThumbURL(path);
        asset->setCoverArtURL(path);
        asset->setFullURL(path);
        sizes.push_back({double(w), double(h)});
        return asset;
    }
    std::vector<pf::Ref<GXPhotoMediaAsset>> assets;
    std::vector<pf::Size> sizes;
};

}  // namespace

TEST_P(KRXFullScreenPhotoBrowserGallery, FullScreenCommentsAndTheChangeBetween) {
    loadShippedStrings();
    const int shapes[][2] = {{600, 400}, {640, 360}, {360, 640}, {600, 400}, {640, 360}};
    std::vector<pf::Value> photos;
    for (int i = 0; i < 5; ++i) {
        assets.push_back(photoFile(i, shapes[i][0], shapes[i][1]));
        // A photo is nothing but its index here; the asset block below reads it back to find the
        // size and the asset.
        photos.emplace_back(int64_t(i));
    }
    auto browser = Browser::initWithType(KRXFullScreenPhotoBrowserTypeSwitchable);
    browser->setShouldDisplayFullScreenCommentsBadge(true);
    browser->setPhotoDetails([](const pf::Value&) {
        Browser::PhotoDetails details;
        details.commentStatus = 2;
        return details;
    });
    browser->setPhotoAssetDetails([this](const pf::Value& photo) {
        const size_t i = size_t(photo.intValue());
        return Browser::PhotoAssetDetails{float(sizes[i].width), float(sizes[i].height), assets[i]->imageProxy()};
    });
    browser->setPhotoMetadataDetails([](const pf::Value&, int32_t* index) {
        Browser::PhotoMetadataDetails details;
        details.contributorLine = "Shared by Ann Example";
        details.liked = true;
        details.likeStatus = "You and 2 others like this";
        details.totalCommentCount = 2;
        auto caption = pf::make<KRXSingleCommentView>();
        caption->setTextString("A walk by the lake");
        details.captionView = caption;
        for (const char* text : {"Lovely light!", "Where is this?"}) {
            auto comment = pf::make<KRXSingleCommentView>();
            comment->setTextString(text);
            comment->setFooterString("Bo, yesterday");
            comment->setShowsDivider(true);
            details.commentViews.push_back(comment);
        }
        if (index) *index = 0;
        return details;
    });
    browser->setOnMetadataRequiresUpdate([](Browser& b) { b.reloadPhotoMetadata(); });
    // With no addresses given, the built-in like pictures stay in use; SetUp has copied files for
    // both of them.
    browser->setLikeImageUrlDefaultURL(std::nullopt, std::nullopt);
    ui().pushController(browser);
    // Starts at index 1, a 640 by 360 photo. The later step to the right reaches index 2, which is
    // 360 by 640.
    browser->setPhotosInitialIndex(photos, 1);
    ui().settle();
    std::vector<pf::Ref<pf::Image>> shots;
    shots.push_back(ui().screenshot());  // full screen, 16:9, with its badge
    ui().press(kGXRemoteDownButton);
    // Half a second falls inside the change, which the transition test finds animating at 0.3 s
    // and finished by 1.15 s.
    ui().advance(0.5);
    shots.push_back(ui().screenshot());  // mid-change
    ui().settle();
    ASSERT_EQ("ReadyToBegin", browser->photoDetailView()->transitionState());
    shots.push_back(ui().screenshot());  // comments mode: caption, like status and comments
    ui().press(kGXRemoteRightButton);
    ui().settle();
    shots.push_back(ui().screenshot());  // the next photo, 9:16
    vtest::writeGallerySheet(shots, "photo-fullscreen", GetParam());
    // Neighbouring shots have to differ, which catches a key that had no effect. How the screens
    // look is left to the person who opens the sheet.
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_NE(shots[i]->pngData(), shots[i - 1]->pngData()) << i;
}

INSTANTIATE_TEST_SUITE_P(Lines, KRXFullScreenPhotoBrowserGallery, testing::Values(720, 1080));

// The video at index 3 plays in its cell through the player manager's movie player.
class KRXFullScreenPhotoBrowserVideoTest : public KRXFullScreenPhotoBrowserTest {
protected:
    void SetUp() override {
        ui();
        // Registered before the manager is asked for its video player, because the cast that
        // follows expects a ClipPlayer.
        scope.manager->registerPlayerClass<ClipPlayer>();
        // The fake player takes its time from the harness, so playback moves on when the test
        // advances the clock and not in real time.
        pf::checkedCast<ClipPlayer>(scope.manager->videoPlayer())->clock = [this] { return ui().now(); };
    }
    ManagerScope scope;
};

TEST_F(KRXFullScreenPhotoBrowserVideoTest, AnotherPhotoStopsTheVideoUnlessItsAssetMovedThere) {
    open(KRXFullScreenPhotoBrowserTypeSwitchable, 3);
    auto clip = pf::make<Clip>("v3");
    browser->startPlaybackForSelectedPhotoWithMediaAsset(clip);
    ui().runUntilIdle();
    ASSERT_NE(nullptr, browser->playerVC());
    // The photo that an asset plays for is noted in the asset's own playback metadata, so an owner
    // can hand the asset on to another index.
    EXPECT_EQ(3, clip->playbackMetadata()[Browser::kSwapPlayerActiveIndexKey].intValue());
    EXPECT_EQ(detail().carousel()->selectedItem(), browser->playerVC()->swapView());
    EXPECT_TRUE(browser->playerVC()->transportEnabled());  // full screen, no change running
    // The same asset again only notes the index.
    browser->startPlaybackForSelectedPhotoWithMediaAsset(clip);
    EXPECT_EQ(clip.get(), browser->playerVC()->mediaAsset().get());

    // The asset now belongs to photo 4: moving there keeps it playing.
    clip->setPlaybackMetadataValueForKey(pf::Value(4), Browser::kSwapPlayerActiveIndexKey);
    // The noted index 4 equals the new selection, so the player stays. The later move to 5 finds
    // no such match, and the player is dropped.
    browser->setSelectedIndex(4);
    ASSERT_NE(nullptr, browser->playerVC());
    // Any other photo stops it.
    browser->setSelectedIndex(5);
    EXPECT_EQ(nullptr, browser->playerVC());
}

namespace {

// A video whose file the loopback serves.
class ServedClip final : public Clip {
public:
    ServedClip(std::string name, std::string url) : Clip(std::move(name)), url(std::move(url)) {}
    // Gives the served address, so that a real player has something to fetch.
    std::optional<std::string> mediaURL() const override { return url; }
    const std::string url;
};

}  // namespace

// A real clip made by ffmpeg plays in the video's cell through the box's own movie player.
class KRXFullScreenPhotoBrowserClipTest : public KRXFullScreenPhotoBrowserTest {
protected:
    void SetUp() override {
        ui();
        // Registers the movie player together with a function that makes it, where the fixture
        // above registers its fake by class alone.
        scope.manager->registerPlayerClass<HNAVPlayer>([] { return pf::Ref<GXMediaPlayer>(HNAVPlayer::make<HNAVPlayer>()); });
        folder = root().path() + "/clips";
        // The folder has to exist before a clip is written to it and the server is started on it.
        ASSERT_TRUE(pf::createDirectory(folder, true));
    }
    ManagerScope scope;
    std::string folder;
};

TEST_F(KRXFullScreenPhotoBrowserClipTest, AServedClipPlaysInItsCellAndAnotherPhotoStopsIt) {
    ASSERT_NE(vtest::TestMedia::mp4(folder, "v3.mp4", 3), "");
    vtest::MediaFileServer server(folder);
    open(KRXFullScreenPhotoBrowserTypeSwitchable, 3);
    auto clip = pf::make<ServedClip>("v3", server.url("/v3.mp4"));
    browser->startPlaybackForSelectedPhotoWithMediaAsset(clip);
    ASSERT_NE(nullptr, browser->playerVC());
    ASSERT_TRUE(vtest::runMainLoopUntil(
        [&] {
            // The wait runs on the main loop in real time, while the screen's own changes need the
            // harness to settle, so each poll does both. The player is looked up afresh each time,
            // because it may not be there yet.
            ui().settle();
            GXMediaPlayer* player = browser->playerVC() ? browser->playerVC()->player() : nullptr;
            return player && player->playerState() == kGXMediaPlayerStatePlaying;
        },
        30));
    EXPECT_NE(nullptr, dynamic_cast<HNAVPlayer*>(browser->playerVC()->player()));
    EXPECT_GT(server.bytesSent(), 0u) << "the clip came over the loopback";
    EXPECT_EQ(detail().carousel()->selectedItem(), browser->playerVC()->swapView());
    EXPECT_EQ(clip.get(), browser->playerVC()->mediaAsset().get());

    // Held by a reference of its own: moving away clears playerVC(), and the player is still asked
    // for its state after that.
    pf::Ref<GXMediaPlayer> player(browser->playerVC()->player());
    browser->setSelectedIndex(4);
    EXPECT_EQ(nullptr, browser->playerVC());
    // The browser lets go of its player controller at once, but the real player may need longer to
    // leave the playing state, so that is polled.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return player->playerState() != kGXMediaPlayerStatePlaying; }, 30));
}
