/*
 * Runs the radio transport view inside the UI harness and checks the controls it exposes. Input
 * reaches the view in three ways: skip notices posted to the notification center, track items
 * handed to setRadioTrack, and speaker notices sent on behalf of a manager double. A new view is
 * made through the fixture for each check and placed on one shared board, so a view that is
 * finished with has to leave the board before the next notice is posted. Message timing is
 * measured on the harness clock, and layout is read after the UI has settled. Speaker manager,
 * feature manager and build kind are process-wide settings, put in place before the view under
 * test is made.
 */
#include "radio/screens/KRXRadioNPTransportView.h"

#include "media/playback-ui/GXMusicNowPlayingTransportLayer.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/player/KRXMelviraNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXNormalization.h"
#include "radio/screens/KRXRadioBadgeBackgroundImageControl.h"
#include "radio/service/KRXRadioDataClient.h"
#include "settings/store/GXFeatureManagerInterface.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// One flag answers all three questions, so the double can't report another speaker as selected and
// the default route as current at the same time. Changing the flag posts nothing; a test has to
// send the notification itself.
class SpeakersDouble final : public KRXMelviraManagerInterface {
public:
    bool isActivelyUsingAlternateSpeakers() const override { return elsewhere; }
    bool areAlternateSpeakersSelected() const override { return elsewhere; }
    bool speakerIsDefaultRoute(const pf::Value&) const override { return !elsewhere; }
    const pf::Object* notificationObject() const override { return sender.get(); }
    bool elsewhere = false;
    // Held for the whole life of the double, because notificationObject() hands out the bare
    // pointer and the tests compare senders by identity.
    pf::Ref<pf::Object> sender = pf::make<pf::Object>();
};

// Answers yes for one exact feature name only, so a view that asked for any other name would get
// no debug line even with the flag on.
class FeaturesDouble final : public GXFeatureManagerInterface {
public:
    bool isFeatureEnabled(const std::string& feature) override { return on && feature == "com.zelto.dorvane.quenby.debug"; }
    bool on = false;
};

// Builds an item without a client, copying the dictionary entry by entry. A key left out of the
// dictionary stays unset on the item, which is how the tests express a missing name or rating.
pf::Ref<KRXDataItem> song(pf::Value fields) {
    auto item = pf::make<KRXDataItem>(nullptr);
    for (const auto& [key, value] : fields.dictionaryValue()) item->setObjectForKey(value, key);
    return item;
}

class KRXRadioNPTransportViewTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        // The build's pictures and English texts, so that sizes and messages are the shipped ones.
        std::string bundle = root().path() + "/Applications/Vimmera.app";
        // The parent folder must exist first: create_directory_symlink makes only the link itself
        // and throws if its folder is absent.
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle + "/NewUI");
        std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/strings/en.lproj", bundle + "/en.lproj");
        // Registers a bare pointer to a fixture member before shown() makes any view. TearDown
        // takes it out again, since the member is destroyed with the fixture.
        KRXMelviraManagerInterface::setShared(&speakers);
    }
    void TearDown() override {
        // The order matters: the board is emptied and pending work run while the speaker double is
        // still registered, and only then is the shared pointer cleared and the harness taken
        // down. A test that never called shown() has no board, hence the check.
        if (board) board->setControls({});
        ui().runUntilIdle();
        KRXMelviraManagerInterface::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    // The board and its controller are made on the first call and reused; each later call adds one
    // more view to the same board. A loop that calls this must remove its view at the end of every
    // round, or the older views would still be there for the next notice. Settling before the
    // return means the first layout is done when the test reads frames.
    pf::Ref<KRXRadioNPTransportView> shown() {
        if (!board) {
            board = pf::make<GXControl>();
            board->setFrame({0, 0, 1920, 1080});
            auto screen = pf::make<GXViewController>();
            screen->setView(board);
            ui().pushController(screen);
        }
        auto view = pf::make<KRXRadioNPTransportView>();
        // The width of 864 is the right edge the layout checks expect, because child frames are
        // relative to this view and not to the board.
        view->setFrame({170, 234, 864, 230});
        board->addSubview(view);
        ui().settle();
        return view;
    }
    static void postSkip(pf::Value userInfo) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(KRXRadioSkipNotification, nullptr, userInfo);
    }
    // Keeps "no message control" (nullopt) apart from a control with empty text, so a table row
    // can demand that nothing is shown at all.
    static std::optional<std::string> message(const KRXRadioNPTransportView& view) {
        auto* control = view.skipLimitTextControl();
        if (!control) return std::nullopt;
        return control->text();
    }

    SpeakersDouble speakers;
    pf::Ref<GXControl> board;
};

