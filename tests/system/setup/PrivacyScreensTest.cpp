/*
 * Walks the privacy notice, the welcome screen and the text splash through the UI harness by
 * pressing remote buttons, then compares the controller stack, the sounds played and the stored
 * preference. The base fixture lays a root screen, opens the test bundles and empties the
 * acknowledgement flag; the derived one adds a welcome screen whose callbacks write into two
 * vectors. A test that needs a pane writes its bundle before it pushes the screen, and settles the
 * harness before it looks at the stack. The link view and its button are also measured on their
 * own, without a stack. The last test draws the notice over the source tree's resources and saves
 * a picture for each screen height.
 */
#include "system/setup/HNPrivacyNoticeController.h"

#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "system/setup/KRXPrivacyWelcomeController.h"
#include "system/setup/ZQBundleManager.h"
#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQPrivacyLinkController.h"
#include "system/setup/ZQPrivacyLinkButton.h"
#include "system/setup/ZQPrivacyLinkView.h"
#include "system/setup/ZQPrivacySplashController.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/system/setup/OnboardingBundleFixture.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXScrollingTextControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>

namespace {

using pf::Value;

// Compared with the numbers in ui().soundsPlayed(), so it has to match the number the screens play
// when they refuse Menu.
constexpr int32_t kNotAllowedSound = 17;

// The values are string keys, not texts. A key missing from the table given to write() shows up
// unchanged: with only PANE_TEXT translated, the splash's title still reads "PANE_TITLE".
Value paneSplash() {
    return Value::dictionary({
        {"Title", "PANE_TITLE"},
        {"ButtonTitle", "PANE_BUTTON"},
        {"ButtonCaption", "PANE_CAPTION"},
        {"Content", Value::array({Value::dictionary({{"Text", "PANE_TEXT"}})})},
    });
}

class PrivacyScreensTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // The screens under test go above a root screen, which the stack never takes away.
        ui().pushController(pf::make<GXController>());
        // The root has to be in place before a test pushes its own screen, or top() and onStack()
        // could look at a stack still in motion.
        ui().settle();
        bundles = std::make_unique<ztest::OnboardingBundles>(root());
        // Storing an empty Value takes the flag away, so needsToBeShown() starts out true for the
        // test.
        KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain)->setObjectForKey(Value(), "DidShowPrivacyNotice");
    }
    // The bundles were made over the harness's root, so they go first, while that root is still
    // there.
    void TearDown() override {
        bundles.reset();
        vtest::UIHarnessTest::TearDown();
    }

    // Write the pane's bundle before calling this if the test wants a title. The returned
    // reference keeps the notice alive after it leaves the stack, which makes a later
    // onStack(notice.get()) a sound comparison.
    pf::Ref<HNPrivacyNoticeController> pushNotice() {
        auto notice = pf::make<HNPrivacyNoticeController>();
        ui().pushController(notice);
        ui().settle();
        return notice;
    }
    // The cast is there because ui() is not const. The pointer is borrowed from the stack; hold a
    // reference of your own if the screen is to be examined after it is popped.
    GXController* top() const { return const_cast<PrivacyScreensTest*>(this)->ui().stack().peekController(); }
    // Compares addresses only, so the caller should still own the screen it asks about; a freed
    // address could be taken by another controller.
    bool onStack(const GXController* screen) {
        for (const auto& c : ui().stack().controllers())
            if (c.get() == screen) return true;
        return false;
    }
    // The comparison adds 0 or 1 for each sound: played sounds 17, 4, 17 give 2 for
    // kNotAllowedSound.
    size_t soundsOf(int32_t sound) {
        size_t count = 0;
        for (int32_t played : ui().soundsPlayed()) count += played == sound;
        return count;
    }
    // Asks the list's data source for section 0 instead of reading drawn cells. The result has
    // three entries whatever the menu holds: a row that is absent, is no GXMenuItem or has no text
    // becomes "".
    std::vector<std::string> rowTexts(GXMediaMenuView* menu) {
        std::vector<std::string> texts;
        auto* list = menu->list();
        // Three is one more than the notice's two rows, so an unexpected extra row would appear in
        // the comparison.
        for (int32_t row = 0; row < 3; ++row) {
            auto item = list->listDataSource()->listMenuItemForRowAtIndexPath(*list, *pf::IndexPath::make(0, row));
            auto* menuItem = item ? dynamic_cast<GXMenuItem*>(item->get()) : nullptr;
            texts.push_back(menuItem && menuItem->attributedText() ? menuItem->attributedText()->string() : "");
        }
        return texts;
    }

    // A pointer, because the bundles need root() in SetUp and must be gone before the base class's
    // TearDown.
    std::unique_ptr<ztest::OnboardingBundles> bundles;
};

