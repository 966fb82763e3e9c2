#include "tests/channels/markupapps/KRXAppDocumentScreenTestSupport.h"

#include "channels/markupapps/KRXActivityIndicatorView.h"
#include "channels/markupapps/KRXAppMarkupControlFactory.h"
#include "channels/markupapps/KRXAppPhotoAsset.h"
#include "channels/markupapps/KRXAppSlideShowViewController.h"
#include "platform/markupkit/LKElementClasses.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/GXPhotoPlayerOptions.h"

namespace {

using vtest::RecordingPlayer;

// The box's photo player as the slideshow reaches it through the manager: it keeps the options
// and the lists it is given.
class PhotoPlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::photo()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return false; }

    pf::Value playerSpecificOptions() const override { return options; }
    void setPlayerSpecificOptions(const pf::Value& value) override { options = value; }
    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& assets, pf::Ref<pf::Error>*) override {
        list = assets;
        item = assets.empty() ? nullptr : assets[size_t(std::max<int64_t>(index, 0))];
        return true;
    }
    void setMediaAsCurrentlyPlayingAppendingTrackList(const AssetList& assets) override { replacedWith.push_back(assets); }

    pf::Value options = pf::Value::dictionary({{"kept", "yes"}});
    std::vector<AssetList> replacedWith;
};

std::string slideshow(const std::string& attributes, const std::string& body) {
    return "<document><slideshow " + attributes + ">" + body + "</slideshow></document>";
}
const char* kTwoPictures = "<img src=\"https://127.0.0.1/p/1.jpg\"/><img src=\"https://127.0.0.1/p/2.jpg\"/>";

class KRXAppSlideshowTest : public vtest::KRXAppDocumentScreenTest {
protected:
    void SetUp() override {
        KRXAppDocumentScreenTest::SetUp();
        scope = std::make_unique<ManagerScope>();
    }
    void TearDown() override {
        ui().stack()._removeAllControllersForTesting();
        scope.reset();
        KRXAppDocumentScreenTest::TearDown();
    }
    void registerPhotoPlayer() { scope->manager->registerPlayerClass<PhotoPlayer>(); }
    static KRXAppSlideShowViewController* slideshowOf(const KRXAppDocumentController& controller) {
        return dynamic_cast<KRXAppSlideShowViewController*>(controller.templateControl().get());
    }

    std::unique_ptr<ManagerScope> scope;
};

TEST_F(KRXAppSlideshowTest, TransitionAndTimePerSlideReachThePhotoPlayer) {
    struct Case {
        const char* attributes;
        const char* transition;
        double seconds;
    };
    const Case cases[] = {
        {"transition=\"3\" transitionInterval=\"5\"", "Push", 5},
        {"transition=\"4\" transitionInterval=\"0\"", "Wipe", 3},
        {"transition=\"2\" transitionInterval=\"-1\"", "Dissolve", 3},
        {"transition=\"5\" transitionInterval=\"0.5\"", "Dissolve", 0.5},
        {"", "Dissolve", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        scope.reset();
        scope = std::make_unique<ManagerScope>();
        registerPhotoPlayer();
        auto controller = show(slideshow(c.attributes, kTwoPictures));
        ASSERT_TRUE(slideshowOf(*controller));
        auto photos = pf::dynamicCast<PhotoPlayer>(slideshowOf(*controller)->player());
        ASSERT_TRUE(photos);
        EXPECT_EQ(photos->options.objectForKey(GXPhotoPlayerSlideshowStyle).stringValue(), "Classic");
        EXPECT_EQ(photos->options.objectForKey(kGXPhotoPlayerSlideTransitionStyleKey).stringValue(), c.transition);
        EXPECT_EQ(photos->options.objectForKey(kGXPhotoPlayerSecondsPerSlideKey).doubleValue(), c.seconds);
        EXPECT_EQ(photos->options.objectForKey("kept").stringValue(), "yes") << "the player's own options stay";
        ASSERT_EQ(photos->list.size(), 2u);
        auto first = pf::dynamicCast<KRXAppPhotoAsset>(photos->list[0].object());
        ASSERT_TRUE(first);
        EXPECT_EQ(first->imageElement()->url().absoluteString(), "https://127.0.0.1/p/1.jpg");
        EXPECT_FALSE(controller->view()) << "the slideshow has no view of its own";
        ui().stack()._removeAllControllersForTesting();
    }
}

TEST_F(KRXAppSlideshowTest, TheLaterBackgroundsAudioPlaysAndAnUpdateReplacesThePlayingList) {
    registerPhotoPlayer();
    auto controller = show(slideshow("", std::string(kTwoPictures) +
                                             "<background><audio src=\"https://127.0.0.1/one.mp3\"/></background>"
                                             "<background><audio src=\"https://127.0.0.1/two.mp3\"/></background>"));
    auto* screen = slideshowOf(*controller);
    ASSERT_TRUE(screen);
    auto audio = pf::dynamicCast<LKAudioElement>(screen->backgroundAudio());
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->url().absoluteString(), "https://127.0.0.1/two.mp3");
    EXPECT_EQ(bgPlayer->calls, std::vector<std::string>{"play " + audio->description()});

    auto photos = pf::dynamicCast<PhotoPlayer>(screen->player());
    ASSERT_TRUE(photos);
    auto updated = document(slideshow("", "<img src=\"https://127.0.0.1/p/3.jpg\"/>"));
    screen->updateWithViewElement(updated->templateElement());
    ASSERT_EQ(photos->replacedWith.size(), 1u);
    ASSERT_EQ(photos->replacedWith[0].size(), 1u);
    EXPECT_EQ(pf::dynamicCast<KRXAppPhotoAsset>(photos->replacedWith[0][0].object())->imageElement()->url().absoluteString(),
              "https://127.0.0.1/p/3.jpg");
    EXPECT_FALSE(screen->backgroundAudio()) << "the new element has no background";
}

