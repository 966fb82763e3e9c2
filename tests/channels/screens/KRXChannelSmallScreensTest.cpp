// The option list, audio page and image screens of channel pages on the headless harness: an
// option list acting on its only option, which form leaves the stack, the audio page's track
// list and its refusal while a player is up, and the image screen's own results.

#include "channels/pages/KRXAudioAsset.h"
#include "channels/pages/KRXFeedAudioPlayerElement.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/screens/KRXFeedAudioController.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXImageViewController.h"
#include "channels/screens/KRXOptionListController.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaType.h"
#include "media/playback-ui/GXResumeMenuControl.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/channels/screens/ListScreenTestSupport.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"
#include "ui/lists/GXListControl.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using namespace listtest;

// Counts the events an option's control is asked to act on.
class OptionActions final : public pf::Object, public GXEventDelegate {
public:
    // The comma expression adds to the count and then answers true, so the caller takes the event
    // as handled. The auto-select cases compare that answer, through eventHandled(), with the
    // count.
    bool gxEventActionWithControl(GXEvent&, GXControl&) override { return ++acted, true; }
    int acted = 0;
};
// One object serves the whole process, because the option makers below are plain functions in
// registry rows and cannot capture a fixture. Its count therefore outlives a test and has to be
// zeroed before use.
OptionActions& optionActions() {
    static pf::Ref<OptionActions> actions = pf::make<OptionActions>();
    return *actions;
}
pf::Ref<GXControl> optionControl() {
    auto item = pf::make<GXMenuItem>();
    // The delegate is handed over as a weak reference, so the static reference in optionActions()
    // is what keeps it alive. A delegate made locally here would be gone before the option acted.
    item->setEventDelegate(pf::IWeak<GXEventDelegate>(pf::Ref<OptionActions>(&optionActions())));
    return item;
}
pf::Ref<GXControl> optionFromDictionary(const pf::Value&) { return optionControl(); }
pf::Ref<GXControl> optionFromElement(KRXFeedElement&) { return optionControl(); }

// Four equal pixels are enough: the tests look for this very image coming back from the screen,
// not for what it shows.
pf::Ref<KRXImage> tinyImage() {
    const uint32_t pixels[4] = {0xff0000ffu, 0xff0000ffu, 0xff0000ffu, 0xff0000ffu};
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(2, 2, pixels), true);
}

class StackScreenTest : public FeedScreenTest {
protected:
    // The screens come off the stack and the loop runs to idle before the base fixture ends, so
    // that work queued by their removal still finds the harness in place.
    void TearDown() override {
        for (const auto& screen : ui().stack().controllers()) ui().stack().removeController(screen);
        ui().runUntilIdle();
        FeedScreenTest::TearDown();
    }
    // Compares addresses, so the caller must still hold a reference to the screen it asks about. A
    // screen that has left the stack and been freed could otherwise share its address with a newer
    // one.
    bool onStack(const GXController* screen) {
        for (const auto& controller : ui().stack().controllers())
            if (controller.get() == screen) return true;
        return false;
    }
    pf::Ref<KRXFeedElement> element(const std::string& xml) {
        auto document = KRXXMLDocument::initWithDataError(xml, nullptr);
        EXPECT_TRUE(document) << xml;
        // The fixture holds the document until the test is over, so nodes that the returned
        // element may still refer to stay alive.
        documents.push_back(document);
        return KRXFeedElementFactory::elementWithXMLElementMerchantParent(*document->rootElement(), merchant, nullptr);
    }
    std::vector<pf::Ref<KRXXMLDocument>> documents;
};