TEST_F(PrivacyScreensTest, TheNoticeShowsThePaneAndIsAcknowledgedOnceWithContinue) {
    // Only the title is translated here, which is why the header reads "Your Privacy" while the
    // subtitle and rows are compared with their keys.
    bundles->write(kZQPrivacyPaneBundleIdentifier, paneSplash(), {{"PANE_TITLE", "Your Privacy"}});
    ASSERT_TRUE(HNPrivacyNoticeController::needsToBeShown());
    auto notice = pushNotice();
    EXPECT_EQ(notice->header()->title(), "Your Privacy");
    EXPECT_EQ(notice->header()->subtitle(), "PRIVACY_DESCRIPTION");
    EXPECT_EQ(rowTexts(notice->mediaMenu()), (std::vector<std::string>{"PRIVACY_CONTINUE", "PRIVACY_LEARN_MORE", ""}));

    // Menu only says no.
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(top(), notice.get());
    EXPECT_EQ(soundsOf(kNotAllowedSound), 1u);

    // Nothing has moved the focus, so Select lands on the first row, Continue. That the refused
    // Menu press did not shift it is part of what is checked.
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_FALSE(onStack(notice.get()));
    EXPECT_FALSE(HNPrivacyNoticeController::needsToBeShown());
    // The default is false, so true can only come from a value that was really stored.
    EXPECT_TRUE(KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain)
                    ->boolForKeyDefaultValue("DidShowPrivacyNotice", false));
}

TEST_F(PrivacyScreensTest, LearnMoreOpensTheSplashWhichOnlyOKCloses) {
    bundles->write(kZQPrivacyPaneBundleIdentifier, paneSplash(), {{"PANE_TEXT", "All about it."}});
    auto notice = pushNotice();
    // Moves the focus from Continue to Learn More, the second row.
    ui().press(kGXRemoteDownButton);
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    // The cast gives null when some other screen is on top, and the assertion then ends the test
    // before the pointer is used.
    auto* splash = dynamic_cast<ZQPrivacySplashController*>(top());
    ASSERT_TRUE(splash);
    ASSERT_TRUE(splash->textControl());
    EXPECT_EQ(splash->textControl()->header()->title(), "PANE_TITLE");
    ASSERT_EQ(splash->textControl()->buttons().size(), 1u);
    ASSERT_TRUE(splash->textControl()->attributedString());
    // The separator follows the text even though the pane has a single paragraph. It has no
    // translation here, so its key appears.
    EXPECT_EQ(splash->textControl()->attributedString()->string(), "All about it.PRIVACY_TEXT_PARAGRAPH_SEPARATOR");

    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(top(), splash);
    EXPECT_EQ(soundsOf(kNotAllowedSound), 1u);

    // The splash has one button, which holds the focus from the start, so Select presses it
    // without any move.
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(top(), notice.get());
    EXPECT_TRUE(HNPrivacyNoticeController::needsToBeShown()) << "reading the text is no acknowledgement";
}

TEST_F(PrivacyScreensTest, WithoutThePaneTheNoticeHasNoTitleAndLearnMoreDoesNothing) {
    // No bundle is written in this test, so the notice finds no pane and has no flow to open.
    auto notice = pushNotice();
    EXPECT_FALSE(notice->flow());
    EXPECT_EQ(notice->header()->title(), "");
    ui().press(kGXRemoteDownButton);
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(top(), notice.get());
    // Goes back from Learn More to Continue. A missing pane must not trap the user: Continue still
    // closes the notice and records the acknowledgement.
    ui().press(kGXRemoteUpButton);
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_FALSE(onStack(notice.get()));
    EXPECT_FALSE(HNPrivacyNoticeController::needsToBeShown());
}

