/*
 * Plays lists of made-up videos through a player double and checks what the playback aspect does
 * with the controller stack, its delegate and the posted notifications. A test starts a list, then
 * moves the double with advance() and end(). In answer the aspect asks its delegate for more
 * videos, puts up the wait screen or the related menu, or reports the end. The section handler
 * tests build on the same fixture and put a real list in front of it, so that choosing a row
 * starts playback and loaded pages flow back into the player. Consent and the screen makers are
 * global, so the fixture resets them around each test.
 */
#include "media/model/GXMediaPlayerTypes.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/youtube/VideoPlayerDouble.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXLikesBadgeMakerInterface.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXComboMenuItemLayer.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTHistoryManager.h"
#include "youtube/WQUYTListDataSourceAspect.h"
#include "youtube/WQUYTLoadWaitController.h"
#include "youtube/WQUYTScreenMakers.h"
#include "youtube/WQUYTVideoListSectionHandler.h"
#include "youtube/WQUYTVideoPlaybackAspect.h"
#include "youtube/YTAccountManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using yttest::VideoPlayer;

// The list screen behind the playback; `answer` unset stands for a delegate that does not page.
class Delegate final : public pf::Object, public WQUYTVideoPlaybackAspectDelegate {
public:
    bool loadMoreAssetsForVideoPlaybackAspect(WQUYTVideoPlaybackAspect& aspect) override {
        // Counted before answering, so that a refusal and the default answer count as asks too.
        ++asks;
        return answer ? *answer : WQUYTVideoPlaybackAspectDelegate::loadMoreAssetsForVideoPlaybackAspect(aspect);
    }
    // Asset and context are copied during the call because the aspect gives them up when playback
    // ends: afterwards its context is null. The error is kept as text, "PFPlayer/7" for code 7 of
    // that domain and "none" for a null error.
    void playbackWillEndForVideoPlaybackAspectError(WQUYTVideoPlaybackAspect& aspect, const pf::Error* error) override {
        ends.push_back(error ? error->domain() + "/" + std::to_string(error->code()) : "none");
        endedAsset = aspect.currentAsset();
        endedContext = aspect.context();
    }
    // Three states: unset falls back to the interface's default, true promises a page, false says
    // that nothing more will load.
    std::optional<bool> answer;
    int asks = 0;
    std::vector<std::string> ends;
    pf::Ref<WQUYTMediaAsset> endedAsset;
    pf::Value endedContext;
};

// A related-videos menu that keeps what it was made with.
class RelatedMenu final : public GXViewController {
public:
    pf::Ref<WQUYTMediaAsset> original;
    pf::Ref<pf::Object> blurImage;
    pf::IRef<WQUYTPlayerControlling> controlling;
};

pf::Ref<WQUYTMediaAsset> video(const std::string& id, bool restricted = false) {
    auto asset = pf::make<WQUYTMediaAsset>();
    asset->setObjectForKey(id, "id");
    asset->setObjectForKey("Video " + id, "title");
    // The consent tests turn on this key; videos made without the second argument carry it as
    // false.
    asset->setObjectForKey(restricted, "inappropriate");
    return asset;
}

// The ids are the prefix and the index, so videos(2, "w") gives w0 and w1. Another prefix makes an
// appended page recognisable in the player's list.
std::vector<pf::Ref<WQUYTMediaAsset>> videos(int count, const std::string& prefix = "v") {
    std::vector<pf::Ref<WQUYTMediaAsset>> list;
    for (int i = 0; i < count; ++i) list.push_back(video(prefix + std::to_string(i)));
    return list;
}