class KRXOptionListControllerTest : public StackScreenTest {
protected:
    void SetUp() override {
        StackScreenTest::SetUp();
        ui();
        // The two rows serve the two forms of a page. "test-option" fills just the dictionary
        // maker and "oneLineMenuItem" just the element maker, so an option made through the wrong
        // form would find no maker here.
        registry = std::make_unique<KRXFeedControlFactory::ScopedRegistryForTesting>(std::vector<KRXFeedControlTypeRow>{
            {{"test-option", nullptr}, nullptr, &optionFromDictionary, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
            {{"oneLineMenuItem", nullptr}, &optionFromElement, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr}});
        optionActions().acted = 0;
    }
    void TearDown() override {
        // The test rows are withdrawn while the harness is still up, before the base class takes
        // the screens down.
        registry.reset();
        StackScreenTest::TearDown();
    }
    // Builds a page in the dictionary form. With autoSelect empty the key is left out altogether,
    // which keeps "absent" a separate case from an explicit false.
    static pf::Value optionPage(int options, std::optional<bool> autoSelect) {
        pf::Value items = pf::Value::array();
        for (int i = 0; i < options; ++i) items.append(pf::Value::dictionary({{"type", "test-option"}}));
        pf::Value parameters = pf::Value::dictionary();
        if (autoSelect) parameters.setObjectForKey(*autoSelect, "auto-select-single-item");
        return pf::Value::dictionary({{"title", "Choose"},
                                      {"items", items},
                                      {"page-type", pf::Value::dictionary({{"template-parameters", parameters}})}});
    }
    std::unique_ptr<KRXFeedControlFactory::ScopedRegistryForTesting> registry;
};

TEST_F(KRXOptionListControllerTest, ASingleOptionWithAutoSelectionActsAtCreation) {
    struct Case {
        const char* name;
        int options;
        std::optional<bool> autoSelect;
        int acted;
    };
    // Acting at creation needs both conditions: exactly one option and the key set to true. Each
    // of the last three rows breaks one of them, so it expects a count of 0.
    const std::vector<Case> cases = {{"one, asked", 1, true, 1},
                                     {"two, asked", 2, true, 0},
                                     {"one, not asked", 1, false, 0},
                                     {"one, key absent", 1, std::nullopt, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is shared by the cases, so without this the 1 from the first row would still
        // stand in the second.
        optionActions().acted = 0;
        auto screen = pf::make<KRXOptionListController>(optionPage(c.options, c.autoSelect));
        EXPECT_EQ(optionActions().acted, c.acted);
        EXPECT_EQ(screen->eventHandled(), c.acted > 0);
        // An option taken at once leaves the menu's list without rows.
        EXPECT_EQ(screen->menu()->list()->providers().size(), c.acted ? 0u : 1u);
        EXPECT_EQ(screen->view(), screen->menu());
    }
}

TEST_F(KRXOptionListControllerTest, TheDictionaryFormLeavesTheStackAfterItsOptionTheElementFormStays) {
    // A plain screen goes underneath first, so that the stack still has a screen to show when the
    // option screen leaves.
    ui().pushController(pf::make<GXContentController>());
    auto dictionaryScreen = pf::make<KRXOptionListController>(optionPage(1, true));
    EXPECT_TRUE(dictionaryScreen->shouldDismissAfterEvent());
    // The option has already acted in the constructor, before this push. The screen therefore goes
    // onto the stack with its event handled, and it is gone again once the harness settles.
    ui().pushController(dictionaryScreen);
    ui().settle();
    EXPECT_FALSE(onStack(dictionaryScreen.get()));

    auto page = element("<optionList id=\"o\" autoSelectSingleItem=\"true\"><title>Choose</title>"
                        "<items><oneLineMenuItem id=\"only\"/></items></optionList>");
    // The same request in XML, as the autoSelectSingleItem attribute, is also handled at creation.
    // The difference lies in shouldDismissAfterEvent(), which is false for this form and leaves
    // the screen on the stack after the push.
    auto elementScreen = pf::make<KRXOptionListController>(pf::dynamicCast<KRXFeedRootElement>(page));
    ASSERT_TRUE(elementScreen);
    EXPECT_TRUE(elementScreen->eventHandled());
    EXPECT_FALSE(elementScreen->shouldDismissAfterEvent());
    ui().pushController(elementScreen);
    ui().settle();
    EXPECT_TRUE(onStack(elementScreen.get()));
}

// The player of channel audio: records the track list it is given and its repeat mode.
class ChannelAudioPlayer final : public ScriptedPlayer {
public:
    // These are static because registerPlayerClass is given the class itself as its template
    // argument, so they can be asked before any player exists.
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() {
        return {GXMediaType::song(), GXMediaType::internetRadioStation()};
    }
    static bool allowMultiplePlayers() { return true; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return false; }
    // Stores the list and resolves the item as the index points to it. Index 1 of two tracks gives
    // the second; index 2 or -1 gives no item. The negative check comes first because the cast to
    // size_t would turn -1 into a huge number.
    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& tracks, pf::Ref<pf::Error>*) override {
        startIndex = index;
        list = tracks;
        item = index >= 0 && size_t(index) < tracks.size() ? tracks[size_t(index)] : nullptr;
        return true;
    }
    void setRepeatMode(int32_t mode) override { repeat = mode; }
    // The value -1 marks a player that was never given a list; given() relies on it.
    int64_t startIndex = -1;
    // Starts at -1 so that a repeat mode that was never passed on differs from both modes the test
    // uses, 0 and 1.
    int32_t repeat = -1;
};

class KRXFeedAudioControllerTest : public StackScreenTest {
protected:
    void SetUp() override {
        StackScreenTest::SetUp();
        // The maker keeps a reference to each player it hands to the manager, so a test can also
        // examine players that were made but never given anything to play.
        players.manager->registerPlayerClass<ChannelAudioPlayer>([this] {
            auto player = pf::make<ChannelAudioPlayer>();
            made.push_back(player);
            return pf::Ref<GXMediaPlayer>(player);
        });
    }
    void TearDown() override {
        StackScreenTest::TearDown();
        players.takeScreensDown();
    }
    // Makes the screen the way a channel page does, from its element through the factory. Playback
    // is set to start at index 1 so that a start index that was ignored, and stayed at 0, would
    // show. The track addresses are never fetched by ChannelAudioPlayer, which just stores the
    // list.
    pf::Ref<KRXFeedAudioController> audioScreen() {
        auto page = element(
            "<audioPlayer id=\"tone\" startPlaybackAtIndex=\"1\">"
            "<httpFileAudioAsset id=\"one\"><mediaURL>http://127.0.0.1:9/one.m4a</mediaURL></httpFileAudioAsset>"
            "<httpFileAudioAsset id=\"two\"><mediaURL>http://127.0.0.1:9/two.m4a</mediaURL></httpFileAudioAsset>"
            "</audioPlayer>");
        return pf::dynamicCast<KRXFeedAudioController>(page ? KRXFeedControlFactory::controlForFeedElement(*page) : nullptr);
    }

