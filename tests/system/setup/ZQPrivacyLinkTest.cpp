/*
 * Checks the privacy link of the setup screens and the header of the welcome page. A bundle
 * identifier is turned into a link controller, which holds the bundle and its flow and makes a
 * view whose caption and button come from the flow's texts. The header tests measure and lay out a
 * header with and without a bottom control of known size and compare the two. Both fixtures start
 * the UI harness first, before a view or control is made.
 */
#include "system/setup/ZQPrivacyLinkController.h"

#include "platform/services/KRXNormalization.h"
#include "system/setup/KRXPrivacyWelcomeHeader.h"
#include "system/setup/ZQBundle.h"
#include "system/setup/ZQCapabilities.h"
#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQPrivacyLinkController_krx.h"
#include "system/setup/ZQPrivacyLinkView.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/system/setup/OnboardingBundleFixture.h"
#include "tests/ui/doubles/LogCapture.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pf::Value;

class ZQPrivacyLinkControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        (void)ui();
        bundles.write("com.test.onboarding.linked",
                      Value::dictionary({{"ButtonTitle", "BT"}, {"ButtonCaption", "BC"}}),
                      {{"BT", "See how your data is managed"}, {"BC", "Your data is used to improve the service."}});
        bundles.write("com.test.onboarding.nosplash", Value());
    }
    // Built from root() of the base class, which is complete before this member is constructed, so
    // the folder is ready when SetUp writes the bundles.
    ztest::OnboardingBundles bundles{root()};
};

TEST_F(ZQPrivacyLinkControllerTest, ALinkIsMadeOnlyForABundleWithAPrivacyFlow) {
    struct Case {
        const char* identifier;
        bool made;
    } cases[] = {{"com.test.onboarding.linked", true}, {"com.test.onboarding.nosplash", false}, {"com.test.onboarding.missing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        pf::Ref<ZQPrivacyLinkController> link = ZQPrivacyLinkController::linkWithBundleIdentifier(c.identifier);
        EXPECT_EQ(bool(link), c.made);
        // EXPECT_EQ does not end the test, so the two rows that give null have to skip the checks
        // that dereference link.
        if (!link) continue;
        EXPECT_TRUE(dynamic_cast<ZQPrivacyLinkController_krx*>(link.get()));
        EXPECT_EQ(link->bundle()->identifier(), c.identifier);
        EXPECT_TRUE(link->flow());
        EXPECT_TRUE(link->displayIcon());
        EXPECT_FALSE(link->displayLargeIcon());
        EXPECT_TRUE(link->displayCaptionText());
    }
}

TEST_F(ZQPrivacyLinkControllerTest, AListOfIdentifiersMakesNoLinkOnThisBox) {
    LogCapture log({"com.zelto.onboarding"});
    // The same identifier makes a link through the single form, so the null comes from the list
    // form and not from the bundle.
    EXPECT_FALSE(ZQPrivacyLinkController::linkWithBundleIdentifiers({"com.test.onboarding.linked"}));
    EXPECT_TRUE(log.contains(6, "com.zelto.onboarding", "initWithBundleIdentifiers is not available on krx"));
}

TEST_F(ZQPrivacyLinkControllerTest, TheViewShowsTheFlowsCaptionAndButton) {
    auto link = pf::dynamicCast<ZQPrivacyLinkController_krx>(
        ZQPrivacyLinkController::linkWithBundleIdentifier("com.test.onboarding.linked"));
    ASSERT_TRUE(link);
    // A raw pointer to a view that the controller makes once and returns again, so link has to
    // stay in scope while it is used.
    ZQPrivacyLinkView* view = link->linkView();
    ASSERT_TRUE(view);
    EXPECT_EQ(link->view(), view);
    EXPECT_EQ(view->captionText(), "Your data is used to improve the service.");
    EXPECT_EQ(view->buttonText(), "See how your data is managed");
    EXPECT_EQ(link->linkView(), view) << "made once";
}

TEST_F(ZQPrivacyLinkControllerTest, ATranslationLeftEmptyFallsBackToTheBundlesOrdinaryText) {
    const std::string path = bundles.write("com.test.onboarding.french",
                                           Value::dictionary({{"ButtonTitle", "BT"}, {"ButtonCaption", "BC"}}),
                                           {{"BT", "See how your data is managed"}, {"BC", "Your data is used."}});
    ASSERT_TRUE(pf::createDirectory(path + "/fr.lproj", true));
    ASSERT_TRUE(pf::writeFileAtomically(path + "/fr.lproj/Splash.strings", "\"BT\" = \"\";\n\"BC\" = \"Vos données.\";\n"));
    auto link = pf::dynamicCast<ZQPrivacyLinkController_krx>(
        ZQPrivacyLinkController::linkWithBundleIdentifier("com.test.onboarding.french"));
    ASSERT_TRUE(link);
    // Set before the first linkView() call, since the view is made once.
    link->setDisplayLanguage(std::string("fr"));
    ZQPrivacyLinkView* view = link->linkView();
    ASSERT_TRUE(view);
    // The French caption proves that the French table is read, so the button's fallback is not
    // just the result of a table that failed to load.
    EXPECT_EQ(view->captionText(), "Vos données.");
    EXPECT_EQ(view->buttonText(), "See how your data is managed") << "the empty French title is a gap, not a title";
}

TEST(ZQCapabilities, ThePresentationSwitchesStartOff) {
    // An instance of its own, not the shared one, so turning a switch on here leaves other tests
    // alone.
    auto capabilities = pf::make<ZQCapabilities>(false);
    EXPECT_FALSE(capabilities->preventURLDataDetection());
    EXPECT_FALSE(capabilities->preventOpeningVoyant());
    capabilities->setPreventOpeningVoyant(true);
    EXPECT_TRUE(capabilities->preventOpeningVoyant());
    EXPECT_FALSE(capabilities->preventURLDataDetection());
}

// A control of a fixed fitting size.
class Sized final : public GXControl {
public:
    explicit Sized(pf::Size size) : _size(size) {}
    // Ignores the proposed size, so the sizes expected below can be worked out exactly.
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    pf::Size _size;
};

class KRXPrivacyWelcomeHeaderTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        (void)ui();
        header = pf::make<KRXPrivacyWelcomeHeader>();
        header->setTitle(std::string("Welcome"));
        header->setSubtitle(std::string("What this channel does with your data."));
    }
    // The normalised spacing that is `points` on this screen.
    static float spacingOf(double points) { return float(points / KRXNormToHeight(1.0)); }
    pf::Ref<KRXPrivacyWelcomeHeader> header;
};

