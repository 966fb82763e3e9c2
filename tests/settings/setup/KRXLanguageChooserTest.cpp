/*
 * Drives the language chooser on a controller stack, in its settings form and its out-of-box form,
 * and checks the rows it lists, the remote presses it counts and what choosing a row does. The
 * fixtures open a chooser above an opener screen, post remote events and move the clock by hand,
 * so delays and time windows are exact. Derived fixtures add the set-up layout, a larger screen
 * and an in-memory Bluetooth adapter. The system language, shut-down handler, screen reader and
 * Bluetooth service are shared between tests, so a test sets the state it depends on first, and
 * handlers are taken out again afterwards.
 */
#include "settings/setup/KRXLanguageChooserController.h"

#include "apps/settings/SettingsPINEntryView.h"
#include "platform/bluetooth/InMemoryBluetoothService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/services/Internationalization.h"
#include "platform/services/SystemApplicationService.h"
#include "settings/setup/TVPeripheralManagerUI.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/settings/setup/SetupChooserTestSupport.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using setuptest::PostRecorder;

// Restarts asked of the system, recorded instead of done.
class RestartRecorder {
public:
    // The handler captures its own copy of the shared pointer, not this object, so it stays valid
    // wherever the system keeps it. _restarts has a default initializer and therefore exists
    // before the constructor body copies it.
    RestartRecorder() {
        pf::SystemApplicationService::setShutDownHandler([restarts = _restarts](bool reboot) { restarts->push_back(reboot); });
    }
    // The handler is a single static slot. Emptying it keeps restarts asked for by a later test
    // from landing in this recorder's list.
    ~RestartRecorder() { pf::SystemApplicationService::setShutDownHandler({}); }
    const std::vector<bool>& restarts() const { return *_restarts; }

private:
    std::shared_ptr<std::vector<bool>> _restarts = std::make_shared<std::vector<bool>>();
};

// Points the main bundle at an application folder under the test root, so that a test can add,
// break or remove resource files there, and supplies the helpers for opening a chooser and picking
// a row.
class KRXLanguageChooserTest : public settingstest::SettingsScreenTest {
protected:
    // The base class must be set up first: the log capture goes through its ui() and the bundle
    // path through its root().
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        ui().captureLog({"system"}, 5);
        pf::Bundle::setMainBundlePath(bundlePath());
    }
    void TearDown() override {
        // The screen reader is one shared object, and the play button gesture leaves it on. It is
        // switched off while the base fixture still stands, so the next test starts without it.
        if (GXSayline* sayline = GXSayline::shared()) sayline->setEnabled(false);
        pf::Bundle::setMainBundlePath("");
        settingstest::SettingsScreenTest::TearDown();
    }

    std::string bundlePath() const { return root().path() + "/Applications/Vimmera.app"; }
    // Decides whether the set-up prompt mentions automatic set-up, so call it before opening the
    // chooser. Opening the stream truncates the file, which lets a loop write a new answer over
    // the old one.
    void writeDevice(bool bluetoothLE) {
        std::filesystem::create_directories(root().pathFor("etc/vimmera"));
        std::ofstream(root().pathFor("etc/vimmera/device.plist"))
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>SupportsBluetoothLE</key>)"
            << (bluetoothLE ? "<true/>" : "<false/>") << "</dict></plist>";
    }
    // Gives French a string table of its own. The file is rewritten whole, so a call with false
    // after one with true really removes the disclaimer line.
    void writeFrenchTable(bool withDisclaimer) {
        std::filesystem::create_directories(bundlePath() + "/fr.lproj");
        std::ofstream table(bundlePath() + "/fr.lproj/Localizable.strings");
        table << "\"LanguageSetUpPrompt\" = \"Choisissez une langue\";\n";
        if (withDisclaimer) table << "\"LanguageSetUpPromptDisclaimer\" = \"Avertissement\";\n";
    }
    pf::Ref<KRXLanguageChooserController> openChooser(bool oob) {
        auto chooser = KRXLanguageChooserController::initWithOOBLayout(oob);
        open(chooser);
        return chooser;
    }
    static int32_t selectedRow(KRXLanguageChooserController& chooser) { return chooser.list()->selectedIndexPath()->row(); }
    // A key that is not listed gives the size of the list, one past the last row: 7 for the seven
    // shipped languages. Pass only keys that the chooser lists.
    static int32_t rowOf(KRXLanguageChooserController& chooser, const std::string& key) {
        const auto& keys = chooser.languageKeys();
        return int32_t(std::find(keys.begin(), keys.end(), key) - keys.begin());
    }
    // Takes the user's way: the row is selected, the screen settles so that the selection has
    // taken hold, and only then is Select pressed. It does not advance the clock by the choice
    // delay, which is left to the caller.
    void choose(KRXLanguageChooserController& chooser, const std::string& key) {
        chooser.list()->selectRowAtIndexPath(*pf::IndexPath::make(0, rowOf(chooser, key)));
        ui().settle();
        setuptest::pressSelectOn(ui());
    }
    static bool screenReaderOn() { return GXSayline::shared() && GXSayline::shared()->enabled(); }
};

