/*
 * Drives the receiver settings screen and its security sub-screen through a simulated controller
 * stack, then checks rows, focus texts, sounds and what reached the settings store. The first
 * fixture puts a fake speaker manager into the shared slot, writes known settings before a test
 * and undoes them after it, and opens the screen on demand so that a test can prepare the store
 * first. The second fixture derives from it and adds the security controller and a helper that
 * goes through password entry. Settings, parental controls and preferences are process-wide, so a
 * test that changes one not covered by TearDown has to put it back itself.
 */
#include "apps/settings/SettingsMelviraController.h"
#include "apps/settings/SettingsOlventSecurityController.h"

#include "apps/settings/SettingsDeviceNameController.h"
#include "apps/settings/SettingsParentalControlsViewController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/player/KRXMelviraNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioRouteController.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "receiver/KRXSliderMenuItemView.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/GXParentalControlsPasscodeController.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/apps/settings/SettingsAudioVideoTestSupport.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <gtest/gtest.h>

namespace {

using namespace settingstest;
using MC = SettingsMelviraController;
using SC = SettingsOlventSecurityController;

// Sound numbers as soundsOf reports them. In these tests an accepted choice on the main screen
// gives 1, a changed security setting gives 10 and a refused choice gives 17. A security choice
// that is already in force gives no sound at all, which is a different answer from a refusal.
constexpr int32_t kSelectionSound = 1;
constexpr int32_t kChangeSound = 10;
constexpr int32_t kLimitSound = 17;

// Builds one speaker description under the same keys that the fake manager reads back. In the row
// checks below, password true goes with the lock accessory and video true with the TV accessory.
pf::Value route(const std::string& uid, const std::string& name, const std::string& type, bool password = false,
                bool video = false) {
    return pf::Value::dictionary({{pf::kAudioRouteUIDKey, uid},
                                  {pf::kAudioRouteNameKey, name},
                                  {pf::kAudioRouteTypeKey, type},
                                  {pf::kAudioRoutePortHasPasswordKey, password},
                                  {pf::kAudioRouteSupportsVideoKey, video}});
}

// The speaker route manager as the settings see it: the box's own output and the speakers the
// test announces, the selected one by its identifier, and the posts the real manager makes.
class Speakers final : public KRXMelviraManagerInterface {
public:
    // Remembers who held the shared slot before taking it, so the destructor can hand it back. The
    // slot holds this object's address, which is why copying is deleted: a copy would restore the
    // slot a second time when it died.
    Speakers() : previous(shared()) { setShared(this); }
    ~Speakers() override { setShared(previous); }
    Speakers(const Speakers&) = delete;
    Speakers& operator=(const Speakers&) = delete;
    std::vector<pf::Value> pickableSpeakers() const override { return routes; }
    // Keeps the whole sequence of calls rather than the last state, so a test can tell that the
    // search was started once and later stopped once.
    void setDiscoveryActiveForVisibleList(bool active) override { discovery.push_back(active); }
    // The default route carries an empty name in its dictionary, so its label has to come from
    // boxName.
    std::string speakerNameForInfo(const pf::Value& info) const override {
        return speakerIsDefaultRoute(info) ? boxName : info[pf::kAudioRouteNameKey].stringValue();
    }
    // An empty `selected` means that the box's own output is in use. Otherwise the identifiers are
    // compared: with "lounge-tv" the Lounge row is selected and the box is not.
    bool speakerIsSelected(const pf::Value& info) const override {
        return selected.empty() ? speakerIsDefaultRoute(info) : info[pf::kAudioRouteUIDKey].stringValue() == selected;
    }
    // Notes the request without touching `selected`. The selection moves only when a test assigns
    // it, which leaves a gap in which the connecting state can be examined.
    void selectRoute(const pf::Value& info) override { chosen.push_back(info[pf::kAudioRouteUIDKey].stringValue()); }

    // The new list is in place before the post goes out, so an observer that asks for
    // pickableSpeakers in response finds the new routes and not the old ones.
    void announce(std::vector<pf::Value> now) {
        routes = std::move(now);
        post(KRXMelviraSpeakerUpdateNotification);
    }
    void post(const char* name) { pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, nullptr); }

    // One route for each kind of row: the box's own output, a speaker with a password, and one
    // that takes video and has no password. Tests address them by position (0 the box, 1 Kitchen,
    // 2 Lounge) and count three of them, so a change here has to be carried into those tests.
    std::vector<pf::Value> routes = {route("box", "", pf::kAudioRouteTypeDefault),
                                     route("kitchen-1", "Kitchen", "Olvent", true),
                                     route("lounge-tv", "Lounge", "Olvent", false, true)};
    // Identifier of the speaker in use; empty stands for the box itself.
    std::string selected;
    std::string boxName = "Living Room";
    // Arguments of the discovery calls, in call order.
    std::vector<bool> discovery;
    std::vector<std::string> chosen;
    // Not owned. The earlier manager has to outlive this object, since the destructor puts the
    // pointer back.
    KRXMelviraManagerInterface* previous;
};

