#include "apps/settings/PoppingController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStoreAccountManagementController.h"
#include "apps/settings/SettingsStoreFrontViewController.h"
#include "apps/settings/SettingsStoreOptionsViewController.h"

#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/GXAccount.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "accounts/VQLumoraStoreAuthenticationManager.h"
#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "merchants/KRXRadioKeyBagInterface.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "radio/service/KRXRadioDataClient.h"
#include "tests/radio/RadioClientRig.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXFamilyDetailsResponse.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/apps/settings/SettingsCloudSignIn.h"
#include "music/MUSICNEWAppliance.h"
#include "music/MusicMainController.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/fakestore/FakeStore.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/controls/GXTextControl.h"
#include "platform/base/Format.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace settingstest;

// A video cache whose download the test sets.
class ScriptedCache final : public KRXVideoCacheManager {
public:
    // A null item stands for no download under way. The screen asks again when a row is focused or
    // chosen, so a test can set the item after the screen is open.
    pf::Ref<KRXDataItem> currentlyCachingItem() const override { return item; }
    double secondsUntilItemWillBeReadyToPlay(const KRXDataItem*) const override { return seconds; }
    // Clearing the item makes the stop visible to the screen as well: after it, the screen finds
    // no download, while the count tells the test that the stop was really asked for.
    void stopCaching() override {
        ++stops;
        item = nullptr;
    }
    pf::Ref<KRXDataItem> item;
    double seconds = 0;
    int stops = 0;
};

// The radio's key bag, which the test sets. As in the box, it is not the radio's data client.
class ScriptedRadioBag final : public KRXRadioKeyBagInterface {
public:
    // Reads the field at the time of the call, so a test can swap the bag between screens without
    // registering this object again.
    pf::Value radioKeyBagDict() override { return bag; }
    // Starts as an empty dictionary, which is the case of a bag that has no "base-url" entry.
    pf::Value bag = pf::Value::dictionary();
};

// Parental controls that hide the cloud music library or the radio channel.
class ScriptedParental final : public GXParentalControlManagerInterface {
public:
    // Controls are on throughout; only the two flags below decide what is hidden. With both false,
    // the answers are the 0 of an open asset.
    bool accessControlEnabled() override { return true; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    // Both arguments are ignored, so the flag applies whatever category is asked about. A 1 is the
    // answer that makes the matching row disappear in the table test further down.
    int32_t computeAccessModeForApplianceWithCategoryIdentifier(const std::string&, const std::string&) override {
        return hideMusic ? 1 : 0;
    }
    int32_t accessModeForMerchantIdentifier(const std::string&) override { return hideRadio ? 1 : 0; }
    bool hideMusic = false;
    bool hideRadio = false;
};

// The store screens on the harness over the stand-in store: its two store fronts ("United
// States", "Deutschland") and its accounts.
class SettingsStoreScreensTest : public SettingsScreenTest {
protected:
    // The base fixture goes first, and the store must be running before anything can ask it. The
    // singletons are reset here as well as in TearDown, so a test starts from empty accounts and
    // store fronts whatever ran before it.
    void SetUp() override {
        SettingsScreenTest::SetUp();
        ASSERT_TRUE(store.isRunning());
        QVURLBag::setVerifier(&verifier);
        QVURLBag::resetAllForTesting();
        QVAccountStore::defaultStore()->resetForTesting();
        KRXStoreFront::sharedInstance()->resetForTesting();
        // The cache, the verifier and the sound observer are handed over as pointers into this
        // fixture, so TearDown has to take them back before the fixture is destroyed.
        KRXVideoCacheManager::setShared(&cache);
        GXSoundHandler::setPlayObserver([this](int32_t index) { sounds.push_back(index); });
    }
    // The sound observer goes first, as it writes into this object. The base teardown then runs
    // with the scripted cache and the verifier still installed, so screens closing at that point
    // do not meet missing ones. Only after that are the shared pointers cleared and the singletons
    // emptied.
    void TearDown() override {
        GXSoundHandler::setPlayObserver(nullptr);
        SettingsScreenTest::TearDown();
        KRXVideoCacheManager::setShared(nullptr);
        KRXStoreFront::sharedInstance()->resetForTesting();
        QVAccountStore::defaultStore()->resetForTesting();
        QVURLBag::setVerifier(nullptr);
    }