TEST_F(KRXLanguageChooserTest, EnglishLeadsAndTheSortFileOrdersTheRest) {
    // Klingon has an empty name and turns up in none of the expected lists: a language without a
    // display name gets no row.
    const std::map<std::string, std::string> languages = {
        {"Dutch", "Nederlands"}, {"English", "English"}, {"French", "français"}, {"German", "Deutsch"}, {"Klingon", ""}};
    using Keys = std::vector<std::string>;
    // With no order, or an empty one, English leads and the rest follow by key, not by display
    // name: Dutch comes before German although Deutsch sorts before Nederlands. A given order is
    // taken literally, so German may stand before English. Keys it leaves out go to the end: the
    // order French, English leaves Dutch and German to be appended.
    struct Case {
        const char* what;
        std::optional<Keys> order;
        Keys keys;
    } cases[] = {
        {"no order", std::nullopt, {"English", "Dutch", "French", "German"}},
        {"the order", Keys{"German", "English", "French", "Dutch"}, {"German", "English", "French", "Dutch"}},
        {"unnamed keys last in their own order", Keys{"French", "English"}, {"French", "English", "Dutch", "German"}},
        {"an empty order", Keys{}, {"English", "Dutch", "French", "German"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KRXLanguageChooserController::collectLanguageKeys(languages, c.order), c.keys) << c.what;
}

TEST_F(KRXLanguageChooserTest, TheShippedFilesGiveTheRowsAndABrokenSortFileOnlyLosesTheOrder) {
    auto chooser = openChooser(false);
    EXPECT_EQ(chooser->languageKeys(),
              (std::vector<std::string>{"English", "French", "German", "Spanish", "Italian", "Dutch", "Japanese"}));
    // Asks the chooser for the row item directly, since the list need not have the Japanese row on
    // screen. The row shows the language's own name, while speech gets the code ja.
    auto row = pf::dynamicCast<GXMenuItem>(
        *chooser->listMenuItemForRowAtIndexPath(*chooser->list(), *pf::IndexPath::make(0, rowOf(*chooser, "Japanese"))));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), "日本語");
    EXPECT_EQ(row->accessibilityLanguage(), "ja");
    EXPECT_TRUE(row->accessibilityOutputsLanguageNameIfCannotSpeakLanguage());
    EXPECT_EQ(chooser->menuView()->title(), GXLocalizedString("SettingLanguage"));

    // Replaces the file under the test root, so the shipped order has to be checked before this
    // point. A file that cannot be parsed yields no order and a log line, not a failure of the
    // chooser.
    std::ofstream(bundlePath() + "/KRXLanguageChooserControllerSortOrderData.plist") << "not a property list";
    EXPECT_FALSE(KRXLanguageChooserController::readSortOrder());
    EXPECT_TRUE(logged("Language Chooser Controller: Unable to read language sorting data file."));
    // A missing file also yields no order. The chooser made afterwards falls back to English first
    // and the rest by key, which moves Spanish from fourth place to last. Its keys are there
    // straight after init, without opening it.
    std::filesystem::remove(bundlePath() + "/KRXLanguageChooserControllerSortOrderData.plist");
    EXPECT_FALSE(KRXLanguageChooserController::readSortOrder());
    auto unsorted = KRXLanguageChooserController::init();
    EXPECT_EQ(unsorted->languageKeys(),
              (std::vector<std::string>{"English", "Dutch", "French", "German", "Italian", "Japanese", "Spanish"}));
}