// A screen of another feature, known by the class name it was registered under.
class ConferenceRoomScreen final : public GXViewController {
public:
    // A bare control is view enough here, because the tests ask only for the type of the
    // controller on top.
    ConferenceRoomScreen() { setView(GXControl::control()); }
};

// A test starts with the receiver on, no password, no on-screen code, interruptions allowed, cloud
// playback preferred and verification off, and spells out only what differs from that. The screen
// is not opened by SetUp.
class SettingsMelviraTest : public SettingsDisplayScreenTest {
protected:
    void SetUp() override {
        SettingsDisplayScreenTest::SetUp();
        // The conference-room row finds its screen by this name, so a maker registered under it
        // lets a test follow the row without the real feature.
        SettingsScreens::registerScreen("SettingsOlventCRDModeController",
                                        [] { return pf::Ref<GXController>(pf::make<ConferenceRoomScreen>()); });
        GXParentalControlsPasscodeController::installMaker();
        auto settings = facade();
        // The facade is a shared instance whose values outlive a test, so the starting values are
        // written out instead of being taken for granted.
        settings->setMelviraIsEnabled(true);
        settings->setMelviraPassword(std::string());
        settings->setMelviraPinModeIsEnabled(false);
        settings->setMelviraDenyInterruptionsIsEnabled(false);
        settings->setOlventPreferCloudPlayback(true);
        setVerification(false, false);
    }
    // Takes back what the tests put into process-wide state. Without this a restriction, the demo
    // flag or a password would still be there when the next test opens its screen.
    void TearDown() override {
        SettingsScreens::registerScreen("SettingsOlventCRDModeController", nullptr);
        auto parental = GXParentalControlManager::sharedInstance();
        parental->setAccessControlEnabled(false);
        parental->clearAccessModeforApplianceCategoryIdentifier(kSETTINGSApplianceIdentifier, kSettingsOlventCRDCategory);
        // The code is removed only if a test set one; nullopt stands for no code, and no check
        // hangs on the result.
        if (parental->pin()) (void)parental->setPin(std::nullopt);
        // Overwrites the flag set by the demo test with an empty value, so later screens show
        // their speakers again.
        demoSettings()->setObjectForKey(pf::Value(), KRXDevice::kKRXDeviceStoreDemoModeKey);
        facade()->setMelviraPassword(std::string());
        setVerification(false, false);
        SettingsDisplayScreenTest::TearDown();
    }
    static pf::Ref<KRXSettingsFacade> facade() { return KRXSettingsFacade::sharedInstance(); }
    static pf::Ref<KRXPreferences> demoSettings() {
        return KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain);
    }
    // Writes the verification setting and, if asked, has a profile fix it. The lock list is
    // emptied first and filled last, so the setting is never written under a lock left by an
    // earlier call. For example, (true, true) ends with verification on and
    // "forceOlventPairingPassword" listed, and (false, false) ends with it off and nothing listed.
    static void setVerification(bool on, bool forced) {
        auto profiles = KRXPreferences::preferencesForDomain(KRXConfigurationProfileService::kKRXConfigurationProfileDomain);
        profiles->setObjectForKey(pf::Value(), "LockedSettings");
        facade()->setOlventVerifyDevicesIsEnabled(on);
        if (forced) profiles->setObjectForKey(pf::Value::array({"forceOlventPairingPassword"}), "LockedSettings");
    }
    // Sets a code, turns access control on and gives the conference-room category a mode. The
    // tests use 1, which takes its row away, and 2, which puts the passcode in front of its
    // screen. A failed ASSERT leaves only this helper, so the calling test carries on after it.
    static void restrictConferenceRoom(int32_t mode) {
        auto parental = GXParentalControlManager::sharedInstance();
        ASSERT_TRUE(parental->setPin("1234"));
        parental->setAccessControlEnabled(true);
        parental->setAccessModeForApplianceCategoryIdentifier(mode, kSETTINGSApplianceIdentifier, kSettingsOlventCRDCategory);
    }
    // Looks up the English text for a key and fails if the key itself comes back. Without that
    // check a missing text could go unnoticed, because the screen and the expectation would both
    // show the key and agree.
    static std::string fw(const char* key) {
        std::string text = GXLocalizedString(key);
        // "On" and "Off" read as their keys.
        if (std::string(key) != "On" && std::string(key) != "Off") {
            EXPECT_NE(text, key) << "no English text for " << key;
        }
        return text;
    }

    // Has to run before list(), rows(), item(), speakerRow() or focusText(), which all read
    // `screen`. Restrictions and the demo flag are set before this call, so that the screen is
    // built with them.
    pf::Ref<MC> openScreen() {
        screen = MC::init();
        open(screen);
        return screen;
    }
    GXListView& list() { return listOf(screen->menuView()); }
    // An absent answer becomes -1, which keeps it apart from a real count of 0 such as the demo
    // test expects for the speakers.
    int32_t rows(int32_t section) { return screen->listNumberOfRowsInSection(list(), section).value_or(-1); }
    pf::Ref<GXMenuItem> item(int32_t row) { return rowOf(list(), 0, row); }
    // Asks the controller for a row of section 1, the speakers. The result is null if there is no
    // such row or if it is not a slider row.
    pf::Ref<KRXSliderMenuItemView> speakerRow(int32_t row) {
        auto made = screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(1, row));
        return made ? pf::dynamicCast<KRXSliderMenuItemView>(*made) : nullptr;
    }
    // A missing label counts as empty text, so a comparison with "" holds whether the label is
    // absent or blank.
    std::string instructions(SettingsPreviewView* preview) {
        auto* label = preview->instructionsLabel();
        return label ? label->text() : "";
    }
    // The focus has to move before the text is read, since the instructions follow the focused
    // row.
    std::string focusText(int32_t section, int32_t row) {
        focusRow(list(), section, row);
        return instructions(screen->previewView());
    }

    // Built before SetUp runs, so the fake is in the shared slot before a screen exists. Members
    // die in reverse order, so the fixture lets go of `screen` while the fake is still installed.
    Speakers speakers;
    pf::Ref<MC> screen;
};

