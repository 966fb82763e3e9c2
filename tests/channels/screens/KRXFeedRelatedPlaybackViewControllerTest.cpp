// The channel's up-next overlay: what the channel script is asked and answers, the tile, end
// title and options built from its page, the wait for the tile's artwork, the countdown text,
// and what presenting and selecting the tile do to the player.

#include "channels/screens/KRXFeedRelatedPlaybackViewController.h"

#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedVideoPlayerElement.h"
#include "channels/pages/KRXRelatedPlaybackVideoView.h"
#include "channels/pages/KRXVideoAsset.h"
#include "channels/screens/KRXRelatedPlaybackView.h"
#include "channels/script/KRXInstallScriptDOM.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "platform/services/KRXXMLDocument.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>

using namespace vtest;

namespace {

// A playing player whose up-next item the test sets; it keeps the track lists it is given.
class UpNextPlayer final : public ScriptedPlayer {
public:
    // Starting in the playing state spares each test from having to bring the player there before
    // an overlay is prepared.
    UpNextPlayer() { state = kGXMediaPlayerStatePlaying; }
    pf::IRef<GXMediaAsset> upNextMedia() const override { return upNext; }
    // Records the list instead of changing what plays. The length of the record counts the calls,
    // and each entry holds the videos of one call.
    void setMediaAsCurrentlyPlayingAppendingTrackList(const AssetList& list) override { appended.push_back(list); }

    pf::IRef<GXMediaAsset> upNext;
    std::vector<AssetList> appended;
};

// Counts both outcomes separately, so a test can check that a preparation ended once and in which
// way. A fresh one starts at zero, which the waits below depend on.
class Delegate final : public pf::Object, public KRXRelatedPlaybackViewControllerDelegate {
public:
    void didPrepareRelatedPlaybackForRelatedPlaybackViewController(KRXRelatedPlaybackViewController&) override { ++prepared; }
    void relatedPlaybackNotAvailableForRelatedPlaybackViewController(KRXRelatedPlaybackViewController&) override {
        ++notAvailable;
    }
    int prepared = 0, notAvailable = 0;
};

// Artwork the test holds back or hands over.
class Artwork final : public pf::Object, public GXImageProxy {
public:
    // Only the medium size has an id, so news about this artwork must carry "art-7" to match. The
    // other sizes have nothing to match against.
    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override {
        return size == GXImageSizeMedium ? std::optional<std::string>("art-7") : std::nullopt;
    }
    // Null means that the picture is not at hand yet. The test assigns the member either before
    // preparing, as if cached, or later, as if it had just arrived.
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return image; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }

    pf::Ref<KRXImage> image;
};

// A channel video with the test's artwork.
class PicturedVideo final : public KRXVideoAsset {
public:
    // The element supplies id, title and address as for any channel video. Only the artwork is
    // replaced, so the test decides when it becomes available.
    PicturedVideo(const pf::Ref<KRXFeedVideoAssetElement>& element, pf::Ref<Artwork> art)
        : KRXVideoAsset(element), artwork(std::move(art)) {}
    pf::IRef<GXImageProxy> imageProxy() const override { return pf::IRef<GXImageProxy>(artwork); }
    pf::Ref<Artwork> artwork;
};

