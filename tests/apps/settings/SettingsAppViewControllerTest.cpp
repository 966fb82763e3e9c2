#include "apps/settings/SettingsAppViewController.h"

#include "apps/settings/SettingsMainMenuAppliancesInterface.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsTVAppViewController.h"
#include "apps/settings/SettingsUtilities.h"
#include "apps/settings/SettingsWatchListSettingsInterface.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXVendorBag.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/setup/ZQPrivacySplashController.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/system/setup/OnboardingBundleFixture.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using V = pf::Value;

class Channels final : public SettingsMainMenuAppliancesInterface {
public:
    uint64_t bindMerchantEnabledAppliances(Handler) override { return 1; }
    void unbindMerchantEnabledAppliances(uint64_t) override {}
    void cacheImageForAppliance(const std::string&) override {}
    pf::Ref<KRXImage> menuIconForAppliance(const std::string&) override { return nullptr; }
    pf::Ref<GXMerchant> merchantWithIdentifier(const std::string& identifier) override {
        auto found = merchants.find(identifier);
        return found == merchants.end() ? nullptr : found->second;
    }
    std::map<std::string, pf::Ref<GXMerchant>> merchants;
};

// The watch-list service's settings: a fetch waits until the test answers it, as the service
// would, from another thread.
class WatchListSettings final : public SettingsWatchListSettingsInterface {
public:
    void synchronize(std::function<void(bool)> completion) override {
        std::lock_guard lock(mutex);
        pending = std::move(completion);
        arrived.notify_all();
    }
    // Waits for the page's fetch, then answers it.
    void answer(bool succeeded) {
        std::function<void(bool)> completion;
        {
            std::unique_lock lock(mutex);
            arrived.wait(lock, [&] { return bool(pending); });
            completion = std::move(pending);
            pending = nullptr;
        }
        completion(succeeded);
    }
    bool privateModeEnabled() override { return privateMode; }
    void setPrivateModeEnabled(bool enabled) override { privateMode = enabled; }
    void deleteAllHistory() override { ++deletions; }
    uint64_t addChangeObserver(std::function<void()> block) override {
        observers[++lastObserver] = std::move(block);
        return lastObserver;
    }
    void removeChangeObserver(uint64_t observer) override { observers.erase(observer); }

    std::mutex mutex;
    std::condition_variable arrived;
    std::function<void(bool)> pending;
    bool privateMode = false;
    int deletions = 0;
    std::map<uint64_t, std::function<void()>> observers;
    uint64_t lastObserver = 0;
};

constexpr const char* kInternet = "com.zelto.dorvane.appliance.internet";