// Sets up one aspect on the harness's controller stack, with a recording delegate, a recording
// related menu and VideoPlayer as the player class. Tests reach the aspect through startList() or
// directly, and read the results from the recording members.
class WQUYTVideoPlaybackAspectTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        scope.emplace();
        // Every player the manager makes for this class is the double, which is what lets player()
        // cast to it.
        scope->manager->registerPlayerClass<VideoPlayer>([] { return pf::Ref<GXMediaPlayer>(pf::make<VideoPlayer>()); });
        auto base = pf::make<GXViewController>();
        // The identifier lets a test see that the stack is back at the screen playback was started
        // from.
        base->setIdentifier("list");
        ui().pushController(base);
        ui().settle();
        aspect = pf::make<WQUYTVideoPlaybackAspect>(pf::Ref<GXControllerStack>(&ui().stack()));
        // The aspect gets only a weak reference; the fixture's own member keeps the delegate
        // alive.
        aspect->setDelegate(pf::IWeak<WQUYTVideoPlaybackAspectDelegate>(delegate));
        // The maker is global and captures this fixture, so TearDown has to take it out again. It
        // records each menu, and related.size() tells how often one was asked for.
        WQUYTScreenMakers::shared().relatedVideos = [this](const pf::Ref<WQUYTMediaAsset>& original,
                                                           const pf::Ref<pf::Object>& image,
                                                           const pf::IRef<WQUYTPlayerControlling>& controlling) {
            auto menu = pf::make<RelatedMenu>();
            menu->original = original, menu->blurImage = image, menu->controlling = controlling;
            related.push_back(menu);
            return pf::Ref<GXController>(menu);
        };
        // Consent is static state, and a test that grants it would silence the dialog in the next
        // one.
        YTAccountManager::setInappropriateAllowed(false);
        played = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            WQUYTVideoWasPlayedNotification, nullptr, nullptr,
            [this](pf::Notification* n) { playedIDs.push_back(dynamic_cast<WQUYTMediaAsset*>(n->object())->assetID().value_or("")); });
    }
    // The order matters. The observer and the maker capture this fixture and go first. The aspect
    // is abandoned while the stack and the manager scope still exist, then the stack is emptied,
    // and the scope goes before the base class tears down the harness.
    void TearDown() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(played.get());
        WQUYTScreenMakers::shared() = {};
        YTAccountManager::setInappropriateAllowed(false);
        aspect->abandonYTPlayback();
        aspect = nullptr;
        ui().stack()._removeAllControllersForTesting();
        scope.reset();
        UIHarnessTest::TearDown();
    }

    // Null when the aspect has no player, which the tests use as a check in itself.
    VideoPlayer* player() const { return dynamic_cast<VideoPlayer*>(aspect->player().get()); }
    // This is a running total of the controllers the scope recorded, to be compared before and
    // after a step. Whether something is up at the moment is answered by presented().
    size_t presentations() const { return scope->controllers.size(); }
    bool presented() const { return scope->manager->playerBeingPresented(); }
    GXController* top() {
        // Pushes and pops have to settle before the top of the stack can be relied on.
        ui().settle();
        return ui().stack().peekController();
    }
    void startList(int count, int32_t index, int64_t section = 0) {
        // The list is kept in the fixture so that tests can compare assets by identity, for
        // example list[1] after one advance. The section number becomes the playback context.
        list = videos(count);
        aspect->playbackAssetAtIndexInPlaylistContext(index, list, pf::Value(section));
        ui().settle();
    }
    // Starts playback with the consent dialog up, answering it with `option` (0 confirms).
    void answeringConsent(int option, const std::function<void()>& start) {
        // The answer is set up before start() runs, since it is start() that brings up the dialog.
        whileModal([this, option] {
            // The focused row is read before any key is pressed, so the text recorded is that of
            // the default choice. Option 0 selects it as it is; option 1 moves down one row first.
            auto* row = dynamic_cast<GXMenuItem*>(ui().focusedControl());
            consentTexts.push_back(row ? row->text() : "(no row)");
            for (int i = 0; i < option; ++i) ui().press(kGXRemoteDownButton);
            ui().press(kGXRemotePlayPauseSelectButton);
        });
        start();
        ui().settle();
    }

    // Optional, so that SetUp decides when the scope begins and TearDown can end it before the
    // harness goes.
    std::optional<ManagerScope> scope;
    pf::Ref<WQUYTVideoPlaybackAspect> aspect;
    pf::Ref<Delegate> delegate = pf::make<Delegate>();
    std::vector<pf::Ref<RelatedMenu>> related;
    std::vector<pf::Ref<WQUYTMediaAsset>> list;
    std::vector<std::string> playedIDs, consentTexts;
    pf::Ref<pf::Object> played;
};