TEST_F(KRXLanguageChooserTest, TheCurrentLanguagesRowIsSelectedElseTheFirst) {
    ASSERT_TRUE(pf::setSystemLanguage("fr"));
    auto french = openChooser(false);
    EXPECT_EQ(selectedRow(*french), rowOf(*french, "French"));
    // Brazilian Portuguese matches none of the listed languages, so the selection falls back to
    // row 0.
    ASSERT_TRUE(pf::setSystemLanguage("pt-BR"));
    auto other = openChooser(false);
    EXPECT_EQ(selectedRow(*other), 0);
}

TEST_F(KRXLanguageChooserTest, ThreePlayPressesWithinTheWindowSwitchTheScreenReaderOn) {
    // Times are seconds from the first press. Presses at 0, 1 and 2 switch the reader on and leave
    // the count at 3. A third press at 3 is too late: it sets the count to 0 and is not itself
    // counted as a new first press, so another at 3.5 makes it 1. Once the reader is on, a fourth
    // press at 2.5 clears the count but leaves the reader on.
    struct Case {
        std::vector<double> pressesAt;
        bool on;
        int32_t countAfter;
    } cases[] = {
        {{0, 1, 2}, true, 3},
        {{0, 1, 3}, false, 0},
        {{0, 1, 3, 3.5}, false, 1},
        {{0, 1, 2, 2.5}, true, 0},
    };
    for (const Case& c : cases) {
        // Both settings outlive a chooser, and the first case turns them on. Without this reset
        // the second case, which expects them off, would see the first one's result.
        GXSayline::shared()->setEnabled(false);
        KRXSettingsFacade::sharedInstance()->setPreferVideoDescriptions(false);
        auto chooser = openChooser(true);
        chooser->setUseSaylineGreeting(true);
        double at = 0;
        for (double pressAt : c.pressesAt) {
            // The clock moves by the difference between presses, not to an absolute time: for 0,
            // 1, 3 and 3.5 the steps are 0, 1, 2 and 0.5.
            ui().advance(pressAt - at);
            at = pressAt;
            ui().postEvent(GXEvent::eventWithActionValue(kGXRemotePlayPauseButton, 1));
            // Releases and repeats neither count nor reset.
            ui().postEvent(GXEvent::eventWithActionValue(kGXRemotePlayPauseButton, 0));
            ui().postEvent(GXEvent::eventWithActionValue(kGXRemotePlayPauseButton, 2));
            ui().runUntilIdle();
        }
        EXPECT_EQ(screenReaderOn(), c.on) << c.pressesAt.size() << " presses, last at " << at;
        EXPECT_EQ(KRXSettingsFacade::sharedInstance()->preferVideoDescriptions(), c.on);
        EXPECT_EQ(chooser->playButtonPressCount(), c.countAfter) << "last at " << at;
        // The old chooser leaves the stack so that the next case's events reach only the new one,
        // whose count starts at zero.
        ui().stack().removeController(chooser);
        ui().settle();
    }
}

TEST_F(KRXLanguageChooserTest, OtherButtonsResetTheCountAndAllButOneRestartTheGreeting) {
    auto chooser = openChooser(true);
    chooser->setUseSaylineGreeting(true);
    PostRecorder restarts(GXRestartSaylineGreetingTimerNotification);
    struct Case {
        int32_t action;
        size_t posts;
    } cases[] = {{kGXRemoteDownButton, 1}, {kGXRemotePlayPauseSelectButton, 0}};
    // The recorder is never emptied, so the expected number is a running total: 1 after Down and
    // still 1 after the play/pause-select button. As the totals include the play presses made
    // before each case, they also show that those post nothing.
    size_t posted = 0;
    for (const Case& c : cases) {
        ui().postEvent(GXEvent::eventWithActionValue(kGXRemotePlayPauseButton, 1));
        ui().runUntilIdle();
        // Must hold before the other button is pressed, or a count of 0 afterwards would prove no
        // reset.
        ASSERT_EQ(chooser->playButtonPressCount(), 1);
        ui().postEvent(GXEvent::eventWithActionValue(c.action, 1));
        ui().runUntilIdle();
        EXPECT_EQ(chooser->playButtonPressCount(), 0) << c.action;
        posted += c.posts;
        EXPECT_EQ(restarts.posts().size(), posted) << c.action;
    }
    // The gesture belongs to the spoken greeting. With the greeting off, a play press is not even
    // counted as the first of three.
    chooser->setUseSaylineGreeting(false);
    ui().postEvent(GXEvent::eventWithActionValue(kGXRemotePlayPauseButton, 1));
    ui().runUntilIdle();
    EXPECT_EQ(chooser->playButtonPressCount(), 0) << "no gesture without the greeting";
}

