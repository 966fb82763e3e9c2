/*
 * Follows the video player's list as a channel's script extends it, from the request near the
 * list's end to the answer, the wait screen and the stop. The player's notices drive a state
 * machine in the native player object, which calls `loadMoreAssets` in the script; the script
 * stores each callback object, and the tests answer through it when they choose. Timeouts run on
 * the harness's manual clock, while script work is awaited in real time. The last two tests watch
 * the same playback from page contexts, which hear about it only while their screen is on top of
 * the stack.
 */
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXVideoAsset.h"
#include "channels/screens/KRXFeedController.h"
#include "channels/screens/KRXFeedNavigationBarViewController.h"
#include "channels/screens/KRXNavigationItemController.h"
#include "channels/script/KRXInstallScriptDOM.h"
#include "channels/script/KRXJSPlayer.h"
#include "channels/script/KRXJSPlayerMoreAssetsSpinnerController.h"
#include "channels/script/KRXJSXMLHttpRequest.h"
#include "tests/channels/script/KRXJSPlayerTestSupport.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXNavigationBarController.h"

#include <chrono>
#include <optional>
#include <thread>

using namespace vtest;

namespace {

// The channel's script extending the video player's list, on the harness's manual clock. The
// script keeps every request's callback object in `requests`.
class KRXJSPlayerPlaylistTest : public UIHarnessTest {
protected:
    void SetUp() override {
        // The channel's page under the wait screen: a stack never gives up its last screen.
        ui().pushController(pf::make<GXViewController>());
        ui().runUntilIdle();
        // The script parts are installed before the context is made, since the setup script uses
        // `krx.player` at once and a later test needs `krx.parseXML`.
        KRXInstallScriptNetworking();
        KRXInstallScriptDOM();
        KRXInstallScriptPlayer();
        // The scope is optional so that it can start here, after the first screen is up, and end
        // in TearDown before the UI harness does.
        scope.emplace();
        scope->manager->registerPlayerClass<ChannelVideoPlayer>();
        player = pf::dynamicCast<ChannelVideoPlayer>(scope->manager->videoPlayer());
        context = KRXJSContext::contextWithConfigurationMerchant(KRXJSContext::kKRXJSContextConfigurationApplication, merchant);
        ASSERT_TRUE(context);
        // The assignments form one comma expression, because the helper evaluates an expression
        // and returns its value. The last part is `stops = 0`, hence the expected "0".
        ASSERT_EQ(json("(krx.player.loadMoreAssets = function (callback) { requests.push(callback); },"
                       " krx.player.didStopPlaying = function () { stops++; }, requests = [], stops = 0)"),
                  "0");
        native = nativePlayer(context);
        // The state machine may appear only after the context does. Waiting for it keeps a test
        // from starting playback that nothing would follow yet.
        ASSERT_TRUE(until([&] { return native && native->playlistStateMachine(); }));
    }
    void TearDown() override {
        bool destroyed = false;
        // The context goes first, while the media manager and the UI loop it may still need are
        // there. The callback writes to a local variable, so the wait must end before this method
        // does.
        context->destroy([&] { destroyed = true; });
        EXPECT_TRUE(until([&] { return destroyed; }));
        scope.reset();
        UIHarnessTest::TearDown();
    }

    std::string json(const std::string& expression) { return scriptJSON(context, expression); }
    // Runs the main loop's ready work until the condition holds, while the script's thread works.
    bool until(const std::function<bool()>& condition) {
        // The limit is ten seconds of real time and does not move the harness's clock, so waiting
        // here cannot set off the wait screen's timeout.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= limit) return false;
            ui().runUntilIdle();
            std::this_thread::yield();
        }
        return true;
    }
    // Counts every request since SetUp. The script's array is never emptied, so a test that starts
    // a second playback finds its request at index 1.
    size_t requests() { return size_t(std::stoul(json("requests.length"))); }
    std::string state() { return native->playlistStateMachine()->currentState().value_or("none"); }