// Checks the screen as it stands right after opening, with the settings from SetUp and the three
// default routes.
TEST_F(SettingsMelviraTest, FiveRowsAndTheSpeakersUnderTheirDivider) {
    openScreen();
    EXPECT_EQ(screen->menuView()->title(), fw("MelviraTitle"));
    ASSERT_EQ(screen->numberOfSectionsInList(list()), 2);
    ASSERT_EQ(rows(0), 5);
    const char* titles[] = {"OlventItem", "OlventCRDModeItem", "OlventPreferCloudItem", "OlventNameItem", "OlventSecurityTitle"};
    for (int32_t row = 0; row < 5; ++row) EXPECT_EQ(item(row)->text(), fw(titles[row])) << row;
    // These values follow from SetUp: the receiver is on and cloud playback is preferred, which
    // reads as the automatic value. Security shows nothing, because password, code and
    // verification are all off.
    EXPECT_EQ(item(0)->rightJustifiedText(), fw("On"));
    EXPECT_EQ(item(1)->rightJustifiedText(), fw("Off"));
    EXPECT_EQ(item(2)->rightJustifiedText(), fw("OlventPreferCloudAutoValue"));
    EXPECT_EQ(item(3)->rightJustifiedText(), device.name);
    EXPECT_EQ(item(4)->rightJustifiedText(), "");

    // The answer is an optional around a control, and for the first section the optional itself is
    // empty.
    EXPECT_FALSE(screen->listSectionHeaderForSection(list(), 0));
    auto header = pf::dynamicCast<GXHorizontalDividerControl>(*screen->listSectionHeaderForSection(list(), 1));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->label(), fw("MelviraSpeakersDividerLabel"));
    EXPECT_TRUE(header->drawsLine());

    ASSERT_EQ(rows(1), 3);
    // The accessories follow from the route flags. `selected` is empty, so the box carries the
    // check. Kitchen has a password and no video, hence lock and speaker; Lounge has video and no
    // password, hence TV and no lock.
    auto box = speakerRow(0), kitchen = speakerRow(1), lounge = speakerRow(2);
    EXPECT_EQ(box->text(), "Living Room") << "the box's own output by the box's name";
    EXPECT_TRUE(box->hasAccessoryOfType(kKRXSliderAccessoryTV));
    EXPECT_TRUE(box->hasAccessoryOfType(kKRXSliderAccessoryCheck));
    EXPECT_EQ(kitchen->text(), "Kitchen");
    EXPECT_TRUE(kitchen->hasAccessoryOfType(kKRXSliderAccessoryLock));
    EXPECT_TRUE(kitchen->hasAccessoryOfType(kKRXSliderAccessorySpeaker));
    EXPECT_FALSE(kitchen->hasAccessoryOfType(kKRXSliderAccessoryCheck));
    EXPECT_TRUE(lounge->hasAccessoryOfType(kKRXSliderAccessoryTV));
    EXPECT_FALSE(lounge->hasAccessoryOfType(kKRXSliderAccessoryLock));
    // Compares addresses, so a new row object with the same text would fail.
    EXPECT_EQ(speakerRow(1).get(), kitchen.get()) << "rows are reused across reloads";
}