// The text as a script string.
std::string quoted(const std::string& text) {
    // Quotes and backslashes get a backslash in front, so a"b becomes "a\"b". Other characters
    // pass unchanged, so the text has to stay on one line to remain a valid script string.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Id and title go into several places: video("n", "Next") plays n.mp4, is titled Next and is
// described as "About Next". They are inserted unescaped, so they must be plain text without
// markup.
std::string video(const std::string& id, const std::string& title) {
    return "<httpFileVideoAsset id=\"" + id + "\"><mediaURL>http://127.0.0.1:9/" + id + ".mp4</mediaURL><title>" + title +
           "</title><description>About " + title + "</description></httpFileVideoAsset>";
}
// One section with two items, which the list checks below see as one section of two rows.
const std::string kTwoOptions =
    "<optionsMenu><sections><menuSection><items><oneLineMenuItem id=\"o1\"><label>Again</label></oneLineMenuItem>"
    "<oneLineMenuItem id=\"o2\"><label>More</label></oneLineMenuItem></items></menuSection></sections></optionsMenu>";
// Built from kTwoOptions, which must stay defined above it, since constants in one source file are
// initialised in order. The onSelect script pushes 'u', which shows that the selection reached the
// page.
const std::string kUpNextPage = "<upNextItem id=\"u\" onSelect=\"selected.push('u')\">" + video("n", "Next") +
                                "</upNextItem>" + kTwoOptions;

// The script answers the page whose body the test puts in `page`, keeping what it was passed.
const char* kChannelScript = R"JS(
if (!krx.player) krx.player = {};
var asked = [], selected = [], page = '';
function seen(v) { return v === null ? 'null' : v.tagName ? v.getAttribute('id') : typeof v; }
krx.player.loadRelatedPlayback = function(video, callback) {
  asked.push(seen(video));
  callback.success(krx.parseXML('<krx><body><relatedPlayback id="r">' + page + '</relatedPlayback></body></krx>'));
};
)JS";

// Sets up a channel that runs kChannelScript, a playing scripted player and the page's video. A
// test usually sets the page body with answer(), calls prepare() to let the controller ask the
// script, and then reads view(), tile() and the delegate's counts.
class KRXFeedRelatedPlaybackTest : public ScriptContextTest {
protected:
    KRXFeedRelatedPlaybackTest() {
        // The shipped resources with the shipped texts, so that the countdown's format shows.
        std::filesystem::create_directories(bundle);
        // Each resource is linked rather than copied, which leaves the test's bundle folder free
        // to receive a strings file of its own at the top level.
        for (const auto& entry : std::filesystem::directory_iterator(VIMMERA_SOURCE_RESOURCES))
            std::filesystem::create_symlink(entry.path(), bundle + "/" + entry.path().filename().string());
        std::filesystem::copy_file(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings/en.lproj/Localizable.strings",
                                   bundle + "/Localizable.strings");
        pf::Bundle::setMainBundlePath(bundle);
        // The string manager is shared by the whole process, so it has to be told about the new
        // folder, and only after the strings file is in place.
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
        // The channel runs its application script, as a started channel does.
        servers.serve("/app.js", 200, kChannelScript);
        // The address must be the one served just above, since the channel fetches its script from
        // there during installation.
        channel = makeScriptMerchant("related", pf::Value::dictionary({{"javascript-url", servers.https("/app.js")}}));
        bool done = false, loaded = false;
        // The handler writes into locals by reference, so the constructor waits for it here.
        // Loaded is set before done, so the wait cannot end with an old result.
        channel->_installJavascriptWithConfigurationCompletionHandler(
            KRXJSContext::kKRXJSContextConfigurationApplication, [&](bool success, bool) { loaded = success, done = true; });
        EXPECT_TRUE(runMainUntil([&] { return done; }));
        EXPECT_TRUE(loaded);
        context = channel->javaScriptContext();
        // Comes after the channel exists, because the element factory is given the channel as the
        // page's merchant.
        pageVideo = videoElement(video("now", "Now"));
        EXPECT_TRUE(pageVideo);
    }
    ~KRXFeedRelatedPlaybackTest() override {
        // The view goes before the channel that its page belongs to. The check covers a test that
        // ended before it made a controller.
        if (controller) controller->_cleanupView();
        channel->_tearDownApp();
        std::filesystem::remove(bundle + "/Localizable.strings");
        // Told again after the file is gone, so that the shared manager does not carry this test's
        // texts into the next one.
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    }

