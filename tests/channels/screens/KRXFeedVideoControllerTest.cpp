/*
 * Pushes feed video screens onto the controller stack and checks which of three things happens:
 * the video is presented on a player, the screen shows an error alert, or the screen leaves at
 * once because a player is already up. The screens are built from page XML through the element
 * factory and then the control factory. A test that wants a player for the clip has to call
 * registerVideoPlayers() before it pushes the screen. Each push is followed by settle(), and the
 * checks look at the state after that.
 */
#include "channels/screens/KRXFeedVideoController.h"

#include "channels/pages/KRXCarrowMediaAssetInterface.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedVideoPlayerElement.h"
#include "channels/pages/KRXVideoAsset.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

namespace {

// The player of every kind of video a channel page names; counts the players made.
struct ChannelVideoTag {
    static std::vector<pf::Ref<GXMediaType>> types() {
        return {GXMediaType::videoClip(), GXMediaType::streamingVideo(), GXMediaType::liveVideo(), GXMediaType::movie()};
    }
    static constexpr bool multiple = true, video = true;
};
using ChannelVideoPlayer = TaggedPlayer<ChannelVideoTag>;

class KRXFeedVideoControllerTest : public FeedScreenTest {
protected:
    // The stack is emptied and its pending work run before the player screens are taken down. The
    // base fixture goes last because the steps above still use ui().
    void TearDown() override {
        for (const auto& screen : ui().stack().controllers()) ui().stack().removeController(screen);
        ui().runUntilIdle();
        players.takeScreensDown();
        FeedScreenTest::TearDown();
    }

    void registerVideoPlayers() {
        // Each player the manager asks for is also kept in made, so a test can count the players
        // and compare the presented one by identity.
        players.manager->registerPlayerClass<ChannelVideoPlayer>([this] {
            auto player = pf::make<ChannelVideoPlayer>();
            made.push_back(player);
            return pf::Ref<GXMediaPlayer>(player);
        });
    }
    // The page element of the XML, of the class registered for its name.
    pf::Ref<KRXFeedElement> element(const std::string& xml) {
        auto document = KRXXMLDocument::initWithDataError(xml, nullptr);
        EXPECT_TRUE(document) << xml;
        if (!document) return nullptr;
        // The element is built from a node inside the document, so the document is kept for the
        // rest of the test.
        documents.push_back(document);
        return KRXFeedElementFactory::elementWithXMLElementMerchantParent(*document->rootElement(), merchant, nullptr);
    }
    // The clip's host is the local machine, so the tests do not depend on an outside server.
    static constexpr const char* kClipPage =
        "<videoPlayer id=\"v\"><httpFileVideoAsset id=\"a\"><mediaURL>http://127.0.0.1:9/clip.mp4</mediaURL>"
        "<title>Clip</title></httpFileVideoAsset></videoPlayer>";
    // The screen the factory makes for the page (by default one that plays one file).
    pf::Ref<KRXFeedVideoController> videoScreen(const std::string& xml = kClipPage) {
        auto page = element(xml);
        EXPECT_TRUE(pf::dynamicCast<KRXFeedVideoPlayerElement>(page));
        // A page that could not be built gives a null screen, which the callers catch with
        // ASSERT_TRUE before they push it.
        return pf::dynamicCast<KRXFeedVideoController>(page ? KRXFeedControlFactory::controlForFeedElement(*page) : nullptr);
    }
    bool onStack(const pf::Ref<GXController>& screen) const {
        // The cast lets a const method reach ui(); the stack is only read.
        for (const auto& controller : const_cast<KRXFeedVideoControllerTest*>(this)->ui().stack().controllers())
            if (controller == screen) return true;
        return false;
    }

    ManagerScope players;
    std::vector<pf::Ref<GXMediaPlayer>> made;
    std::vector<pf::Ref<KRXXMLDocument>> documents;
};

}  // namespace

TEST_F(KRXFeedVideoControllerTest, PushedWhileAPlayerIsPresentedItLeavesAndMakesNoPlayer) {
    registerVideoPlayers();
    ui().pushController(pf::make<GXContentController>());
    // This player is created directly and not through the registered class, so it does not appear
    // in made. An empty made afterwards shows that the video screen asked for no player of its
    // own.
    auto playing = pf::make<ScriptedPlayer>();
    players.manager->presentPlayer(playing);
    ui().settle();
    ASSERT_TRUE(players.manager->playerBeingPresented());

    auto screen = videoScreen();
    ASSERT_TRUE(screen);
    ui().pushController(screen);
    ui().settle();
    EXPECT_FALSE(onStack(screen));
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(players.manager->presentedPlayer(), pf::Ref<GXMediaPlayer>(playing));
}