    pf::IRef<GXMediaAsset> video(const std::string& title) {
        auto asset = pf::make<KRXVideoAsset>(pf::Value::dictionary(
            {{"media-asset", pf::Value::dictionary({{"type", "http-file"}, {"title", title}})}}));
        // Gives the asset the same channel object the context was made for.
        asset->setObjectForKey(pf::Value(merchant), "merchant");
        return asset;
    }
    // Adds to the player's list without clearing it, so a test that plays twice clears the list
    // first. The state is set last, so whoever hears of the start finds the list, index and item
    // ready.
    void play(std::initializer_list<const char*> titles) {
        for (const char* title : titles) player->list.push_back(video(title));
        player->index = 0;
        player->item = player->list.front();
        player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    }
    // The list ran out while a request was open: the wait screen is up.
    void runOut() {
        // Only the notice that playback ended is sent; the player's own state and list stay as
        // they are. With no request open it brings up no wait screen.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPPlaybackEnded, player.get());
        ui().runUntilIdle();
    }
    // Null when another screen is on top, so it serves both to reach the wait screen and to check
    // that it has gone.
    KRXJSPlayerMoreAssetsSpinnerController* waitScreen() {
        return dynamic_cast<KRXJSPlayerMoreAssetsSpinnerController*>(ui().stack().peekController());
    }

    pf::Ref<ScriptTestMerchant> merchant = makeScriptMerchant("m");
    std::optional<ManagerScope> scope;
    pf::Ref<ChannelVideoPlayer> player;
    pf::Ref<KRXJSContext> context;
    pf::Ref<KRXJSPlayer> native;
};

TEST_F(KRXJSPlayerPlaylistTest, MoreAssetsAreAskedForOnlyNearTheEnd) {
    // Three items make the boundary visible: at index 0 two items still follow and nothing is
    // asked, at index 1 only one follows and the request goes out.
    play({"a", "b", "c"});
    EXPECT_EQ(requests(), 0u) << "item 0 of 3 is not yet one of the last two";
    EXPECT_EQ(state(), "playing");
    player->moveTo(1);
    EXPECT_EQ(requests(), 1u);
    EXPECT_EQ(state(), "waitingWhilePlaying");
    EXPECT_TRUE(until([&] { return player->dynamic; }));
    EXPECT_EQ(player->endAction, 0);
    // The last item comes while the request is open: the player holds at its end.
    player->moveTo(2);
    // The end action changes from 0 to 2 only on the last item, since before that the player can
    // simply go on to the next one. The open request is not repeated.
    EXPECT_EQ(player->endAction, 2);
    EXPECT_EQ(requests(), 1u);
}

TEST_F(KRXJSPlayerPlaylistTest, AOneItemListAsksAtOnceAndHoldsAtItsEnd) {
    play({"only"});
    // The only item is also the last, so starting it asks for more and sets the hold at the end in
    // one step.
    EXPECT_EQ(requests(), 1u);
    EXPECT_EQ(player->endAction, 2);
    // No more assets: the list ends as an ordinary one.
    ASSERT_EQ(json("requests[0].success(null)"), "undefined");
    EXPECT_TRUE(until([&] { return state() == "playing"; }));
    // Null is the script's way of saying that there is nothing more. The hold is lifted and the
    // list is no longer marked as dynamic.
    EXPECT_EQ(player->endAction, 0);
    EXPECT_FALSE(player->dynamic);
}

TEST_F(KRXJSPlayerPlaylistTest, TheWaitScreenBringsThePlayerBackWithTheAnswer) {
    play({"only"});
    runOut();
    EXPECT_EQ(state(), "waitingWithSpinner");
    ASSERT_TRUE(waitScreen());
    GXWaitPromptControl* prompt = waitScreen()->prompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->promptText(), "LoadingMoreAssets");
    // The answer adds `next` behind `only`, so the list grows from 1 to 2 and the player moves to
    // index 1. That is again the last item, so another request follows and the state becomes
    // `waitingWhilePlaying`, not `playing`.
    ASSERT_EQ(json("requests[0].success([{'media-asset': {type: 'http-file', title: 'next', 'media-url': 'http://127.0.0.1/next.mp4'}}])"), "undefined");
    ASSERT_TRUE(until([&] { return state() == "waitingWhilePlaying"; }));
    ui().runUntilIdle();
    EXPECT_FALSE(waitScreen());
    ASSERT_EQ(player->list.size(), 2u);
    EXPECT_EQ(player->list[1]->title(), "next");
    EXPECT_EQ(player->index, 1) << "the player went on to the new item";
    ASSERT_TRUE(scope->lastController());
    EXPECT_EQ(scope->lastController()->player(), player);
    // On the new last item the next request is out.
    EXPECT_EQ(requests(), 2u);
}