    // The video is wrapped in a player page because the factory builds pages, and the video is
    // then taken from that page. Null means that the XML did not parse or was not such a page.
    pf::Ref<KRXFeedVideoAssetElement> videoElement(const std::string& xml) {
        auto document = KRXXMLDocument::initWithDataError("<videoPlayer id=\"p\">" + xml + "</videoPlayer>", nullptr);
        if (!document) return nullptr;
        // The page is built from a reference to the document's root element, so each document is
        // kept until the test ends.
        documents.push_back(document);
        auto page = pf::dynamicCast<KRXFeedVideoPlayerElement>(
            KRXFeedElementFactory::elementWithXMLElementMerchantParent(*document->rootElement(), channel, nullptr));
        return page ? page->video() : nullptr;
    }
    // The channel script reads the variable when it is asked, so this must run before the
    // preparation that is to see the page. The body stays in place for later requests.
    void answer(const std::string& page) {
        ASSERT_TRUE(run(context, "page = " + quoted(page) + ";"));
    }
    // Prepares a new overlay and waits for its one answer.
    void prepare() {
        // Replaces any earlier controller. The player and page video are read at this moment, so a
        // test that wants others has to assign them first.
        controller = pf::make<KRXFeedRelatedPlaybackViewController>(player, pageVideo);
        controller->setDelegate(pf::IWeak<KRXRelatedPlaybackViewControllerDelegate>(delegate.get()));
        controller->prepareRelatedPlayback();
        // Either outcome ends the wait. With a delegate that has already counted one, the wait
        // would end at once, so a test that prepares repeatedly makes a new delegate each time.
        ASSERT_TRUE(runMainUntil([&] { return delegate->prepared + delegate->notAvailable > 0; }));
    }
    void expectNotAvailable() {
        // These are exact counts, so the delegate must be new for this preparation. The
        // controller's own availability and state have to agree with what the delegate was told.
        EXPECT_EQ(delegate->notAvailable, 1);
        EXPECT_EQ(delegate->prepared, 0);
        EXPECT_EQ(controller->viewAvailability(), KRXRelatedPlaybackViewController::kViewNotAvailable);
        EXPECT_EQ(controller->currentState(), "NotAvailable");
    }
    // Null while the controller has no view, or when the control in it is of another type, so
    // tests assert it before use.
    KRXRelatedPlaybackView* view() const {
        return controller->view() ? dynamic_cast<KRXRelatedPlaybackView*>(&controller->view()->relatedPlaybackControl())
                                  : nullptr;
    }
    // The related player view may be a tile or just a text control. Null therefore also means that
    // an end title is shown in place of a tile.
    KRXRelatedPlaybackVideoView* tile() const {
        return dynamic_cast<KRXRelatedPlaybackVideoView*>(controller->relatedPlayerView());
    }
    static std::string textOf(GXControl* control) {
        auto* text = dynamic_cast<GXTextControl*>(control);
        return text ? text->text() : "<none>";
    }
    // The view comes on screen: the base's presentation begins.
    void present() {
        ASSERT_TRUE(view());
        // Setting the view's state stands in for the screen transition. The controller follows on
        // its own, so the next line waits for any state whose name starts with "PresentedTo".
        view()->setState(KRXRelatedPlaybackView::kStatePresented);
        ASSERT_TRUE(runMainUntil([&] { return controller->currentState().rfind("PresentedTo", 0) == 0; }));
    }

    const std::string bundle = root.pathFor("Resources");
    ScriptServers servers{root};
    pf::Ref<ScriptTestMerchant> channel;
    pf::Ref<KRXJSContext> context;
    std::vector<pf::Ref<KRXXMLDocument>> documents;
    pf::Ref<KRXFeedVideoAssetElement> pageVideo;
    pf::Ref<GXMediaPlayer> player = pf::make<UpNextPlayer>();
    // Bound once to the player made just above, so the two must stay in this order. A test that
    // puts another player into the member above must not use this one afterwards.
    UpNextPlayer& scripted = static_cast<UpNextPlayer&>(*player);
    // The controller is given only a weak reference, so this member is what keeps the delegate
    // alive while a preparation is under way.
    pf::Ref<Delegate> delegate = pf::make<Delegate>();
    pf::Ref<KRXFeedRelatedPlaybackViewController> controller;
};