// Mode 1 removes the second row, after which a visible row number no longer equals the item
// constant of what it shows: row 1 is cloud playback, row 2 the name and row 3 security. Titles,
// focus texts and choices must all go through that same shift, otherwise a row would show one item
// and act on another.
TEST_F(SettingsMelviraTest, HiddenConferenceRoomLeavesFourRowsThatShowTheItemsBelowIt) {
    restrictConferenceRoom(1);
    openScreen();
    ASSERT_EQ(rows(0), 4);
    const char* titles[] = {"OlventItem", "OlventPreferCloudItem", "OlventNameItem", "OlventSecurityTitle"};
    const char* focus[] = {"OlventInstructionalText", "OlventPreferCloudAutoInstructionalText", "OlventNameInstructionalText",
                           "OlventNoSecurityInstructionalText"};
    for (int32_t row = 0; row < 4; ++row) {
        EXPECT_EQ(item(row)->text(), fw(titles[row])) << row;
        EXPECT_EQ(focusText(0, row), fw(focus[row])) << row;
    }
    // Choosing what row 1 shows changes the cloud preference, not conference-room display.
    choose(list(), 0, 1);
    // SetUp left the preference true, so a single choice has to turn it false. An unmoved top
    // shows that no other screen was pushed.
    EXPECT_FALSE(facade()->olventPreferCloudPlayback());
    EXPECT_EQ(top(), screen.get());
}

// Chooses the same row twice, first unrestricted and then in mode 2. Menu takes the first screen
// away in between, and the ASSERT makes sure that the second choice is made with the settings
// screen on top again.
TEST_F(SettingsMelviraTest, ConferenceRoomOpensBehindThePasscodeWhenItAsks) {
    openScreen();
    choose(list(), 0, MC::kCRDModeItem);
    EXPECT_TRUE(dynamic_cast<ConferenceRoomScreen*>(top()));
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    ASSERT_EQ(top(), screen.get());

    // The restriction arrives while the screen is already open, so the screen has to go by the
    // mode in force when the row is chosen, not by the one it found at opening.
    restrictConferenceRoom(2);
    ui().settle();
    choose(list(), 0, MC::kCRDModeItem);
    EXPECT_TRUE(dynamic_cast<GXParentalControlsPasscodeController*>(top())) << "the passcode first";
}

TEST_F(SettingsMelviraTest, WithTheReceiverOffItsDependentRowsAreDimmedAndRefuse) {
    openScreen();
    // The whole list of sounds is compared, so an additional sound would fail as well as a wrong
    // one.
    EXPECT_EQ(soundsOf([&] { choose(list(), 0, MC::kOlventItem); }), std::vector<int32_t>{kSelectionSound});
    EXPECT_FALSE(facade()->melviraIsEnabled());
    EXPECT_EQ(item(MC::kOlventItem)->rightJustifiedText(), fw("Off"));
    EXPECT_TRUE(item(MC::kCRDModeItem)->dimmed());
    EXPECT_TRUE(item(MC::kSecurityItem)->dimmed());
    // Cloud playback does not depend on the receiver and stays available.
    EXPECT_FALSE(item(MC::kPreferCloudItem)->dimmed());
    // A dimmed row still receives the choice. It has to answer with the limit sound and leave the
    // stack alone.
    for (int32_t row : {MC::kCRDModeItem, MC::kSecurityItem}) {
        EXPECT_EQ(soundsOf([&] { choose(list(), 0, row); }), std::vector<int32_t>{kLimitSound}) << row;
        EXPECT_EQ(top(), screen.get()) << row;
    }
    // Turning the receiver on again must free the rows on the screen that is already open.
    choose(list(), 0, MC::kOlventItem);
    EXPECT_TRUE(facade()->melviraIsEnabled());
    choose(list(), 0, MC::kSecurityItem);
    EXPECT_TRUE(dynamic_cast<SC*>(top()));
}

