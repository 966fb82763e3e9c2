/*
 * Checks how an appliance's category screen chooses, remembers and swaps its categories, and when
 * it shows a network alert instead. CategoryAppliance supplies lists that a test can replace at
 * will, and each category opens a screen carrying its identifier, so the selected category can be
 * read back as a name. The fixture forces the network state and pushes a root screen first, which
 * lets a controller be popped and a fresh one opened over the same appliance. Saved selections
 * survive the controllers and are cleared after each test.
 */
#include "shell/mainmenu/KRXApplianceController.h"

#include "platform/services/NetworkUtilities.h"
#include "tests/shell/mainmenu/MainMenuTestSupport.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/widgets/KRXNavigationBarController.h"

#include <gtest/gtest.h>

namespace {

// An appliance whose categories the test sets; each category opens a screen of its name.
class CategoryAppliance final : public GXBaseAppliance {
public:
    using GXBaseAppliance::GXBaseAppliance;
    std::vector<pf::Ref<GXApplianceCategory>> loadCategories() override { return categories; }
    pf::Ref<GXController> controllerForIdentifierArgs(const std::string& identifier, const pf::Value&) override {
        return pf::make<vtest::ApplianceScreen>(identifier);
    }
    // Each string serves as both name and identifier, and the float is the preferred order. If
    // defaultOne matches no entry, no category is marked as default, which is what the x, y list
    // below relies on.
    void setCategories(const std::vector<std::pair<std::string, float>>& list, const std::string& defaultOne = "") {
        categories.clear();
        for (const auto& [identifier, order] : list) {
            auto category = GXApplianceCategory::categoryWithNameIdentifierPreferredOrder(identifier, identifier, order);
            category->setIsDefaultCategory(identifier == defaultOne);
            categories.push_back(category);
        }
        // The list has to be complete before the reload, since loadCategories hands it out as it
        // stands.
        reloadCategories();
    }
    std::vector<pf::Ref<GXApplianceCategory>> categories;
};

class ApplianceControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // The main menu's place: the appliance's screen is popped back to it.
        ui().pushController(pf::make<vtest::ApplianceScreen>("root"));
        // The first argument is the network, the second the internet beyond it; forcing both makes
        // the tests independent of the machine they run on.
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        appliance = pf::make<CategoryAppliance>(pf::make<GXApplianceInfo>("com.test.store", std::nullopt, true, 1));
        // The default is the second entry, so that choosing the default and falling back to the
        // first can be told apart.
        appliance->setCategories({{"first", 1}, {"second", 2}, {"third", 3}, {"fourth", 4}}, "second");
    }
    void TearDown() override {
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        vtest::UIHarnessTest::TearDown();
        // Cleared after the screens have gone: a controller that leaves saves its selection.
        GXMenuSavedState::clearSavedSelectionForOwnerKey("com.test.store");
    }
    // Each call makes a new controller over the same appliance, so a selection that comes back
    // must come from the saved state and not from the old controller.
    pf::Ref<KRXApplianceController> open() {
        auto controller = pf::make<KRXApplianceController>(pf::IRef<GXAppliance>(appliance));
        ui().pushController(controller);
        ui().settle();
        return controller;
    }
    // Gives an empty name when the selected controller is not one of the test's screens, so a
    // wrong kind of screen fails the comparison instead of crashing.
    std::string shown(KRXApplianceController& controller) {
        auto* screen = dynamic_cast<vtest::ApplianceScreen*>(controller.navigationBarController()->selectedViewController());
        return screen ? screen->name : "";
    }
    pf::Ref<CategoryAppliance> appliance;
};

TEST_F(ApplianceControllerTest, TheCategoryLeftComesBackAlsoAfterTheCategoriesMoved) {
    auto controller = open();
    EXPECT_EQ(shown(*controller), "second");  // the default one
    auto* bar = controller->navigationBarController();
    bar->setSelectedViewController(bar->viewControllers()[2]);
    ASSERT_EQ(shown(*controller), "third");
    // Leaving the stack is what saves the selection; the next open() reads it.
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(shown(*open()), "third");
    ui().stack().popController();
    ui().settle();

    // The appliance reorders its categories: the same category is chosen, at its new place.
    appliance->setCategories({{"third", 0.5}, {"first", 1}, {"second", 2}, {"fourth", 4}}, "second");
    auto again = open();
    EXPECT_EQ(shown(*again), "third");
    EXPECT_EQ(again->navigationBarController()->selectedViewController(),
              again->navigationBarController()->viewControllers()[0].get());
}

TEST_F(ApplianceControllerTest, ACategoryListChangeKeepsTheShownCategoryWhileItExists) {
    auto controller = open();
    auto* bar = controller->navigationBarController();
    bar->setSelectedViewController(bar->viewControllers()[3]);
    GXController* fourth = bar->selectedViewController();
    // "fourth" moves from index 3 to 0 in a list that no longer has an index 3. The pointer
    // comparison shows that its screen is kept and not built again.
    appliance->setCategories({{"fourth", 1}, {"first", 2}, {"second", 3}}, "second");
    EXPECT_EQ(bar->selectedViewController(), fourth);  // the very same screen
    EXPECT_EQ(bar->viewControllers().size(), 3u);

    // Now the shown category is gone, so the selection falls back to the default.
    appliance->setCategories({{"first", 1}, {"second", 2}}, "second");
    EXPECT_EQ(shown(*controller), "second");
    appliance->setCategories({{"x", 1}, {"y", 2}});
    EXPECT_EQ(shown(*controller), "x");  // no default: the first
}

TEST_F(ApplianceControllerTest, WithoutANetworkTheAlertShowsUntilItReturns) {
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    auto controller = open();
    EXPECT_TRUE(dynamic_cast<GXNetworkAlertController*>(controller->view()));
    // The controller does not declare itself dependent on the network even while its content is
    // the alert.
    EXPECT_FALSE(controller->isNetworkDependent());

    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    ui().runUntilIdle();
    // A 0.2 s cross-fade, after which the categories are the content.
    EXPECT_TRUE(dynamic_cast<GXNetworkAlertController*>(controller->view()));
    // 0.25 s takes the clock past the 0.2 s fade, after which the navigation bar controller has
    // replaced the alert as the view.
    ui().advance(0.25);
    ui().settle();
    EXPECT_EQ(controller->view(), controller->navigationBarController());

    // Losing the network while shown changes nothing.
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    ui().runUntilIdle();
    EXPECT_EQ(controller->view(), controller->navigationBarController());
}

// A missing internet connection is enough for the alert, even though the first argument says that
// the network is there.
TEST_F(ApplianceControllerTest, WithANetworkButNoInternetTheInternetAlertShows) {
    pf::NetworkUtilities::setAvailabilityForTesting(true, false);
    auto controller = open();
    auto* alert = dynamic_cast<GXNetworkAlertController*>(controller->view());
    ASSERT_TRUE(alert);
}

}  // namespace