    // The players that were given a track list.
    std::vector<pf::Ref<ChannelAudioPlayer>> given() const {
        // This local list hides the ManagerScope member of the same name within the function.
        std::vector<pf::Ref<ChannelAudioPlayer>> players;
        for (const auto& player : made)
            if (player->startIndex >= 0) players.push_back(player);
        return players;
    }

    ManagerScope players;
    std::vector<pf::Ref<ChannelAudioPlayer>> made;
    // Built with the fixture object, so it is in force before SetUp runs. As the last member it is
    // also destroyed first, after TearDown and before the recorded players and the manager scope.
    std::unique_ptr<KRXFeedControlFactory::ScopedRegistryForTesting> registry =
        std::make_unique<KRXFeedControlFactory::ScopedRegistryForTesting>();
};

TEST_F(KRXFeedAudioControllerTest, ThePagesAudioBecomesOneTrackListAndTheScreenLeavesBehindThePlayer) {
    // The mode is set before the screen is pushed, since the player is expected to receive it when
    // the page starts it. The settings object is shared, so the mode goes back to 0 at the end of
    // the test.
    KRXSettingsFacade::sharedInstance()->setMusicRepeatMode(1);
    ui().pushController(pf::make<GXContentController>());
    auto screen = audioScreen();
    ASSERT_TRUE(screen);
    ui().pushController(screen);
    ui().settle();
    auto player = pf::dynamicCast<ChannelAudioPlayer>(players.manager->presentedPlayer());
    ASSERT_TRUE(player);
    // One player gets the whole page: two assets become one list of two tracks, not two players
    // with a track each.
    EXPECT_EQ(given().size(), 1u);
    ASSERT_EQ(player->list.size(), 2u);
    EXPECT_EQ(player->startIndex, 1);
    // The double derives its item from the list and the index, so "two" confirms both the order of
    // the tracks and the start position.
    EXPECT_EQ(player->item->assetID(), std::optional<std::string>("two"));
    EXPECT_TRUE(dynamic_cast<KRXAudioAsset*>(player->list[0].get()));
    EXPECT_EQ(player->repeat, 1);
    EXPECT_FALSE(onStack(screen.get())) << "the player covering the page ends it";
    KRXSettingsFacade::sharedInstance()->setMusicRepeatMode(0);
}

TEST_F(KRXFeedAudioControllerTest, PushedWhileAPlayerIsPresentedItLeavesAndPresentsNone) {
    ui().pushController(pf::make<GXContentController>());
    // This player is presented directly and is not a ChannelAudioPlayer, so whatever given()
    // reports can come from the audio page alone.
    auto playing = pf::make<ScriptedPlayer>();
    players.manager->presentPlayer(playing);
    ui().settle();
    // The refusal depends on a player being up at the time of the push, so the test stops here if
    // that condition does not hold.
    ASSERT_TRUE(players.manager->playerBeingPresented());
    auto screen = audioScreen();
    ui().pushController(screen);
    ui().settle();
    EXPECT_FALSE(onStack(screen.get()));
    EXPECT_TRUE(given().empty());
    // The player that was up first is still the presented one; the page did not replace it.
    EXPECT_EQ(players.manager->presentedPlayer(), pf::Ref<GXMediaPlayer>(playing));
}

class KRXImageViewControllerTest : public StackScreenTest {
protected:
    // Request handlers may still be blocked in the server's wait. They must be let go in this
    // body, because the server member is destroyed right after it.
    ~KRXImageViewControllerTest() override {
        {
            std::lock_guard guard(lock);
            released = true;
        }
        // Several requests can be waiting at once, one per image address, so all of them are
        // woken. The lock is already released here, so a woken handler need not wait for it.
        wake.notify_all();
    }
    // A server that answers no image request until the test is over: the screen waits until the
    // test says how the load ended.
    std::mutex lock;
    std::condition_variable wake;
    bool released = false;
    // Declared after the mutex, the condition variable and the flag that its handler uses. Members
    // are destroyed in reverse order, so those three outlive the server.
    vtest::LoopbackHTTPServer server{[this](const vtest::HTTPRequestRecord&) {
        std::unique_lock guard(lock);
        // The predicate covers a request that comes in after the release: it finds the flag set
        // and returns without waiting for a notification that has already passed.
        wake.wait(guard, [this] { return released; });
        vtest::HTTPReply reply;
        reply.status = 404;
        return reply;
    }};