TEST_F(KRXRadioNPTransportViewTest, SkipOutcomesPickTheirMessage) {
    // Each row is one notice and the text it must lead to, with nullopt for no message. With
    // result 0 the count decides: 0 to 4 each have a text, where 0 and 1 have wordings of their
    // own, and 5 is already too many to mention. So result 0 with count 2 gives "You have 2 skips
    // left for now."
    struct Case { pf::Value userInfo; std::optional<std::string> text; };
    const Case cases[] = {
        {pf::Value::dictionary({{KRXRadioSkipResultKey, 0}, {KRXRadioSkipRemainingSkipCountKey, 0}}), "You have used your last skip for now."},
        {pf::Value::dictionary({{KRXRadioSkipResultKey, 0}, {KRXRadioSkipRemainingSkipCountKey, 1}}), "You have 1 skip left for now."},
        {pf::Value::dictionary({{KRXRadioSkipResultKey, 0}, {KRXRadioSkipRemainingSkipCountKey, 2}}), "You have 2 skips left for now."},
        {pf::Value::dictionary({{KRXRadioSkipResultKey, 0}, {KRXRadioSkipRemainingSkipCountKey, 3}}), "You have 3 skips left for now."},
        {pf::Value::dictionary({{KRXRadioSkipResultKey, 0}, {KRXRadioSkipRemainingSkipCountKey, 4}}), "You have 4 skips left for now."},
        {pf::Value::dictionary({{KRXRadioSkipResultKey, 0}, {KRXRadioSkipRemainingSkipCountKey, 5}}), std::nullopt},
        // No station plays, so none has a skip frequency to name.
        {pf::Value::dictionary({{KRXRadioSkipResultKey, 1}}), "This station does not allow skips."},
        {pf::Value::dictionary({{KRXRadioSkipResultKey, 2}}), "This song cannot be skipped."},
        {pf::Value::dictionary({{KRXRadioSkipResultKey, 3}}), "This station does not allow skips."},
        {pf::Value::dictionary({{KRXRadioSkipResultKey, 4}}), std::nullopt},
        // A notice that names no result, or a skip without its count, is not read as "none left".
        {pf::Value::dictionary(), std::nullopt},
        {pf::Value::dictionary({{KRXRadioSkipResultKey, 0}}), std::nullopt},
    };
    for (const auto& c : cases) {
        auto view = shown();
        postSkip(c.userInfo);
        EXPECT_EQ(message(*view), c.text) << c.userInfo[KRXRadioSkipResultKey].intValue() << "/"
                                          << c.userInfo[KRXRadioSkipRemainingSkipCountKey].intValue();
        // Takes this round's view off the shared board before the next round adds its own and
        // posts again.
        view->removeFromSuperview();
    }
}