// The aspect checks how many videos follow the current one and asks when there is at most one. Of
// two videos one follows at the start, so it asks at once and again after the advance. Of three,
// two follow at the start and it asks only after the advance.
TEST_F(WQUYTVideoPlaybackAspectTest, AListAsksForMoreOnceAtMostOneVideoFollowsAndOnlyItsFirstVideoIsPosted) {
    struct Case {
        int count;
        int asksAtStart, asksAfterAdvance;
    };
    for (const Case c : {Case{2, 1, 2}, Case{3, 0, 1}}) {
        // The delegate serves both rounds, so its counter starts over with each list.
        delegate->asks = 0;
        delegate->answer = true;
        playedIDs.clear();
        startList(c.count, 0);
        ASSERT_TRUE(player()) << c.count;
        EXPECT_EQ(delegate->asks, c.asksAtStart) << c.count;
        EXPECT_TRUE(player()->isPlaylistDynamic());
        EXPECT_EQ(player()->playlistEndAction(), WQUYTVideoPlaybackAspect::kPlaylistEndActionHold);
        EXPECT_TRUE(presented());
        EXPECT_EQ(scope->lastController()->options["playerDelegate"], pf::Value(true));
        player()->advance();
        EXPECT_EQ(delegate->asks, c.asksAfterAdvance) << c.count;
        EXPECT_EQ(aspect->memento()->mediaIndex(), 1);
        EXPECT_EQ(aspect->currentAsset(), list[1]);
        // v1 is playing by now, yet only the video the list was started with has been posted.
        EXPECT_EQ(playedIDs, std::vector<std::string>{"v0"}) << c.count;
        aspect->abandonYTPlayback();
    }
}

TEST_F(WQUYTVideoPlaybackAspectTest, WithoutPagingTheListEndsInTheRelatedMenuOrStopsWhenThatIsOff) {
    auto plain = pf::make<Delegate>();  // answers nothing: the list is static at the first check
    aspect->setDelegate(pf::IWeak<WQUYTVideoPlaybackAspectDelegate>(plain));
    for (bool showsRelated : {true, false}) {
        aspect->setShowsRelatedMenu(showsRelated);
        related.clear();
        // The context is 4 so that the value reported at the end can be told from the default
        // section 0.
        startList(2, 0, 4);
        ASSERT_TRUE(player());
        EXPECT_FALSE(player()->isPlaylistDynamic());
        // The aspect drops its player when playback stops. This reference keeps the double alive
        // so that its final state can be read.
        pf::Ref<VideoPlayer> held(player());
        held->advance();
        held->end();
        ui().settle();
        EXPECT_FALSE(presented()) << showsRelated;
        if (showsRelated) {
            ASSERT_EQ(related.size(), 1u);
            EXPECT_EQ(top(), related[0].get());
            EXPECT_EQ(related[0]->original, list[1]);
            // Under the related menu playback is only suspended: the memento stays, it is marked
            // restorable, and the delegate has not been told of an end.
            EXPECT_TRUE(aspect->memento()->isPlaybackRestorable());
            EXPECT_TRUE(plain->ends.empty());
            ui().stack().popController();
            // Playback is still held at this point, so it is given up explicitly before the next
            // round.
            aspect->abandonYTPlayback();
        } else {
            EXPECT_TRUE(related.empty());
            EXPECT_EQ(held->state, kGXMediaPlayerStateStopped);
            // With the setting off the end of the list is the end of playback: the delegate hears
            // of it once, without an error, with the last video and the context the list was
            // started with.
            EXPECT_EQ(plain->ends, std::vector<std::string>{"none"});
            EXPECT_EQ(plain->endedAsset, list[1]);
            EXPECT_EQ(plain->endedContext, pf::Value(int64_t(4)));
            EXPECT_FALSE(aspect->memento());
            EXPECT_TRUE(aspect->context().isNull());
        }
        // Emptied at the end of the round, after the abandon, so that whatever it reported does
        // not count in the next one.
        plain->ends.clear();
    }
}

TEST_F(WQUYTVideoPlaybackAspectTest, TheEndOfAPagedListWaitsOnlyWhileAPageIsOnItsWayAndPlaysOnWhenItComes) {
    // The delegate promises a page but never delivers it; the page comes only when the test calls
    // appendAssets().
    delegate->answer = true;
    startList(2, 0);
    pf::Ref<VideoPlayer> held(player());
    held->advance();
    held->end();
    auto* wait = dynamic_cast<WQUYTLoadWaitController*>(top());
    ASSERT_TRUE(wait);
    EXPECT_TRUE(aspect->isWaitingForMoreAssets());
    EXPECT_FALSE(presented());

    // Something over the wait screen: the wait screen itself goes when the videos come.
    aspect->appendAssets(videos(2, "w"));
    // Two videos are added to the two already there, and playback goes on by itself at index 2,
    // which is w0, the first of the new page.
    EXPECT_FALSE(aspect->isWaitingForMoreAssets());
    EXPECT_NE(dynamic_cast<WQUYTLoadWaitController*>(top()), wait);
    EXPECT_EQ(held->index, 2);
    EXPECT_EQ(aspect->memento()->trackList().size(), 4u);
    EXPECT_EQ(aspect->currentAsset()->assetID(), "w0");
    EXPECT_TRUE(presented());

    // At the end again, the list still paging but its check at the end answering that nothing
    // further loads: no wait screen, the related menu.
    held->advance();
    ASSERT_TRUE(held->isPlaylistDynamic());
    // Changed only after the advance: the check made at that step still heard true and left the
    // list dynamic, so the refusal comes at the end itself.
    delegate->answer = false;
    held->end();
    EXPECT_FALSE(dynamic_cast<WQUYTLoadWaitController*>(top()));
    EXPECT_EQ(related.size(), 1u);
}