// Each case stores three settings and names the value and the instruction that must result. A
// password outranks the code when both are set, as the second case shows. Verification adds to
// whatever the other two give, and has its own wording when it stands alone.
TEST_F(SettingsMelviraTest, SecurityValueAndFocusTextFollowPasswordCodeAndVerification) {
    struct Case {
        bool verify, password, code;
        const char* value;  // nullptr: no value
        // True exactly in the cases with verification on, where the value is put into the verified
        // wording.
        bool wrapped;
        const char* focus;
    } cases[] = {
        {false, true, false, "OlventSecurityPasswordItem", false, "OlventPasscodeInstructionalText"},
        {false, true, true, "OlventSecurityPasswordItem", false, "OlventPasscodeInstructionalText"},
        {false, false, true, "OlventSecurityOnscreenCodeItem", false, "OlventPINInstructionalText"},
        {false, false, false, nullptr, false, "OlventNoSecurityInstructionalText"},
        {true, true, true, "OlventSecurityPasswordItem", true, "OlventSecurityVerifyDeviceAndPasswordInstructionalText"},
        {true, false, true, "OlventSecurityOnscreenCodeItem", true, "OlventSecurityVerifyDeviceAndOnscreenCodeInstructionalText"},
        {true, false, false, nullptr, true, "OlventSecurityVerifyDeviceInstructionalText"},
    };
    openScreen();
    // One screen serves all the cases, so value and instruction have to follow the settings as
    // they are now.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        setVerification(c.verify, false);
        // An empty string is how the store is told that there is no password.
        facade()->setMelviraPassword(std::string(c.password ? "4321" : ""));
        facade()->setMelviraPinModeIsEnabled(c.code);
        // With verification and the code on, the code's text is placed into the format. With
        // verification alone `value` is null, so the plain verified text is expected. With nothing
        // on, the expectation stays empty.
        std::string expected = c.value ? fw(c.value) : "";
        if (c.wrapped)
            expected = c.value ? pf::format(fw("OlventSecurityVerifiedAndRestrictedFormat"), fw(c.value))
                               : fw("OlventSecurityVerified");
        EXPECT_EQ(item(MC::kSecurityItem)->rightJustifiedText(), expected);
        EXPECT_EQ(focusText(0, MC::kSecurityItem), fw(c.focus));
    }
    EXPECT_EQ(focusText(0, MC::kCRDModeItem), fw("OlventCRDModeInstructionalText"));
    // The preference starts on, so one choice moves both the value and the instruction to the
    // wording for off.
    choose(list(), 0, MC::kPreferCloudItem);
    EXPECT_EQ(focusText(0, MC::kPreferCloudItem), fw("OlventPreferCloudOffInstructionalText"));
    EXPECT_EQ(item(MC::kPreferCloudItem)->rightJustifiedText(), fw("Off"));
}

// The text tells where the sound goes now, not what the focused row would do. With the box in use,
// focusing Kitchen names "Living Room"; with Lounge selected, focusing the box names "Lounge".
TEST_F(SettingsMelviraTest, TheSpeakerFocusTextNamesWhereTheSoundGoes) {
    openScreen();
    EXPECT_EQ(focusText(1, 1), pf::format(fw("OlventLocalText"), "Living Room"));
    speakers.selected = "lounge-tv";
    EXPECT_EQ(focusText(1, 0), pf::format(fw("OlventRedirectedText"), "Lounge"));
    // The output in use now has no name to show, and the text must then be empty rather than a
    // sentence with a gap in it.
    speakers.boxName = "";
    speakers.selected = "";
    EXPECT_EQ(focusText(1, 2), "");
}

// Follows a connection from the choice to the manager's confirmation, then a cancelled one, then a
// speaker that turns up late, and last the end of the search.
TEST_F(SettingsMelviraTest, ChoosingASpeakerSpinsUntilTheManagerReportsIt) {
    openScreen();
    EXPECT_EQ(speakers.discovery, std::vector<bool>{true}) << "looking for speakers while shown";
    // The box is already selected, so choosing it is refused and no request may reach the manager.
    EXPECT_EQ(soundsOf([&] { choose(list(), 1, 0); }), std::vector<int32_t>{kLimitSound}) << "the speaker in use";
    EXPECT_TRUE(speakers.chosen.empty());

    EXPECT_EQ(soundsOf([&] { choose(list(), 1, 2); }), std::vector<int32_t>{kSelectionSound});
    EXPECT_EQ(speakers.chosen, std::vector<std::string>{"lounge-tv"});
    // The fake has only recorded the request and still reports the box as selected, so the spinner
    // has to come from state that the screen keeps itself.
    EXPECT_TRUE(screen->selectedSpeakerIsConnecting());
    EXPECT_TRUE(speakerRow(2)->hasAccessoryOfType(kKRXSliderAccessorySpinner));
    // Word that a selection is on its way is not the end of it, so the spinner stays.
    speakers.post(KRXMelviraSpeakerWillBeSelectedNotification);
    ui().settle();
    EXPECT_TRUE(speakerRow(2)->hasAccessoryOfType(kKRXSliderAccessorySpinner));

    // The selection moves before the post, so a screen that asks the manager again in response
    // finds Lounge in use. The check then has to leave the box and stand on Lounge.
    speakers.selected = "lounge-tv";
    speakers.post(KRXMelviraSpeakerWasSelectedNotification);
    ui().settle();
    EXPECT_FALSE(screen->selectedSpeakerIsConnecting());
    EXPECT_FALSE(speakerRow(2)->hasAccessoryOfType(kKRXSliderAccessorySpinner));
    EXPECT_TRUE(speakerRow(2)->hasAccessoryOfType(kKRXSliderAccessoryCheck));
    EXPECT_FALSE(speakerRow(0)->hasAccessoryOfType(kKRXSliderAccessoryCheck));

    // A cancelled connection stops the spinner too.
    choose(list(), 1, 1);
    // This choice was Kitchen, while Lounge remains the speaker in use. The cancel has to clear
    // the connecting state without any new selection.
    EXPECT_TRUE(screen->selectedSpeakerIsConnecting());
    speakers.post(KRXMelviraSpeakerUserCanceledSelectionNotification);
    ui().settle();
    EXPECT_FALSE(screen->selectedSpeakerIsConnecting());

    // A speaker that appears shows without leaving the screen.
    auto now = speakers.routes;
    now.push_back(route("den-2", "Den", "Olvent"));
    speakers.announce(now);
    ui().settle();
    EXPECT_EQ(rows(1), 4);
    EXPECT_EQ(speakerRow(3)->text(), "Den");

    // The fixture still holds a reference, so the controller survives its removal. The search must
    // therefore stop when the screen leaves the stack and cannot wait for the destructor.
    ui().stack().removeController(pf::Ref<GXController>(screen));
    ui().settle();
    EXPECT_EQ(speakers.discovery, (std::vector<bool>{true, false})) << "no search once the screen is gone";
}