// Times are counted from the first skip. The second skip comes at 2.0 s and its message holds for
// 5 s, so the fade starts at 7.0 s. The checks at 6.95 s and 7.05 s lie on either side of that
// moment, and by 7.35 s the control is gone.
TEST_F(KRXRadioNPTransportViewTest, AQuickSecondSkipKeepsTheMessageFiveSecondsFromItself) {
    auto view = shown();
    double start = ui().now();
    postSkip(pf::Value::dictionary({{KRXRadioSkipResultKey, 0}, {KRXRadioSkipRemainingSkipCountKey, 3}}));
    ASSERT_TRUE(message(*view));
    // The lines the message covers step aside for it.
    EXPECT_EQ(view->transportBar()->alpha(), 0);
    EXPECT_EQ(view->transportBarText()->alpha(), 0);
    EXPECT_EQ(view->stationFollowersTextControl()->alpha(), 0);
    ui().advance(2.0);
    postSkip(pf::Value::dictionary({{KRXRadioSkipResultKey, 0}, {KRXRadioSkipRemainingSkipCountKey, 2}}));
    EXPECT_EQ(message(*view), "You have 2 skips left for now.");
    // Advances by what is left until an absolute time, so that clock time already spent doesn't
    // add up from step to step. With the clock at start + 2.0 this moves it by 4.95 s.
    ui().advance(start + 6.95 - ui().now());
    ASSERT_TRUE(view->skipLimitFadeTimer()) << "the first message's 5.6 s would have ended at 5.6 s";
    EXPECT_EQ(view->skipLimitTextControl()->alpha(), 1);
    ui().advance(start + 7.05 - ui().now());
    EXPECT_FALSE(view->skipLimitFadeTimer());
    ASSERT_TRUE(view->skipLimitTextControl()) << "fading out";
    // The alpha already reads 0 while the control still exists, so alpha alone doesn't tell that
    // the message has been removed. The covered lines are back at the same moment, not after the
    // fade.
    EXPECT_EQ(view->skipLimitTextControl()->alpha(), 0);
    EXPECT_EQ(view->transportBar()->alpha(), 1);
    ui().advance(start + 7.35 - ui().now());
    EXPECT_FALSE(view->skipLimitTextControl());
}

TEST_F(KRXRadioNPTransportViewTest, DeactivationTakesTheMessageAwayAtOnce) {
    auto view = shown();
    postSkip(pf::Value::dictionary({{KRXRadioSkipResultKey, 2}}));
    ASSERT_TRUE(view->skipLimitTextControl());
    // Keeps its own reference, because the view drops its timer on removal and the test still has
    // to ask that timer whether it was invalidated. A timer merely forgotten by the view could
    // still fire.
    pf::Ref<pf::Timer> timer(view->skipLimitFadeTimer());
    view->removeFromSuperview();
    EXPECT_FALSE(view->skipLimitTextControl());
    EXPECT_FALSE(view->skipLimitFadeTimer());
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(view->transportBar()->alpha(), 1);
    EXPECT_EQ(view->transportBarText()->alpha(), 1);
}

TEST_F(KRXRadioNPTransportViewTest, AnOldFadeOutNeverTakesALaterMessage) {
    auto view = shown();
    postSkip(pf::Value::dictionary({{KRXRadioSkipResultKey, 2}}));
    // A single message starts to fade at 5.6 s, so 5.7 s lands inside the fade, with the old
    // control still present and its removal still to come.
    ui().advance(5.7);
    ASSERT_TRUE(view->skipLimitTextControl()) << "fading out";
    // Left and come back while the message fades; the next skip's message must stay its time.
    view->removeFromSuperview();
    board->addSubview(view);
    postSkip(pf::Value::dictionary({{KRXRadioSkipResultKey, 3}}));
    // One second is longer than the rest of the old fade and far shorter than the new message's
    // stay. If the end of the old fade removed whichever message was current, this one would be
    // gone. The two notices use results with different texts, so the check also tells which
    // message is left.
    ui().advance(1);
    EXPECT_EQ(message(*view), "This station does not allow skips.");
}