// The wait screen can leave the stack in two ways. When new videos come the aspect removes it and
// plays on; when the user presses Menu, playback has to be given up, with the delegate told once.
TEST_F(WQUYTVideoPlaybackAspectTest, MenuOnTheWaitScreenAbandonsPlaybackAndTheAspectsOwnPopDoesNot) {
    delegate->answer = true;
    // Index 1 is the last of two videos, so the first end() already leads to the wait screen.
    startList(2, 1);
    pf::Ref<VideoPlayer> held(player());
    held->end();
    ASSERT_TRUE(dynamic_cast<WQUYTLoadWaitController*>(top()));
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(delegate->ends, std::vector<std::string>{"none"});
    EXPECT_EQ(held->state, kGXMediaPlayerStateStopped);
    EXPECT_FALSE(aspect->memento());
    EXPECT_EQ(top()->identifier(), "list");
}

TEST_F(WQUYTVideoPlaybackAspectTest, MenuDuringPlaybackPausesAndShowsTheRelatedMenuWhateverTheSetting) {
    // The setting governs only what happens at the end of a list; the menu action below shows the
    // related menu all the same.
    aspect->setShowsRelatedMenu(false);
    startList(3, 1);
    pf::Ref<VideoPlayer> held(player());
    // Set by hand, so that the pause checked below is a real change of state.
    held->state = kGXMediaPlayerStatePlaying;
    EXPECT_TRUE(aspect->menuActionForPlayer(pf::Ref<pf::Object>(held)));
    ui().settle();
    EXPECT_EQ(held->state, kGXMediaPlayerStatePaused);
    EXPECT_FALSE(presented());
    ASSERT_EQ(related.size(), 1u);
    EXPECT_EQ(top(), related[0].get());
    EXPECT_EQ(related[0]->original, list[1]);
    // The image is the player's own frame, compared by identity.
    EXPECT_EQ(related[0]->blurImage, held->frame);
    // The aspect is converted to the interface first, so that both sides are pointers to the same
    // base.
    EXPECT_EQ(related[0]->controlling.get(), static_cast<WQUYTPlayerControlling*>(aspect.get()));
    EXPECT_TRUE(aspect->canResumePlayback());

    size_t before = presentations();
    aspect->resumeYTPlayback();
    // Resuming uses up the restorable mark and presents the player again, so the number of
    // presentations rises by exactly one.
    EXPECT_FALSE(aspect->memento()->isPlaybackRestorable());
    EXPECT_TRUE(presented());
    EXPECT_EQ(presentations(), before + 1);
}

TEST_F(WQUYTVideoPlaybackAspectTest, ResumingTheLastVideoNeedsAWholeSecondLeftUnlessItRepeats) {
    struct Case {
        int32_t index, repeat;
        double left;
        bool restorable, expected;
    };
    // In the first row the last video has 0.5 seconds left and cannot be resumed, while 1.5
    // seconds are enough. The third row has the time but is not marked restorable. With index 0
    // another video follows, and with repeat 1 the video plays again, so 0.5 seconds do no harm in
    // either.
    const Case cases[] = {
        {1, 0, 0.5, true, false}, {1, 0, 1.5, true, true},  {1, 0, 1.5, false, false},
        {0, 0, 0.5, true, true},  {1, 1, 0.5, true, true},  {1, 0, 600, true, true},
    };
    for (const Case& c : cases) {
        startList(2, c.index);
        player()->repeat = c.repeat;
        player()->elapsed = player()->length - c.left;
        // In use the menu action sets this mark; here it is set directly, to test it apart from
        // the time left.
        aspect->memento()->setIsPlaybackRestorable(c.restorable);
        EXPECT_EQ(aspect->canResumePlayback(), c.expected) << c.index << " " << c.repeat << " " << c.left;
        aspect->abandonYTPlayback();
    }
    EXPECT_FALSE(aspect->canResumePlayback());  // nothing plays
}

