// A page's `krx.slideShow` over the headless screens: the channel's data server with its script
// client in this process, the program's slideshow settings screen and the landed photo player.

#include "channels/script/KRXJSSlideShow.h"

#include "app/vimmera/ScriptSlideshowSettingsScreen.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/screens/KRXSelectionCoupling.h"
#include "channels/screens/KRXUpdatable.h"
#include "channels/script/KRXJSDataClient.h"
#include "channels/script/KRXJSDataItem.h"
#include "channels/script/KRXSlideshowSettingsScreenInterface.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "photos/GXSlideshowSettingsController.h"
#include "photos/HNOstrelPhotoPlayerRegistration.h"
#include "platform/graphics/Image.h"
#include "shell/app/KRXChannelRuntime.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "tests/channels/script/ScriptViewTestSupport.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/widgets/KRXProxyViewController.h"

using namespace vtest;

namespace {

// The page's photos, their pictures at `base`.
std::string pageScript(const std::string& base) {
    return "function photo(id) { return {type: 'photo', id: id, assets: [{width: 64, height: 48, src: '" + base +
           "/' + id + '.png'}]}; }"
           "var exits = [];"
           "krx.slideShow.onExit = function(id) { exits.push(id); };";
}

// Every path answers the same small picture.
HTTPReply picture(const HTTPRequestRecord&) {
    static const std::string png = [] {
        std::vector<uint32_t> pixels(64 * 48, 0xff3366ccu);
        std::optional<pf::Bytes> data = pf::Image::imageWithPixels(64, 48, pixels.data())->pngData();
        return data ? std::string(data->begin(), data->end()) : std::string();
    }();
    HTTPReply reply;
    reply.headers = {{"Content-Type", "image/png"}};
    reply.body = png;
    return reply;
}

// A channel's client that connects when the test says, or fails at once.
class LaterClient final : public KRXDataClient {
public:
    explicit LaterClient(bool fails) : KRXDataClient("JSDataClientm", kKRXDataClientTypeScript), _fails(fails) {}

protected:
    void concreteDataClientConnect() override {
        if (_fails) connectionCompletedWithStatus(kKRXDataClientStatusFailed);
    }

private:
    ~LaterClient() override = default;
    const bool _fails;
};

class KRXJSSlideShowTest : public ScriptScreenTest {
protected:
    void SetUp() override {
        // The channel runtime names the pictures of channel data items.
        KRXInstallChannelRuntime();
        HNOstrelPhotoPlayerRegisterWithPlayerManager();
        installScriptSlideshowSettingsScreen();
        KRXJSSlideShow::installGlobalObject();
        ScriptScreenTest::SetUp();
        application = context;
        document->setFeedController(pf::IRef<KRXUpdatable>(page));
        context = KRXJSContext::contextWithConfigurationMerchantFeedDocument(KRXJSContext::kKRXJSContextConfigurationPage, merchant,
                                                                             document);
        ASSERT_TRUE(context);
        KRXDataServer::addServer(server);
        ASSERT_TRUE(run(pageScript(pictures.url(""))));
    }
    void TearDown() override {
        // The test's photo player stops before its registry goes.
        if (players.lastController() && players.lastController()->player())
            (void)players.lastController()->player()->setStateWithError(0, nullptr);
        ScriptScreenTest::TearDown();
        bool destroyed = false;
        application->destroy([&] { destroyed = true; });
        EXPECT_TRUE(until([&] { return destroyed; }));
        for (const auto& client : server->registeredDataClients()) server->unregisterDataClient(client);
        KRXDataServer::removeServer(server);
        KRXSlideshowSettingsScreenInterface::setShared(nullptr);
    }

    pf::Ref<KRXJSDataClient> connectedClient() {
        auto client = pf::make<KRXJSDataClient>(merchant);
        client->connect();
        server->registerDataClient(client);
        return client;
    }
    GXController* top() { return ui().stack().peekController(); }
    GXSlideshowSettingsController* settings() { return dynamic_cast<GXSlideshowSettingsController*>(top()); }
    // The player whose playback screen came last: at once, or a moment after another player it
    // stopped; null when none came.
    pf::Ref<GXMediaPlayer> shownPlayer() {
        for (int step = 0; step < 10 && !players.lastController(); ++step) ui().advance(0.1);
        return players.lastController() ? players.lastController()->player() : nullptr;
    }
    bool anyProxy() {
        for (const auto& controller : ui().stack().controllers())
            if (dynamic_cast<KRXProxyViewController*>(controller.get())) return true;
        return false;
    }
    // What a player announces when it moves to the photo of that id.
    void moveTo(const pf::Ref<GXMediaPlayer>& player, const pf::Ref<KRXDataClient>& client, const std::string& id) {
        auto asset = GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(
            pf::make<KRXJSDataItem>(client, pf::Value::dictionary({{"type", "photo"}, {"id", id}})), client);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXMPCurrentAssetChanged, player.get(), pf::Value::dictionary({{GXMediaAssetKey, pf::Value(asset)}}));
        ui().settle();
    }