// Three inputs are tried: no flow at all, a flow listing only another platform, and a flow with no
// platform list. The last is accepted, so leaving SupportedPlatforms out means no restriction.
TEST_F(PrivacyScreensTest, ASplashIsMadeOnlyForAFlowOfThisPlatform) {
    EXPECT_FALSE(ZQPrivacySplashController::initWithFlow(nullptr));
    EXPECT_FALSE(ZQPrivacySplashController::initWithFlow(
        pf::make<ZQPrivacyFlow>(Value::dictionary({{"SupportedPlatforms", Value::array({"Elsewhere"})}}))));
    EXPECT_TRUE(ZQPrivacySplashController::initWithFlow(pf::make<ZQPrivacyFlow>(Value::dictionary())));
}

// Adds the welcome screen and its two callbacks to the base fixture, whose bundles and root screen
// it relies on.
class PrivacyWelcomeTest : public PrivacyScreensTest {
protected:
    // An empty Value for privacy makes an appliance whose entry holds nothing; a dictionary
    // describes the welcome.
    pf::Ref<GXApplianceInfo> appliance(Value privacy) {
        return pf::make<GXApplianceInfo>(Value::dictionary(
            {{"DVApplianceIdentifier", "com.zelto.channel.news"}, {"privacy", std::move(privacy)}}));
    }
    // Writes the bundle first, without a string table, so titles and captions come out as keys.
    // Callers must check the result for null.
    pf::Ref<KRXPrivacyWelcomeController> pushWelcome() {
        bundles->write("com.zelto.onboarding.news", paneSplash());
        // The icon key climbs out of its folder with "..", and a test below expects the preview to
        // stay without an image.
        auto welcome = KRXPrivacyWelcomeController::initWithApplicance(appliance(
            Value::dictionary({{"bundle-identifier", "com.zelto.onboarding.news"},
                               {"welcome-title-key", "NEWS_TITLE"},
                               {"welcome-message-key", "NEWS_MESSAGE"},
                               {"welcome-icon-key", "../secret"}})));
        // ASSERT_TRUE returns without a value and cannot be used in a function that returns one,
        // hence the expectation followed by an explicit null return.
        EXPECT_TRUE(welcome);
        if (!welcome) return nullptr;
        // Both callbacks are set before the push, so no report can be missed. They capture the
        // fixture and must not be called after it is gone.
        welcome->setDismissalHander([this](bool acknowledged) { dismissals.push_back(acknowledged); });
        welcome->setAcknowledgementRecorder([this](bool acknowledged, const pf::Ref<GXApplianceInfo>& info) {
            recorded.push_back(acknowledged);
            EXPECT_EQ(info->key(), "com.zelto.channel.news");
        });
        ui().pushController(welcome);
        ui().settle();
        return welcome;
    }

    // One entry per call, so comparing with {true} checks both the answer and that it came exactly
    // once.
    std::vector<bool> dismissals;
    std::vector<bool> recorded;
};

TEST_F(PrivacyWelcomeTest, OnlyAnApplianceThatNamesABundleGetsAWelcome) {
    EXPECT_FALSE(KRXPrivacyWelcomeController::initWithApplicance(nullptr));
    EXPECT_FALSE(KRXPrivacyWelcomeController::initWithApplicance(appliance(Value())));
    // The identifier is a number instead of a string and is refused like a missing one.
    EXPECT_FALSE(KRXPrivacyWelcomeController::initWithApplicance(appliance(Value::dictionary({{"bundle-identifier", 3}}))));
    // No bundle of that name has been written here: naming one is enough for the welcome to be
    // made.
    auto welcome = KRXPrivacyWelcomeController::initWithApplicance(
        appliance(Value::dictionary({{"bundle-identifier", "com.zelto.onboarding.news"}})));
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->bundleIdentifier(), "com.zelto.onboarding.news");
    EXPECT_EQ(welcome->applianceIdentifier(), "com.zelto.channel.news");
}