TEST_F(WQUYTVideoPlaybackAspectTest, PlayingAgainRestartsTheHeldVideoOrBuildsANewPlayerAfterAStop) {
    startList(3, 1);
    pf::Ref<VideoPlayer> first(player());
    // The menu action puts the player away but keeps it, so playing the same video again resets
    // that player and makes no new one.
    aspect->menuActionForPlayer(pf::Ref<pf::Object>(first));
    aspect->playYTAssetAgain(list[1]);
    EXPECT_EQ(first->resets, 1);
    EXPECT_EQ(player(), first.get());
    EXPECT_FALSE(aspect->memento()->isPlaybackRestorable());
    EXPECT_TRUE(presented());

    // Stopped while the related menu is up: only the player goes.
    aspect->menuActionForPlayer(pf::Ref<pf::Object>(first));
    // The same stop ends playback when the player is on screen. Under the related menu the memento
    // stays and the delegate hears nothing, because the user may still choose to play again.
    first->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    EXPECT_FALSE(aspect->player());
    ASSERT_TRUE(aspect->memento());
    EXPECT_TRUE(delegate->ends.empty());
    EXPECT_FALSE(aspect->canResumePlayback());
    aspect->playYTAssetAgain(list[1]);
    ASSERT_TRUE(player());
    // The first player is still held here, so its address cannot have been reused and a different
    // pointer does mean a new player.
    EXPECT_NE(player(), first.get());
    // The new player is built from the memento: the same position, 1, and all three videos.
    EXPECT_EQ(player()->index, 1);
    EXPECT_EQ(player()->list.size(), 3u);
    EXPECT_TRUE(presented());
}

TEST_F(WQUYTVideoPlaybackAspectTest, StopsAndErrorsFinishPlaybackTellingTheListOnce) {
    startList(2, 0, 2);
    pf::Ref<VideoPlayer> held(player());
    // Starting playback may already have set states; once they are cleared, the list shows only
    // what the error brings about.
    held->statesSet.clear();
    auto error = pf::Error::withDescription("PFPlayer", 7, "broken");
    // The failure is posted in the player's name, with the error under its key, and reaches the
    // aspect as a notification, not as a call.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXMediaPlayerPlaybackError, held.get(), pf::Value::dictionary({{GXMediaPlayerPlaybackErrorErrorKey, pf::Value(error)}}));
    EXPECT_EQ(delegate->ends, std::vector<std::string>{"PFPlayer/7"});
    EXPECT_EQ(delegate->endedContext, pf::Value(int64_t(2)));
    EXPECT_TRUE(held->statesSet.empty());  // a player that failed is left alone
    EXPECT_FALSE(aspect->player());

    startList(2, 0);
    player()->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    // The entries add up over both lists: one for the error, one for the stop. A finish reported
    // twice would show as a third.
    EXPECT_EQ(delegate->ends, (std::vector<std::string>{"PFPlayer/7", "none"}));
    EXPECT_FALSE(aspect->memento());
}

TEST_F(WQUYTVideoPlaybackAspectTest, ARestrictedVideoPlaysOnlyWithConsentWhichIsKept) {
    // Refused: nothing presented, nothing posted.
    answeringConsent(1, [&] { aspect->playbackAssetContext(video("r", true), pf::Value(int64_t(0))); });
    EXPECT_EQ(consentTexts, std::vector<std::string>{"YTConfirm"});  // the default
    EXPECT_FALSE(aspect->player());
    // Not one controller has been recorded in this test so far, so the player was never shown, not
    // even for a moment.
    EXPECT_EQ(presentations(), 0u);
    EXPECT_TRUE(playedIDs.empty());
    EXPECT_FALSE(YTAccountManager::inappropriateAllowed());

    // A list started at a restricted video asks as well; consent is kept for the next one.
    list = {video("a"), video("r", true)};
    // Only the second video is restricted, and the list starts there. The question is about the
    // video that is to play first, not about the first one in the list.
    answeringConsent(0, [&] { aspect->playbackAssetAtIndexInPlaylistContext(1, list, pf::Value(int64_t(0))); });
    EXPECT_TRUE(player());
    EXPECT_TRUE(presented());
    // The posted video is the one playback started at, r, and not a at the head of the list.
    EXPECT_EQ(playedIDs, std::vector<std::string>{"r"});
    EXPECT_TRUE(YTAccountManager::inappropriateAllowed());
    aspect->abandonYTPlayback();
    aspect->playbackAssetContext(video("r2", true), pf::Value(int64_t(0)));  // no dialog now
    EXPECT_EQ(playedIDs, (std::vector<std::string>{"r", "r2"}));
}