// Gives one view a full item and then a sparse one. The second half therefore also proves that
// texts, badges and star left by the first item are cleared, not just that they start out hidden.
TEST_F(KRXRadioNPTransportViewTest, TrackFillsTextsBadgesAndStar) {
    auto view = shown();
    view->setRadioTrack(song(pf::Value::dictionary({{kKRXDataPropertyName, "Lanterns"},
                                                    {kKRXDataPropertyArtistName, "Nadia Row"},
                                                    {kKRXDataPropertyCollectionName, "Quiet Harbour"},
                                                    {kKRXDataPropertyOfferType, kKRXDataPropertyOfferTypeBuy},
                                                    {kKRXDataPropertyFormattedPrice, "$1.29"},
                                                    {kKRXDataPropertyContentRating, 1},
                                                    {kKRXDataPropertyLiked, 1}})));
    ui().settle();
    EXPECT_EQ(view->titleTextControl()->attributedString()->string(), "Lanterns");
    EXPECT_EQ(view->artist()->text(), "Nadia Row");
    EXPECT_EQ(view->album()->text(), "Quiet Harbour");
    EXPECT_EQ(view->priceText()->text(), "$1.29");
    EXPECT_FALSE(view->priceBackground()->isHidden());
    EXPECT_TRUE(view->albumOfferBackground()->isHidden());
    EXPECT_FALSE(view->explicitBadge()->isHidden());
    EXPECT_FALSE(view->likeStar()->isHidden());
    EXPECT_FALSE(view->transportBar()->isHidden());
    // The star sits before the title, the explicit badge after it, the price at the right edge.
    pf::Rect title = view->titleTextControl()->frame();
    EXPECT_LT(view->likeStar()->frame().origin.x + view->likeStar()->frame().size.width, title.origin.x);
    EXPECT_GT(view->explicitBadge()->frame().origin.x, title.origin.x + title.size.width);
    pf::Rect price = view->priceBackground()->frame();
    EXPECT_DOUBLE_EQ(price.origin.x + price.size.width, 864);
    EXPECT_DOUBLE_EQ(view->transportBar()->frame().size.height, 36);
    // The bar spans the full width of the view at its origin and is 36 high, which is also the
    // height at which the speaker picture is expected to start.
    EXPECT_EQ(view->transportBar()->frame(), pf::Rect(0, 0, 864, 36));

    // A missing name is an empty title; an empty price and no album offer leave no badge; a
    // streaming item has no progress.
    view->setRadioTrack(song(pf::Value::dictionary({{kKRXDataPropertyOfferType, kKRXDataPropertyOfferTypeBuy},
                                                    {kKRXDataPropertyFormattedPrice, ""},
                                                    {kKRXDataPropertyIsStreaming, true}})));
    // Read without settling first: texts and hidden states must be right as soon as setRadioTrack
    // returns.
    EXPECT_EQ(view->titleTextControl()->attributedString()->string(), "");
    EXPECT_TRUE(view->priceBackground()->isHidden());
    EXPECT_TRUE(view->priceText()->isHidden());
    EXPECT_TRUE(view->explicitBadge()->isHidden());
    EXPECT_TRUE(view->likeStar()->isHidden());
    EXPECT_TRUE(view->transportBar()->isHidden());
}