class SettingsAppViewControllerTest : public settingstest::SettingsScreenTest {
protected:
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        SettingsMainMenuAppliancesInterface::setShared(&channels);
        SettingsWatchListSettingsInterface::setShared(&watchList);
        if (manager()->accessControlEnabled()) (void)manager()->setPin(std::nullopt);
        bundles.write("com.test.onboarding.channel", V::dictionary({{"ButtonTitle", "BT"}}), {{"BT", "Channel Privacy"}});
    }
    void TearDown() override {
        page = nullptr;
        SettingsMainMenuAppliancesInterface::setShared(nullptr);
        SettingsWatchListSettingsInterface::setShared(nullptr);
        QVAccountStore::defaultStore()->resetForTesting();
        settingstest::SettingsScreenTest::TearDown();
    }

    pf::Ref<GXMerchant> addChannel(const std::string& identifier, bool onboarding) {
        V bag = V::dictionary({{"merchant", identifier}, {"menu-title", "Title of " + identifier}});
        if (onboarding) bag.setObjectForKey(V::dictionary({{"bundle-identifier", "com.test.onboarding.channel"}}), "privacy");
        auto merchant = GXMerchant::initWithVendorBag(KRXVendorBag::vendorBagWithDictionary(bag));
        channels.merchants[identifier] = merchant;
        return merchant;
    }
    static pf::Ref<GXApplianceInfo> appliance(const std::string& merchant, bool primary, bool privacy) {
        V info = V::dictionary({{"DVApplianceIdentifier", "com.test.app"}, {"DVApplianceName", "Appliance Name"},
                                {"DVPrimaryAppliance", primary}, {"DVMerchantIdentifier", merchant}});
        if (privacy) info.setObjectForKey(V::dictionary({{"bundle-identifier", "com.test.onboarding.channel"}}), "privacy");
        return pf::make<GXApplianceInfo>(std::move(info));
    }
    static pf::Ref<GXParentalControlManager> manager() { return GXParentalControlManager::sharedInstance(); }
    static void restrict() {
        ASSERT_TRUE(manager()->setPin("1234"));
        manager()->setAccessControlEnabled(true);
    }
    void signIn() {
        auto account = QVAccountStore::defaultStore()->accountWithName("alice@example.com");
        account->setUniqueIdentifier(7);
        QVAccountStore::defaultStore()->setActiveAccount(account);
    }
    void show(pf::Ref<SettingsAppViewController> shown) {
        page = std::move(shown);
        open(page);
    }
    GXListView& list() { return *page->list(); }
    int32_t sections() { return page->numberOfSectionsInList(list()).value_or(1); }
    // What each row shows: "text | right-hand text", "(dimmed)" added, "-" for no row.
    std::vector<std::string> rows() {
        std::vector<std::string> shown;
        for (int32_t section = 0; section < sections(); ++section)
            for (int32_t row = 0; row < page->listNumberOfRowsInSection(list(), section).value_or(0); ++row) {
                auto control = page->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(section, row));
                auto* item = control ? dynamic_cast<GXMenuItem*>(control->get()) : nullptr;
                if (!item) {
                    shown.push_back("-");
                    continue;
                }
                std::string line = item->text();
                if (!item->rightJustifiedText().empty()) line += " | " + item->rightJustifiedText();
                if (item->isDimmed()) line += " (dimmed)";
                shown.push_back(line);
            }
        return shown;
    }
    void selectRow(int32_t section, int32_t row) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(section, row));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    int32_t storedMode(const std::string& channel) {
        return manager()->accessModeForApplianceCategoryIdentifier(kInternet, channel);
    }
    std::string instructions() {
        auto* label = page->previewView() ? page->previewView()->instructionsLabel() : nullptr;
        return label ? label->text() : std::string();
    }
    static std::string mode(int32_t m) { return SettingsUtilities::localizedStringForPCAccessMode(m); }

    ztest::OnboardingBundles bundles{root()};
    Channels channels;
    WatchListSettings watchList;
    pf::Ref<SettingsAppViewController> page;
};