TEST_F(WQUYTVideoPlaybackAspectTest, PlayingOnToARestrictedVideoPausesAndAsks) {
    for (int option : {0, 1}) {
        // The round with option 0 grants consent and it is kept, so without this the second round
        // would see no dialog.
        YTAccountManager::setInappropriateAllowed(false);
        delegate->ends.clear();
        list = {video("a"), video("r", true), video("b")};
        aspect->playbackAssetAtIndexInPlaylistContext(0, list, pf::Value(int64_t(3)));
        pf::Ref<VideoPlayer> held(player());
        // Cleared so that front() below is the first state set by the advance and not one left
        // from the start.
        held->statesSet.clear();
        answeringConsent(option, [&] { held->advance(); });
        ASSERT_FALSE(held->statesSet.empty());
        // The pause has to come before the question, whatever the answer turns out to be;
        // otherwise the video would run behind the dialog.
        EXPECT_EQ(held->statesSet.front(), kGXMediaPlayerStatePaused);
        if (option == 0) {
            EXPECT_EQ(held->state, kGXMediaPlayerStatePlaying);
            // After consent the same player goes on, not a new one.
            EXPECT_EQ(aspect->player(), held);
            EXPECT_TRUE(delegate->ends.empty());
            aspect->abandonYTPlayback();
        } else {
            // Refused: ends as a stop does, the list told of the video it stopped at.
            EXPECT_EQ(held->state, kGXMediaPlayerStateStopped);
            EXPECT_EQ(delegate->ends, std::vector<std::string>{"none"});
            EXPECT_EQ(delegate->endedAsset, list[1]);
            EXPECT_FALSE(aspect->memento());
        }
    }

    // A page that comes while the list waits at its end asks for its restricted first video too.
    YTAccountManager::setInappropriateAllowed(false);
    delegate->ends.clear();
    // A list of one video is at its end right away, and the promised page makes it wait there.
    delegate->answer = true;
    list = {video("a")};
    aspect->playbackAssetAtIndexInPlaylistContext(0, list, pf::Value(int64_t(3)));
    pf::Ref<VideoPlayer> held(player());
    held->end();
    ASSERT_TRUE(aspect->isWaitingForMoreAssets());
    // The rounds above left their own texts here; only the question about the new page is to be
    // counted.
    consentTexts.clear();
    answeringConsent(1, [&] { aspect->appendAssets({video("r", true), video("b")}); });
    EXPECT_EQ(consentTexts, std::vector<std::string>{"YTConfirm"});
    EXPECT_EQ(held->state, kGXMediaPlayerStateStopped);
    EXPECT_EQ(delegate->ends, std::vector<std::string>{"none"});
    ASSERT_TRUE(delegate->endedAsset);
    // The first video of the new page has already become the current one when the question is put,
    // so a refusal reports r and not a, the last video that played.
    EXPECT_EQ(delegate->endedAsset->assetID(), "r");
    EXPECT_FALSE(presented());
}

// ---- The rows of a video section -------------------------------------------------------------------

class Badges final : public GXLikesBadgeMakerInterface {
public:
    pf::Ref<GXControl> badgeWithLikes(int64_t, int64_t) override { return pf::make<GXControl>(); }
    pf::Ref<GXControl> badgeWithLikesTextAttributesImageAlpha(int64_t likes, int64_t dislikes, const pf::Value& a,
                                                               float alpha) override {
        // Keeps what the caller passed in; the attributes are those of the latest badge, while the
        // alphas collect one value for each.
        attributes = a, alphas.push_back(alpha);
        return badgeWithLikes(likes, dislikes);
    }
    pf::Value attributes;
    std::vector<float> alphas;
};

// A list screen's pages as the tests answer them.
class Pages final : public pf::Object, public WQUYTListDataSourceAspectDelegate {
public:
    bool listDataSourceAspectLoadMoreItemsForSectionCount(WQUYTListDataSourceAspect&, int32_t section,
                                                          int32_t) override {
        // Answering true promises a page that never comes by itself. Tests deliver one by calling
        // the handler, and asked tells which sections were wanted and how often.
        asked.push_back(section);
        return true;
    }
    std::vector<int32_t> asked;
};

