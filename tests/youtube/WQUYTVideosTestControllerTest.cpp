/*
 * Runs the play-test screen against scripted feeds and a scripted player, and checks what its
 * delegate hears and which screen is left on top. start() pushes the screen over a base controller
 * and waits until a player is presented or the screen has left the stack. From there a test ends
 * the video or posts a playback error, upon which the screen reports the result and goes. The
 * tests hold the delegate themselves for as long as the screen may call it.
 */
#include "platform/base/Error.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/youtube/VideoPlayerDouble.h"
#include "tests/youtube/YouTubeTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "youtube/WQUYTVideosDocumentSpec.h"
#include "youtube/WQUYTVideosTestController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Whoever started the test: what it was told, in order.
class Tester final : public pf::Object, public GXApplicationTestingDelegate {
public:
    void startedTest(const std::string& name, const pf::Value&) override { told.push_back("started " + name); }
    void finishedTest(const std::string& name, const pf::Value&) override { told.push_back("finished " + name); }
    // Puts the error after the name as domain/code, as in "failed YouTubePlayTest PFPlayer/9";
    // without an error the name stands alone.
    void failedTest(const std::string& name, const pf::Value& options, const pf::Error* error) override {
        told.push_back("failed " + name + (error ? " " + error->domain() + "/" + std::to_string(error->code()) : ""));
        failedOptions = options;
    }
    std::vector<std::string> told;
    pf::Value failedOptions;
};

// One that listens to nothing.
class Deaf final : public pf::Object, public GXApplicationTestingDelegate {};

// The play test's screen over the stand-in's featured feed, its video played by a scripted player.
class WQUYTVideosTestControllerTest : public yttest::YouTubeTestOn<vtest::UIHarnessTest> {
protected:
    void SetUp() override {
        ui();
        YouTubeTestOn::SetUp();
        scope.emplace();
        scope->manager->registerPlayerClass<yttest::VideoPlayer>(
            [] { return pf::Ref<GXMediaPlayer>(pf::make<yttest::VideoPlayer>()); });
        // A screen underneath gives the play test something to return to: main-menu on top later
        // means the test screen has gone.
        auto base = pf::make<GXViewController>();
        base->setIdentifier("main-menu");
        ui().pushController(base);
        ui().settle();
    }
    // Undoes SetUp backwards: the screens go while the player manager's scope still exists, and
    // the base fixture is torn down last.
    void TearDown() override {
        ui().stack()._removeAllControllersForTesting();
        scope.reset();
        YouTubeTestOn::TearDown();
    }
    bool needsMerchant() const override { return false; }

    // Pushes the screen as the application does (over the featured feed, or the most-viewed one,
    // whose first video the box may play), and runs until it has played or gone.
    template <typename D> pf::Ref<WQUYTVideosTestController> start(const pf::Ref<D>& delegate, bool featured = false) {
        pf::Ref<WQUYTVideosTestController> screen;
        if (featured) {
            screen = pf::dynamicCast<WQUYTVideosTestController>(
                WQUYTVideosTestController::playTestController("YouTubePlayTest", options, *delegate));
        } else {
            screen = WQUYTVideosTestController::controllerWithSpecTestOptions(
                WQUYTVideosDocumentSpec::videosDocumentSpecForType(WQUYTFeedTypeMostViewed), "YouTubePlayTest", options);
            // The delegate is set by hand here, and weakly: the caller must keep it alive or the
            // screen has nobody to tell.
            screen->setDelegate(pf::IWeak<GXApplicationTestingDelegate>(delegate));
        }
        ui().stack().pushController(screen);
        // Either outcome ends the wait: a player on show, or a screen already off the stack
        // because its feed failed. Waiting for the player alone would time out on the failing
        // feeds.
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return screen->videoPlaybackAspect() && (player() || !screen->stack()); }));
        ui().settle();
        return screen;
    }
    // Null when nothing is presented or the player is of another class. The pointer owns nothing,
    // so a test that ends the video takes a reference first.
    yttest::VideoPlayer* player() const {
        return dynamic_cast<yttest::VideoPlayer*>(scope->manager->presentedPlayer().get());
    }
    // Settles first, so that a screen still on its way out isn't taken for the top one.
    std::string top() {
        ui().settle();
        return ui().stack().peekController() ? ui().stack().peekController()->identifier() : "";
    }

    std::optional<ManagerScope> scope;
    pf::Value options = pf::Value::dictionary({{"runs", int64_t(1)}});
};

