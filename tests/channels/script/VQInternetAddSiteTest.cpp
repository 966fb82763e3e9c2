/*
 * Drives the Add Site manager and its dialogs on headless screens, with loopback servers standing
 * in for the sites. The fixture serves one good bag and two bad ones; tests open the manager or a
 * prompt, type or press remote buttons, and then compare the stored sites, the controller on top
 * of the stack and the recorded restarts. Adding a site goes through numbered dialog steps: 1 asks
 * for the URL, 2 for the name and 3 checks the site. Input and screen changes take effect as the
 * loop runs, so settle() comes between an action and its checks.
 */
#include "channels/script/VQInternetAddSiteController.h"
#include "channels/script/VQInternetDeleteSiteDialog.h"
#include "channels/script/VQInternetTextEntryDialog.h"

#include "channels/script/KRXAddSiteService.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/SystemApplicationService.h"
#include "tests/channels/script/AddSiteTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Entries = vtest::SiteEntries;
using vtest::site;

// The sites as the service holds them now, as name and URL pairs, so a test can compare the entire
// list, order included.
Entries stored() { return vtest::namesAndURLs(KRXAddSiteService::extraInternetSites()); }

class VQInternetAddSiteScreenTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        vtest::writeBundleVersion(root());
        ui();
        GXTextEntryHistory::sharedInstance()->reopenForTesting();
        // Records the reboot flag of each request, so a test can check both how many restarts were
        // asked for and of which kind.
        pf::SystemApplicationService::setShutDownHandler([this](bool reboot) { shutDowns.push_back(reboot); });
        sites = std::make_unique<vtest::AddSiteServers>(const_cast<vtest::TestRoot&>(root()));
        sites->serveBag("/demo/bag.plist", 200, vtest::siteBag("demo-site"));
        // Same body as the good bag, so only the 404 status can make this one fail.
        sites->serveBag("/gone/bag.plist", 404, vtest::siteBag("demo-site"));
        // Answers 200 and names the authorized site, but the top level is an array and not a
        // dictionary, so only its shape is wrong.
        sites->serveBag("/array/bag.plist", 200, pf::Value::array({"demo-site"}));
        sites->authorize({"demo-site"});
        // The main menu under the channel's screens.
        ui().stack().pushController(pf::make<GXController>());
        ui().settle();
    }
    void TearDown() override {
        // The shared typing history follows the next test to its own root.
        GXTextEntryHistory::sharedInstance()->reopenForTesting();
        // The servers were built on this test's root, so they go before the base class tears down.
        // The handler is cleared as well, because it captures this fixture.
        sites.reset();
        pf::SystemApplicationService::setShutDownHandler(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    // The returned reference keeps the manager alive after it leaves the stack, so a test can
    // still compare against it.
    pf::Ref<VQInternetAddSiteController> showManager() {
        auto manager = pf::make<VQInternetAddSiteController>();
        ui().stack().pushController(manager);
        ui().settle();
        return manager;
    }
    static GXListView& listOf(VQInternetAddSiteController& manager) { return *manager.addSiteListViewControl()->list(); }
    // Null when the top controller is of another type, so callers assert on it first. The pointer
    // does not keep the controller alive.
    template <class T> T* top() { return dynamic_cast<T*>(ui().stack().peekController()); }
    // Ends the current prompt with `text` in the field, as Done on the keyboard would.
    void enter(VQInternetTextEntryDialog& dialog, const std::optional<std::string>& text) {
        GXTextFieldControl& field = *dialog.textEntryControl()->textField();
        if (text) field.setString(*text);
        dialog.textDidEndEditing(field);
    }
    // Types the URL and the name and waits for the verification's outcome.
    void addThrough(VQInternetTextEntryDialog& dialog, const std::optional<std::string>& url,
                    const std::optional<std::string>& name) {
        // A dialog that succeeds takes itself off the stack, which may hold the last reference;
        // this one keeps it valid for the reads below.
        pf::Ref<VQInternetTextEntryDialog> held(&dialog);
        enter(dialog, url);
        EXPECT_EQ(dialog.currentStep(), 2);
        enter(dialog, name);
        EXPECT_EQ(dialog.currentStep(), 3);
        EXPECT_FALSE(dialog.view()) << "the prompt goes while the site is checked";
        // Two ways out of step 3: a refused site brings the dialog back to another step, an
        // accepted one leaves it without a stack. Waiting for the step alone would time out on
        // success.
        EXPECT_TRUE(vtest::runMainUntil([&] { return dialog.currentStep() != 3 || !dialog.stack(); }));
        ui().runUntilIdle();
    }
    // The verification alert's texts, dismissed with Menu once it is up.
    void expectVerificationAlert(std::string* shown) {
        onceModalWhen([] { return true; }, [this, shown] {
            // The text is taken before Menu is pressed, as the press dismisses the alert.
            ui().settle();
            *shown = ui().dump();
            ui().press(kGXRemoteMenuButton);
        });
    }

    std::vector<bool> shutDowns;
    std::unique_ptr<vtest::AddSiteServers> sites;
};

// Repeats the manager's layout checks at two screen heights; 720 keeps the harness's own size.
class VQInternetAddSiteManagerSizesTest : public VQInternetAddSiteScreenTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The size is chosen before the base SetUp, which brings up the screens.
        if (GetParam() == 1080) useSize(1920, 1080);
        VQInternetAddSiteScreenTest::SetUp();
    }
};