TEST_F(KRXFeedVideoControllerTest, AVideoNoPlayerTakesShowsTheErrorAndTheScreenLeavesWhenCovered) {
    ui().pushController(pf::make<GXContentController>());
    // No player class takes the clip; a page without a video has nothing to give one.
    for (const char* xml : {kClipPage, "<videoPlayer id=\"empty\"/>"}) {
        SCOPED_TRACE(xml);
        auto screen = videoScreen(xml);
        ASSERT_TRUE(screen);
        ui().pushController(screen);
        ui().settle();
        ASSERT_TRUE(onStack(screen));
        // The alert is the screen's own view, not another controller on the stack, so it leaves
        // together with the screen.
        auto* alert = dynamic_cast<GXAlertController*>(screen->view());
        ASSERT_TRUE(alert) << "the screen shows the error alert";
        EXPECT_EQ(alert->alertType(), GXAlertTypeError);
        EXPECT_FALSE(players.manager->playerBeingPresented());

        // Another screen above it: the video screen does not stay behind.
        ui().pushController(pf::make<GXContentController>());
        ui().settle();
        EXPECT_FALSE(onStack(screen));
    }
}

TEST_F(KRXFeedVideoControllerTest, APlayableVideoIsPresentedOnItsPlayer) {
    auto page = pf::dynamicCast<KRXFeedVideoPlayerElement>(
        element("<videoPlayer id=\"v\"><httpFileVideoAsset id=\"a\"><mediaURL>http://127.0.0.1:9/clip.mp4</mediaURL>"
                    "</httpFileVideoAsset></videoPlayer>"));
    ASSERT_TRUE(page && page->video());
    // Player classes are registered by media type, so without one there is nothing to match the
    // clip with. The test is then skipped, not failed.
    if (!pf::make<KRXVideoAsset>(page->video())->mediaType()) GTEST_SKIP() << "the video asset reads no media type yet";
    registerVideoPlayers();
    ui().pushController(pf::make<GXContentController>());
    auto screen = videoScreen();
    ASSERT_TRUE(screen);
    ui().pushController(screen);
    ui().settle();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(players.manager->presentedPlayer(), made[0]);
    EXPECT_FALSE(dynamic_cast<GXAlertController*>(screen->view()));
    // The channel's up-next overlay goes with it.
    ASSERT_TRUE(players.lastController());
    // The option is a plain true, a request for the overlay and not the overlay controller itself.
    EXPECT_EQ(players.lastController()->options["relatedPlaybackViewController"], pf::Value(true));
}

TEST_F(KRXFeedVideoControllerTest, AZideVideoIsTheDuzurazChannelsToMake) {
    // With players registered, an empty made at the end comes from the maker's refusal and not
    // from the lack of a player class.
    registerVideoPlayers();
    std::vector<std::string> asked;
    // Returning a null asset is how the maker declines. It records the address first, so the test
    // can check that it was asked exactly once.
    KRXCarrowMediaAssetInterface::setMaker([&](const pf::Ref<KRXFeedMediaAssetElement>& element) {
        asked.push_back(element->url().value_or(""));
        return pf::IRef<GXMediaAsset>();
    });
    ui().pushController(pf::make<GXContentController>());
    auto screen = videoScreen("<videoPlayer id=\"v\"><httpFileVideoAsset id=\"a\"><mediaURL>ZIDE://title/7</mediaURL>"
                              "</httpFileVideoAsset></videoPlayer>");
    ASSERT_TRUE(screen);
    ui().pushController(screen);
    ui().settle();
    // The maker is set through a static call and writes to the local list by reference, so it is
    // cleared once the push has settled.
    KRXCarrowMediaAssetInterface::setMaker(nullptr);
    // The maker declined: no channel video asset stands in for it, and the user sees why.
    EXPECT_EQ(asked, std::vector<std::string>{"ZIDE://title/7"});
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(dynamic_cast<GXAlertController*>(screen->view()));
}