// The flag is set before the screen opens. The speaker section is then missing altogether: one
// section, a count of 0 for the second, no discovery call and no sorted speakers.
TEST_F(SettingsMelviraTest, InStoreDemoModeThereAreNoSpeakersAndNothingIsObserved) {
    demoSettings()->setBoolForKey(true, KRXDevice::kKRXDeviceStoreDemoModeKey);
    openScreen();
    EXPECT_FALSE(screen->speakersEnabled());
    EXPECT_EQ(screen->numberOfSectionsInList(list()), 1);
    EXPECT_EQ(rows(1), 0);
    EXPECT_TRUE(speakers.discovery.empty());
    EXPECT_TRUE(screen->sortedSpeakers().empty());
    // A real change in the manager's list, posted as usual, must leave this screen without
    // speakers.
    speakers.announce({route("den-2", "Den", "Olvent")});
    ui().settle();
    EXPECT_TRUE(screen->sortedSpeakers().empty());
    // The receiver row refuses as well, with a sound other than kLimitSound, and the setting stays
    // on.
    EXPECT_EQ(soundsOf([&] { choose(list(), 0, MC::kOlventItem); }), std::vector<int32_t>{16});
    EXPECT_TRUE(facade()->melviraIsEnabled());
}

// Reads the row that is already on the screen, so the test passes only if the change made through
// the facade reaches that visible row.
TEST_F(SettingsMelviraTest, AConferenceRoomChangeElsewhereShowsOnItsRow) {
    facade()->setOlventCRDModeType(0);
    openScreen();
    // Guards the next line, which uses the pointer at once.
    ASSERT_TRUE(shownRow(list(), 0, MC::kCRDModeItem));
    EXPECT_EQ(shownRow(list(), 0, MC::kCRDModeItem)->rightJustifiedText(), fw("Off"));
    facade()->setOlventCRDModeType(1);
    ui().settle();
    EXPECT_EQ(shownRow(list(), 0, MC::kCRDModeItem)->rightJustifiedText(), fw("On"));
    // The fixture's SetUp and TearDown leave this setting alone, so the test puts it back.
    facade()->setOlventCRDModeType(0);
}

TEST_F(SettingsMelviraTest, NameRowOpensTheNameScreenAndReturningShowsTheNewName) {
    openScreen();
    choose(list(), 0, MC::kNameItem);
    EXPECT_TRUE(dynamic_cast<SettingsDeviceNameController*>(top()));
    // The name changes while the name screen covers this one, and the test assigns nothing but the
    // field. The row must show the new name once Menu has brought the screen back.
    device.name = "Den Box";
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    ASSERT_EQ(top(), screen.get());
    auto* shown = shownRow(list(), 0, MC::kNameItem);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->rightJustifiedText(), "Den Box");
}

// Inherits the settings reset and the fake manager but opens the security controller directly,
// with no main screen beneath it. The inherited helpers that read `screen` are of no use here,
// hence the versions for `security`.
class SettingsOlventSecurityTest : public SettingsMelviraTest {
protected:
    pf::Ref<SC> openSecurity() {
        security = SC::init();
        open(security);
        return security;
    }
    GXListView& securityList() { return listOf(security->menuView()); }
    pf::Ref<GXMenuItem> securityRow(int32_t section, int32_t row) { return rowOf(securityList(), section, row); }
    // One mark for each access row, in the order none, on-screen code, password. {false, true,
    // false} therefore reads as the code being on.
    std::vector<bool> checks() {
        std::vector<bool> marks;
        for (int32_t row = 0; row < SC::kAccessRowCount; ++row) marks.push_back(marked(securityRow(0, row).get()));
        return marks;
    }
    // Chooses the password row and confirms the entry with the text.
    void enterPassword(const std::string& password) {
        choose(securityList(), 0, SC::kPasswordRow);
        auto* entry = dynamic_cast<GXTextEntryController*>(top());
        ASSERT_TRUE(entry);
        // The security screen holds on to the entry while it is open; after the entry has ended
        // the pointer has to be null again, which a later test checks.
        ASSERT_EQ(entry, security->localPasswordEntryController());
        EXPECT_EQ(entry->identifier(), kSettingsOlventSetLocalPasswordIdentifier);
        EXPECT_EQ(entry->textField()->stringValue(), "") << "never pre-filled";
        // Puts the text in directly and then reports the end of editing by hand. That callback is
        // what makes the screen take the password, so setting the text alone would store nothing.
        entry->textField()->setString(password);
        security->textDidEndEditing(*entry->textField());
        ui().settle();
    }
    pf::Ref<SC> security;
};