TEST_P(VQInternetAddSiteManagerSizesTest, SitesFollowTheAddRowUnderTheirDivider) {
    const bool large = GetParam() == 1080;
    auto empty = showManager();
    GXListView& list = listOf(*empty);
    EXPECT_EQ(empty->numberOfSectionsInList(list), 1);
    // With nothing stored there is a single section holding just the add row, and no empty section
    // for sites.
    EXPECT_EQ(empty->listNumberOfRowsInSection(list, 0), 1);
    auto add = empty->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, 0));
    // Two checks in one: the row was answered at all, and the answer holds an item.
    ASSERT_TRUE(add && *add);
    EXPECT_EQ(dynamic_cast<GXMenuItem&>(**add).text(), "Add New Site");
    EXPECT_EQ(empty->addSiteListViewControl()->title(), "Add Site Manager");
    // The large layout is 1.5 times the small one: 52 x 1.5 = 78, with nothing to round.
    EXPECT_EQ(empty->listHeightForItemAtIndexPath(list, *pf::IndexPath::make(0, 0)), large ? 78.0f : 52.0f);

    KRXAddSiteService::addExtraInternetSite(site("Demo", sites->https("/demo/bag.plist")));
    // A second manager is opened after the site is stored, so its list is built with the site in
    // it. The first stays below it on the stack.
    auto manager = showManager();
    GXListView& withSites = listOf(*manager);
    EXPECT_EQ(manager->numberOfSectionsInList(withSites), 2);
    EXPECT_EQ(manager->listNumberOfRowsInSection(withSites, 1), 1);
    auto none = manager->listSectionHeaderForSection(withSites, 0);
    ASSERT_TRUE(none);
    // The section is answered, but with an empty header: the add row has no divider above it.
    EXPECT_FALSE(*none);
    auto header = manager->listSectionHeaderForSection(withSites, 1);
    ASSERT_TRUE(header && *header);
    EXPECT_EQ(dynamic_cast<GXHorizontalDividerControl&>(**header).label(), "Current Sites");
    // Section 0 is still the add row, so the first site is row 0 of section 1.
    auto row = manager->listMenuItemForRowAtIndexPath(withSites, *pf::IndexPath::make(1, 0));
    ASSERT_TRUE(row && *row);
    auto& actionRow = dynamic_cast<KRXActionButtonMenuItem&>(**row);
    EXPECT_EQ(actionRow.menuItem()->text(), "Demo");
    EXPECT_EQ(actionRow.menuItem()->detailedText(), sites->https("/demo/bag.plist"));
    // Scaled heights are rounded up to whole points: 112.5 becomes 113.
    EXPECT_EQ(manager->listHeightForItemAtIndexPath(withSites, *pf::IndexPath::make(1, 0)), large ? 113.0f : 75.0f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, VQInternetAddSiteManagerSizesTest, testing::Values(720, 1080));