TEST_F(KRXLanguageChooserTest, MenuLeavesOnlyWhenTheChooserMayBePopped) {
    auto chooser = openChooser(true);
    // The first Menu press has to be swallowed with the chooser still on top. The same press after
    // the flag is turned on uncovers the opener, which shows that the flag alone made the
    // difference.
    chooser->setCanBePopped(false);
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(top(), chooser.get());
    chooser->setCanBePopped(true);
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(top(), opener.get());
}

TEST_F(KRXLanguageChooserTest, ChoosingALanguageWaitsHalfASecondThenSetsItAndRestartsOnlyInSettings) {
    for (bool oob : {false, true}) {
        // The previous pass ended in French, so the language is put back; otherwise the check that
        // nothing changes before the delay would start from the wrong value.
        ASSERT_TRUE(pf::setSystemLanguage("en"));
        RestartRecorder recorder;
        auto chooser = openChooser(oob);
        choose(*chooser, "French");
        auto* wait = dynamic_cast<GXTextWithSpinnerController*>(top());
        ASSERT_NE(wait, nullptr) << "oob " << oob;
        EXPECT_EQ(wait->title(), GXLocalizedString("LanguagesWaitTitle"));
        // The wait screen is already up while the old language still holds, so the change depends
        // on the timer and not on the press.
        EXPECT_EQ(pf::systemLanguage(), "en") << "not before half a second";
        ui().advance(KRXLanguageChooserController::kChoiceDelay);
        ui().runUntilIdle();
        EXPECT_EQ(pf::systemLanguage(), "fr") << "oob " << oob;
        // In settings the system is asked once to shut down with the reboot flag true. Out of box
        // no restart is requested, though the language is set just the same.
        EXPECT_EQ(recorder.restarts(), oob ? std::vector<bool>{} : std::vector<bool>{true}) << "oob " << oob;
        // Takes away the wait screen together with the chooser, so that the second pass opens on a
        // cleared stack.
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
    }
}

// The set-up's layout, at the usual size unless a fixture says otherwise.
class KRXLanguageChooserOOBTest : public KRXLanguageChooserTest {
protected:
    pf::Ref<KRXLanguageChooserController> openLaidOut() {
        auto chooser = openChooser(true);
        chooser->layoutSubcontrols();
        return chooser;
    }
};

TEST_F(KRXLanguageChooserOOBTest, TheListSitsAboveThePromptAndItsDisclaimer) {
    writeDevice(true);
    auto chooser = openLaidOut();
    // The y axis points up: the list starts at 195 and is 525 high, which reaches 720, the top of
    // the screen. The prompt and disclaimer have smaller y values and so lie below it. Their width
    // of 1216 is 1280 less a margin of 32 on each side.
    EXPECT_EQ(chooser->menuView()->frame(), (pf::Rect{0, 195, 1280, 525}));
    EXPECT_EQ(chooser->setupPrompt()->frame(), (pf::Rect{32, 91, 1216, 110}));
    EXPECT_EQ(chooser->setupPromptDisclaimer()->frame(), (pf::Rect{32, 0, 1216, 80}));
    EXPECT_EQ(chooser->setupPromptDivider()->frame().origin.y, 209);
    EXPECT_EQ(chooser->setupPromptDivider()->frame().size.width, 1280);
    EXPECT_EQ(chooser->setupPromptDivider()->heightStyle(), 1);
    EXPECT_EQ(chooser->setupPrompt()->text(), GXLocalizedString("LanguageSetUpPrompt"));
    EXPECT_EQ(chooser->setupPromptDisclaimer()->text(), GXLocalizedString("LanguageSetUpPromptDisclaimer"));
    EXPECT_NE(chooser->accessibilitySecondaryLabel().find(GXLocalizedString("LanguageSetUpPrompt")), std::string::npos);
}