    // A registry of the test's own (the photo player is one per registry) and playback screens
    // that record.
    ManagerScope players;
    LoopbackHTTPServer pictures{picture};
    pf::Ref<KRXJSContext> application;
    pf::Ref<CouplingPage> page = pf::make<CouplingPage>();
    pf::Ref<KRXFeedDocument> document = pf::make<KRXFeedDocument>();
    pf::Ref<KRXDataServer> server = pf::make<KRXDataServer>("Demo", pf::Value("m"), 16);
};

// Every argument error raises its own text before anything is connected or shown.
TEST_F(KRXJSSlideShowTest, ArgumentErrorsRaiseTheirTextsAndShowNothing) {
    connectedClient();
    const size_t screens = ui().stack().controllers().size();
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"krx.slideShow.run(0, [])", "run expected the passed photos to contain atleast one photo"},
        {"krx.slideShow.run(0)", "run expected 2 argument (index, photos) but got 1 arguments."},
        {"krx.slideShow.showSettings([], [])", "showSettings expected photos as the only argument but got 2 arguments."},
        {"krx.slideShow.showSettings()", "showSettings expected photos as the only argument but got 0 arguments."},
        {"krx.slideShow.run(1, [photo('a'), 5])", "run expected the photos[i] to be a dictionary but got integer"},
        {"krx.slideShow.showSettings(5)", "showSettings expected the passed photos to be an array but got integer"},
        {"krx.slideShow.showSettings([photo('a'), 'b'])", "showSettings expected the photos[i] to be a dictionary but got string"},
        {"krx.slideShow.showSettings([{type: 'photo', id: 'p'}])",
         "showSettings has invalid photo at index 0: photo.assets expected to be an array is missing"},
        {"krx.slideShow.run(0, [{type: 'video', id: 'v', assets: [{width: 1, height: 1, src: 's'}]}])",
         "run has invalid photo at index 0: photo.type expected to be 'photo'"},
        {"krx.slideShow.run(null, [photo('a')])", "run passsed index could not be used"},
        {"krx.slideShow.run('1', [photo('a')])", "run expected the passed index to be a number but got string"},
        {"krx.slideShow.run(0, undefined)", "run passsed photos could not be used"},
        {"krx.slideShow.run(0, {})", "run expected the passed photos to be an array but got dictionary"},
        // Both wrong: the photos' fault is told.
        {"krx.slideShow.run('x', 5)", "run expected the passed photos to be an array but got integer"},
    };
    for (const auto& c : cases) EXPECT_EQ(raised(c.script), c.message) << c.script;
    ui().settle();
    EXPECT_EQ(ui().stack().controllers().size(), screens);
    // The object is a page's alone, and stays.
    EXPECT_EQ(raised("delete krx.slideShow; if (typeof krx.slideShow.run != 'function') throw new Error('gone')"), "");
    EXPECT_EQ(scriptJSON(application, "typeof krx.slideShow"), R"("undefined")");
}

// With the client connected the settings screen comes at once; its start removes it and plays
// from the first photo.
TEST_F(KRXJSSlideShowTest, TheSettingsScreenStartsAtTheFirstPhoto) {
    connectedClient();
    ASSERT_TRUE(run("krx.slideShow.showSettings([photo('a'), photo('b'), photo('c')])"));
    ASSERT_TRUE(settings());
    EXPECT_FALSE(anyProxy());
    ASSERT_TRUE(settings()->playHandler());
    pf::Ref<GXSlideshowSettingsController> screen(settings());
    screen->playHandler()(screen.get());
    ui().settle();
    EXPECT_FALSE(screen->stack());
    pf::Ref<GXMediaPlayer> player = shownPlayer();
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->media());
    EXPECT_EQ(player->media()->assetID(), std::optional<std::string>("a"));
}

// Without photos the screen has no start; without a settings screen nothing shows.
TEST_F(KRXJSSlideShowTest, WithoutPhotosOrScreenTheresNothingToStart) {
    connectedClient();
    ASSERT_TRUE(run("krx.slideShow.showSettings(null)"));
    ASSERT_TRUE(settings());
    EXPECT_FALSE(settings()->playHandler());
    pf::Ref<GXController> screen(top());
    ui().stack().removeController(screen);
    ui().settle();

    KRXSlideshowSettingsScreenInterface::setShared(nullptr);
    const size_t screens = ui().stack().controllers().size();
    ASSERT_TRUE(run("krx.slideShow.showSettings([photo('a')])"));
    EXPECT_EQ(ui().stack().controllers().size(), screens);
    EXPECT_EQ(loggedCount("slideShow.showSettings has no slideshow settings screen to show"), 1u);
}