TEST_F(KRXFeedRelatedPlaybackTest, WithoutAPageTheOverlayIsNotAvailable) {
    struct Case {
        const char* what;
        std::string script;
    };
    const Case cases[] = {
        {"no function", "delete krx.player.loadRelatedPlayback;"},
        {"a thrown call", "krx.player.loadRelatedPlayback = function() { throw new Error('no'); };"},
        {"the failure", "krx.player.loadRelatedPlayback = function(v, c) { c.failure('none'); };"},
        {"a null page", "krx.player.loadRelatedPlayback = function(v, c) { c.success(null); };"},
        {"a page with neither tile nor options", "page = '<endTitle></endTitle>" + std::string(
                                                     "<optionsMenu><sections><menuSection/></sections></optionsMenu>';")},
        {"a page of another kind", "krx.player.loadRelatedPlayback = function(v, c) {"
                                   " c.success(krx.parseXML('<krx><body><dialog id=\"d\"><title>T</title></dialog></body></krx>')); };"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Running the channel script again restores the function that the case before deleted or
        // replaced, and empties the page. Without it the cases would depend on their order.
        ASSERT_TRUE(run(context, kChannelScript));
        ASSERT_TRUE(run(context, c.script));
        delegate = pf::make<Delegate>();
        prepare();
        expectNotAvailable();
        // Even where the script did hand over a page, one that cannot be used must not be kept.
        EXPECT_FALSE(controller->feedDocument());
    }
}

TEST_F(KRXFeedRelatedPlaybackTest, ThePagesUpNextItemBecomesTheTileWithItsOptionsAndIsPlayedNext) {
    answer(kUpNextPage);
    prepare();
    ASSERT_EQ(delegate->prepared, 1);
    EXPECT_EQ(controller->currentState(), "Prepared");
    // The script writes down the id of the video it is given, or the word null. Here the player
    // names no next video, so the request carries null and the page has to supply one.
    EXPECT_EQ(scriptJSON(context, "asked"), "[\"null\"]") << "the player had nothing up next";
    ASSERT_TRUE(view() && tile());
    EXPECT_EQ(view()->relatedPlayerView(), tile());
    EXPECT_EQ(textOf(tile()->titleView()), "Next");
    EXPECT_EQ(textOf(tile()->summaryView()), "About Next");
    EXPECT_EQ(tile()->accessibilityLabel().rfind("Up Next", 0), 0u) << tile()->accessibilityLabel();
    ASSERT_TRUE(controller->optionsView());
    EXPECT_EQ(view()->optionsView(), controller->optionsView());
    GXListView& list = *controller->optionsView();
    EXPECT_EQ(controller->numberOfSectionsInList(list), 1);
    EXPECT_EQ(controller->listNumberOfRowsInSection(list, 0), 2);
    // A section that does not exist has no rows, rather than being an error.
    EXPECT_EQ(controller->listNumberOfRowsInSection(list, 3), 0);
    // The path is section, then row. Row 1 is the second of two items, while row 2 is past the end
    // and gives an empty result.
    EXPECT_TRUE(controller->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, 1)).value());
    EXPECT_FALSE(controller->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, 2)).value());

    // The countdown: whole seconds, or the timeless label while paused.
    controller->setRemainingPlaybackTime(9.7);
    // The fraction is cut off, not rounded: 9.7 seconds show as 9, where rounding would give 10.
    EXPECT_EQ(textOf(tile()->statusTextView()), "Up Next in 9");
    controller->setRemainingPlaybackTime(-1);
    EXPECT_EQ(textOf(tile()->statusTextView()), "Up Next");

    // Shown, the page's video follows the playing one; selecting the tile plays it.
    present();
    ASSERT_EQ(scripted.appended.size(), 1u);
    ASSERT_EQ(scripted.appended[0].size(), 1u);
    // The same object is expected, not an equal one, so the controller and the player agree on
    // which video comes next.
    EXPECT_EQ(scripted.appended[0][0].get(), controller->upNextVideo());
    EXPECT_TRUE(tile()->selectionHandler()->handleSelectionForControl(*tile()));
    // Selecting moves the player one item on. That reaches the page's video only because
    // presenting has already put it into the track list.
    EXPECT_EQ(scripted.nextItems, 1);
    EXPECT_TRUE(runMainUntil([&] { return scriptJSON(context, "selected") == "[\"u\"]"; }));
}