TEST_F(KRXLanguageChooserOOBTest, WithoutBluetoothLEOrAutomaticSetUpThePromptIsPlain) {
    for (bool bluetoothLE : {false, true}) {
        writeDevice(bluetoothLE);
        auto chooser = openLaidOut();
        // One condition is enough for the plain prompt. The first pass lacks Bluetooth LE; the
        // second has it but disables automatic set-up after the layout is done, so the setter must
        // update a prompt already shown.
        if (bluetoothLE) chooser->setPromptForAutomaticSetupDisabled(true);
        EXPECT_EQ(chooser->setupPrompt()->text(), GXLocalizedString("SettingLanguageOOB")) << bluetoothLE;
        EXPECT_EQ(chooser->setupPromptDisclaimer()->text(), "") << bluetoothLE;
        ui().stack().removeController(chooser);
        ui().settle();
    }
}

TEST_F(KRXLanguageChooserOOBTest, FocusingALanguageRedrawsThePromptInIt) {
    writeDevice(true);
    // The order matters for what the second pass proves: the French disclaimer has been shown
    // once, and must be gone when a new chooser reads the table without it. It becomes empty and
    // is not filled in from the framework's text.
    for (bool withDisclaimer : {true, false}) {
        writeFrenchTable(withDisclaimer);
        auto chooser = openLaidOut();
        chooser->list()->selectRowAtIndexPath(*pf::IndexPath::make(0, rowOf(*chooser, "French")));
        ui().settle();
        EXPECT_EQ(chooser->highlightedLocalization(), "French");
        EXPECT_EQ(chooser->setupPrompt()->text(), "Choisissez une langue");
        EXPECT_EQ(chooser->setupPromptDisclaimer()->text(), withDisclaimer ? "Avertissement" : "");
        EXPECT_EQ(chooser->accessibilityLanguage(), "French");
        // A language without a table of its own falls back to the framework's prompt.
        chooser->list()->selectRowAtIndexPath(*pf::IndexPath::make(0, rowOf(*chooser, "German")));
        ui().settle();
        EXPECT_EQ(chooser->setupPrompt()->text(), GXLocalizedString("LanguageSetUpPrompt"));
        EXPECT_EQ(chooser->setupPromptDisclaimer()->text(), "");
        ui().stack().removeController(chooser);
        ui().settle();
    }
}

class KRXLanguageChooserOOB1080Test : public KRXLanguageChooserOOBTest {
protected:
    void SetUp() override {
        // The size is set before the base SetUp runs, so that the screen is built with it.
        screenSize = {1920, 1080};
        KRXLanguageChooserOOBTest::SetUp();
    }
};

TEST_F(KRXLanguageChooserOOB1080Test, TheBandIsTallerOnAFullHDMode) {
    writeDevice(true);
    auto chooser = openLaidOut();
    // The band grows by more than the screen does: 195 scaled by 1.5 would be 292.5, not 348. The
    // prompt's 1824 is 1920 less 48 on each side.
    EXPECT_EQ(chooser->menuView()->frame().origin.y, 348);
    EXPECT_EQ(chooser->menuView()->frame().size.height, 1080 - 348);
    EXPECT_EQ(chooser->setupPrompt()->frame().size.width, 1824);
}