    pf::Ref<KRXImageViewController> imageScreen(const std::string& url) {
        auto screen = KRXImageViewController::initWithDictionary(pf::Value::dictionary({{"image", url}}));
        EXPECT_TRUE(screen && screen->imageProxy());
        return screen;
    }
    // An image's ID is asked for at a given size, so this uses the screen's own kImageSize. An ID
    // for another size need not be the one the screen listens for.
    std::string ownID(KRXImageViewController& screen) {
        return screen.imageProxy()->imageIDForImageSize(KRXImageViewController::kImageSize).value_or("");
    }
    // Stands in for the image loader by posting its notification. Without an image the GXImageKey
    // entry is left out, as for a failure. The sender is null, so the ID is all that ties a result
    // to a screen. Running to idle lets the screen's reaction finish before the caller checks it.
    void post(const char* name, const std::string& id, pf::Value image = {}) {
        pf::Value info = pf::Value::dictionary({{GXImageIDKey, id}});
        if (!image.isNull()) info.setObjectForKey(image, GXImageKey);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr, info);
        ui().runUntilIdle();
    }
};

TEST_F(KRXImageViewControllerTest, OnlyItsOwnImagesResultsCountAndItsFailureSwapsInTheAlert) {
    ui().pushController(pf::make<GXContentController>());
    // Its own image arriving ends the wait.
    auto shown = imageScreen(server.url("/other.png"));
    ui().pushController(shown);
    // Gives the screen time to draw and ask for its image. The server holds its reply back, so the
    // wait can end only through a posted result.
    ui().advance(1);
    ASSERT_TRUE(shown->waitingForImage());
    auto image = tinyImage();
    post(GXImageUpdated, ownID(*shown), pf::Value(pf::Ref<pf::Object>(image)));
    EXPECT_FALSE(shown->waitingForImage());
    EXPECT_EQ(shown->image(), image);
    // Takes the stack back to the plain screen alone; the count of 2 further down depends on it.
    ui().stack().removeController(shown);
    ui().advance(1);

    // Other images' results change nothing; its own failure puts the alert in its place.
    auto screen = imageScreen(server.url("/poster.png"));
    ui().pushController(screen);
    ui().advance(1);
    ASSERT_TRUE(screen->waitingForImage()) << "the first drawing found no image";

    // A success and a failure are both tried under a foreign ID, since either one would end the
    // wait if the ID were not compared.
    post(GXImageUpdated, "someone-else", pf::Value(pf::Ref<pf::Object>(tinyImage())));
    post(GXImageNotAvailable, "someone-else");
    EXPECT_TRUE(screen->waitingForImage());
    EXPECT_FALSE(screen->image());
    EXPECT_TRUE(onStack(screen.get()));

    post(GXImageNotAvailable, ownID(*screen));
    EXPECT_FALSE(screen->waitingForImage());
    EXPECT_FALSE(onStack(screen.get()));
    auto* alert = dynamic_cast<GXAlertController*>(ui().stack().controllers().back().get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertType(), 3);
    EXPECT_EQ(ui().stack().controllers().size(), 2u) << "the alert took the image screen's place";
    // The alert is removed as well, so that the last part starts from one screen and its count of
    // three can be explained.
    ui().stack().removeController(ui().stack().controllers().back());
    ui().advance(1);

    // Covered by another screen when its image fails, it still gives its place to the alert,
    // under the screen that covers it.
    auto buried = imageScreen(server.url("/buried.png"));
    ui().pushController(buried);
    ui().advance(1);
    ASSERT_TRUE(buried->waitingForImage());
    auto cover = pf::make<GXContentController>();
    ui().pushController(cover);
    ui().advance(1);
    post(GXImageNotAvailable, ownID(*buried));
    EXPECT_FALSE(onStack(buried.get()));
    const auto screens = ui().stack().controllers();
    // From the bottom up these are the plain screen, the alert and the cover, so index 1 is the
    // place the image screen held.
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens.back(), cover);
    auto* waiting = dynamic_cast<GXAlertController*>(screens[1].get());
    ASSERT_TRUE(waiting) << "the alert stands where the image screen stood";
    EXPECT_EQ(waiting->alertType(), 3);
}

}  // namespace