// Adds a list with two sections to the playback fixture and joins it to the same aspect through
// the section handler. Tests fill the list with showSections() and act on it with select().
class WQUYTVideoListSectionHandlerTest : public WQUYTVideoPlaybackAspectTest {
protected:
    void SetUp() override {
        // The base comes first, since the handler needs its aspect and the list needs its
        // controller stack.
        WQUYTVideoPlaybackAspectTest::SetUp();
        // The shared maker points at a member of this fixture, so TearDown takes it out before the
        // member goes.
        GXLikesBadgeMakerInterface::setShared(&badges);
        view = pf::make<GXMediaMenuView>();
        listAspect = pf::make<WQUYTListDataSourceAspect>(pf::Ref<GXListView>(view->list()),
                                                         pf::Ref<GXControllerStack>(&ui().stack()));
        listAspect->setDelegate(pf::IWeak<WQUYTListDataSourceAspectDelegate>(pages));
        handler = pf::make<WQUYTVideoListSectionHandler>(listAspect, aspect);
        // One handler serves both sections, so the difference in behaviour comes from the flags of
        // the section alone.
        listAspect->setSectionHandlerSelecting(
            [this](int32_t) { return pf::IRef<WQUYTListSectionHandling>(handler); });
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
    }
    void TearDown() override {
        GXLikesBadgeMakerInterface::setShared(nullptr);
        WQUYTVideoPlaybackAspectTest::TearDown();
    }
    // Section 0 plain, section 1 a playlist that pages.
    void showSections(int count) {
        std::vector<pf::Ref<WQUYTListSection>> sections;
        for (bool playlist : {false, true}) {
            std::vector<pf::Ref<pf::Object>> assets;
            // The prefixes give s0, s1 and so on in section 0 and p0, p1 and so on in section 1,
            // so an asset shows where it came from.
            for (const auto& asset : videos(count, playlist ? "p" : "s")) assets.push_back(asset);
            auto section = pf::make<WQUYTAssetsListSection>();
            // A total of 100 is above the few assets given, so each section has more to load.
            section->setAssetsInfo(WQUYTAssetsInfo::infoWithTypeAssetsCountTotalQueryResultsTimeStamp(
                WQUYTAssetsInfoTypeVideos, assets, count, 100, std::nullopt));
            section->setTreatAsPlaylist(playlist);
            section->setRequestsPageLoad(playlist);
            sections.push_back(section);
        }
        listAspect->setSections(sections);
        ui().settle();
    }
    pf::Ref<WQUYTMediaAsset> at(int32_t section, int32_t row) {
        auto* found = dynamic_cast<WQUYTAssetsListSection*>(listAspect->sections()[size_t(section)].get());
        return pf::dynamicCast<WQUYTMediaAsset>(found->assetsInfo()->assets()[size_t(row)]);
    }
    void select(int32_t section, int32_t row) {
        // Goes through the callback of the list, so the handler is reached the way a user's choice
        // reaches it.
        listAspect->listDidSelectItemAtIndexPath(*view->list(), pf::IndexPath::make(section, row).get());
        ui().settle();
    }

    Badges badges;
    pf::Ref<Pages> pages = pf::make<Pages>();
    pf::Ref<GXMediaMenuView> view;
    pf::Ref<WQUYTListDataSourceAspect> listAspect;
    pf::Ref<WQUYTVideoListSectionHandler> handler;
};

TEST_F(WQUYTVideoListSectionHandlerTest, ARowShowsTheVideosTextsThumbnailAndLikes) {
    struct Case {
        const char* views;
        const char* format;
    };
    showSections(1);
    // The view count picks the format: 1 takes the singular one, 10 takes the plural, and so does
    // 0, the value that a test for "more than one" would get wrong.
    for (const Case c : {Case{"1", "AssetViewFormat"}, Case{"10", "AssetViewsFormat"}, Case{"0", "AssetViewsFormat"}}) {
        // The same asset is changed in every round, and the row is asked for again afterwards so
        // that it is built from the new values.
        pf::Ref<WQUYTMediaAsset> asset = at(0, 0);
        asset->setObjectForKey(std::string(c.views), "viewCount");
        asset->setObjectForKey("75", "duration");
        asset->setObjectForKey("alice", "name");
        asset->setObjectForKey("http://127.0.0.1:1/t.jpg", "thumbnailURL");
        auto row = pf::dynamicCast<GXComboMenuItemLayer>(handler->itemForIndex(*pf::IndexPath::make(0, 0)));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->middleTextLayer() ? row->middleTextLayer()->text() : "", c.format) << c.views;
        EXPECT_EQ(row->title(), "Video s0");
        EXPECT_EQ(row->subtitle(), "alice");
        EXPECT_TRUE(row->imageProxy());
        EXPECT_FLOAT_EQ(row->thumbnailLayerAspectRatio(), 1.3333334f);
        EXPECT_TRUE(row->bottomRightControl());
    }
    EXPECT_EQ(badges.attributes, GXTextAttributesForFontStyle(18, 1, GXColorGray40(), 0, 3));
    // The last alpha belongs to the row built last; the maker keeps one for each badge.
    EXPECT_EQ(badges.alphas.back(), 0.35f);
    EXPECT_EQ(handler->itemIDForIndex(*pf::IndexPath::make(0, 0)), "s0");
    EXPECT_TRUE(handler->isItemPlayableAtIndex(*pf::IndexPath::make(0, 0)));
}