TEST_F(KRXPrivacyWelcomeHeaderTest, TheBottomControlAddsItsHeightAndTheSpacing) {
    const pf::Size proposed{1000, 400};
    const pf::Size plain = header->sizeThatFits(proposed);
    header->setBottomControl(pf::make<Sized>(pf::Size{300, 40}));
    // 40 for the control and 10 for the spacing make the 50 expected below. The spacing passes
    // through a normalised float, so the height is compared with a tolerance.
    header->setBottomControlSpacing(spacingOf(10));
    const pf::Size withControl = header->sizeThatFits(proposed);
    EXPECT_NEAR(withControl.height, plain.height + 50, 1e-3);
    EXPECT_GE(withControl.width, 300);
    EXPECT_EQ(withControl.width, std::max(plain.width, 300.0));
}

TEST_F(KRXPrivacyWelcomeHeaderTest, TheControlSitsCentredAtTheBottomAndTheSubtitleMovesAboveIt) {
    // A header with the same texts and frame but no control is the reference for the positions
    // below.
    auto plainHeader = pf::make<KRXPrivacyWelcomeHeader>();
    plainHeader->setTitle(std::string("Welcome"));
    plainHeader->setSubtitle(std::string("What this channel does with your data."));
    plainHeader->setFrame({0, 0, 800, 300});
    plainHeader->layoutSubcontrols();

    auto control = pf::make<Sized>(pf::Size{301, 40});
    header->setBottomControl(control);
    header->setBottomControlSpacing(spacingOf(10));
    header->setFrame({0, 0, 800, 300});
    header->layoutSubcontrols();
    // (800 - 301) / 2 is 249.5, which rounds to 250. The bottom is y = 0 and y grows upwards, so
    // the control's 40 plus 10 of spacing raise the subtitle by 50.
    EXPECT_EQ(control->frame(), pf::Rect(250, 0, 301, 40)) << "centred on whole points";
    EXPECT_NEAR(header->subtitleControl()->frame().origin.y, plainHeader->subtitleControl()->frame().origin.y + 50, 1);
    EXPECT_EQ(header->titleControl()->frame(), plainHeader->titleControl()->frame());
}

TEST_F(KRXPrivacyWelcomeHeaderTest, SettingTheSameControlChangesNothingAndAnotherReplacesIt) {
    auto first = pf::make<Sized>(pf::Size{300, 40});
    first->setAcceptsFocus(true);
    header->setBottomControl(first);
    // Counted after the first call, so that setting the same control again is seen to add no
    // second child.
    const size_t children = header->subviews().size();
    header->setBottomControl(first);
    EXPECT_EQ(header->subviews().size(), children);
    EXPECT_EQ(first->parent(), header.get());
    EXPECT_TRUE(header->acceptsFocus());

    auto second = pf::make<Sized>(pf::Size{200, 20});
    header->setBottomControl(second);
    // first is still held here, so its parent can be read after the header has let go of it. One
    // child leaves and one comes, which keeps the count.
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(second->parent(), header.get());
    EXPECT_EQ(header->subviews().size(), children);
    EXPECT_FALSE(header->acceptsFocus()) << "it takes the focus only as its control does";
}

}  // namespace