TEST_F(KRXFeedRelatedPlaybackTest, ThePlayersOwnUpNextVideoIsAskedAboutAndShownOverThePages) {
    // With a next video of its own, the player decides the tile, and the page's item is passed
    // over although the page contains one.
    scripted.upNext = pf::make<KRXVideoAsset>(videoElement(video("own", "Own")));
    answer(kUpNextPage);
    prepare();
    ASSERT_EQ(delegate->prepared, 1);
    // Now the script is given the player's next video, so it can choose its page for that title.
    EXPECT_EQ(scriptJSON(context, "asked"), "[\"own\"]");
    ASSERT_TRUE(tile());
    EXPECT_EQ(textOf(tile()->titleView()), "Own");
    present();
    EXPECT_TRUE(scripted.appended.empty()) << "the player goes on to it by itself";
}

TEST_F(KRXFeedRelatedPlaybackTest, AnEndTitleOnlyPageShowsTheTextWithoutTileOrList) {
    // The same empty menu with an empty end title counts as no page at all in the cases above.
    // Here the text alone is enough to make the overlay available.
    answer("<endTitle>That was all</endTitle><optionsMenu><sections><menuSection/></sections></optionsMenu>");
    prepare();
    ASSERT_EQ(delegate->prepared, 1);
    EXPECT_FALSE(tile());
    EXPECT_EQ(textOf(controller->relatedPlayerView()), "That was all");
    EXPECT_FALSE(controller->optionsView()) << "sections without items give no list";
    EXPECT_FALSE(controller->upNextVideo());
    // Presenting must also work with no next video, and then it has nothing to append to the
    // player.
    present();
    EXPECT_TRUE(scripted.appended.empty());
}