TEST_F(WQUYTVideoListSectionHandlerTest, ChoosingPlaysOneVideoOrTheWholePlaylistSectionAndTheEndSelectsTheLastPlayed) {
    showSections(3);
    select(0, 1);
    ASSERT_TRUE(player());
    // Section 0 is not a playlist, so only the chosen video goes to the player, though three are
    // listed.
    EXPECT_EQ(player()->list.size(), 1u);
    EXPECT_EQ(aspect->context(), pf::Value(int64_t(0)));
    aspect->abandonYTPlayback();

    select(1, 1);
    ASSERT_TRUE(player());
    // In a playlist section the whole list goes to the player, which starts at the chosen row.
    EXPECT_EQ(player()->list.size(), 3u);
    EXPECT_EQ(aspect->context(), pf::Value(int64_t(1)));
    // The second video of three: the playlist section's next page is asked for at once.
    player()->advance();
    // There is one entry even after the advance to the last video: the section is not asked a
    // second time while its page is outstanding.
    EXPECT_EQ(pages->asked, std::vector<int32_t>{1});
    EXPECT_TRUE(player()->isPlaylistDynamic());
    aspect->abandonYTPlayback();
    // Row 1 was chosen, but the player moved on to row 2 before it ended, and the selection
    // follows the video played last.
    auto selected = view->list()->selectedIndexPath();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->section(), 1);
    EXPECT_EQ(selected->row(), 2);
}

TEST_F(WQUYTVideoListSectionHandlerTest, PagesGoToThePlayingListAndAFailedPageWhileWaitingEndsIt) {
    showSections(2);
    select(1, 0);
    pf::Ref<VideoPlayer> held(player());
    ASSERT_TRUE(held);
    // A page of another section, or one while nothing plays, is not for the player.
    std::vector<pf::Ref<pf::Object>> more;
    for (const auto& asset : videos(2, "m")) more.push_back(asset);
    auto page = WQUYTAssetsInfo::infoWithTypeAssetsCountTotalQueryResultsTimeStamp(WQUYTAssetsInfoTypeVideos, more, 2,
                                                                                  100, std::nullopt);
    // Playback was started from section 1, so a page of section 0 leaves the player's two videos
    // as they are. The same page for section 1 makes them four, in the player and in the memento
    // alike.
    handler->moreAssetsAvailableForSection(page.get(), 0);
    EXPECT_EQ(held->list.size(), 2u);
    handler->moreAssetsAvailableForSection(page.get(), 1);
    EXPECT_EQ(held->list.size(), 4u);
    EXPECT_EQ(aspect->memento()->trackList().size(), 4u);

    // A failure while playing on says nothing; one while the wait screen is up ends playback.
    auto error = pf::Error::withDescription("com.zelto.vimmera.yt", 0, "");
    EXPECT_TRUE(handler->moreAssetsFailedForSection(error.get(), 1));
    // Moved straight to the last of the four videos, so that end() is the end of the list and,
    // with the page still promised, leads to the wait screen.
    held->index = 3;
    held->end();
    ASSERT_TRUE(aspect->isWaitingForMoreAssets());
    // The same error gives true while a video plays and false while the list waits. In the second
    // case nothing is left to play, so the memento and the wait screen both go.
    EXPECT_FALSE(handler->moreAssetsFailedForSection(error.get(), 1));
    EXPECT_FALSE(aspect->memento());
    EXPECT_FALSE(dynamic_cast<WQUYTLoadWaitController*>(top()));
}

}  // namespace