TEST_F(PrivacyWelcomeTest, ContinueAcknowledgesAndTellsTheOpener) {
    auto welcome = pushWelcome();
    ASSERT_TRUE(welcome);
    // header() is typed more generally than the notice's, so the cast is needed to read the title
    // and subtitle.
    auto* header = dynamic_cast<GXHeaderControl*>(welcome->header());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->title(), "NEWS_TITLE");
    EXPECT_EQ(header->subtitle(), "NEWS_MESSAGE");
    EXPECT_FALSE(welcome->preview()->image()) << "an icon name that leaves the resources is not used";
    ASSERT_TRUE(welcome->linkController()) << "the link is the bundle's link controller";
    EXPECT_EQ(welcome->linkController()->view(), welcome->linkView());
    ASSERT_TRUE(welcome->linkView());
    EXPECT_EQ(welcome->linkView()->parent(), header);
    EXPECT_EQ(welcome->linkView()->captionText(), "PANE_CAPTION");
    EXPECT_EQ(welcome->linkView()->buttonText(), "PANE_BUTTON");
    // One row only. The way to the longer text is the link in the header, not a second row as on
    // the notice.
    EXPECT_EQ(rowTexts(welcome->mediaMenu()), (std::vector<std::string>{"PRIVACY_CONTINUE", "", ""}));

    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_FALSE(onStack(welcome.get()));
    EXPECT_EQ(recorded, (std::vector<bool>{true}));
    EXPECT_EQ(dismissals, (std::vector<bool>{true}));
}

TEST_F(PrivacyWelcomeTest, MenuLeavesWithoutAcknowledging) {
    auto welcome = pushWelcome();
    ASSERT_TRUE(welcome);
    // Unlike the notice, the welcome lets Menu close it. The opener is told false, and the
    // recorder is not called at all.
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_FALSE(onStack(welcome.get()));
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(dismissals, (std::vector<bool>{false}));
}

TEST_F(PrivacyWelcomeTest, UpReachesTheLinkWhichOpensTheText) {
    auto welcome = pushWelcome();
    ASSERT_TRUE(welcome);
    // The focus starts in the menu, and the link lies above it in the header.
    ui().press(kGXRemoteUpButton);
    ui().settle();
    EXPECT_EQ(ui().focusedControl(), welcome->linkView()->linkButton());
    EXPECT_FLOAT_EQ(welcome->linkView()->linkButton()->imageAlpha(), 1.0f);
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    auto* splash = dynamic_cast<ZQPrivacySplashController*>(top());
    ASSERT_TRUE(splash);
    // This Select closes the splash and must not reach Continue underneath, which the empty
    // dismissals confirm.
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(top(), welcome.get());
    EXPECT_TRUE(dismissals.empty());
}

TEST_F(PrivacyWelcomeTest, TheLinkOpensTheBundlesTextOnTheApplicationsStack) {
    auto welcome = pushWelcome();
    ASSERT_TRUE(welcome);
    // The handler is called directly, without focus or a button press. It declines a control other
    // than the welcome and returns true for the welcome itself.
    pf::IRef<GXSelectionHandler> handler = welcome->selectionHandler();
    ASSERT_TRUE(handler);
    auto other = pf::make<GXControl>();
    EXPECT_FALSE(handler->handleSelectionForControl(*other));
    EXPECT_TRUE(handler->handleSelectionForControl(*welcome));
    ui().settle();
    auto* splash = dynamic_cast<ZQPrivacySplashController*>(top());
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->flow(), welcome->linkFlow());
    EXPECT_TRUE(dismissals.empty()) << "the welcome stays under the text";
}