TEST_F(KRXJSPlayerPlaylistTest, WithoutAnAnswerTheWaitScreenGoesAfterTwentySecondsAndStopsThePlayer) {
    play({"only"});
    runOut();
    ASSERT_TRUE(waitScreen());
    // The two steps add up to 20.1 seconds and so enclose the limit: at 19.9 the screen must still
    // be there, at 20.1 it must be gone.
    ui().advance(19.9);
    EXPECT_TRUE(waitScreen());
    ui().advance(0.2);
    EXPECT_FALSE(waitScreen());
    EXPECT_EQ(state(), "notPlaying");
    ASSERT_FALSE(player->statesSet.empty());
    EXPECT_EQ(player->statesSet.back(), kGXMediaPlayerStateStopped);
    // The stop the pop caused reached the script too, right after the pop's own handling.
    EXPECT_EQ(json("stops"), "1");
    // Once stopped, the native object has let go of the player, which is why the answer given
    // below finds nothing to extend.
    EXPECT_FALSE(native->activePlayer());
    // A late answer changes nothing.
    ASSERT_EQ(json("requests[0].success([{title: 'late'}])"), "undefined");
    ui().runUntilIdle();
    EXPECT_EQ(player->list.size(), 1u);
}

TEST_F(KRXJSPlayerPlaylistTest, TheUserLeavingTheWaitScreenStopsThePlayer) {
    play({"only"});
    runOut();
    ASSERT_TRUE(waitScreen());
    // Menu takes the wait screen off the stack, and this has the same result as the timeout: no
    // playback and a stopped player.
    ui().press(kGXRemoteMenuButton);
    ui().runUntilIdle();
    EXPECT_FALSE(waitScreen());
    EXPECT_EQ(state(), "notPlaying");
    EXPECT_EQ(player->statesSet.back(), kGXMediaPlayerStateStopped);
}

TEST_F(KRXJSPlayerPlaylistTest, RelatedContentOfferedAtTheLastItemFinishesTheList) {
    play({"only"});
    ASSERT_EQ(state(), "waitingWhilePlaying");
    // Another player's screen is not this playback.
    auto other = pf::make<RecordingPlayerController>(pf::make<ScriptedPlayer>());
    // The notice names a controller whose player is a different one, so the list under test must
    // go on waiting.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerControllerWillPresentRelatedPlaybackOptions,
                                                                      other.get());
    EXPECT_EQ(state(), "waitingWhilePlaying");
    auto own = pf::make<RecordingPlayerController>(player);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerControllerWillPresentRelatedPlaybackOptions,
                                                                      own.get());
    // The same notice from this player's own controller ends the wait although the script has not
    // answered, and the hold at the end is lifted.
    EXPECT_EQ(state(), "playing");
    EXPECT_EQ(player->endAction, 0);
}