TEST_F(SettingsOlventSecurityTest, TheRowsDividersAndFocusTexts) {
    openSecurity();
    EXPECT_EQ(security->menuView()->title(), fw("OlventSecurityTitle"));
    ASSERT_EQ(security->numberOfSectionsInList(securityList()), 2);
    EXPECT_EQ(security->listNumberOfRowsInSection(securityList(), 0), 3);
    EXPECT_EQ(security->listNumberOfRowsInSection(securityList(), 1), 1);
    auto first = pf::dynamicCast<GXHorizontalDividerControl>(*security->listSectionHeaderForSection(securityList(), 0));
    auto second = pf::dynamicCast<GXHorizontalDividerControl>(*security->listSectionHeaderForSection(securityList(), 1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->label(), fw("OlventSecurityAccessControlDividerLabel"));
    // The second divider has no words but still draws its line.
    EXPECT_EQ(second->label(), "");
    EXPECT_TRUE(first->drawsLine() && second->drawsLine());
    const char* titles[] = {"OlventSecurityNoneItem", "OlventSecurityOnscreenCodeItem", "OlventSecurityPasswordItem"};
    const char* focus[] = {"OlventNoSecurityInstructionalText", "OlventPINInstructionalText",
                           "OlventSetPasswordInstructionalText"};
    for (int32_t row = 0; row < 3; ++row) {
        EXPECT_EQ(securityRow(0, row)->text(), fw(titles[row]));
        focusRow(securityList(), 0, row);
        EXPECT_EQ(instructions(security->previewView()), fw(focus[row]));
    }
    EXPECT_EQ(securityRow(1, 0)->text(), fw("OlventSecurityVerifyNewDevices"));
    focusRow(securityList(), 1, 0);
    EXPECT_EQ(instructions(security->previewView()), fw("OlventSecurityVerifyDeviceInstructionalText"));
    // With neither a password nor a code stored, the mark stands on the row for none.
    EXPECT_EQ(checks(), (std::vector<bool>{true, false, false}));
    // The arrow goes with a row that opens an entry. Once a password is stored the row clears it
    // instead, and the next test expects the arrow to be gone.
    EXPECT_TRUE(securityRow(0, SC::kPasswordRow)->accessories().count(kGXMenuItemAccessoryMenuArrow));
}

// Password and code exclude each other, and the setting that denies interruptions goes on and off
// together with the code. The test walks from code to password, back to code, then to none, and
// checks all the stored settings after each move.
TEST_F(SettingsOlventSecurityTest, APasswordSwitchesTheCodeOffTheCodeClearsThePasswordAndNoneClearsBoth) {
    auto settings = facade();
    settings->setMelviraPinModeIsEnabled(true);
    settings->setMelviraDenyInterruptionsIsEnabled(true);
    openSecurity();
    EXPECT_EQ(checks(), (std::vector<bool>{false, true, false}));

    // One sound covers the whole entry, although it stores a password and switches two settings
    // off.
    std::vector<int32_t> sounds = soundsOf([&] { enterPassword("1234"); });
    EXPECT_EQ(sounds, std::vector<int32_t>{kChangeSound});
    EXPECT_EQ(top(), security.get()) << "the entry leaves back to this screen";
    EXPECT_EQ(security->localPasswordEntryController(), nullptr);
    EXPECT_EQ(settings->melviraPassword(), "1234");
    EXPECT_FALSE(settings->melviraPinModeIsEnabled());
    EXPECT_FALSE(settings->melviraDenyInterruptionsIsEnabled());
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(securityRow(0, SC::kPasswordRow)->accessories().count(kGXMenuItemAccessoryMenuArrow));

    EXPECT_EQ(soundsOf([&] { choose(securityList(), 0, SC::kOnscreenCodeRow); }), std::vector<int32_t>{kChangeSound});
    EXPECT_FALSE(settings->melviraPasswordIsEnabled());
    EXPECT_TRUE(settings->melviraPinModeIsEnabled());
    EXPECT_TRUE(settings->melviraDenyInterruptionsIsEnabled());
    EXPECT_EQ(checks(), (std::vector<bool>{false, true, false}));
    // Choosing what is already in force is silent; it is not treated as a refusal.
    EXPECT_TRUE(soundsOf([&] { choose(securityList(), 0, SC::kOnscreenCodeRow); }).empty()) << "already on";

    EXPECT_EQ(soundsOf([&] { choose(securityList(), 0, SC::kNoneRow); }), std::vector<int32_t>{kChangeSound});
    EXPECT_FALSE(settings->melviraPasswordIsEnabled());
    EXPECT_FALSE(settings->melviraPinModeIsEnabled());
    EXPECT_FALSE(settings->melviraDenyInterruptionsIsEnabled());
    EXPECT_EQ(checks(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(soundsOf([&] { choose(securityList(), 0, SC::kNoneRow); }).empty()) << "nothing to clear";

    // With a password stored its row clears it rather than asking again.
    enterPassword("9876");
    EXPECT_EQ(settings->melviraPassword(), "9876");
    // The same row that opened the entry while no password was stored now clears the stored one,
    // and the unmoved top shows that no entry came up.
    EXPECT_EQ(soundsOf([&] { choose(securityList(), 0, SC::kPasswordRow); }), std::vector<int32_t>{kChangeSound});
    EXPECT_FALSE(settings->melviraPasswordIsEnabled());
    EXPECT_EQ(top(), security.get());
}

// Confirming an empty text closes the entry and has no other effect. The code may be switched off
// only when a password is really stored, otherwise an empty entry would leave the receiver with
// neither.
TEST_F(SettingsOlventSecurityTest, AnEmptyPasswordStoresNothingAndKeepsTheCode) {
    auto settings = facade();
    settings->setMelviraPinModeIsEnabled(true);
    openSecurity();
    EXPECT_TRUE(soundsOf([&] { enterPassword(""); }).empty());
    EXPECT_EQ(top(), security.get());
    EXPECT_FALSE(settings->melviraPasswordIsEnabled());
    EXPECT_TRUE(settings->melviraPinModeIsEnabled());
}

TEST_F(SettingsOlventSecurityTest, TheTypedPasswordIsNeitherShownNorLogged) {
    // Capturing starts before the screen opens, so it spans opening, typing and storing.
    ui().captureLog({"settings", "GXLog", kKRXSystemLog}, 6);
    openSecurity();
    choose(securityList(), 0, SC::kPasswordRow);
    auto* entry = dynamic_cast<GXTextEntryController*>(top());
    ASSERT_TRUE(entry);
    // Goes in as typed input rather than through setString, so the handling of single characters
    // is covered too.
    ui().typeText("s3cr3tpw");
    ui().settle();
    // The field must really hold the text; otherwise its absence from the dump below would prove
    // nothing.
    EXPECT_EQ(entry->textField()->stringValue(), "s3cr3tpw");
    EXPECT_EQ(ui().dump().find("s3cr3tpw"), std::string::npos) << "the typed text is masked";
    security->textDidEndEditing(*entry->textField());
    ui().settle();
    EXPECT_EQ(facade()->melviraPassword(), "s3cr3tpw");
    // Counted last, after the stored value has shown that the password went all the way through.
    EXPECT_EQ(linesContaining("s3cr3tpw"), 0u);
}

TEST_F(SettingsOlventSecurityTest, VerificationTogglesUnlessAProfileFixesIt) {
    openSecurity();
    EXPECT_EQ(securityRow(1, 0)->rightJustifiedText(), fw("Off"));
    EXPECT_EQ(soundsOf([&] { choose(securityList(), 1, 0); }), std::vector<int32_t>{kChangeSound});
    EXPECT_TRUE(facade()->olventVerifyDevicesIsEnabled());
    EXPECT_EQ(securityRow(1, 0)->rightJustifiedText(), fw("On"));
    EXPECT_FALSE(securityRow(1, 0)->dimmed());

    // Locked in the on state, so a toggle that slipped through would show up as off in the last
    // check.
    setVerification(true, true);
    EXPECT_TRUE(securityRow(1, 0)->dimmed());
    EXPECT_EQ(soundsOf([&] { choose(securityList(), 1, 0); }), std::vector<int32_t>{kLimitSound});
    EXPECT_TRUE(facade()->olventVerifyDevicesIsEnabled());
}

// Covers the three access rows. The screen stays open while the receiver comes on, so the dimming
// has to follow the setting and not the state at opening.
TEST_F(SettingsOlventSecurityTest, WithTheReceiverOffEveryChoiceIsDimmed) {
    facade()->setMelviraIsEnabled(false);
    openSecurity();
    for (int32_t row = 0; row < SC::kAccessRowCount; ++row) EXPECT_TRUE(securityRow(0, row)->dimmed()) << row;
    facade()->setMelviraIsEnabled(true);
    for (int32_t row = 0; row < SC::kAccessRowCount; ++row) EXPECT_FALSE(securityRow(0, row)->dimmed()) << row;
}

}  // namespace