    // The stand-in answers in real time while the harness's clock stands.
    bool waitFor(const std::function<bool()>& done) {
        // Up to 5000 rounds with a sleep of 1 ms make a limit of at least five seconds of real
        // time. The condition is tested before a round, so one that already holds costs only the
        // last idle turn. It is evaluated once more after that turn, so the result describes the
        // state the caller goes on with.
        for (int i = 0; i < 5000 && !done(); ++i) {
            ui().runUntilIdle();
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ui().runUntilIdle();
        return done();
    }
    void connectStoreFront() {
        bool done = false;
        // The callback only marks the end of the connection; its arguments are ignored. Success is
        // judged by the two locales that must be there afterwards.
        KRXStoreFront::sharedInstance()->connect([&](bool, pf::Ref<pf::Error>) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
        ASSERT_EQ(KRXStoreFront::sharedInstance()->availableLocales().size(), 2u);
    }
    // Puts an account into the account store directly, without a sign-in screen or a password.
    // With active false the account is merely known, as for "zed" or "bob", and the active account
    // stays as it was.
    pf::Ref<QVAccount> signIn(const std::string& name, int64_t identifier, bool active = true) {
        auto account = QVAccountStore::defaultStore()->accountWithName(name);
        account->setUniqueIdentifier(identifier);
        if (active) QVAccountStore::defaultStore()->setActiveAccount(account);
        return account;
    }

    static GXListView* listOf(GXMediaMenuView* menu) { return menu->list(); }
    // The idle turn comes first so that pending list changes have reached the rows before one is
    // looked up. The pointer is borrowed: a test that keeps a row while the screen changes has to
    // hold a reference of its own.
    GXControl* row(GXMediaMenuView* menu, int32_t section, int32_t index) {
        ui().runUntilIdle();
        return listOf(menu)->visibleRowAtIndexPath(*pf::IndexPath::make(section, index));
    }
    // Account rows wrap their menu item in a control that also carries buttons. Unwrapping it here
    // lets tests read texts and accessories the same way for both kinds. The result is null when
    // there is no such row or it is of another kind.
    GXMenuItem* item(GXMediaMenuView* menu, int32_t section, int32_t index) {
        GXControl* control = row(menu, section, index);
        if (auto* action = dynamic_cast<KRXActionButtonMenuItem*>(control)) return action->menuItem();
        return dynamic_cast<GXMenuItem*>(control);
    }
    // A missing row yields a marker text, so the comparison fails with a readable message instead
    // of dereferencing null.
    std::string textOf(GXMenuItem* menuItem) { return menuItem ? menuItem->text() : "<no row>"; }
    std::string rightOf(GXMenuItem* menuItem) {
        return menuItem ? menuItem->rightJustifiedText() : "<no row>";
    }
    // Moves the selection, lets the loop settle so that focus handling is over, and only then
    // tells the list's delegate that the row was chosen. The second idle turn carries out what the
    // choice queued, which means a caller cannot see the state in between.
    void select(GXMediaMenuView* menu, int32_t section, int32_t index) {
        auto path = pf::IndexPath::make(section, index);
        listOf(menu)->selectRowAtIndexPath(*path);
        ui().runUntilIdle();
        listOf(menu)->listDelegate()->listDidSelectItemAtIndexPath(*listOf(menu), path.get());
        ui().runUntilIdle();
    }
    // Calls the focus callback by hand, so the help text is made anew even if the row was already
    // selected. Tests rely on this when they change the data behind a row and focus it again.
    void focus(GXMediaMenuView* menu, int32_t section, int32_t index) {
        auto path = pf::IndexPath::make(section, index);
        listOf(menu)->selectRowAtIndexPath(*path);
        listOf(menu)->listDelegate()->listDidFocusItemAtIndexPath(*listOf(menu), path.get());
        ui().runUntilIdle();
    }
    std::string help(SettingsPreviewView* preview) { return preview->instructionsLabel()->text(); }
    // Another account signs in from a screen above, which does not make the list again.
    void signInBobFromAScreenAbove() {
        auto above = pf::make<GXViewController>();
        // A bare control is enough of a view here; the screen only has to cover the one under
        // test.
        above->setView(GXControl::control());
        open(above);
        // Bob is added as inactive and made active in a separate step, after the covering screen
        // is open, so the screen below learns of him while it is not on top.
        QVAccountStore::defaultStore()->setActiveAccount(signIn("bob", 1002, false));
        // Observers of the key are told by hand, since the account was set on the account store
        // and not through the manager that they watch. Without this pair, the row texts would have
        // no notice to follow.
        KRXStoreAccountManager::sharedInstance()->willChangeValueForKey("activeAccount");
        KRXStoreAccountManager::sharedInstance()->didChangeValueForKey("activeAccount");
        ui().runUntilIdle();
    }

    // The store has to stay declared before the verifier: members are built in order of
    // declaration, and the verifier takes its certificate path from the store.
    vtest::FakeStore store;
    vtest::TestBagVerifier verifier{store.caPath()};
    ScriptedCache cache;
    // Sound numbers in the order they were played. The tests expect 18 for a refused choice,
    // except in store demo mode, where it is 17. Several tests clear the list between steps so
    // that an expectation covers only the latest one.
    std::vector<int32_t> sounds;
};

// Declared early because an options test further up uses it; the definition stands next to the
// other family helper.
pf::Ref<KRXFamilyDetailsResponse> family(int status, pf::Value members);

// The suites add names, not behaviour, so that their tests can be filtered by screen while sharing
// one fixture.
class SettingsStoreFrontTest : public SettingsStoreScreensTest {};
class SettingsStoreOptionsTest : public SettingsStoreScreensTest {
protected:
    // The row of the general section that shows the matching switch; -1 when it is not shown.
    static int32_t matchingRowOf(SettingsStoreOptionsViewController& screen) {
        const auto& rows = screen.generalSectionRowIndexes();
        auto at = std::find(rows.begin(), rows.end(), int32_t(SettingsStoreOptionsViewController::kMatchingRow));
        return at == rows.end() ? -1 : int32_t(at - rows.begin());
    }
};
class SettingsStoreAccountManagementTest : public SettingsStoreScreensTest {};
class PoppingControllerTest : public SettingsStoreScreensTest {};

TEST(SettingsStoreFrontSpeechTest, CountryNamesArePronouncedInTheirLanguage) {
    // The names are spelled as the store spells them. A name in two languages gets a single one,
    // so "België/Belgique" is read as French, and a name without an entry, the empty one included,
    // yields no language.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Deutschland", "de-DE"}, {"België/Belgique", "fr-FR"}, {"Österreich", "de-DE"},
        {"日本", "ja-JP"},        {"United States", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [name, language] : cases) EXPECT_EQ(SettingsStoreFrontSpeechLanguages(name), language) << name;
}

TEST_F(SettingsStoreFrontTest, StoreFrontsAreListedByNameAndASwitchShowsTheSpinnerUntilTheStoreFrontChanged) {
    connectStoreFront();
    auto screen = SettingsStoreFrontViewController::init();
    open(screen);
    GXMediaMenuView* menu = screen->menuView();
    ASSERT_EQ(listOf(menu)->listDataSource()->listNumberOfRowsInSection(*listOf(menu), 0), 2);
    // The screen sorts by name and does not keep the store's order: Deutschland is row 0 here but
    // entry 1 of availableLocales(), as the switch test in the options suite shows.
    EXPECT_EQ(textOf(item(menu, 0, 0)), "Deutschland");
    EXPECT_EQ(row(menu, 0, 0)->accessibilityLanguage(), "de-DE");
    EXPECT_EQ(textOf(item(menu, 0, 1)), "United States");
    // No language for the name turns into an empty string on the row.
    EXPECT_EQ(row(menu, 0, 1)->accessibilityLanguage(), "");
    EXPECT_TRUE(item(menu, 0, 1)->accessories().count(kGXMenuItemAccessoryCheckMark));

    // The store front in force is not switched to again.
    select(menu, 0, 1);
    EXPECT_EQ(sounds, std::vector<int32_t>{18});

    sounds.clear();
    // The store holds its answer for the new store front, so the switch is still under way when
    // the list is chosen from again (the answer comes on a worker in real time, and the select
    // below turns the main loop before it chooses).
    store.setScript(pf::Value::dictionary(
        {{"storeFrontHolds", pf::Value::dictionary({{"143443-4,29", pf::Value::dictionary({{"hold", "germany"}})}})}}));
    // Looked at before the loop turns: the store's answer is taken in on the main loop.
    auto germany = pf::IndexPath::make(0, 0);
    // The two steps are written out because select() runs the loop until idle on both sides of the
    // choice, and the state in between is what matters here.
    listOf(menu)->selectRowAtIndexPath(*germany);
    screen->listDidSelectItemAtIndexPath(*listOf(menu), germany.get());
    EXPECT_EQ(sounds, std::vector<int32_t>{1});
    // The pending index is the row being switched to, so 0 is a real value; kNoPendingIndex is the
    // mark for none.
    EXPECT_EQ(screen->pendingIndex(), 0u);
    // The row is requested from the data source instead of being taken from the visible list,
    // which has not had a loop turn to refresh since the choice.
    auto pendingRow = screen->listMenuItemForRowAtIndexPath(*listOf(menu), *germany);
    ASSERT_TRUE(pendingRow);
    EXPECT_TRUE(dynamic_cast<GXMenuItem*>(pendingRow->get())->accessories().count(kGXMenuItemAccessorySpinner));
    // Guards the next step. Once the switch is over, United States is no longer in force and
    // choosing it would start a real switch, so the refusal only means something while this one is
    // running.
    ASSERT_TRUE(KRXStoreFront::sharedInstance()->isChangingStoreFront());
    select(menu, 0, 1);  // during the switch
    EXPECT_EQ(sounds, (std::vector<int32_t>{1, 18}));
    store.release("germany");
    // The store front and the screen are awaited separately, because the screen clears its pending
    // index in answer to the change and may do so later.
    ASSERT_TRUE(waitFor([&] { return KRXStoreFront::sharedInstance()->identifier() == "143443-4,29"; }));
    ASSERT_TRUE(waitFor([&] { return screen->pendingIndex() == SettingsStoreFrontViewController::kNoPendingIndex; }));
    EXPECT_FALSE(item(menu, 0, 0)->accessories().count(kGXMenuItemAccessorySpinner));
    EXPECT_TRUE(item(menu, 0, 0)->accessories().count(kGXMenuItemAccessoryCheckMark));
    EXPECT_FALSE(item(menu, 0, 1)->accessories().count(kGXMenuItemAccessoryCheckMark));
}

TEST_F(SettingsStoreFrontTest, ARefusedStoreFrontSwitchLeavesNoSpinner) {
    connectStoreFront();
    auto screen = SettingsStoreFrontViewController::init();
    open(screen);
    // The store stops offering what the screen still lists: the switch is refused.
    KRXStoreFront::sharedInstance()->resetForTesting();
    // Row 0 is Deutschland, which is not in force, so the refusal comes from the failed switch and
    // not from choosing the current store front again.
    select(screen->menuView(), 0, 0);
    EXPECT_EQ(sounds, std::vector<int32_t>{18});
    EXPECT_EQ(screen->pendingIndex(), SettingsStoreFrontViewController::kNoPendingIndex);
    EXPECT_FALSE(item(screen->menuView(), 0, 0)->accessories().count(kGXMenuItemAccessorySpinner));
}

TEST_F(SettingsStoreOptionsTest, OptionsWithoutAccountsOfferTheSignInAndNameTheStoreFront) {
    connectStoreFront();
    auto screen = SettingsStoreOptionsViewController::init();
    open(screen);
    GXMediaMenuView* menu = screen->menuView();
    // The index paths in this suite rest on this layout: section 0 holds the account row, section
    // 1 the general rows, and section 2 the rental check at 0 and stop-loading at 1.
    EXPECT_EQ(listOf(menu)->listDataSource()->numberOfSectionsInList(*listOf(menu)), 4);
    EXPECT_EQ(textOf(item(menu, 0, 0)), text("WQUSettingMusicStoreAccountSignIn"));
    EXPECT_EQ(textOf(item(menu, 1, 0)), text("WQUSettingMusicStoreLocale"));
    EXPECT_EQ(rightOf(item(menu, 1, 0)), "United States");
    // The store front's help names the store the box talks to.
    focus(menu, 1, 0);
    EXPECT_EQ(help(screen->previewView()), "Stand-in store");
    // Moving to the quality row must replace the label, so the store's name does not linger as
    // help for another row.
    focus(menu, 1, 1);
    EXPECT_NE(help(screen->previewView()), "Stand-in store");
    // Without a store account there is no rental check and no radio row.
    EXPECT_TRUE(item(menu, 2, 0)->isDimmed());
    select(menu, 2, 0);
    EXPECT_EQ(sounds, std::vector<int32_t>{18});
    // A row whose service is missing is left out of the index list altogether, unlike the rental
    // check above, which stays in place and is dimmed.
    EXPECT_EQ(std::count(screen->generalSectionRowIndexes().begin(), screen->generalSectionRowIndexes().end(),
                         int32_t(SettingsStoreOptionsViewController::kRadioRow)),
              0);

    // The store-front row opens the chooser.
    select(menu, 1, 0);
    EXPECT_NE(dynamic_cast<SettingsStoreFrontViewController*>(top()), nullptr);
}

TEST_F(SettingsStoreOptionsTest, InStoreDemoModeTheAccountRowRefuses) {
    auto demo = KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain);
    // Set before the screen is made, so the screen finds the mode on from its first look.
    demo->setBoolForKey(true, KRXDevice::kKRXDeviceStoreDemoModeKey);
    auto screen = SettingsStoreOptionsViewController::init();
    open(screen);
    select(screen->menuView(), 0, 0);
    // The preference domain does not belong to the fixture, so the key is cleared as soon as the
    // choice has been made.
    demo->setObjectForKey(pf::Value(), KRXDevice::kKRXDeviceStoreDemoModeKey);
    // Demo mode has a refusal sound of its own, which tells it apart from the ordinary 18.
    EXPECT_EQ(sounds, std::vector<int32_t>{17});
    EXPECT_EQ(top(), screen.get());
}

TEST(SettingsStoreOptionsResolutionTest, StepsFromSDToTheHighestAndThenDown) {
    struct Case {
        int64_t maximum;
        int64_t from;
        int64_t to;
    };
    // With maximum 3, repeated steps run 1, 3, 2, 1; with maximum 2 they run 1, 2, 1. Starting
    // from 0 leads to the maximum, and no step in the table leads back to 0.
    const Case cases[] = {
        {2, 1, 2}, {2, 2, 1}, {2, 0, 2},            // without 1080p
        {3, 1, 3}, {3, 3, 2}, {3, 2, 1}, {3, 0, 3},  // with 1080p
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsStoreOptionsViewController::nextPlaybackResolution(c.from, c.maximum), c.to)
            << c.from << " with maximum " << c.maximum;
}

TEST_F(SettingsStoreOptionsTest, QualityAndFavouritesRowsStepTheirSettingsWithHelpByValue) {
    auto facade = KRXSettingsFacade::sharedInstance();
    // Both settings are given known starting values, since the expected sequences below are
    // counted from them.
    facade->setPlaybackResolution(1);
    facade->setFavoritesSortMode(0);
    auto screen = SettingsStoreOptionsViewController::init();
    open(screen);
    GXMediaMenuView* menu = screen->menuView();
    // Indexed by the resolution value itself, from 0 for best possible to 3 for 1080, so the order
    // of the entries must match those values.
    const char* const helps[] = {"WQUSettingMusicStoreBestPossiblePlaybackInfoText", "WQUSettingMusicStoreSDInfoText",
                                 "WQUSettingMusicStoreHD720InfoText", "WQUSettingMusicStoreHD1080InfoText"};
    // Three steps from 1 make a full round where the maximum is 3 (3, 2, 1), and go 2, 1, 2 where
    // it is 2. The maximum comes from the facade, so the test holds for either.
    for (int step = 0; step < 3; ++step) {
        int64_t before = facade->playbackResolution();
        focus(menu, 1, 1);
        EXPECT_EQ(help(screen->previewView()), text(helps[before]));
        select(menu, 1, 1);
        EXPECT_EQ(facade->playbackResolution(),
                  SettingsStoreOptionsViewController::nextPlaybackResolution(before, facade->maximumPlaybackResolution()));
    }
    // The mode wraps around: from the 0 set above it goes to 1, 2 and back to 0, which is why the
    // row must end up naming the sort by date.
    for (int64_t expected : {1, 2, 0}) {
        select(menu, 1, 3);
        EXPECT_EQ(facade->favoritesSortMode(), expected);
    }
    EXPECT_EQ(rightOf(item(menu, 1, 3)), text("WQUSettingMusicStoreSortByDate"));
    // Previews follow HD video.
    EXPECT_EQ(item(menu, 1, 2)->isDimmed(), !facade->preferHDVideo());
}

TEST_F(SettingsStoreOptionsTest, StopLoadingNamesTheDownloadAndItsMinutesAndStopsIt) {
    auto screen = SettingsStoreOptionsViewController::init();
    open(screen);
    GXMediaMenuView* menu = screen->menuView();
    // With no download in the scripted cache the row stays visible but dimmed, and choosing it
    // only gives the refusal sound.
    EXPECT_TRUE(item(menu, 2, 1)->isDimmed());
    select(menu, 2, 1);
    EXPECT_EQ(sounds, std::vector<int32_t>{18});

    auto film = pf::make<KRXDataItem>(pf::make<KRXDataClient>("Movies", 0));
    film->setValueWithoutTransactionForProperty(pf::Value("Film"), "name");
    cache.item = film;
    // 185.7 seconds are a little over three minutes and read as 3. At 59.9 seconds less than one
    // whole minute is left, so the text without a number is used instead of a rounded-up 1.
    const std::pair<double, std::string> cases[] = {
        {185.7, pf::format(text("WQUSettingStopLoadingInstructionalTextWithMin"), "Film", 3)},
        {59.9, pf::format(text("WQUSettingStopLoadingInstructionalText"), "Film")},
    };
    for (const auto& [seconds, expected] : cases) {
        cache.seconds = seconds;
        // The help is composed when the row takes the focus, so a changed time needs a new focus
        // to show.
        focus(menu, 2, 1);
        EXPECT_EQ(help(screen->previewView()), expected) << seconds;
    }
    select(menu, 2, 1);
    EXPECT_EQ(cache.stops, 1);
    // The stop emptied the cache's item, and the help that named the film has to go with it.
    EXPECT_EQ(help(screen->previewView()), "");
}

TEST_F(SettingsStoreOptionsTest, ARentalCheckShowsTheSpinnerAndEndsWithItsNoticeOrAfterAMinute) {
    signIn("alice", 1001);
    auto screen = SettingsStoreOptionsViewController::init();
    open(screen);
    GXMediaMenuView* menu = screen->menuView();

    auto cloud = KRXCloudDataClient::cloudDataClient();
    // Holds the answer back, so the check stays open until finishRentalsUpdates() and both its
    // running and its finished state can be looked at.
    cloud->setRentalsAnswerAutomatically(false);
    auto checkRow = pf::IndexPath::make(2, 0);
    // Has the data source make the row again, so the lambda reports the screen's present state and
    // not that of a row drawn earlier. A missing row counts as no spinner.
    auto spinnerShown = [&] {
        auto row = screen->listMenuItemForRowAtIndexPath(*listOf(menu), *checkRow);
        auto* menuItem = row ? dynamic_cast<GXMenuItem*>(row->get()) : nullptr;
        return menuItem && menuItem->accessories().count(kGXMenuItemAccessorySpinner);
    };

    // No rentals found: said while the row is selected.
    select(menu, 2, 0);
    ASSERT_TRUE(screen->isCheckingForRentals());
    EXPECT_TRUE(spinnerShown());
    // The first choice starts the check silently. This second one is refused, so exactly one sound
    // is on record, and the check under way is not disturbed.
    select(menu, 2, 0);  // already running
    EXPECT_EQ(sounds, std::vector<int32_t>{18});
    cloud->finishRentalsUpdates();
    ASSERT_TRUE(waitFor([&] { return !screen->isCheckingForRentals(); }));
    EXPECT_FALSE(spinnerShown());
    EXPECT_EQ(help(screen->previewView()), text("WQUSettingNoRentalsFound"));

    // An answer that does not come: the spinner goes after a minute of the box's running time
    // (the date set meanwhile neither ends nor stretches the wait) and nothing is claimed.
    sounds.clear();
    // The harness's clock is kept to be put back afterwards, as the current clock is process-wide.
    // The replacement has to be in force before the check starts, so that start and end of the
    // wait are measured on the same clock.
    auto harnessClock = pf::Clock::current();
    auto clock = std::make_shared<JumpingClock>();
    pf::Clock::setCurrent(clock);
    select(menu, 2, 0);
    ASSERT_TRUE(screen->isCheckingForRentals());
    // Moves the date on by an hour without any running time passing. A timeout measured by the
    // date would end the check here.
    clock->jumpWallDate(3600);
    ui().runUntilIdle();
    EXPECT_TRUE(screen->isCheckingForRentals());
    // Stops one second short of the limit; the advance of two seconds further down then lands one
    // second past it. The pair fixes the limit from both sides without testing the exact instant.
    clock->advance(kSettingsRentalCheckTimeoutSeconds - 1);
    ui().runUntilIdle();
    EXPECT_TRUE(screen->isCheckingForRentals());
    clock->advance(2);
    ui().runUntilIdle();
    pf::Clock::setCurrent(harnessClock);
    EXPECT_FALSE(screen->isCheckingForRentals());
    EXPECT_FALSE(spinnerShown());
    EXPECT_EQ(help(screen->previewView()), "");
    // The late answer changes nothing.
    cloud->finishRentalsUpdates();
    ui().runUntilIdle();
    EXPECT_EQ(help(screen->previewView()), "");
    EXPECT_EQ(sounds, std::vector<int32_t>{});
    // The cloud client is shared between tests, so its automatic answers are switched on again.
    cloud->setRentalsAnswerAutomatically(true);
}

TEST_F(SettingsStoreOptionsTest, WhileASyncRunsTheAccountRowsAreDimmedAndRefuse) {
    signIn("alice", 1001);
    auto cloud = KRXCloudDataClient::cloudDataClient();
    // Both busy values have to block the account rows alike. The trace names the one that failed.
    for (int64_t status : {1, 2}) {
        SCOPED_TRACE(status);
        sounds.clear();
        auto options = SettingsStoreOptionsViewController::init();
        open(options);
        cloud->setPurchaseSyncStatus(status);
        ui().runUntilIdle();
        EXPECT_TRUE(item(options->menuView(), 0, 0)->isDimmed());
        // The refused choice must not open the account screen, so the options screen stays on top.
        // It adds the first of the three sounds counted below.
        select(options->menuView(), 0, 0);
        EXPECT_EQ(top(), options.get());

        // A ready answer without members keeps the family section empty, so the sync status is the
        // only thing that can block the rows here.
        auto accounts = SettingsStoreAccountManagementController::initWithFamilyDetailsResponse(family(200, pf::Value::array()));
        open(accounts);
        EXPECT_TRUE(item(accounts->menuView(), 0, 0)->isDimmed());
        EXPECT_TRUE(item(accounts->menuView(), 0, 1)->isDimmed());
        select(accounts->menuView(), 0, 0);
        select(accounts->menuView(), 0, 1);
        // Row 0 would sign alice out, so her still being active shows that the choice was refused
        // and not merely accompanied by a sound.
        EXPECT_EQ(KRXStoreAccountManager::sharedInstance()->activeAccountName(), "alice");
        EXPECT_EQ(sounds, (std::vector<int32_t>{18, 18, 18}));
        // Back to idle, and both screens are removed, the upper one first, so the next status
        // starts from the same stack.
        cloud->setPurchaseSyncStatus(KRXCloudDataClient::kSyncIdle);
        ui().stack().removeController(pf::Ref<GXController>(accounts));
        ui().stack().removeController(pf::Ref<GXController>(options));
        ui().runUntilIdle();
    }
}

TEST_F(SettingsStoreOptionsTest, AStoreFrontSwitchSignsTheAccountOutAndStopsTheDownload) {
    connectStoreFront();
    signIn("alice", 1001);
    cache.item = pf::make<KRXDataItem>(pf::make<KRXDataClient>("Movies", 0));
    auto screen = SettingsStoreOptionsViewController::init();
    open(screen);
    // Entry 1 in the store's own order is Deutschland, while the store front in force is United
    // States, so this is a real change.
    ASSERT_TRUE(KRXStoreFront::switchToStoreFrontWithLocale(KRXStoreFront::sharedInstance()->availableLocales()[1]));
    ASSERT_TRUE(waitFor([] { return !KRXStoreAccountManager::sharedInstance()->activeAccount(); }));
    // At least once, because the switch may ask for the stop more than one time; the emptied item
    // is the result that counts.
    EXPECT_GE(cache.stops, 1);
    EXPECT_FALSE(cache.item);
    // The sign-out can be seen before the switch has finished, so the end of the switch is awaited
    // before the store-front row is read.
    ASSERT_TRUE(waitFor([] { return !KRXStoreFront::sharedInstance()->isChangingStoreFront(); }));
    ui().runUntilIdle();
    EXPECT_EQ(rightOf(item(screen->menuView(), 1, 0)), "Deutschland");
    // Signing out leaves alice known to the account store, only no longer active. That is why the
    // row offers to manage accounts and not the first sign-in.
    EXPECT_EQ(textOf(item(screen->menuView(), 0, 0)), text("WQUSettingMusicStoreManageAccounts"));
}

TEST_F(SettingsStoreOptionsTest, TheAccountRowNamesTheActiveAccountAsItChanges) {
    signIn("alice", 1001);
    auto screen = SettingsStoreOptionsViewController::init();
    open(screen);
    // Holds the row object itself across the change. Looking it up again later could find a newly
    // made row and would hide a row that was never updated in place.
    pf::Ref<GXMenuItem> accountRow(item(screen->menuView(), 0, 0));
    EXPECT_EQ(rightOf(accountRow.get()), "alice");
    signInBobFromAScreenAbove();
    EXPECT_EQ(accountRow->rightJustifiedText(), "bob");
}

TEST_F(SettingsStoreOptionsTest, WithAStoreAccountTheRowOpensTheAccountScreen) {
    signIn("alice", 1001);
    auto screen = SettingsStoreOptionsViewController::init();
    open(screen);
    // One known store account is enough to change both the label and the target of this row: it
    // manages accounts instead of offering the sign-in.
    EXPECT_EQ(textOf(item(screen->menuView(), 0, 0)), text("WQUSettingMusicStoreManageAccounts"));
    EXPECT_EQ(rightOf(item(screen->menuView(), 0, 0)), "alice");
    select(screen->menuView(), 0, 0);
    EXPECT_NE(dynamic_cast<SettingsStoreAccountManagementController*>(top()), nullptr);
}

TEST_F(SettingsStoreOptionsTest, TheMatchingAndRadioRowsShowOnlyWhileTheirServiceIsThere) {
    auto cloud = KRXCloudDataClient::cloudDataClient();
    ScriptedRadioBag radio;
    // The radio client is the one the data server holds; a plain client stands in for it here.
    auto server = KRXDataServer::defaultServer();
    // Remembered so that it can be registered again at the end, when the plain client is taken
    // out.
    pf::Ref<KRXDataClient> previousRadio = server->dataClientOfType(kKRXDataClientTypeRadio);
    auto radioClient = pf::make<KRXDataClient>("Radio", kKRXDataClientTypeRadio);
    server->registerDataClient(radioClient);
    ScriptedParental parental;
    // The bag and the parental controls are locals handed over by pointer, so both must be unset
    // before the test returns.
    KRXRadioKeyBagInterface::setShared(&radio);
    GXParentalControlManagerInterface::setShared(&parental);
    // The first four flags decide the matching row, the next four the radio row, and the last two
    // are the expected outcome.
    struct Case {
        const char* name;
        bool inStoreFront, purchased, cloudReady, hideMusic;
        bool baseURL, account, radioReady, hideRadio;
        bool matchingRow, radioRow;
    };
    // The first case has everything in place; the others spoil exactly one condition. A failure
    // therefore points to that condition, and the row of the other service has to stay where it
    // was.
    const Case cases[] = {
        {"both services there", true, true, true, false, true, true, true, false, true, true},
        {"matching not in this store front", false, true, true, false, true, true, true, false, false, true},
        {"matching not bought", true, false, true, false, true, true, true, false, false, true},
        {"cloud library not connected", true, true, false, false, true, true, true, false, false, true},
        {"music library hidden", true, true, true, true, true, true, true, false, false, true},
        {"radio bag without its address", true, true, true, false, false, true, true, false, true, false},
        {"no store account", true, true, true, false, true, false, true, false, true, false},
        {"radio not connected", true, true, true, false, true, true, false, false, true, false},
        {"radio channel hidden", true, true, true, false, true, true, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->setStoreFrontOffers(true, c.inStoreFront);
        cloud->setFennickPurchased(c.purchased);
        // Disconnecting first makes a case start the same way whatever the one before left behind,
        // and a new connection is made only after the offers and the purchase are set.
        cloud->disconnect();
        if (c.cloudReady) cloud->connect();
        ui().runUntilIdle();
        parental.hideMusic = c.hideMusic;
        parental.hideRadio = c.hideRadio;
        radio.bag = c.baseURL ? pf::Value::dictionary({{"base-url", "https://127.0.0.1/radio/"}}) : pf::Value::dictionary();
        if (c.radioReady) radioClient->connect();
        else radioClient->disconnect();
        if (c.account) signIn("alice", 1001);
        else QVAccountStore::defaultStore()->setActiveAccount(nullptr);

        // The screen is made after all conditions are in place, so its list of rows is worked out
        // from this case alone.
        auto screen = SettingsStoreOptionsViewController::init();
        open(screen);
        using S = SettingsStoreOptionsViewController;
        // These four rows are there in every case and in this order; the optional ones follow,
        // matching before radio. Comparing the whole list also catches a row that is doubled or
        // out of place.
        std::vector<int32_t> expected = {S::kStoreFrontRow, S::kQualityRow, S::kPreviewsRow, S::kFavoritesRow};
        if (c.matchingRow) expected.push_back(S::kMatchingRow);
        if (c.radioRow) expected.push_back(S::kRadioRow);
        EXPECT_EQ(screen->generalSectionRowIndexes(), expected);
        ui().stack().removeController(pf::Ref<GXController>(screen));
        ui().runUntilIdle();
    }
    // Undoes the setup: the pointers to locals are dropped, the earlier radio client returns, and
    // the cloud client goes back to being disconnected, offered and not purchased.
    KRXRadioKeyBagInterface::setShared(nullptr);
    server->unregisterDataClient(radioClient);
    if (previousRadio) server->registerDataClient(previousRadio);
    GXParentalControlManagerInterface::setShared(nullptr);
    cloud->disconnect();
    cloud->setStoreFrontOffers(true, true);
    cloud->setFennickPurchased(false);
}

TEST_F(SettingsStoreOptionsTest, TheRadioRowFollowsTheRadioClientAndKeyBagTheBoxRuns) {
    radiotest::RadioServiceScope service;
    auto rig = std::make_unique<radiotest::RadioClientRig>(store);
    // Uses the key bag of the real radio data client instead of the scripted one, so the row is
    // decided by the same objects that the radio service itself works with.
    KRXRadioKeyBagInterface::setShared(KRXRadioDataClient::keyBag());
    // A fatal failure inside connect() ends only that function; the macro carries it over, so the
    // test stops here too.
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    // Opens a fresh screen on each call, so the row is decided by the client's state at that
    // moment, and removes it again. Counting to exactly one also rejects a doubled row.
    auto radioRowShown = [&] {
        auto screen = SettingsStoreOptionsViewController::init();
        open(screen);
        const auto& rows = screen->generalSectionRowIndexes();
        const bool shown = std::count(rows.begin(), rows.end(), int32_t(SettingsStoreOptionsViewController::kRadioRow)) == 1;
        ui().stack().removeController(pf::Ref<GXController>(screen));
        ui().runUntilIdle();
        return shown;
    };
    EXPECT_TRUE(radioRowShown());
    rig->client->disconnect();
    EXPECT_FALSE(radioRowShown());
    // The shared key bag is let go before the rig that serves it is destroyed.
    KRXRadioKeyBagInterface::setShared(nullptr);
    rig.reset();
}

TEST_F(SettingsStoreOptionsTest, MatchingIsNotSwitchedOffWhileASyncRuns) {
    auto cloud = KRXCloudDataClient::cloudDataClient();
    // Purchased and enabled before the connection, so the row is there when the screen opens and
    // already reads as on.
    cloud->setFennickPurchased(true);
    cloud->setFennickEnabled(true);
    cloud->connect();
    ui().runUntilIdle();
    signIn("alice", 1001);
    auto screen = SettingsStoreOptionsViewController::init();
    open(screen);
    const int32_t matchingRow = matchingRowOf(*screen);
    ASSERT_GE(matchingRow, 0);
    EXPECT_EQ(rightOf(item(screen->menuView(), 1, matchingRow)), text("WQUSettingMusicStoreLumoraMatchOn"));

    cloud->setPurchaseSyncStatus(KRXCloudDataClient::kSyncing);
    ui().runUntilIdle();
    EXPECT_TRUE(item(screen->menuView(), 1, matchingRow)->isDimmed());
    select(screen->menuView(), 1, matchingRow);
    EXPECT_EQ(sounds, std::vector<int32_t>{18});
    // The sound alone would not prove a refusal; the library's own switch must be untouched as
    // well.
    EXPECT_TRUE(cloud->isFennickEnabled());
    EXPECT_EQ(rightOf(item(screen->menuView(), 1, matchingRow)), text("WQUSettingMusicStoreLumoraMatchOn"));

    cloud->setPurchaseSyncStatus(KRXCloudDataClient::kSyncIdle);
    ui().runUntilIdle();
    // The same choice goes through once the sync is idle, which shows that the sync was the reason
    // for the refusal.
    select(screen->menuView(), 1, matchingRow);
    EXPECT_FALSE(cloud->isFennickEnabled());
    cloud->disconnect();
    cloud->setFennickPurchased(false);
}

// The row shows and sets the cloud library's own switch: on loads the matched library, off
// stops it, and it can be switched on again; what it shows is what the library does.
TEST_F(SettingsStoreOptionsTest, TheMatchingRowSwitchesTheCloudLibraryAndShowsWhatItDoes) {
    auto cloud = KRXCloudDataClient::cloudDataClient();
    cloud->setFennickPurchased(true);
    // Off at the start, so the first choice in the loop below is a switch-on and the count of
    // loads begins at zero.
    cloud->setFennickEnabled(false);
    cloud->connect();
    ui().runUntilIdle();
    ASSERT_EQ(cloud->musicSyncStatus(), KRXCloudDataClient::kSyncReady);
    signIn("alice", 1001);
    auto screen = SettingsStoreOptionsViewController::init();
    open(screen);
    const int32_t matchingRow = matchingRowOf(*screen);
    ASSERT_GE(matchingRow, 0);
    auto shown = [&] { return rightOf(item(screen->menuView(), 1, matchingRow)); };
    EXPECT_EQ(shown(), text("WQUSettingMusicStoreLumoraMatchOff"));
    // Music's cloud menu offers the matched library's playlists only with matching on.
    auto musicOffersPlaylists = [] {
        auto menu = MUSICNEWAppliance::musicCloudMainController();
        const auto& items = menu->controllerMenuItems();
        return std::count(items.begin(), items.end(), uint32_t(MusicMainController::kPlaylists)) == 1;
    };
    EXPECT_FALSE(musicOffersPlaylists());
    // Each finished load of the library is announced once.
    int loads = 0;
    // Listens to this cloud client only. The block writes to a local counter, so the observer is
    // removed before the test returns.
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXCloudDBUpdateNotification, cloud.get(), nullptr, [&](pf::Notification*) { ++loads; });

    // The count follows the round: the first switch-on brings it to 1, switching off leaves it at
    // 1, and the second switch-on brings it to 2. A second round would fail if matching could only
    // be loaded once.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round == 1 ? "first switch-on" : "switched on again after off");
        select(screen->menuView(), 1, matchingRow);
        EXPECT_TRUE(cloud->isFennickEnabled());
        ui().runUntilIdle();
        EXPECT_EQ(loads, round) << "switching on loads the matched library";
        EXPECT_EQ(cloud->musicSyncStatus(), KRXCloudDataClient::kSyncReady);
        EXPECT_EQ(shown(), text("WQUSettingMusicStoreLumoraMatchOn"));
        EXPECT_TRUE(musicOffersPlaylists());

        select(screen->menuView(), 1, matchingRow);
        ui().runUntilIdle();
        EXPECT_FALSE(cloud->isFennickEnabled());
        // Switching off must not announce another load, so the count stays where the switch-on
        // left it.
        EXPECT_EQ(loads, round);
        EXPECT_EQ(shown(), text("WQUSettingMusicStoreLumoraMatchOff"));
        EXPECT_FALSE(musicOffersPlaylists());
    }
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    // All four choices were accepted, so no refusal sound may have been played.
    EXPECT_TRUE(sounds.empty());
    cloud->disconnect();
    cloud->setFennickPurchased(false);
}

TEST_F(SettingsStoreOptionsTest, WithOnlyACloudAccountTheRowOpensTheAccountScreen) {
    auto cloud = pf::make<ScriptedCloudSignIn>();
    cloud->account = pf::make<GXAccount>("ann@example.com");
    // Registered before the screen opens, so the screen can find a cloud account although the
    // account store is empty.
    GXAuthenticationManager::registerManager(pf::Ref<GXAuthenticationManager>(cloud));
    auto screen = SettingsStoreOptionsViewController::init();
    open(screen);
    // Without a store account the row still reads as the sign-in.
    EXPECT_EQ(textOf(item(screen->menuView(), 0, 0)), text("WQUSettingMusicStoreAccountSignIn"));
    select(screen->menuView(), 0, 0);
    // The registration is process-wide, so it is withdrawn as soon as the choice has been made.
    GXAuthenticationManager::unregisterManagerForTesting(GXAccountType::halvern().get());
    EXPECT_NE(dynamic_cast<SettingsStoreAccountManagementController*>(top()), nullptr);
}

TEST_F(SettingsStoreOptionsTest, NewRentalsReturnToTheMainMenu) {
    signIn("alice", 1001);
    // Keeps the client's own answer back, so the notice posted below is the only one that can end
    // the check.
    KRXCloudDataClient::cloudDataClient()->setRentalsAnswerAutomatically(false);
    auto screen = SettingsStoreOptionsViewController::init();
    open(screen);
    select(screen->menuView(), 2, 0);
    ASSERT_TRUE(screen->isCheckingForRentals());
    // Posted by hand in the client's name, with a single new rental in the list. A filled list is
    // what sends the user back, in contrast to the answer without rentals in the earlier test.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kKRXCloudClientRentalsUpdateCompleteNotification, KRXCloudDataClient::cloudDataClient().get(),
        pf::Value::dictionary({{kKRXCloudClientRentalsUpdateNewRentalsKey, pf::Value::array({pf::Value(1)})}}));
    ui().settle();
    EXPECT_FALSE(screen->isCheckingForRentals());
    // The screen at the bottom of the stack stands for the main menu here.
    EXPECT_EQ(top(), ui().stack().rootController());
    EXPECT_EQ(help(screen->previewView()), "");
    // Completes the request held since the start, so it is not left waiting on the shared client
    // when automatic answers are switched on again.
    KRXCloudDataClient::cloudDataClient()->finishRentalsUpdates();
    KRXCloudDataClient::cloudDataClient()->setRentalsAnswerAutomatically(true);
}