// Each case differs in when the picture comes and in which news ends the wait, but all of them
// must end in exactly one report to the delegate.
TEST_F(KRXFeedRelatedPlaybackTest, TheTileWaitsForItsArtworkOnlyWhenItIsNotAtHand) {
    auto center = pf::NotificationCenter::defaultCenter();
    const auto post = [&](const char* name, const std::string& id) {
        // The id is carried both by the posted object and in the user info, so a listener can
        // match the picture by either of them.
        center->postNotificationNameObjectUserInfo(name, pf::make<GXImageIDObject>(id).get(),
                                                   pf::Value::dictionary({{GXImageIDKey, id}}));
    };
    // Sixteen pixels of one colour fill the 4 by 4 image made from them.
    std::vector<uint32_t> pixels(16, 0xff3366cc);
    pf::Ref<KRXImage> picture = KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(4, 4, pixels.data()), true);
    struct Case {
        const char* what;
        bool cached;
        const char* notification;
        bool pictured;
    };
    const Case cases[] = {
        {"cached", true, nullptr, true},
        {"arriving", false, GXImageUpdated, true},
        {"missing", false, GXImageNotAvailable, false},
    };
    // The page brings only options, so the tile comes from the player's own video and with it the
    // artwork under test. The answer stays the same for all three cases.
    answer(kTwoOptions);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto art = pf::make<Artwork>();
        if (c.cached) art->image = picture;
        scripted.upNext = pf::make<PicturedVideo>(videoElement(video("own", "Own")), art);
        delegate = pf::make<Delegate>();
        // prepare() is not used here because it waits for the delegate's report, and that cannot
        // come before the artwork news posted below.
        controller = pf::make<KRXFeedRelatedPlaybackViewController>(player, pageVideo);
        controller->setDelegate(pf::IWeak<KRXRelatedPlaybackViewControllerDelegate>(delegate.get()));
        controller->prepareRelatedPlayback();
        if (c.notification) {
            // Once the tile exists the page has been handled and only the artwork is outstanding,
            // so the news below meets a controller that is waiting for it.
            ASSERT_TRUE(runMainUntil([&] { return controller->relatedPlayerView() != nullptr; }));
            // News of either kind about another id must not end the wait, which the unchanged
            // count shows.
            post(GXImageUpdated, "art-other");
            post(GXImageNotAvailable, "art-other");
            EXPECT_EQ(delegate->prepared, 0) << "another picture's news";
            // The picture is put in place before its news is posted, since the controller may
            // fetch it while the notification is being delivered.
            if (c.pictured) art->image = picture;
            post(c.notification, "art-7");
        }
        ASSERT_TRUE(runMainUntil([&] { return delegate->prepared > 0; }));
        EXPECT_EQ(delegate->prepared, 1);
        ASSERT_TRUE(tile());
        // A missing picture still gives a finished tile, just without an image view.
        EXPECT_EQ(tile()->imageView() != nullptr, c.pictured);
        // Posted once more after the end, this must not lead to a second report, whichever way the
        // wait ended.
        post(GXImageUpdated, "art-7");
        EXPECT_EQ(delegate->prepared, 1) << "the preparation ended once";
        // The next round replaces this controller, so its view is taken down first. For the last
        // one the fixture's destructor calls this again, so the clean-up must tolerate being
        // repeated.
        controller->_cleanupView();
    }
}

TEST_F(KRXFeedRelatedPlaybackTest, AnAnswerAfterThePreparationEndedDoesNothing) {
    // The script keeps the callback and answers nothing, which leaves the preparation open for as
    // long as the test needs. That is also why prepare() is not used here.
    ASSERT_TRUE(run(context, "var later; krx.player.loadRelatedPlayback = function(v, c) { later = c; };"));
    controller = pf::make<KRXFeedRelatedPlaybackViewController>(player, pageVideo);
    controller->setDelegate(pf::IWeak<KRXRelatedPlaybackViewControllerDelegate>(delegate.get()));
    controller->prepareRelatedPlayback();
    // The variable is undefined until the script has been asked, so its type shows that the
    // request has arrived.
    ASSERT_TRUE(runMainUntil([&] { return scriptJSON(context, "typeof later") == "\"object\""; }));
    // The video changes before the script answers: back to idle, and that answer comes too late
    // for the next preparation as well.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    ASSERT_TRUE(runMainUntil([&] { return controller->currentState() == "Idle"; }));
    EXPECT_EQ(controller->viewAvailability(), KRXRelatedPlaybackViewController::kViewNone);
    // The kept callback answers with a page of options while the controller is idle. The function
    // is then replaced by one that answers with an end title, so the two pages can be told apart
    // afterwards.
    ASSERT_TRUE(run(context, "page = " + quoted(kTwoOptions) +
                                 "; later.success(krx.parseXML('<krx><body><relatedPlayback id=\"r\">' + page +"
                                 " '</relatedPlayback></body></krx>'));"
                                 "krx.player.loadRelatedPlayback = function(v, c) { c.success(krx.parseXML("
                                 "'<krx><body><relatedPlayback id=\"s\"><endTitle>Second</endTitle></relatedPlayback></body></krx>')); };"));
    // The same controller is used again, so anything left over from the abandoned preparation
    // would show in this one.
    controller->prepareRelatedPlayback();
    ASSERT_TRUE(runMainUntil([&] { return delegate->prepared + delegate->notAvailable > 0; }));
    // A single report, for the second request. The late answer must not have added one of its own.
    EXPECT_EQ(delegate->prepared, 1);
    EXPECT_EQ(textOf(controller->relatedPlayerView()), "Second");
    // Only the late page had options, so a list here would mean that its content had been taken
    // over.
    EXPECT_FALSE(controller->optionsView());
}