// Each photo the slideshow moves to focuses the page on it and reaches the script's onExit; a
// second run is ignored, and stopping adds no call.
TEST_F(KRXJSSlideShowTest, EachPhotoShownTellsThePageAndTheScript) {
    auto client = connectedClient();
    ASSERT_TRUE(run("krx.slideShow.run(1, [photo('a'), photo('b'), photo('c')])"));
    pf::Ref<GXMediaPlayer> player = shownPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->media()->assetID(), std::optional<std::string>("b"));
    // Held on its photo, the slideshow moves only as the test says.
    ASSERT_TRUE(player->setStateWithError(1, nullptr));

    moveTo(player, client, "c");
    moveTo(player, client, "a");
    EXPECT_EQ(page->focused, (std::vector<std::string>{"c", "a"}));
    ASSERT_TRUE(until([&] { return json("exits") == R"(["c","a"])"; })) << json("exits");

    ASSERT_TRUE(run("krx.slideShow.run(0, [photo('z')])"));
    EXPECT_EQ(players.controllers.size(), 1u);
    EXPECT_EQ(player->media()->assetID(), std::optional<std::string>("b"));

    ASSERT_TRUE(player->setStateWithError(0, nullptr));
    ui().settle();
    moveTo(player, client, "b");
    EXPECT_EQ(page->focused.size(), 2u);
    EXPECT_EQ(json("exits"), R"(["c","a"])");

    // Stopped, the object takes a new run.
    ASSERT_TRUE(run("krx.slideShow.run(0, [photo('x')])"));
    for (int step = 0; step < 10 && players.controllers.size() < 2; ++step) ui().advance(0.1);
    ASSERT_EQ(players.controllers.size(), 2u);
    pf::Ref<GXMediaPlayer> next = players.lastController()->player();
    ASSERT_TRUE(next && next->media());
    EXPECT_EQ(next->media()->assetID(), std::optional<std::string>("x"));
}

// The page's end ends the object, which stops its slideshow.
TEST_F(KRXJSSlideShowTest, ThePagesEndStopsTheSlideshow) {
    connectedClient();
    ASSERT_TRUE(run("krx.slideShow.run(0, [photo('a'), photo('b')])"));
    pf::Ref<GXMediaPlayer> player = shownPlayer();
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->setStateWithError(1, nullptr));
    bool destroyed = false;
    context->destroy([&] { destroyed = true; });
    ASSERT_TRUE(until([&] { return destroyed; }));
    EXPECT_TRUE(until([&] { return player->playerState() == 0; }));
    context = KRXJSContext::contextWithConfigurationMerchantFeedDocument(KRXJSContext::kKRXJSContextConfigurationPage, merchant, document);
}

// A client that still has to connect shows the wait screen first and then the settings screen;
// one that fails turns the wait screen into the store's alert, and nothing starts.
TEST_F(KRXJSSlideShowTest, AClientStillConnectingIsWaitedForOrTold) {
    auto later = pf::make<LaterClient>(false);
    server->registerDataClient(later);
    ASSERT_TRUE(run("krx.slideShow.showSettings([photo('a')])"));
    ASSERT_TRUE(dynamic_cast<KRXProxyViewController*>(top()));
    later->connectionCompletedWithStatus(kKRXDataClientStatusConnected);
    ASSERT_TRUE(until([&] { return settings() != nullptr; }));
    EXPECT_FALSE(anyProxy());
    pf::Ref<GXController> screen(top());
    ui().stack().removeController(screen);
    ui().settle();
    server->unregisterDataClient(later);

    server->registerDataClient(pf::make<LaterClient>(true));
    ASSERT_TRUE(run("krx.slideShow.run(0, [photo('a')])"));
    auto* proxy = dynamic_cast<KRXProxyViewController*>(top());
    ASSERT_TRUE(proxy);
    ASSERT_TRUE(until([&] { return dynamic_cast<GXAlertControl*>(proxy->view()) != nullptr; }));
    auto* alert = dynamic_cast<GXAlertControl*>(proxy->view());
    EXPECT_EQ(alert->type(), 2);
    EXPECT_EQ(alert->primaryText(), merchant->localizedStringForKey("LumoraMusicStoreCannotProcessRequest"));
    EXPECT_FALSE(players.lastController());
}

}  // namespace
