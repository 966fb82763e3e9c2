/*
 * Checks what a channel page learns about audio playing in the background, and that it can bring
 * up the player's screen. The fixture puts a scripted audio player into the media manager and
 * gives it an asset made from a page element together with an owning channel. Tests then ask from
 * the page's script and compare the answer, the screen shown or the log. Whether the owner is the
 * page's own channel decides between an asset and undefined.
 */
#include "channels/script/KRXJSPlayer.h"
#include "tests/channels/script/KRXJSPlayerTestSupport.h"
#include "tests/channels/script/ScriptTestSupport.h"

using namespace vtest;

namespace {

struct SongTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::song()}; }
    static constexpr bool multiple = false, video = false;
};

// A page of the channel asking for the background audio while the audio player plays.
class KRXJSNowPlayingTest : public ScriptContextTest {
protected:
    // The player class is registered before the manager is asked for its audio player, so that the
    // manager can hand out the scripted one the tests control.
    KRXJSNowPlayingTest() {
        KRXInstallScriptPlayer();
        scope.manager->registerPlayerClass<TaggedPlayer<SongTag>>();
        audio = pf::dynamicCast<ScriptedPlayer>(scope.manager->audioPlayer());
        page = make(KRXJSContext::kKRXJSContextConfigurationPage);
        element = pf::dynamicCast<KRXFeedAudioAssetElement>(pageElement(
            "<httpFileAudioAsset id=\"song\"><mediaURL>http://127.0.0.1/a.mp3</mediaURL></httpFileAudioAsset>", merchant,
            document));
    }

    // The item is in place before the state says playing. The owner is passed separately from the
    // element, so the same song can be presented as another channel's.
    void playInBackground(const pf::Ref<pf::Object>& owner) {
        audio->item = pf::IRef<GXMediaAsset>(pf::make<ChannelAudioAsset>(element, owner));
        audio->state = kGXMediaPlayerStatePlaying;
    }
    // What the callback of currentAsset was given: the asset's id, or "undefined".
    std::string currentAsset() {
        // The callback stores the text "undefined", which comes back as JSON with quotation marks,
        // while a variable not yet set comes back without them. That difference lets the wait tell
        // an answer of undefined from no answer.
        EXPECT_TRUE(run(page, "var got; krx.nowPlaying.currentAsset(function (a) { got = a ? a.getAttribute('id') : String(a); });"));
        EXPECT_TRUE(runMainUntil([&] { return json(page, "got") != "undefined"; }));
        return json(page, "got");
    }

    ManagerScope scope;
    pf::Ref<ScriptedPlayer> audio;
    pf::Ref<KRXJSContext> page;
    pf::Ref<KRXXMLDocument> document;
    pf::Ref<KRXFeedAudioAssetElement> element;
};

TEST_F(KRXJSNowPlayingTest, ArgumentsAreChecked) {
    // The expected text `none` stands for a call that raised nothing: surplus arguments to
    // `showNowPlaying` are accepted, unlike those to `currentAsset`.
    const std::pair<const char*, const char*> cases[] = {
        {"krx.nowPlaying.currentAsset(function(){}, function(){})", "krx.nowPlaying.currentAsset expected 1 argument but got 2"},
        {"krx.nowPlaying.currentAsset('f')",
         "krx.nowPlaying.currentAsset expected argument to be a callback function but it's not even an object."},
        {"krx.nowPlaying.currentAsset({})", "krx.nowPlaying.currentAsset expected argument to be a callback function but it's not."},
        {"krx.nowPlaying.showNowPlaying(1, 2)", "none"},
    };
    for (const auto& [statement, message] : cases) EXPECT_EQ(raisedBy(page, statement), std::string("\"") + message + "\"") << statement;
    // The page has no player object and the application no now-playing object.
    pf::Ref<KRXJSContext> application = make(KRXJSContext::kKRXJSContextConfigurationApplication);
    EXPECT_EQ(json(page, "[typeof krx.player, typeof krx.nowPlaying]"), "[\"undefined\",\"object\"]");
    EXPECT_EQ(json(application, "[typeof krx.player, typeof krx.nowPlaying]"), "[\"object\",\"undefined\"]");
}

TEST_F(KRXJSNowPlayingTest, TheChannelsOwnBackgroundAudioIsHandedOverAndShown) {
    ASSERT_TRUE(element);
    // Nothing is playing yet, so the callback is still called, but with undefined.
    EXPECT_EQ(currentAsset(), "\"undefined\"");
    playInBackground(merchant);
    EXPECT_EQ(currentAsset(), "\"song\"");
    ASSERT_TRUE(run(page, "krx.nowPlaying.showNowPlaying();"));
    ASSERT_TRUE(runMainUntil([&] { return scope.lastController() != nullptr; }));
    EXPECT_EQ(scope.lastController()->player(), audio);
}

TEST_F(KRXJSNowPlayingTest, AnotherChannelsMusicIsNotTheirs) {
    ASSERT_TRUE(element);
    playInBackground(makeScriptMerchant("other"));
    EXPECT_EQ(currentAsset(), "\"undefined\"");
    // The variable `after` is set behind the call in the same script, so once it can be read the
    // request has been made and a missing controller means something.
    ASSERT_TRUE(run(page, "krx.nowPlaying.showNowPlaying(); var after = 1;"));
    EXPECT_TRUE(runMainUntil([&] { return json(page, "after") == "1"; }));
    EXPECT_EQ(scope.lastController(), nullptr);
}

TEST_F(KRXJSNowPlayingTest, ACallbackThatThrowsIsLogged) {
    ASSERT_TRUE(run(page, "var tries = 0; krx.nowPlaying.currentAsset(function () { tries++; throw new Error('no'); });"));
    ASSERT_TRUE(runMainUntil([&] { return json(page, "tries") == "1"; }));
    // `tries` is raised before the throw, so the log entry can come later than the wait above and
    // is awaited separately.
    EXPECT_TRUE(runMainUntil([&] {
        return logged(3, "Exception calling krx.nowPlaying.currentAsset callback. Error: no");
    }));
}

}  // namespace