TEST_F(KRXJSPlayerPlaylistTest, AFailingOrMissingScriptFinishesTheList) {
    play({"only"});
    // While the item is still playing, a failure counts like an answer of no more assets: playback
    // continues and the list ends normally.
    ASSERT_EQ(json("requests[0].failure('no')"), "undefined");
    EXPECT_TRUE(until([&] { return state() == "playing"; }));
    EXPECT_EQ(player->endAction, 0);
    EXPECT_FALSE(player->dynamic);
    // With the wait screen up, a failure takes it down and stops the player.
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    // `play` appends, so the old item has to go; otherwise the list would hold two items and start
    // with `only`.
    player->list.clear();
    play({"second"});
    runOut();
    ASSERT_TRUE(waitScreen());
    // Index 1 belongs to the second playback, as the array still holds the first request. This
    // time the player has already run out, so the failure leaves nothing to play and stops it.
    ASSERT_EQ(json("requests[1].failure('no')"), "undefined");
    EXPECT_TRUE(until([&] { return state() == "notPlaying"; }));
    ui().runUntilIdle();
    EXPECT_FALSE(waitScreen());
    EXPECT_EQ(player->statesSet.back(), kGXMediaPlayerStateStopped);
    // Without the function the list is finished as soon as the call has failed, and ends as usual.
    ASSERT_EQ(json("(delete krx.player.loadMoreAssets, 0)"), "0");
    player->list.clear();
    play({"third"});
    // With the function deleted no answer can ever come, so the state returns to `playing` by
    // itself. Running out afterwards must not bring up a wait screen that nobody would take down.
    EXPECT_TRUE(until([&] { return state() == "playing"; }));
    EXPECT_EQ(player->endAction, 0);
    runOut();
    EXPECT_FALSE(waitScreen());
    EXPECT_EQ(state(), "playing");
}

TEST_F(KRXJSPlayerPlaylistTest, AnswerMembersAreChecked) {
    play({"only"});
    // Each wrong answer throws in the script that gave it and adds nothing to the list. Undefined
    // is refused here, whereas null in its place is a valid answer meaning no more assets.
    const std::pair<const char*, const char*> cases[] = {
        {"requests[0].success([5])", "playlist parameter parsing: media asset is neither an Element nor a JSON Object"},
        {"requests[0].success([null])", "playlist parameter parsing: media asset is not an Object"},
        {"requests[0].success(undefined)", "playlist parameter parsing: argument is not an Array"},
    };
    for (const auto& [statement, message] : cases)
        EXPECT_EQ(raisedBy(context, statement), std::string("\"") + message + "\"") << statement;
    // An Element of a page is an asset too; a change of asset makes the open request's answer stale.
    ASSERT_EQ(json("(krx.player.changeToAsset(krx.parseXML('<httpFileVideoAsset id=\"x\"><mediaURL>http://127.0.0.1/x.mp4"
                   "</mediaURL><title>X</title></httpFileVideoAsset>').rootElement), 0)"),
              "0");
    // The change of asset put x behind the first item and moved to it, giving 2 items at index 1.
    // As x is now the last item, a new request goes out and replaces the first one.
    ASSERT_TRUE(until([&] { return requests() == 2; }));
    EXPECT_EQ(player->list.size(), 2u);
    EXPECT_EQ(player->index, 1);
    // This answer is well formed and raises no error, but it belongs to the replaced request, so
    // the list must stay at 2.
    ASSERT_EQ(json("requests[0].success([{title: 'stale'}])"), "undefined");
    ui().runUntilIdle();
    EXPECT_EQ(player->list.size(), 2u);
    // The current request's answer may hold Elements.
    ASSERT_EQ(json("requests[1].success([krx.parseXML('<httpFileVideoAsset id=\"y\"><mediaURL>http://127.0.0.1/y.mp4"
                   "</mediaURL></httpFileVideoAsset>').rootElement])"),
              "undefined");
    EXPECT_TRUE(until([&] { return player->list.size() == 3; }));
    EXPECT_EQ(state(), "playing");
    // With y behind the current item the player has somewhere to go, so it no longer holds at the
    // end of x.
    EXPECT_EQ(player->endAction, 0);
}