// Out of box the chooser pairs keyboards while it is on the stack, on the in-memory adapter.
class KRXLanguageChooserPairingTest : public KRXLanguageChooserTest {
protected:
    void SetUp() override {
        KRXLanguageChooserTest::SetUp();
        KRXPINController::installScreenInterface();
        // The service keeps a plain pointer to a member of this fixture, so TearDown has to clear
        // it before the fixture is destroyed.
        pf::BluetoothService::setShared(&bluetooth);
        // A fixed random number makes the PIN predictable: the last four digits of 1234567 are the
        // 4567 that keyboardNearby has the device expect. Change the two together.
        TVPeripheralManagerUI::setRandomSourceForTesting([] { return uint32_t(1234567); });
    }
    void TearDown() override {
        // The controllers go first, while the adapter is still installed, because a chooser
        // leaving the stack stops its discovery through it.
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
        TVPeripheralManagerUI::setRandomSourceForTesting(nullptr);
        pf::BluetoothService::setShared(nullptr);
        KRXLanguageChooserTest::TearDown();
    }
    // A keyboard in range that asks for a PIN when it connects.
    void keyboardNearby(const std::string& address, const std::string& name) {
        bluetooth.setExpectedPIN(address, "4567");
        bluetooth.addNearbyDevice(setuptest::bluetoothDevice(address, name, pf::kBluetoothDeviceTypeKeyboard));
        ui().settle();
    }
    void powerOn() {
        bluetooth.setPowered(true);
        ui().settle();
    }
    std::vector<KRXPINController*> pinScreens() { return setuptest::pinScreensOn(ui().stack()); }
    // The adapter's switches (connects: `connects` YES) since its `from`th call. The adapter
    // announces devices as it starts scanning, so connects fall between the switches.
    std::vector<std::string> callsSince(size_t from, bool connects = false) const {
        std::vector<std::string> found;
        const auto& calls = bluetooth.calls();
        for (size_t i = from; i < calls.size(); ++i)
            if ((calls[i].rfind("connect ", 0) == 0) == connects) found.push_back(calls[i]);
        return found;
    }
    // The exact calls of one start, in order. Comparing whole lists also catches a discovery that
    // is started twice.
    static std::vector<std::string> scanStart() {
        return {"pairable on", "scan on", "connectable on", "reset scanning", "scan 32", "discoverable on"};
    }
    static std::vector<std::string> scanStop() {
        return {"pairable off", "scan off", "connectable off", "discoverable off", "reset scanning"};
    }

    pf::InMemoryBluetoothService bluetooth;
};

TEST_F(KRXLanguageChooserPairingTest, OutOfBoxAKeyboardThatAppearsGetsThePINScreen) {
    // Pushed while the adapter is still off: the discovery starts once it is on.
    auto chooser = openChooser(true);
    // The manager exists as soon as the chooser is up, and with the adapter off it remembers the
    // wish to scan instead of starting.
    ASSERT_TRUE(chooser->peripheralManager());
    EXPECT_TRUE(chooser->peripheralManager()->wantsToStartScanning());
    bluetooth.addNearbyDevice(setuptest::bluetoothDevice("AA:00:00:00:00:05", "Mouse", pf::kBluetoothDeviceTypeUnknown));
    keyboardNearby("AA:00:00:00:00:01", "First keys");
    EXPECT_TRUE(pinScreens().empty());
    powerOn();
    // Call 0 is the power switch itself, so the comparison begins at 1.
    EXPECT_EQ(callsSince(1), scanStart()) << "scanning starts once";
    EXPECT_EQ(callsSince(0, true), std::vector<std::string>{"connect AA:00:00:00:00:01"}) << "the mouse is left alone";

    auto screens = pinScreens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(top(), screens[0]);
    // The screen shows the PIN and takes no input, because the digits are to be typed on the
    // keyboard being paired.
    EXPECT_EQ(screens[0]->pinView()->initialPINCode(), "4567");
    EXPECT_FALSE(screens[0]->pinView()->userEditable());
    EXPECT_EQ(chooser->peripheralManager()->activePINRequestDeviceIdentifier(), "AA:00:00:00:00:01");

    ASSERT_TRUE(bluetooth.typeOnDevice("AA:00:00:00:00:01", "4567"));
    ui().settle();
    EXPECT_TRUE(pinScreens().empty());
    EXPECT_EQ(top(), chooser.get());
    EXPECT_EQ(bluetooth.pairedDevices().size(), 1u);

    // One switched on later is paired the same way, while the adapter keeps scanning.
    keyboardNearby("AA:00:00:00:00:02", "Second keys");
    ASSERT_EQ(pinScreens().size(), 1u);
    EXPECT_EQ(chooser->peripheralManager()->activePINRequestDeviceIdentifier(), "AA:00:00:00:00:02");
    EXPECT_TRUE(bluetooth.isScanning());
}