// The restriction row cycles the channel's mode in place and stores each step; with restrictions
// off a stored ask reads as shown, since nothing is asked.
TEST_F(SettingsAppViewControllerTest, TheRestrictionRowCyclesAndStoresTheChannelsMode) {
    struct Case {
        const char* name;
        bool restricted;
        int32_t stored;
        std::string shownFirst;
        std::vector<int32_t> storedAfterEachSelect;
    } cases[] = {
        {"off, stored ask", false, 2, mode(0), {1, 0}},
        {"on, stored show", true, 0, mode(0), {2, 1, 0}},
        {"on, stored hide", true, 1, mode(1), {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.restricted) restrict();
        manager()->setAccessModeForApplianceCategoryIdentifier(c.stored, kInternet, "banana");
        show(SettingsAppViewController::initWithMerchant(addChannel("banana", false)));
        EXPECT_EQ(rows(), std::vector<std::string>{"Title of banana | " + c.shownFirst});
        std::vector<int32_t> stored;
        for (size_t i = 0; i < c.storedAfterEachSelect.size(); ++i) {
            selectRow(0, 0);
            stored.push_back(storedMode("banana"));
        }
        EXPECT_EQ(stored, c.storedAfterEachSelect);
        ui().stack().removeController(pf::Ref<GXController>(page));
        ui().settle();
        if (manager()->accessControlEnabled()) (void)manager()->setPin(std::nullopt);
    }
}

TEST_F(SettingsAppViewControllerTest, RowsFollowTheChannelsPrivacyBundleAndTheAppliance) {
    addChannel("plain", false);
    addChannel("private", true);
    struct Case {
        const char* name;
        std::function<pf::Ref<SettingsAppViewController>()> make;
        std::string title;
        std::vector<std::string> rows;
    } cases[] = {
        {"channel without onboarding", [&] { return SettingsAppViewController::initWithMerchant(channels.merchants["plain"]); },
         "Title of plain", {"Title of plain | " + mode(0)}},
        {"channel with onboarding", [&] { return SettingsAppViewController::initWithMerchant(channels.merchants["private"]); },
         "Title of private", {"Title of private | " + mode(0), "Channel Privacy"}},
        {"appliance with privacy", [&] { return SettingsAppViewController::initWithAppliance(appliance("plain", false, true)); },
         "Appliance Name", {"Title of plain | " + mode(0), "Channel Privacy"}},
        {"appliance without privacy", [&] { return SettingsAppViewController::initWithAppliance(appliance("plain", false, false)); },
         "Appliance Name", {"Title of plain | " + mode(0), "-"}},
        {"primary appliance", [&] { return SettingsAppViewController::initWithAppliance(appliance("plain", true, false)); },
         "Appliance Name", {"Appliance Name (dimmed)", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page = c.make();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->mediaMenuView()->title(), c.title);
        EXPECT_EQ(rows(), c.rows);
    }
    EXPECT_FALSE(SettingsAppViewController::initWithAppliance(appliance("unknown", false, true)));
}

TEST_F(SettingsAppViewControllerTest, APrimaryAppliancesRowOnlyPlaysTheLimitSound) {
    manager()->setAccessModeForApplianceCategoryIdentifier(0, kInternet, "plain");
    addChannel("plain", false);
    show(SettingsAppViewController::initWithAppliance(appliance("plain", true, false)));
    ui().clearRecords();
    selectRow(0, 0);
    EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{18});
    EXPECT_EQ(storedMode("plain"), 0);
}

TEST_F(SettingsAppViewControllerTest, ThePrivacyRowOpensTheChannelsPrivacyStatement) {
    show(SettingsAppViewController::initWithMerchant(addChannel("private", true)));
    selectRow(0, 1);
    EXPECT_TRUE(dynamic_cast<ZQPrivacySplashController*>(top()));
}

// The TV page: sections by the store account, the watch-list rows by the fetch.
TEST_F(SettingsAppViewControllerTest, TheTVPageShowsItsPreferencesOnlyWithAStoreAccount) {
    auto tv = addChannel("tv", true);
    KRXSettingsFacade::sharedInstance()->setAllowLocationLookup(true);
    const std::string restrictions = "Title of tv | " + mode(0);
    const std::string location = text("WQUSettingLocationServicesMenuItem") + " | " + text("WQUSettingLocationLookupAllowed");
    struct Case {
        bool signedIn;
        bool fetched;
        std::vector<std::string> rows;
    } cases[] = {
        {false, true, {restrictions, "Channel Privacy"}},
        {true, false,
         {restrictions, text("PRIVATE_MODE") + " | " + text("WQUSettingOn") + " (dimmed)", text("CLEAR_HISTORY") + " (dimmed)",
          location, "Channel Privacy"}},
        {true, true,
         {restrictions, text("PRIVATE_MODE") + " | " + text("WQUSettingOn"), text("CLEAR_HISTORY"), location,
          "Channel Privacy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.signedIn << c.fetched);
        if (c.signedIn) signIn();
        page = SettingsTVAppViewController::initWithMerchant(tv);
        watchList.answer(c.fetched);
        ui().runUntilIdle();
        EXPECT_EQ(sections(), c.signedIn ? 3 : 2);
        EXPECT_EQ(rows(), c.rows);
        auto restrictionsHeader = page->listSectionHeaderForSection(list(), 0);
        ASSERT_TRUE(restrictionsHeader);
        EXPECT_FALSE(*restrictionsHeader);
        for (int32_t section = 1; section < sections(); ++section) {
            auto header = page->listSectionHeaderForSection(list(), section);
            auto* divider = header ? dynamic_cast<GXHorizontalDividerControl*>(header->get()) : nullptr;
            ASSERT_TRUE(divider) << section;
            EXPECT_TRUE(divider->drawsLine());
        }
    }
}

class SettingsTVAppPageTest : public SettingsAppViewControllerTest {
protected:
    void SetUp() override {
        SettingsAppViewControllerTest::SetUp();
        signIn();
        show(SettingsTVAppViewController::initWithMerchant(addChannel("tv", true)));
    }
    SettingsTVAppViewController& tv() { return static_cast<SettingsTVAppViewController&>(*page); }
    std::string rightTextOf(int32_t section, int32_t row) {
        auto* item = dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(section, row)));
        return item ? item->rightJustifiedText() : std::string("-");
    }
};

TEST_F(SettingsTVAppPageTest, WatchListRowsActOnlyOnceTheSettingsWereFetched) {
    ui().clearRecords();
    selectRow(1, 0);
    selectRow(1, 1);
    EXPECT_FALSE(watchList.privateMode);
    EXPECT_FALSE(GXDialog::isInModalLoop());
    const auto sounds = ui().soundsPlayed();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 1), 0) << "an inert row makes no selection sound";

    watchList.answer(true);
    ui().runUntilIdle();
    EXPECT_TRUE(tv().didFetchConfiguration());
    selectRow(1, 0);
    EXPECT_TRUE(watchList.privateMode);
    EXPECT_EQ(rightTextOf(1, 0), text("WQUSettingOff"));
    EXPECT_EQ(ui().soundsPlayed().back(), 1);

    // A change told by the service reloads the page.
    watchList.privateMode = false;
    for (auto& [number, observer] : watchList.observers) observer();
    ui().settle();
    EXPECT_EQ(rightTextOf(1, 0), text("WQUSettingOn"));
}