TEST_F(KRXJSPlayerPlaylistTest, ThePageOnTopHearsTheApplicationsPlayback) {
    pf::Ref<KRXJSContext> page = KRXJSContext::contextWithConfigurationMerchant(KRXJSContext::kKRXJSContextConfigurationPage, merchant);
    ASSERT_TRUE(page);
    // Each callback records its own name followed by its arguments, so one comparison covers the
    // order, the number and the values of the notices.
    ASSERT_EQ(scriptJSON(page, "(heard = [], ['willStartPlaying', 'playerStateChanged', 'willStopPlaying', 'didStopPlaying',"
                               " 'currentAssetChanged'].forEach(function (name) { krx.nowPlaying[name] = function () {"
                               " heard.push([name].concat(Array.prototype.slice.call(arguments))); }; }), heard.length)"),
              "0");
    // A screen that is no channel page hears nothing.
    play({"a", "b"});
    // This whole first playback must leave no trace in `heard`, whose expected content below
    // begins with the second start.
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    auto document = pf::make<KRXFeedDocument>();
    document->setJavaScriptContext(page);
    auto screen = pf::make<KRXFeedController>(pf::Value::dictionary());
    screen->setFeedDocument(document);
    ui().stack().pushController(screen);
    ui().runUntilIdle();
    // The first playback's items are removed, so that the second one starts from a list of two
    // again.
    player->list.clear();
    play({"a", "b"});
    // The move causes `currentAssetChanged`. The elapsed time of 5 set next becomes the first
    // argument of `willStopPlaying`, and the reason 2 in the notice arrives as `playedToEnd`.
    player->moveTo(1);
    player->elapsed = 5;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXMPWillStop, player.get(), pf::Value::dictionary({{GXMediaAssetChangeReasonKey, 2}}));
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    EXPECT_EQ(scriptJSON(page, "heard"),
              "[[\"willStartPlaying\"],[\"playerStateChanged\",\"Playing\",0],[\"currentAssetChanged\"],"
              "[\"willStopPlaying\",5,\"playedToEnd\"],[\"didStopPlaying\"]]");
    bool destroyed = false;
    // TearDown destroys only the application's context, so the page's has to be destroyed here
    // while the loop still runs.
    page->destroy([&] { destroyed = true; });
    EXPECT_TRUE(until([&] { return destroyed; }));
}

// A navigation-bar page on top passes the notices on: its own page and the page its selected tab
// shows both hear them.
TEST_F(KRXJSPlayerPlaylistTest, ANavigationBarPageOnTopPassesTheNoticesToItsTabsPage) {
    // Uses EXPECT because an ASSERT returns without a value and so cannot stand in a lambda that
    // gives back a context. Each page has its own `heard`, so the two can be checked separately.
    auto pageContext = [&] {
        pf::Ref<KRXJSContext> page = KRXJSContext::contextWithConfigurationMerchant(KRXJSContext::kKRXJSContextConfigurationPage, merchant);
        EXPECT_TRUE(page);
        EXPECT_EQ(scriptJSON(page, "(heard = [], krx.nowPlaying.didStopPlaying = function () { heard.push('stopped'); }, 0)"), "0");
        return page;
    };
    auto documentOf = [](const pf::Ref<KRXJSContext>& page) {
        auto document = pf::make<KRXFeedDocument>();
        document->setJavaScriptContext(page);
        return document;
    };
    pf::Ref<KRXJSContext> barPage = pageContext();
    pf::Ref<KRXJSContext> tabPage = pageContext();
    auto bar = pf::make<KRXFeedNavigationBarViewController>(pf::Value::dictionary());
    bar->setFeedDocument(documentOf(barPage));
    ui().stack().pushController(bar);
    ui().runUntilIdle();
    // The bar's inner controller is asked for only after the push and an idle run; the tab is then
    // added and selected before it receives its page.
    ASSERT_TRUE(bar->navigationBarController());
    auto tab = pf::make<KRXNavigationItemController>();
    bar->navigationBarController()->setViewControllers({tab});
    bar->navigationBarController()->setSelectedViewController(tab);
    ui().runUntilIdle();
    auto child = pf::make<KRXFeedController>(pf::Value::dictionary());
    child->setFeedDocument(documentOf(tabPage));
    tab->setChildController(child);

    play({"a"});
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    // The comparison is with the complete list, so each page must have heard the stop once, with
    // no second notice when the wait ends.
    EXPECT_TRUE(until([&] { return scriptJSON(barPage, "heard") == "[\"stopped\"]"; }));
    EXPECT_TRUE(until([&] { return scriptJSON(tabPage, "heard") == "[\"stopped\"]"; }));
    // Neither page context belongs to the fixture, so both are destroyed here, one after the
    // other, each with its own flag.
    for (const auto& page : {barPage, tabPage}) {
        bool destroyed = false;
        page->destroy([&] { destroyed = true; });
        EXPECT_TRUE(until([&] { return destroyed; }));
    }
}

}  // namespace