TEST_F(VQInternetAddSiteScreenTest, ATrustedSiteIsStoredAndTheManagerShowsIt) {
    auto manager = showManager();
    // Focus starts on the add row, so Select opens the prompt without any move.
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    auto* dialog = top<VQInternetTextEntryDialog>();
    ASSERT_TRUE(dialog) << ui().dump();
    EXPECT_EQ(dialog->currentStep(), 1) << "the URL prompt first";
    addThrough(*dialog, sites->https("/demo/bag.plist"), "Demo");
    ui().settle();
    // The name and URL are stored as typed, and as the only entry.
    EXPECT_EQ(stored(), (Entries{{"Demo", sites->https("/demo/bag.plist")}}));
    EXPECT_EQ(ui().stack().peekController(), manager.get()) << "the dialog took itself off";
    EXPECT_EQ(manager->numberOfSectionsInList(listOf(*manager)), 2) << "the manager read the list again";
    // Going from the dialog back to the manager does not count as leaving it, so no restart is
    // asked for.
    EXPECT_TRUE(shutDowns.empty());
}

// Three refusals with one outcome: a missing bag, a bag of the wrong shape and an address over
// plain http. Each runs with a new dialog, so a case cannot pass on what an earlier one left.
TEST_F(VQInternetAddSiteScreenTest, ASiteThatIsNotVerifiedIsNotStoredAndTheURLIsAskedAgain) {
    const std::string cases[] = {sites->https("/gone/bag.plist"), sites->https("/array/bag.plist"),
                                 sites->http("/demo/bag.plist")};
    for (const std::string& url : cases) {
        auto dialog = pf::make<VQInternetTextEntryDialog>();
        ui().stack().pushController(dialog);
        ui().settle();
        std::string shown;
        // Armed before the typing, because the alert comes up inside addThrough while it waits for
        // the check to end.
        expectVerificationAlert(&shown);
        addThrough(*dialog, url, "Demo");
        EXPECT_NE(shown.find("Verification Failure"), std::string::npos) << url;
        EXPECT_NE(shown.find("The site could not be verified for this device. Please check logs and retry."),
                  std::string::npos)
            << url;
        // A refused site leaves no file behind at all, not even an empty list.
        EXPECT_FALSE(pf::fileExists(KRXAddSiteService::_extraCategoriesPath())) << url;
        EXPECT_EQ(dialog->currentStep(), 1) << url;
        // The prompt was taken down during the check, so this shows it is back as the dialog's
        // view, ready for another try.
        EXPECT_EQ(dialog->view(), dialog->textEntryControl()) << url;
        EXPECT_EQ(dialog->textEntryControl()->textField()->stringValue(), "") << "not what was typed: " << url;
        // The dialog is still on the stack after a refusal, so it is removed by hand before the
        // next case.
        ui().stack().removeController(dialog);
        ui().settle();
    }
}

TEST_F(VQInternetAddSiteScreenTest, EditingFetchesTheBagAgainAndReplacesTheSite) {
    const std::string url = sites->https("/demo/bag.plist");
    KRXAddSiteService::addExtraInternetSite(site("Demo", url));
    auto dialog = VQInternetTextEntryDialog::editAddSite(site("Demo", url));
    ui().stack().pushController(dialog);
    ui().settle();
    EXPECT_EQ(dialog->textEntryControl()->textField()->stringValue(), url) << "the stored URL to start from";
    // Counted once the dialog is up, so a higher number later must come from the edit itself.
    const size_t before = sites->httpsRequests();
    // The URL is left as it stands and only the name changes; the bag is fetched all the same.
    addThrough(*dialog, std::nullopt, "Demo again");
    EXPECT_GT(sites->httpsRequests(), before);
    // One entry, not two: the edited site takes the place of the old one.
    EXPECT_EQ(stored(), (Entries{{"Demo again", url}}));
}