// One view has a caption and one has none, so the gap can be checked both present and absent.
TEST_F(PrivacyScreensTest, ALinkViewIsItsCaptionAGapAndItsButton) {
    auto withCaption = pf::make<ZQPrivacyLinkView>("Why we ask", "See more", nullptr, pf::Size(), false);
    auto without = pf::make<ZQPrivacyLinkView>("", "See more", nullptr, pf::Size(), true);
    const pf::Size space(600, 400);
    pf::Size button = withCaption->linkButton()->sizeThatFits(space);
    pf::Size caption = withCaption->captionView()->renderedSizeWithMaxSize(space);
    EXPECT_GT(button.height, 0);
    EXPECT_GT(caption.height, 0);
    // The gap is 30 units: a caption 24 high over a button 40 high would give 94. Without a
    // caption the gap goes too, and the height is the button's alone.
    EXPECT_DOUBLE_EQ(withCaption->sizeThatFits(space).height, caption.height + 30 + button.height);
    EXPECT_DOUBLE_EQ(without->sizeThatFits(space).height, without->linkButton()->sizeThatFits(space).height);
    // The caption view exists even for an empty caption, but it is not attached to the link view.
    EXPECT_EQ(without->captionView()->superview(), nullptr);
    EXPECT_EQ(withCaption->initialFocus(), withCaption->linkButton());

    // The frame has exactly the fitting height, so the positions below follow from the caption,
    // the gap and the button with nothing left over.
    withCaption->setFrame(pf::Rect(0, 0, 600, withCaption->sizeThatFits(space).height));
    withCaption->layoutSubcontrols();
    pf::Rect buttonFrame = withCaption->linkButton()->frame();
    pf::Rect captionFrame = withCaption->captionView()->frame();
    EXPECT_DOUBLE_EQ(buttonFrame.origin.y, 0) << "the button at the bottom";
    // The y axis runs upwards, so the caption above the button has the larger y. 29 instead of 30
    // leaves one unit for rounding.
    EXPECT_GE(captionFrame.origin.y, buttonFrame.origin.y + buttonFrame.size.height + 29);
    // Half of the 600 width is 300, so the caption is centred to within one unit.
    EXPECT_NEAR(captionFrame.origin.x + captionFrame.size.width / 2, 300, 1);
}

TEST_F(PrivacyScreensTest, TheLinkButtonIsBrightOnlyWhileFocused) {
    auto button = pf::make<ZQPrivacyLinkButton>("See more", nullptr, pf::Size(20, 20));
    EXPECT_TRUE(button->acceptsFocus());
    EXPECT_FLOAT_EQ(button->imageAlpha(), 0.5f);
    // The focus callbacks are called by hand, as the button is on no screen that could give it the
    // focus.
    button->controlWasFocused();
    EXPECT_FLOAT_EQ(button->imageAlpha(), 1.0f);
    EXPECT_EQ(button->text()->string(), "See more");
    button->controlWasUnfocused();
    EXPECT_FLOAT_EQ(button->imageAlpha(), 0.5f);
    // Focus changes the title's attributes as well as the image's alpha.
    EXPECT_NE(button->_titleAttributes(true), button->_titleAttributes(false));
}

// The notice as set-up shows it, at both sizes, over the shipped privacy pane.
class PrivacyNoticeGallery : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {};

TEST_P(PrivacyNoticeGallery, WritesTheNotice) {
    const int height = GetParam();
    // Only 1080 asks for a size; 720 runs at the harness's own. The choice comes before this test
    // first calls ui().
    if (height == 1080) useSize(1920, 1080);
    (void)ui();
    // The harness's bundle with the English tables, and the placeholder art when it was drawn.
    const std::filesystem::path bundle = root().path() + "/Applications/Vimmera.app";
    // Without overwrite_existing the copy would throw on a table the harness has already placed in
    // the bundle.
    const auto overwrite = std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive;
    // This form throws on failure, so missing string tables fail the test. The art below is copied
    // with an error code that is not looked at, so it may be absent.
    std::filesystem::copy(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings", bundle, overwrite);
    std::error_code noArt;
    std::filesystem::copy(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle / "NewUI", overwrite, noArt);
    // The manager is shared by the whole process, so the path is changed again as soon as the
    // notice has settled and does not reach later tests.
    ZQBundleManager::sharedManager()->setBundleSearchPathForTesting(VIMMERA_SOURCE_RESOURCES "/OnBoardingBundles");
    auto notice = pf::make<HNPrivacyNoticeController>();
    ui().pushController(notice);
    ui().settle();
    ZQBundleManager::sharedManager()->setBundleSearchPathForTesting("");
    // Shows that the real pane and the English table were found; otherwise the title would be
    // empty or a key.
    EXPECT_EQ(notice->header()->title(), "Your Privacy");
    // The folder is relative to the working directory. The height is part of the file name, so the
    // two runs write setup-720.png and setup-1080.png side by side.
    std::filesystem::create_directories("test-artifacts");
    std::string message;
    EXPECT_TRUE(ui().writeScreenshot("test-artifacts/setup-" + std::to_string(height) + ".png", &message))
        << message;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PrivacyNoticeGallery, testing::Values(720, 1080));

}  // namespace