// Builds an answer as the screen would receive it: the status apart from a body whose "members"
// entry holds the list.
pf::Ref<KRXFamilyDetailsResponse> family(int status, pf::Value members) {
    return pf::make<KRXFamilyDetailsResponse>(status, pf::Value::dictionary({{"members", std::move(members)}}));
}

// Absent links are left out of the entry instead of being stored as null, so member("Kid") is a
// member who has only a first name.
pf::Value member(const char* name, std::optional<int64_t> dsid = std::nullopt, const char* account = nullptr) {
    auto entry = pf::Value::dictionary({{"firstName", name}});
    if (dsid) entry.setObjectForKey(pf::Value(*dsid), "linkedLumoraDSID");
    if (account) entry.setObjectForKey(pf::Value(account), "linkedLumoraZeltoID");
    return entry;
}

TEST_F(SettingsStoreAccountManagementTest, FamilyAnswersDecideTheFamilySection) {
    signIn("alice", 1001);
    // Zed is known but not active, which lets the first case show an account moving from the
    // account list to the family section.
    signIn("zed", 1009, false);
    struct Case {
        const char* label;
        pf::Ref<KRXFamilyDetailsResponse> response;
        int32_t state;
        int32_t familyRows;
        const char* firstRow;
        bool dimmed;
    };
    // The last three cases have the same empty member list, so it is the status that tells no
    // family, a needed sign-in and an unavailable service apart.
    const Case cases[] = {
        {"members", family(200, pf::Value::array({member("Ann", 1009, "zed"), member("Bob", 1009, "zed"), member("Kid")})),
         0, 2, nullptr, false},
        {"no members", family(200, pf::Value::array()), 2, 0, nullptr, false},
        {"sign in again", family(401, pf::Value::array()), 3, 1, "WQUSettingStoreFamilyMembersShow", false},
        {"unavailable", family(500, pf::Value::array()), 4, 1, "WQUSettingStoreFamilyMembersUnavailable", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Handing the answer in at creation settles the state at once, so nothing has to be
        // awaited in this test.
        auto screen = SettingsStoreAccountManagementController::initWithFamilyDetailsResponse(c.response);
        open(screen);
        GXMediaMenuView* menu = screen->menuView();
        EXPECT_EQ(screen->familyCheckState(), c.state);
        EXPECT_EQ(listOf(menu)->listDataSource()->listNumberOfRowsInSection(*listOf(menu), 1), c.familyRows);
        if (c.firstRow) {
            EXPECT_EQ(textOf(item(menu, 1, 0)), text(c.firstRow));
            EXPECT_EQ(item(menu, 1, 0)->isDimmed(), c.dimmed);
        }
        if (c.state == 0) {
            // Ann and Bob share zed's account: one row for both; zed leaves the other accounts.
            EXPECT_EQ(textOf(item(menu, 1, 0)),
                      pf::format(text("WQUSettingStoreFamilyMembersDescriptionPluralTwo"), "Ann", "Bob"));
            EXPECT_EQ(rightOf(item(menu, 1, 0)), "zed");
            EXPECT_EQ(rightOf(item(menu, 1, 1)), text("WQUSettingStoreFamilyMembersNoLinkedLumoraAccount"));
            EXPECT_TRUE(item(menu, 1, 1)->isDimmed());
            EXPECT_EQ(screen->accounts().size(), 1u);
        }
        ui().stack().removeController(pf::Ref<GXController>(screen));
        ui().runUntilIdle();
    }
}

TEST_F(SettingsStoreAccountManagementTest, OnlyAFamilyMemberWaitsWithALoadingRow) {
    signIn("fay", 1077);
    // The hold keeps the store from answering until "family" is released, so the screen can be
    // seen waiting. The member carries fay's own identifier, which is how the answer marks her as
    // belonging to a family. The local variable hides the helper function of the same name.
    auto family = pf::Value::dictionary({{"status", 200}, {"hold", "family"}, {"members", pf::Value::array({member("Fay", 1077, "fay")})}});
    store.setScript(pf::Value::dictionary({{"family", family}}));
    auto rowsOfFamily = [&](SettingsStoreAccountManagementController& screen) {
        GXListView* list = listOf(screen.menuView());
        return list->listDataSource()->listNumberOfRowsInSection(*list, 1);
    };
    // Nothing says yet that fay is in a family: no row waits for the answer.
    auto first = SettingsStoreAccountManagementController::initWithFamilyDetailsResponse(nullptr);
    open(first);
    EXPECT_EQ(first->familyCheckState(), SettingsStoreAccountManagementController::kNoFamily);
    EXPECT_EQ(rowsOfFamily(*first), 0);
    store.release("family");
    ASSERT_TRUE(waitFor([&] { return first->familyCheckState() == SettingsStoreAccountManagementController::kFamilyLoaded; }));
    EXPECT_EQ(rowsOfFamily(*first), 1);
    // The first screen is removed so that the second one's state rests on what was remembered
    // about fay, not on a screen still open below.
    ui().stack().removeController(pf::Ref<GXController>(first));
    ui().runUntilIdle();

    // Now known as a member, the next screen shows the loading row until its answer.
    family.setObjectForKey(pf::Value("family again"), "hold");
    store.setScript(pf::Value::dictionary({{"family", family}}));
    auto second = SettingsStoreAccountManagementController::initWithFamilyDetailsResponse(nullptr);
    open(second);
    EXPECT_EQ(second->familyCheckState(), SettingsStoreAccountManagementController::kFamilyLoading);
    ASSERT_EQ(rowsOfFamily(*second), 1);
    // A loaded family would also show one row here, so the text is needed to tell the waiting row
    // from fay's own.
    EXPECT_EQ(textOf(item(second->menuView(), 1, 0)), text("WQUSettingStoreFamilyMembersLoading"));
    store.release("family again");
    ASSERT_TRUE(waitFor([&] { return second->familyCheckState() == SettingsStoreAccountManagementController::kFamilyLoaded; }));
}

TEST_F(SettingsStoreAccountManagementTest, AFamilyNeedingTheCloudSignInIsFetchedAgainAfterIt) {
    signIn("alice", 1001);
    auto cloud = pf::make<ScriptedCloudSignIn>();
    cloud->account = pf::make<GXAccount>("ann@example.com");
    GXAuthenticationManager::registerManager(pf::Ref<GXAuthenticationManager>(cloud));
    // Scripts the answer to the later fetch only. The first answer, the 401, is handed to the
    // screen directly and never reaches the store.
    store.setScript(pf::Value::dictionary(
        {{"family", pf::Value::dictionary({{"status", 200}, {"members", pf::Value::array({member("Ann", 1001, "alice")})}})}}));

    auto screen = SettingsStoreAccountManagementController::initWithFamilyDetailsResponse(family(401, pf::Value::array()));
    open(screen);
    ASSERT_EQ(screen->familyCheckState(), SettingsStoreAccountManagementController::kFamilyNeedsSignIn);
    select(screen->menuView(), 1, 0);
    EXPECT_EQ(cloud->signInScreens, 1);
    ASSERT_NE(top(), screen.get());
    // Leaving the sign-in screen stands for finishing it, as the scripted cloud account is there
    // from the start. The return to this screen is what makes it ask for the family again.
    ui().stack().popController();
    ui().settle();
    ASSERT_EQ(top(), screen.get());
    EXPECT_TRUE(waitFor([&] { return screen->familyCheckState() == SettingsStoreAccountManagementController::kFamilyLoaded; }));
    EXPECT_EQ(textOf(item(screen->menuView(), 1, 0)), "Ann");
    EXPECT_EQ(rightOf(item(screen->menuView(), 1, 0)), "alice");
    GXAuthenticationManager::unregisterManagerForTesting(GXAccountType::halvern().get());
}

TEST_F(SettingsStoreAccountManagementTest, TheSignOutRowNamesTheActiveAccountAsItChanges) {
    signIn("alice", 1001);
    auto screen = SettingsStoreAccountManagementController::initWithFamilyDetailsResponse(family(200, pf::Value::array()));
    open(screen);
    // As with the options screen, the row object is held so that the test sees it change in place
    // while another screen covers it.
    pf::Ref<GXMenuItem> signOut(item(screen->menuView(), 0, 0));
    ASSERT_EQ(textOf(signOut.get()), text("WQUSettingMusicStoreAccountSignOut"));
    EXPECT_EQ(rightOf(signOut.get()), "alice");
    signInBobFromAScreenAbove();
    EXPECT_EQ(signOut->rightJustifiedText(), "bob");
}

TEST_F(SettingsStoreAccountManagementTest, AccountRowsCarryADeleteButtonThatShowsOnFocusAndRemovesTheAccount) {
    signIn("alice", 1001);
    signIn("bob", 1002, false);
    auto screen = SettingsStoreAccountManagementController::initWithFamilyDetailsResponse(family(200, pf::Value::array()));
    open(screen);
    GXMediaMenuView* menu = screen->menuView();
    EXPECT_EQ(listOf(menu)->listDataSource()->numberOfSectionsInList(*listOf(menu)), 3);
    ASSERT_EQ(screen->accounts().size(), 2u);
    // Taken through row() and not item(), because the buttons belong to the wrapping control and
    // not to the menu item inside it. Alice is at 0 and bob at 1.
    auto* accountRow = dynamic_cast<KRXActionButtonMenuItem*>(row(menu, 2, 1));
    ASSERT_NE(accountRow, nullptr);
    EXPECT_EQ(textOf(accountRow->menuItem()), "bob");
    ASSERT_EQ(accountRow->actionButtons().size(), 1u);
    GXControl* button = accountRow->actionButtons()[0].get();
    // The picture is chosen by display height, so the expected name is put together from the
    // facade's value and not written out for one size.
    EXPECT_EQ(button->identifier(), "DeleteTrashcan@" + KRXSettingsFacade::sharedInstance()->resourceDisplayHeight());
    EXPECT_TRUE(button->isHidden());
    // Focus on the row brings the button out, and it goes again when the focus moves on.
    listOf(menu)->selectRowAtIndexPath(*pf::IndexPath::make(2, 1));
    ui().settle();
    // If the row never took the focus, the checks on the button would say nothing about it, so
    // that case is reported by its own message.
    if (accountRow->isFocused()) {
        EXPECT_FALSE(button->isHidden());
        listOf(menu)->selectRowAtIndexPath(*pf::IndexPath::make(2, 0));
        ui().settle();
        EXPECT_TRUE(button->isHidden());
    } else {
        ADD_FAILURE() << "the account row did not take the focus";
    }

    // The active account is not chosen again; another one asks for its sign-in.
    select(menu, 2, 0);
    EXPECT_EQ(sounds, std::vector<int32_t>{18});

    // The press goes straight to bob's button, so it works although the focus has moved on to
    // alice's row.
    auto event = GXEvent::eventWithActionValue(kGXRemoteSelectButton, 1);
    EXPECT_TRUE(button->gxEventAction(*event));
    ui().runUntilIdle();
    EXPECT_EQ(screen->accounts().size(), 1u);
    // The account has to leave the account manager too; a shorter list on the screen alone would
    // bring bob back the next time it is opened.
    EXPECT_EQ(KRXStoreAccountManager::sharedInstance()->accounts().size(), 1u);
}

TEST_F(SettingsStoreAccountManagementTest, AFamilyMemberSwitchesToTheLinkedAccountThroughItsSignIn) {
    // Choosing a linked account opens the store's sign-in, which needs this manager to be
    // registered.
    GXAuthenticationManager::registerManager(pf::make<VQLumoraStoreAuthenticationManager>());
    signIn("alice", 1001);
    auto zed = signIn("zed", 1009, false);
    auto screen = SettingsStoreAccountManagementController::initWithFamilyDetailsResponse(
        family(200, pf::Value::array({member("Ann", 1009, "zed"), member("Kid"), member("Me", 1001, "alice")})));
    open(screen);
    GXMediaMenuView* menu = screen->menuView();
    // The member of the account in use is checked and not chosen again; one without an account refuses.
    EXPECT_TRUE(item(menu, 1, 1)->accessories().count(kGXMenuItemAccessoryCheckMark));
    select(menu, 1, 1);
    select(menu, 1, 2);
    EXPECT_EQ(sounds, (std::vector<int32_t>{18, 18}));
    focus(menu, 1, 2);
    EXPECT_EQ(help(screen->previewView()),
              pf::format(text("WQUSettingStoreFamilyMembersNoLinkedLumoraAccountExplanation"), "Kid"));

    select(menu, 1, 0);
    EXPECT_NE(dynamic_cast<GXAuthenticationController*>(top()), nullptr);
    // Opening the sign-in screen does not count as a sign-in: zed's date stays in the distant past
    // until the sign-in has really been completed.
    EXPECT_EQ(zed->lastAuthenticationDate(), pf::Date::distantPast());
    // The sign-in screen is taken down before the manager it was opened through is unregistered.
    ui().stack()._removeAllControllersForTesting();
    GXAuthenticationManager::unregisterManagerForTesting(GXAccountType::lumora().get());
}

TEST_F(SettingsStoreAccountManagementTest, AFifthAccountCannotBeAdded) {
    // Five known accounts, none of them active. Without an active account the first row offers to
    // add one instead of signing out, and with this many it is dimmed and refuses.
    for (int64_t i = 0; i < 5; ++i) signIn("user" + std::to_string(i), 2000 + i, false);
    auto screen = SettingsStoreAccountManagementController::initWithFamilyDetailsResponse(family(200, pf::Value::array()));
    open(screen);
    EXPECT_EQ(textOf(item(screen->menuView(), 0, 0)), text("WQUSettingMusicStoreAccoutAddAccount"));
    EXPECT_TRUE(item(screen->menuView(), 0, 0)->isDimmed());
    select(screen->menuView(), 0, 0);
    EXPECT_EQ(sounds, std::vector<int32_t>{18});
}

// A screen put on top before the placeholder's removal runs.
class CoverScreen final : public GXViewController {
public:
    CoverScreen() { setView(GXControl::control()); }
};

TEST_F(PoppingControllerTest, ThePoppingControllerRemovesItselfNotTheTopScreen) {
    // Registers the screen only if nobody has done so yet. The comma expression gives true after
    // registering, so the assertion holds in both cases.
    ASSERT_TRUE(SettingsScreens::hasScreen("PoppingController") || (PoppingController::registerScreen(), true));
    auto popping = SettingsScreens::makeScreen("PoppingController");
    ASSERT_TRUE(popping);
    auto cover = pf::make<CoverScreen>();
    // Both screens are pushed before the loop turns, so the placeholder's removal is still waiting
    // when the cover is already on top. A placeholder that simply popped the top controller would
    // take the cover away.
    ui().stack().pushController(popping);
    ui().stack().pushController(cover);
    ui().runUntilIdle();
    ui().settle();
    EXPECT_EQ(top(), cover.get());
    // Checking the top alone would miss a placeholder left underneath, so the whole stack is
    // searched for it.
    for (const auto& info : ui().controllerStack()) EXPECT_NE(info.className, "PoppingController");
}

}  // namespace