// Demo is stored twice around Other, to show that deletion goes by the site and not by the row. Of
// the three entries just Other is left.
TEST_F(VQInternetAddSiteScreenTest, TheTrashCanDeletesOnASelectPressOnly) {
    const std::string url = sites->https("/demo/bag.plist");
    KRXAddSiteService::addExtraInternetSite(site("Demo", url));
    KRXAddSiteService::addExtraInternetSite(site("Other", sites->https("/other")));
    KRXAddSiteService::addExtraInternetSite(site("Demo", url));
    auto manager = showManager();
    GXListView& list = listOf(*manager);
    auto* row = dynamic_cast<KRXActionButtonMenuItem*>(list.visibleRowAtIndexPath(*pf::IndexPath::make(1, 0)));
    ASSERT_TRUE(row) << ui().dump();
    GXControl* trash = row->actionButton();
    ASSERT_TRUE(trash);
    EXPECT_TRUE(trash->isHidden()) << "only the focused row shows it";
    // Down moves the focus from the add row to the first site, the row whose button is held here.
    ui().press(kGXRemoteDownButton);
    ui().settle();
    EXPECT_FALSE(trash->isHidden());

    // The handler is called directly with values other than 1. It returns false for both, and the
    // manager staying on top shows that no dialog was opened.
    for (int32_t value : {0, 2}) {
        auto up = GXEvent::eventWithActionValue(kGXRemoteSelectButton, value);
        EXPECT_FALSE(trash->eventHandlerBlock()(*up)) << value;
    }
    ui().settle();
    EXPECT_EQ(ui().stack().peekController(), manager.get());

    auto press = GXEvent::eventWithActionValue(kGXRemoteSelectButton, 1);
    EXPECT_TRUE(trash->eventHandlerBlock()(*press));
    ui().settle();
    auto* dialog = top<VQInternetDeleteSiteDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Delete Demo");
    EXPECT_EQ(dialog->options(), (std::vector<std::string>{"Confirm", "Cancel"}));
    // Index 1 of {"Confirm", "Cancel"}, so accepting the dialog without moving deletes nothing.
    EXPECT_EQ(dialog->selectedIndex(), 1) << "Cancel is the default";
    // Chooses Confirm and calls the response directly, in place of remote presses. The selection
    // must come first, as the response acts on it.
    dialog->_setSelectedIndex(0);
    dialog->_warningForActionResponse(*dialog);
    ui().settle();
    EXPECT_EQ(stored(), (Entries{{"Other", sites->https("/other")}})) << "both copies go";
    EXPECT_EQ(ui().stack().peekController(), manager.get());
    // The same manager and list are asked again: the sites section stays because Other is in it,
    // now with one row instead of three.
    EXPECT_EQ(manager->numberOfSectionsInList(list), 2);
    EXPECT_EQ(manager->listNumberOfRowsInSection(list, 1), 1);
}

// Menu is pressed twice: the first press closes the dialog over the manager, the second leaves the
// manager itself. Only the second may ask for a restart.
TEST_F(VQInternetAddSiteScreenTest, LeavingTheManagerRestartsTheShellOnce) {
    auto manager = showManager();
    ui().stack().pushController(pf::make<VQInternetTextEntryDialog>());
    ui().settle();
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_TRUE(shutDowns.empty()) << "a dialog over it is no leaving";
    EXPECT_EQ(ui().stack().peekController(), manager.get());
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_NE(ui().stack().peekController(), manager.get());
    // Exactly one request, with the reboot flag set.
    EXPECT_EQ(shutDowns, std::vector<bool>{true});

    // The shell taking its screens down (as at the end of a run) starts nothing again.
    auto other = showManager();
    // Removed from the stack directly, without a Menu press. The record still holds the single
    // entry from before, so this removal added none.
    ui().stack().removeController(other);
    ui().settle();
    EXPECT_EQ(shutDowns, std::vector<bool>{true});
}

}  // namespace