// The system player through GStreamer, playing a served clip.
class KRXFeedRelatedPlaybackSystemPlayerTest : public KRXFeedRelatedPlaybackTest {
protected:
    // Declared before the player, so both recorders exist before it is made and are destroyed only
    // after it.
    enginetest::RecordingSpeakers speakers;
    enginetest::RecordingDeviceManager devices;
    pf::Ref<enginetest::EnginePlayer> system = HNAVPlayer::make<enginetest::EnginePlayer>();
    // Registers the player for the length of the test, so that the manager used below can hand it
    // out for a video.
    enginetest::RegisteredPlayerScope players{system};
};

TEST_F(KRXFeedRelatedPlaybackSystemPlayerTest, TheOverlayOfARealPlaybackMovesThePlayerToThePagesNextVideo) {
    ASSERT_NE(TestMedia::mp4(root.path(), "clip.mp4", 8), "");
    ASSERT_NE(TestMedia::mp4(root.path(), "next.mp4", 2), "");
    // Serves the folder the two clips were written to, so the addresses below lead to those files.
    MediaFileServer server(root.path());
    // The page video is replaced before any controller is made. Its up-next time of 1 is the point
    // the playback below has to reach first.
    pageVideo = videoElement("<httpFileVideoAsset id=\"now\"><mediaURL>" + server.url("/clip.mp4") +
                             "</mediaURL><title>Now</title><upNextPresentationTime>1</upNextPresentationTime>"
                             "</httpFileVideoAsset>");
    ASSERT_TRUE(pageVideo);
    answer("<upNextItem id=\"u\"><httpFileVideoAsset id=\"n\"><mediaURL>" + server.url("/next.mp4") +
           "</mediaURL><title>Next</title></httpFileVideoAsset></upNextItem>");
    auto asset = pf::make<KRXVideoAsset>(pageVideo);
    pf::Ref<pf::Error> error;
    // The manager chooses the player for the video, and the next check makes sure that it is the
    // registered one. Assigning it to the member makes prepare() build the controller around it.
    player = players.manager->playerForMediaAsset(asset, &error);
    ASSERT_EQ(player, pf::Ref<GXMediaPlayer>(system)) << (error ? error->localizedDescription() : "");
    // The order matters: the track list first, then cueing its entry, then playing.
    ASSERT_TRUE(system->setMediaAtIndexInTrackList(0, {asset}, &error));
    ASSERT_TRUE(system->cueMediaWithError(&error));
    ASSERT_TRUE(system->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    ASSERT_TRUE(runMainLoopUntil([&] { return system->elapsedTime() >= 1; }, 30));

    // Past the up-next time: the overlay is prepared from the page and shown over the video.
    prepare();
    ASSERT_EQ(delegate->prepared, 1);
    ASSERT_TRUE(tile());
    present();
    // Two entries: the clip set above and the page's video, which was appended when the overlay
    // was presented.
    EXPECT_EQ(system->mediaCount(), 2) << "the page's video follows the playing one";
    // Selecting the tile plays it.
    EXPECT_TRUE(controller->_handleUpNextMenuItemSelection(*tile()));
    // The player changes over in its own time, so the test waits until its current media is the
    // very object the controller holds.
    ASSERT_TRUE(runMainLoopUntil([&] { return system->media().get() == controller->upNextVideo(); }, 30));
    // Playback is stopped here because the local file server goes away at the end of this
    // function, before the fixture and its player do.
    ASSERT_TRUE(system->setStateWithError(kGXMediaPlayerStateStopped, &error));
}

}  // namespace