TEST_F(WQUYTVideosTestControllerTest, TheFeedsFirstVideoPlaysAndItsEndFinishesTheTest) {
    auto tester = pf::make<Tester>();
    auto screen = start(tester);
    EXPECT_EQ(screen->identifier(), "yt-most-viewed");
    EXPECT_EQ(screen->test(), "YouTubePlayTest");
    ASSERT_TRUE(player());
    EXPECT_EQ(tester->told, std::vector<std::string>{"started YouTubePlayTest"});
    EXPECT_FALSE(screen->videoPlaybackAspect()->showsRelatedMenu());
    // One video was asked for.
    auto asked = pathsTo("/v1/feeds/most-viewed");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(service.requestsTo("/v1/feeds/most-viewed")[0].path.find("max=1"), std::string::npos)
        << service.requestsTo("/v1/feeds/most-viewed")[0].path;

    pf::Ref<yttest::VideoPlayer> held(player());
    held->end();  // the one video's end stops the player, related menu being off
    EXPECT_EQ(tester->told, (std::vector<std::string>{"started YouTubePlayTest", "finished YouTubePlayTest"}));
    EXPECT_EQ(top(), "main-menu");
}

// An empty answer is a success for the service but a failure for the test, reported as 404 in the
// testing domain. A 500 keeps the service's own domain and code.
TEST_F(WQUYTVideosTestControllerTest, AnEmptyFeedAFailedFeedAndAPlaybackErrorFailTheTestAndLeaveNoScreen) {
    struct Case {
        pf::Value rule;
        const char* told;
    };
    const pf::Value empty = pf::Value::dictionary(
        {{"status", int64_t(200)},
         {"body", pf::Value::dictionary({{"start", int64_t(1)}, {"remaining", int64_t(0)}, {"videos", pf::Value::array({})}})}});
    for (const Case& c : {Case{empty, "failed YouTubePlayTest com.zelto.vimmera.testing/404"},
                          Case{pf::Value::dictionary({{"status", int64_t(500)}}), "failed YouTubePlayTest YTServiceErrorDomain/500"}}) {
        service.setScript(scriptWith(pf::Value::dictionary({{"GET /v1/feeds/featured", c.rule}})));
        auto tester = pf::make<Tester>();
        auto screen = start(tester, true);
        EXPECT_EQ(screen->identifier(), "yt-featured");
        // A single message means the test was not reported as started: that comes with playback,
        // which these feeds don't reach.
        ASSERT_EQ(tester->told.size(), 1u);
        EXPECT_EQ(tester->told[0].rfind(c.told, 0), 0u) << tester->told[0];
        EXPECT_EQ(tester->failedOptions, options);
        EXPECT_EQ(top(), "main-menu");
        EXPECT_FALSE(player());
    }

    // The stand-in's own featured feed opens with a video no box may play: the page holds none.
    service.setScript(scriptWith({}));
    auto tester = pf::make<Tester>();
    start(tester, true);
    EXPECT_EQ(tester->told, std::vector<std::string>{"failed YouTubePlayTest com.zelto.vimmera.testing/404"});

    tester = pf::make<Tester>();
    start(tester);
    ASSERT_TRUE(player());
    // The error travels in the notification's user info, with the player as its object, and the
    // delegate gets its domain and code unchanged.
    auto error = pf::Error::withDescription("PFPlayer", 9, "broken");
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXMediaPlayerPlaybackError, player(), pf::Value::dictionary({{GXMediaPlayerPlaybackErrorErrorKey, pf::Value(error)}}));
    EXPECT_EQ(tester->told, (std::vector<std::string>{"started YouTubePlayTest", "failed YouTubePlayTest PFPlayer/9"}));
    EXPECT_EQ(top(), "main-menu");
}

// Deaf overrides none of the callbacks, so this run shows that leaving the stack doesn't depend on
// the delegate reacting.
TEST_F(WQUYTVideosTestControllerTest, ADelegateThatListensToNothingStillSeesTheScreenGo) {
    auto deaf = pf::make<Deaf>();
    start(deaf);
    ASSERT_TRUE(player());
    pf::Ref<yttest::VideoPlayer>(player())->end();
    EXPECT_EQ(top(), "main-menu");
}

}  // namespace