TEST_F(KRXAppSlideshowTest, ThePlayersStopTakesTheDocumentOffTheStack) {
    registerPhotoPlayer();
    auto controller = show(slideshow("", kTwoPictures));
    auto photos = pf::dynamicCast<PhotoPlayer>(slideshowOf(*controller)->player());
    ASSERT_TRUE(photos);
    photos->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    EXPECT_TRUE(onStack(controller)) << "other states are no end";
    photos->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    ui().runUntilIdle();
    EXPECT_FALSE(onStack(controller));
    EXPECT_FALSE(slideshowOf(*controller)->player());
}

TEST_F(KRXAppSlideshowTest, WithoutAPhotoPlayerTheDocumentShowsTheErrorAlert) {
    KRXDevice::setInternalBuildOverrideForTesting(true);
    auto controller = show(slideshow("", kTwoPictures));
    ui().runUntilIdle();
    EXPECT_FALSE(slideshowOf(*controller)->player());
    auto* alert = dynamic_cast<GXAlertController*>(controller->view());
    ASSERT_TRUE(alert) << "a blank screen that says nothing";
    EXPECT_EQ(alert->primaryText(), "Flix failed");
    EXPECT_EQ(alert->secondaryText(), "The slideshow has no player");
    EXPECT_TRUE(onStack(controller));
}

// The loading template's spinner, on the harness's manual clock.
class KRXAppActivityIndicatorTest : public vtest::KRXAppTest {
protected:
    void SetUp() override {
        KRXAppTest::SetUp();
        KRXAppControlFactory::setShared(KRXAppMarkupControlFactory::sharedInstance().get());
    }
    pf::Ref<KRXActivityIndicatorView> indicator(const std::string& title) {
        auto made = KRXAppMarkupControlFactory::sharedInstance()->controlForElementUsingControlForceRefresh(
            document("<document><loadingTemplate><activityIndicator><title>" + title +
                     "</title></activityIndicator></loadingTemplate></document>")
                ->templateElement(),
            nullptr, false);
        return pf::dynamicCast<KRXActivityIndicatorView>(made);
    }
    // The indicator as a loading document shows it: the view of a screen on the stack.
    void showOnStack(const pf::Ref<KRXActivityIndicatorView>& view) {
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().runUntilIdle();
    }
    static bool shows(const KRXActivityIndicatorView& view, const GXControl* prompt) {
        for (const auto& child : view.subviews())
            if (child.get() == prompt) return true;
        return false;
    }
};

TEST_F(KRXAppActivityIndicatorTest, TheLoadingTemplatesPromptAppearsOnlyAfterTheDelay) {
    struct Case {
        double onScreen;
        bool shown;
    };
    for (const Case& c : {Case{1.9, false}, Case{2.0, true}}) {
        SCOPED_TRACE(c.onScreen);
        auto view = indicator("Loading…");
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->waitPrompt());
        EXPECT_EQ(view->waitPrompt()->promptText(), "Loading…");
        showOnStack(view);
        EXPECT_TRUE(view->active());
        EXPECT_FALSE(shows(*view, view->waitPrompt()));
        ui().advance(c.onScreen);
        EXPECT_EQ(shows(*view, view->waitPrompt()), c.shown);
        ui().stack()._removeAllControllersForTesting();
        ui().runUntilIdle();
        EXPECT_FALSE(shows(*view, view->waitPrompt())) << "deactivated, it shows nothing";
        ui().advance(1.0);
        EXPECT_FALSE(shows(*view, view->waitPrompt())) << "a deactivated indicator's timer never fires";
    }
}

TEST_F(KRXAppActivityIndicatorTest, ANewPromptIsSwappedInWhenShownAndOnlyKeptBefore) {
    auto view = indicator("Wait");
    ASSERT_TRUE(view);
    showOnStack(view);
    auto early = pf::make<GXWaitPromptControl>();
    view->setWaitPrompt(early);
    EXPECT_EQ(view->waitPrompt(), early.get());
    EXPECT_TRUE(view->subviews().empty()) << "before the delay it is only kept";
    ui().advance(2.0);
    EXPECT_TRUE(shows(*view, early.get()));

    auto later = pf::make<GXWaitPromptControl>();
    view->setWaitPrompt(later);
    EXPECT_TRUE(shows(*view, later.get()));
    EXPECT_FALSE(shows(*view, early.get()));
    EXPECT_FALSE(early->superview());
    view->setWaitPrompt(later);
    EXPECT_EQ(view->subviews().size(), 1u) << "the same prompt again changes nothing";
    ui().runUntilIdle();
    EXPECT_EQ(later->frame(), view->bounds()) << "the prompt fills the indicator";
}

}  // namespace

namespace {

TEST_F(KRXAppSlideshowTest, ALoadingDocumentShowsItsIndicatorAndItsPromptAfterTheDelay) {
    const size_t posted = ui().notificationsRecorded();
    auto controller = show("<document><loadingTemplate><activityIndicator><title>Loading…</title></activityIndicator>"
                           "</loadingTemplate></document>");
    auto* indicator = dynamic_cast<KRXActivityIndicatorView*>(controller->view());
    ASSERT_TRUE(indicator);
    EXPECT_EQ(ui().notificationCount(KRXAppDocumentDidAppearNotification, posted), 1u);
    EXPECT_TRUE(indicator->subviews().empty());
    ui().advance(2.0);
    ASSERT_EQ(indicator->subviews().size(), 1u);
    EXPECT_EQ(indicator->subviews()[0].get(), indicator->waitPrompt());
}

}  // namespace