TEST_F(KRXLanguageChooserPairingTest, WithScanningDisabledNothingScansUntilItIsEnabledAgain) {
    powerOn();
    keyboardNearby("AA:00:00:00:00:01", "Keys");
    auto chooser = KRXLanguageChooserController::controlOOB();
    // Set before the chooser is opened, since opening it would otherwise start the discovery at
    // once on the powered adapter.
    chooser->setScanningForBluetoothDevicesDisabled(true);
    open(chooser);
    EXPECT_EQ(bluetooth.calls(), std::vector<std::string>{"power on"});
    EXPECT_FALSE(bluetooth.isScanning());
    EXPECT_TRUE(pinScreens().empty());

    chooser->setScanningForBluetoothDevicesDisabled(false);
    ui().settle();
    EXPECT_EQ(callsSince(1), scanStart());
    ASSERT_EQ(pinScreens().size(), 1u);
    // Marks the running discovery. The repeated enable below adds no call, so the same mark later
    // isolates exactly the calls made by disabling.
    size_t before = bluetooth.calls().size();
    chooser->setScanningForBluetoothDevicesDisabled(false);
    EXPECT_EQ(bluetooth.calls().size(), before) << "enabling again leaves the running discovery alone";

    // Disabling takes the PIN screen away with the discovery.
    chooser->setScanningForBluetoothDevicesDisabled(true);
    ui().settle();
    EXPECT_TRUE(pinScreens().empty());
    EXPECT_EQ(top(), chooser.get());
    EXPECT_FALSE(chooser->peripheralManager()->activePINRequestDeviceIdentifier());
    EXPECT_EQ(callsSince(before), scanStop());
    EXPECT_FALSE(bluetooth.isScanning());
}

TEST_F(KRXLanguageChooserPairingTest, LeavingTheChooserStopsTheDiscoveryAndTakesThePINScreen) {
    powerOn();
    keyboardNearby("AA:00:00:00:00:01", "Keys");
    auto chooser = openChooser(true);
    ASSERT_EQ(pinScreens().size(), 1u);
    size_t before = bluetooth.calls().size();

    // The test still holds a reference to the chooser, so it is leaving the stack, not being
    // destroyed, that must stop the discovery.
    ui().stack().removeController(chooser);
    ui().settle();
    EXPECT_TRUE(pinScreens().empty());
    EXPECT_EQ(top(), opener.get());
    EXPECT_EQ(callsSince(before), scanStop());
    EXPECT_FALSE(bluetooth.isScanning());
    EXPECT_FALSE(chooser->peripheralManager()) << "the pairing dialogs go with the screen";

    // A keyboard asking for a PIN afterwards reaches no one.
    pf::Value info = pf::Value::dictionary({{"address", std::string("AA:00:00:00:00:01")}, {"name", std::string("Keys")},
                                            {"deviceType", int64_t(pf::kBluetoothDeviceTypeKeyboard)}});
    // Posted by hand because the stopped adapter would not ask. No new PIN screen and no further
    // adapter call may follow.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(pf::kBluetoothPINRequestedNotification,
                                                                               nullptr, info);
    ui().settle();
    EXPECT_TRUE(pinScreens().empty());
    EXPECT_EQ(callsSince(before), scanStop());
}

TEST_F(KRXLanguageChooserPairingTest, TheSettingsLayoutNeverScans) {
    powerOn();
    keyboardNearby("AA:00:00:00:00:01", "Keys");
    auto chooser = openChooser(false);
    // Turning the switch on and off again would start a discovery out of box. In the settings
    // layout neither value creates a manager or touches the adapter.
    for (bool disabled : {true, false}) chooser->setScanningForBluetoothDevicesDisabled(disabled);
    ui().settle();
    EXPECT_FALSE(chooser->peripheralManager());
    EXPECT_EQ(bluetooth.calls(), std::vector<std::string>{"power on"});
    EXPECT_TRUE(pinScreens().empty());
    ui().stack().removeController(chooser);
    ui().settle();
    EXPECT_EQ(bluetooth.calls(), std::vector<std::string>{"power on"});
}

}  // namespace