TEST_F(KRXRadioNPTransportViewTest, AnAlbumOfferAloneTakesTheFirstBadgePlaceAndBothNarrowTheSubtitles) {
    auto view = shown();
    // Two hundred wide letters can't fit on the line, so the artist's frame shows how much room
    // the badges leave and not how long the name is.
    pf::Value offer = pf::Value::dictionary({{kKRXDataPropertyName, "Lanterns"},
                                             {kKRXDataPropertyArtistName, std::string(200, 'W')},
                                             {kKRXDataPropertyCollectionOfferType, 2},
                                             {kKRXDataPropertyCollectionOfferText, "Complete My Album"}});
    view->setRadioTrack(song(offer));
    ui().settle();
    pf::Rect wide = view->artist()->frame();
    EXPECT_FALSE(view->albumOfferBackground()->isHidden());
    EXPECT_EQ(view->albumOfferText()->text(), "Complete My Album");
    pf::Rect title = view->titleTextControl()->frame();
    pf::Rect first = view->albumOfferBackground()->frame();
    // The badge is centred on the title, rounded down to a whole point: a title 15 higher than the
    // badge would put it floor(7.5) = 7 above the title's origin.
    EXPECT_DOUBLE_EQ(first.origin.y, title.origin.y + std::floor((title.size.height - first.size.height) / 2));

    offer.setObjectForKey(kKRXDataPropertyOfferTypeBuy, kKRXDataPropertyOfferType);
    offer.setObjectForKey("$1.29", kKRXDataPropertyFormattedPrice);
    view->setRadioTrack(song(offer));
    ui().settle();
    // The price takes the first place; the offer goes under it.
    EXPECT_DOUBLE_EQ(view->priceBackground()->frame().origin.y, first.origin.y);
    // A smaller y is lower on the screen here, so this says the offer lies beneath the price.
    EXPECT_LT(view->albumOfferBackground()->frame().origin.y, view->priceBackground()->frame().origin.y);
    EXPECT_LT(view->artist()->frame().size.width, wide.size.width);
}

TEST_F(KRXRadioNPTransportViewTest, TheSpeakerPictureFollowsTheSpeakerManagersSelection) {
    auto view = shown();
    auto center = pf::NotificationCenter::defaultCenter();
    EXPECT_FALSE(view->olventImage());
    // Changing the flag first means the picture would be due if the view asked now. The two
    // notices that follow must be ignored because of their sender, not because there is nothing to
    // show.
    speakers.elsewhere = true;
    // The same name from anyone but the speaker manager is not its selection.
    auto stranger = pf::make<pf::Object>();
    center->postNotificationNameObject(KRXMelviraSpeakerWasSelectedNotification, stranger.get());
    center->postNotificationNameObject(KRXMelviraSpeakerWasSelectedNotification, nullptr);
    EXPECT_FALSE(view->olventImage());
    center->postNotificationNameObject(KRXMelviraSpeakerWasSelectedNotification, speakers.sender.get());
    ASSERT_TRUE(view->olventImage());
    ui().settle();
    pf::Rect speaker = view->olventImage()->frame();
    EXPECT_DOUBLE_EQ(speaker.origin.x + speaker.size.width, 864);
    // 36 is the height of the transport bar, so the picture rests directly on top of it.
    EXPECT_DOUBLE_EQ(speaker.origin.y, 36);
    speakers.elsewhere = false;
    // The same sender rule is checked for hiding: the flag is already off, yet the picture stays
    // until the manager's own notice arrives.
    center->postNotificationNameObject(KRXMelviraSpeakerWasSelectedNotification, stranger.get());
    EXPECT_TRUE(view->olventImage());
    center->postNotificationNameObject(KRXMelviraSpeakerWasSelectedNotification, speakers.sender.get());
    EXPECT_FALSE(view->olventImage());
}

TEST_F(KRXRadioNPTransportViewTest, TheDebugLineNeedsAnInternalBuildAndItsFeature) {
    FeaturesDouble features;
    GXFeatureManagerInterface::setShared(&features);
    struct Case { bool internal; bool feature; bool shown; };
    // Runs all four combinations. Build kind and feature are set before shown(), so the new view
    // finds them in place when it is made.
    for (const Case& c : {Case{false, false, false}, Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        features.on = c.feature;
        auto view = shown();
        ASSERT_EQ(bool(view->debugMessageView()), c.shown) << c.internal << c.feature;
        if (c.shown) {
            view->setRadioTrack(song(pf::Value::dictionary({{"KRXDataPropertyRadioAssetDebugMessage", "slot 3 of 8"}})));
            EXPECT_EQ(view->debugMessageView()->attributedString()->string(), "slot 3 of 8");
        }
        view->removeFromSuperview();
    }
    KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
    // The double is a local of this test, and the shared pointer would otherwise outlive it. The
    // build override is global too and would carry over into later tests.
    GXFeatureManagerInterface::setShared(nullptr);
}

}  // namespace