TEST_F(SettingsTVAppPageTest, AFailedFetchLeavesTheWatchListRowsInert) {
    watchList.answer(false);
    ui().runUntilIdle();
    EXPECT_FALSE(tv().didFetchConfiguration());
    selectRow(1, 0);
    EXPECT_FALSE(watchList.privateMode);
    EXPECT_EQ(rows()[1], text("PRIVATE_MODE") + " | " + text("WQUSettingOn") + " (dimmed)");
}

TEST_F(SettingsTVAppPageTest, ClearingTheHistoryAsksFirstAndTheDialogKeepsMenu) {
    watchList.answer(true);
    ui().runUntilIdle();
    struct Case {
        const char* name;
        std::vector<int32_t> buttons;  // pressed with the dialog up, after Menu
        int deletions;
    } cases[] = {
        {"cancel is the default", {kGXRemoteSelectButton}, 0},
        {"clear", {kGXRemoteUpButton, kGXRemoteSelectButton}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        watchList.deletions = 0;
        list().selectRowAtIndexPath(*pf::IndexPath::make(1, 1));
        ui().settle();
        onceModal([&] {
            ui().press(kGXRemoteMenuButton);
            EXPECT_TRUE(GXDialog::isInModalLoop());
            for (int32_t button : c.buttons) ui().press(button);
        });
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        EXPECT_EQ(watchList.deletions, c.deletions);
    }
}

TEST_F(SettingsTVAppPageTest, LocationServicesToggleInPlace) {
    auto facade = KRXSettingsFacade::sharedInstance();
    facade->setAllowLocationLookup(true);
    list().reload();
    ui().settle();
    selectRow(1, 2);
    EXPECT_FALSE(facade->allowLocationLookup());
    EXPECT_EQ(rightTextOf(1, 2), text("WQUSettingLocationLookupDisallowed"));
    selectRow(1, 2);
    EXPECT_TRUE(facade->allowLocationLookup());
    EXPECT_EQ(rightTextOf(1, 2), text("WQUSettingLocationLookupAllowed"));
}

TEST_F(SettingsTVAppPageTest, TheFocusedPreferenceExplainsItself) {
    struct Case {
        int32_t section, row;
        std::string instructions;
    } cases[] = {
        {1, 0, text("PRIVATE_MODE_FOOTER")},
        {1, 1, pf::format(text("CLEAR_HISTORY_FOOTER_FORMAT"), std::string("alice@example.com"))},
        {1, 2, text("WQUSettingLocationServicesAboutText")},
        {0, 0, ""},
        {2, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "." << c.row);
        list().selectRowAtIndexPath(*pf::IndexPath::make(c.section, c.row));
        ui().settle();
        EXPECT_EQ(instructions(), c.instructions);
    }
}

TEST_F(SettingsTVAppPageTest, AnAnswerForAClosedPageDoesNothing) {
    pf::Weak<SettingsAppViewController> weak(page.get());
    ui().stack().removeController(pf::Ref<GXController>(page));
    ui().settle();
    page = nullptr;
    ASSERT_FALSE(weak.strongRef());
    watchList.answer(true);
    ui().runUntilIdle();
    EXPECT_TRUE(watchList.observers.empty());
}

}  // namespace
