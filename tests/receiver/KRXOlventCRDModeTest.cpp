#include "receiver/KRXOlventCRDModeShroudController.h"

#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "receiver/KRXOlventCRDModeAutostartController.h"
#include "receiver/KRXOlventCRDModeBackgroundFile.h"
#include "receiver/KRXOlventCRDModeMessageControl.h"
#include "receiver/KRXOlventCRDModeShroud.h"
#include "receiver/KRXOlventUpdateHoldOffInterface.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/apps/settings/SettingsNetworkFixtures.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "tests/support/shell/DemoBundle.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Card = KRXOlventCRDModeMessageControl;
using Shroud = KRXOlventCRDModeShroudController;

// Parental controls with one mode for the conference-room category.
class CRDParental final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return enabled; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    int32_t accessModeForApplianceCategoryIdentifier(const std::string& appliance, const std::string& category) override {
        // Remembers what was asked for as "appliance/category", so a test can check that the right
        // category is consulted.
        asked.push_back(appliance + "/" + category);
        return mode;
    }
    bool enabled = true;
    // As the cases below use it: 0 shows the card, 1 hides it and 2 asks for the passcode. It has
    // an effect only while enabled is true.
    int32_t mode = 0;
    std::vector<std::string> asked;
};

// The passcode screen as the shroud meets it: a plain screen whose outcome the test posts.
class Passcodes final : public GXParentalControlsPasscodeControllerInterface {
public:
    pf::Ref<GXController> passcodeEntryControllerGuardingHideDigits(pf::Ref<GXController> guarded, bool hideDigits) override {
        EXPECT_FALSE(guarded) << "the shroud guards nothing: it only asks";
        EXPECT_TRUE(hideDigits);
        auto screen = pf::make<GXViewController>();
        screen->setView(GXControl::control());
        // Kept alive here after leaving the stack, so that a test can still post a late outcome in
        // the name of an old screen.
        made.push_back(screen);
        return screen;
    }
    std::vector<pf::Ref<GXController>> made;
};

// Writes holds and releases into one list, which shows their order and whether each hold was
// released just once.
class HoldOffs final : public KRXOlventUpdateHoldOffInterface {
public:
    void holdOffUpdateChecksFor(const std::string& reason) override { calls.push_back("hold " + reason); }
    void releaseHoldOffUpdateChecksFor(const std::string& reason) override { calls.push_back("release " + reason); }
    std::vector<std::string> calls;
};

class KRXOlventCRDModeTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        std::filesystem::create_directories(cachePath());
        ui().captureLog({kKRXSystemLog}, 5);
        // The shared slots take addresses of members, so the test changes behaviour simply by
        // setting parental.mode or parental.enabled.
        GXParentalControlManagerInterface::setShared(&parental);
        GXParentalControlsPasscodeControllerInterface::setShared(&passcodes);
        KRXOlventUpdateHoldOffInterface::setShared(&holdOffs);
        KRXOlventCRDModeShroud::setShared(Shroud::sharedShroud());
        dismissals = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            Shroud::kDismissedNotification, nullptr, nullptr, [this](pf::Notification*) { ++dismissed; });
        // The wired service is down and the wireless one is up, so a card names the Wi-Fi network
        // "Office" unless a test changes the services.
        net.store.setServices({settingstest::down(settingstest::wired()), settingstest::wireless()});
        net.store.setWirelessNetworkName("wlan0", pf::Value("Office"));
        sharedDorvanePreferences()->setObjectForKey(pf::Value("Meeting Room 2"), "UserDeviceName");
        // Gives the stack a bottom. With one card above it the count is 2, and leaving the card
        // must bring this controller back to the top.
        below = pf::make<GXViewController>();
        below->setView(GXControl::control());
        ui().pushController(below);
        ui().settle();
    }
    void TearDown() override {
        ui().stack()._removeAllControllersForTesting();
        ui().runUntilIdle();
        pf::NotificationCenter::defaultCenter()->removeObserver(dismissals.get());
        KRXOlventCRDModeShroud::setShared(nullptr);
        KRXOlventUpdateHoldOffInterface::setShared(nullptr);
        GXParentalControlsPasscodeControllerInterface::setShared(nullptr);
        GXParentalControlManagerInterface::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }

    static KRXSettingsFacade& facade() { return *KRXSettingsFacade::sharedInstance(); }
    GXController* top() { return ui().stack().peekController(); }
    size_t shroudsOnStack() { return ui().stack().controllersLabeled(Shroud::kLabel).size(); }
    bool logged(const std::string& text) {
        for (const auto& line : ui().logLines())
            if (line.message.find(text) != std::string::npos) return true;
        return false;
    }
    // A small picture in the image cache, as a chosen photo's file is.
    static std::string writePicture(const std::string& path) {
        std::vector<uint32_t> pixels(64 * 36);
        // The column decides bits 8 to 15: column 63 gives 63 * 4 = 252, which still fits in eight
        // bits and does not run into its neighbours. The result is a gradient from left to right
        // that repeats in each row.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t((i % 64) * 4) << 8 | 0x60u;
        auto png = pf::Image::imageWithPixels(64, 36, pixels.data())->pngData();
        EXPECT_TRUE(png);
        EXPECT_TRUE(pf::writeFileAtomically(path, *png));
        return path;
    }
    static float pointSize(const GXTextControl* control) {
        // 0 for a missing control or text matches none of the expected sizes, so the comparison
        // fails instead of the test crashing.
        if (!control || !control->attributedString()) return 0;
        // Looks at the first character only, which stands for the whole text.
        return float(control->attributedString()->attributesAtIndex(0)[GXFontPointSizeKey].doubleValue());
    }

    vtest::FakeNetworkServices net;
    CRDParental parental;
    Passcodes passcodes;
    HoldOffs holdOffs;
    pf::Ref<pf::Object> dismissals;
    int dismissed = 0;
    pf::Ref<GXViewController> below;
};

// Only the type 1 counts as on; 0 and 2 show nothing. The mode of parental controls is then looked
// at only while restrictions are enabled: with them off, mode 1 still shows the card, and with
// them on it hides it.
TEST_F(KRXOlventCRDModeTest, ShowsItselfOnlyWhenTheModeIsOnAndParentalControlsLetIt) {
    struct Case {
        const char* what;
        int64_t type;
        bool restricted;
        int32_t mode;
        const char* expected;  // "shroud", "countdown" or nothing
    } cases[] = {
        {"mode off", 0, false, 0, nullptr},
        {"a value that is not on", 2, false, 0, nullptr},
        {"on", 1, false, 0, "shroud"},
        {"on, restrictions off whatever the mode says", 1, false, 1, "shroud"},
        {"on, shown", 1, true, 0, "shroud"},
        {"on, hidden", 1, true, 1, nullptr},
        {"on, asking", 1, true, 2, "countdown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        facade().setOlventCRDModeType(c.type);
        parental.enabled = c.restricted;
        parental.mode = c.mode;
        Shroud::autoshowIfNeeded();
        ui().runUntilIdle();
        if (!c.expected) {
            // Nothing was pushed, so there is nothing to take off before the next case.
            EXPECT_EQ(top(), below.get());
            continue;
        }
        if (std::string(c.expected) == "shroud") {
            EXPECT_TRUE(dynamic_cast<Shroud*>(top()));
        } else {
            EXPECT_TRUE(dynamic_cast<KRXOlventCRDModeAutostartController*>(top()));
        }
        // Takes off the card or the countdown, so that the next case starts from the same stack.
        // Otherwise a case expecting nothing would find the old card on top.
        ui().stack().popToController(below);
        ui().advance(1);
    }
    ASSERT_FALSE(parental.asked.empty());
    EXPECT_EQ(parental.asked.front(), "com.zelto.dorvane.appliance.settings/settings-olvent-CRDMode");
}

// The second call comes while the first card is up. A count of 2 means the bottom controller and a
// single card.
TEST_F(KRXOlventCRDModeTest, ASecondShowWhileTheCardIsOnTopPushesNothing) {
    facade().setOlventCRDModeType(1);
    Shroud::autoshowIfNeeded();
    ui().settle();
    Shroud::autoshowIfNeeded();
    ui().settle();
    EXPECT_EQ(shroudsOnStack(), 1u);
    EXPECT_EQ(ui().stack().count(), 2u);
}

// With mode 2 the countdown comes first and, when nobody steps in, turns into the card after 10.
// The card reached this way still asks for the passcode on leaving.
TEST_F(KRXOlventCRDModeTest, TheCountdownEndsInTheShroud) {
    facade().setOlventCRDModeType(1);
    parental.mode = 2;
    Shroud::autoshowIfNeeded();
    ui().runUntilIdle();
    ui().advance(10);
    ui().settle();
    EXPECT_TRUE(dynamic_cast<Shroud*>(top()));
    EXPECT_TRUE(static_cast<Shroud*>(top())->shouldRequestPINBeforeExit());
}

// Leaving takes two steps: the button only brings up the passcode screen, and the card goes when
// that very screen reports success. Cancelling, or a success from an older screen, leaves the card
// where it is.
TEST_F(KRXOlventCRDModeTest, LeavingTheCardAsksForThePasscodeWhenParentalControlsAsk) {
    parental.mode = 2;
    auto shroud = pf::make<Shroud>();
    ui().pushController(shroud);
    ui().settle();
    ASSERT_TRUE(shroud->shouldRequestPINBeforeExit());

    // Both buttons that could lead away from the card are tried, so that neither gets past the
    // passcode.
    for (int32_t button : {kGXRemoteMenuButton, kGXRemoteTopMenuButton}) {
        SCOPED_TRACE(button);
        const size_t before = passcodes.made.size();
        ui().press(button);
        ui().settle();
        // Fatal on purpose: the lines below use made.back(), which must be the screen made for
        // this press.
        ASSERT_EQ(passcodes.made.size(), before + 1);
        EXPECT_EQ(top(), passcodes.made.back().get());
        // Cancelled: the passcode screen goes, the card stays.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXPasscodeEntryCanceledNotification,
                                                                            passcodes.made.back().get());
        ui().stack().removeController(passcodes.made.back());
        ui().settle();
        EXPECT_EQ(top(), shroud.get());
    }
    // A success posted by an earlier, cancelled passcode screen does nothing.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXPasscodeSuccessfullyEnteredNotification,
                                                                        passcodes.made.front().get());
    ui().settle();
    EXPECT_EQ(top(), shroud.get());

    ui().press(kGXRemoteMenuButton);
    ui().settle();
    ASSERT_EQ(top(), passcodes.made.back().get());
    // The screen is taken off the stack before its success is posted, so the card is on top again
    // when it hears of it.
    ui().stack().removeController(passcodes.made.back());
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXPasscodeSuccessfullyEnteredNotification,
                                                                        passcodes.made.back().get());
    ui().settle();
    EXPECT_EQ(top(), below.get());
    // The card has to be gone from the stack, not just covered by another controller.
    EXPECT_EQ(shroudsOnStack(), 0u);
}

// Asking is required but nothing is there to ask with. The card then stays up and does not let the
// viewer out unasked.
TEST_F(KRXOlventCRDModeTest, WithoutAPasscodeScreenTheAskingCardStays) {
    parental.mode = 2;
    GXParentalControlsPasscodeControllerInterface::setShared(nullptr);
    auto shroud = pf::make<Shroud>();
    ui().pushController(shroud);
    ui().settle();
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(top(), shroud.get());
}

// Mode 2 would ask, but with restrictions off it is ignored, so Menu closes the card directly and
// no passcode screen is made.
TEST_F(KRXOlventCRDModeTest, MenuLeavesAnUnguardedCard) {
    parental.enabled = false;
    parental.mode = 2;
    auto shroud = pf::make<Shroud>();
    EXPECT_FALSE(shroud->shouldRequestPINBeforeExit());
    ui().pushController(shroud);
    ui().settle();
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(top(), below.get());
    EXPECT_TRUE(passcodes.made.empty());
}

// The hold follows the card's place on the stack, not whether it can be seen. It begins with the
// push and ends with the removal, and the dismissal notification is posted once along with the
// release.
TEST_F(KRXOlventCRDModeTest, TheCardHoldsOffUpdateChecksWhileItIsUp) {
    auto shroud = pf::make<Shroud>();
    ui().pushController(shroud);
    ui().settle();
    EXPECT_EQ(holdOffs.calls, std::vector<std::string>{"hold CRDModeShroudController"});
    EXPECT_EQ(dismissed, 0);
    // Covered by another screen it is still up.
    auto over = pf::make<GXViewController>();
    over->setView(GXControl::control());
    ui().pushController(over);
    ui().settle();
    ui().stack().removeController(over);
    ui().settle();
    // Still just the first hold: being covered and uncovered has neither released it nor taken it
    // again.
    EXPECT_EQ(holdOffs.calls.size(), 1u);
    ui().stack().removeController(shroud);
    ui().settle();
    EXPECT_EQ(holdOffs.calls, (std::vector<std::string>{"hold CRDModeShroudController", "release CRDModeShroudController"}));
    EXPECT_EQ(dismissed, 1);
    // Lets go of the last reference held by the test. Destroying a card that was already removed
    // must not announce a second dismissal.
    shroud = nullptr;
    ui().settle();
    EXPECT_EQ(dismissed, 1) << "released once";
}

// A wired connection that is up wins even though the wireless one is there with a name. Wi-Fi
// without a name cannot be joined by name, so it falls back to the wired wording.
TEST_F(KRXOlventCRDModeTest, InstructionOneNamesTheNetworkToJoin) {
    struct Case {
        const char* what;
        std::vector<pf::NetworkServiceRecord> services;
        pf::Value wifiName;
        const char* label;
        std::string text;
    } cases[] = {
        {"Wi-Fi", {settingstest::down(settingstest::wired()), settingstest::wireless()}, pf::Value("Office"),
         "OlventCRDModeInstructions1Label", "Office"},
        {"wired", {settingstest::wired(), settingstest::wireless()}, pf::Value("Office"),
         "OlventCRDModeInstructions1LabelWired", "OlventCRDModeInstructions1TextWired"},
        {"Wi-Fi without a name", {settingstest::down(settingstest::wired()), settingstest::wireless()}, pf::Value(""),
         "OlventCRDModeInstructions1LabelWired", "OlventCRDModeInstructions1TextWired"},
    };
    // One card lives through the three cases, so its texts have to change in place and are not
    // just right when it is made.
    auto card = Card::controlWithStyle(Card::kStyleNormal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net.store.setServices(c.services);
        net.store.setWirelessNetworkName("wlan0", c.wifiName);
        // The card follows the network as it changes.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPhysicalNetworkStateChanged, nullptr);
        EXPECT_EQ(card->instructions1Label()->text(), GXLocalizedString(c.label));
        // A network name goes through the same lookup as the keys. "Office" is no key, so this
        // counts on the lookup giving it back as it is.
        EXPECT_EQ(card->instructions1Text()->text(), GXLocalizedString(c.text));
    }
    EXPECT_EQ(card->instructions2Text()->text(), "Meeting Room 2");
    EXPECT_EQ(card->olventLabel()->text(), GXLocalizedString("OlventItem"));
}

// Both cards exist before the message is set, so they must follow the setting while they are up.
// Controls that are not needed are absent altogether, not merely empty.
TEST_F(KRXOlventCRDModeTest, TheCustomMessageComesAndGoesWithItsDivider) {
    auto small = Card::controlWithStyle(Card::kStyleSmall);
    auto normal = Card::controlWithStyle(Card::kStyleNormal);
    EXPECT_FALSE(small->customMessage());
    EXPECT_FALSE(small->customMsgDivider());
    facade().setOlventCRDModeCustomMessage("Guests: use the left screen");
    ASSERT_TRUE(small->customMessage());
    EXPECT_EQ(small->customMessage()->text(), "Guests: use the left screen");
    EXPECT_TRUE(small->customMsgDivider());
    ASSERT_TRUE(normal->customMessage());
    EXPECT_FALSE(normal->customMsgDivider()) << "the normal style has no dividers";
    EXPECT_FALSE(normal->divider());

    facade().setOlventCRDModeCustomMessage("");
    // Clearing the message must leave no empty string behind in the preferences.
    EXPECT_FALSE(sharedDorvanePreferences()->objectForKey("CRDMode.Message").isString()) << "an empty message removes the key";
    EXPECT_FALSE(small->customMessage());
    EXPECT_FALSE(small->customMsgDivider());
    EXPECT_TRUE(small->divider()) << "the divider under the messages stays";
    EXPECT_FALSE(normal->customMessage());
}

// The normal style shows the two default messages in two controls. The other two styles join them
// with a line break in the first and leave the second empty.
TEST_F(KRXOlventCRDModeTest, TheStylesSetTheirTextSizesAndMessages) {
    struct Case {
        int style;
        float label, message1, numbers, texts;
        bool joined;
    } cases[] = {{1, 49, 21, 31, 31, false}, {2, 32, 21, 26, 31, true}, {3, 23, 18, 23, 23, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto card = Card::controlWithStyle(c.style);
        EXPECT_EQ(card->style(), c.style);
        EXPECT_EQ(pointSize(card->olventLabel()), c.label);
        EXPECT_EQ(pointSize(card->baseMessage1()), c.message1);
        EXPECT_EQ(pointSize(card->instructions1Number()), c.numbers);
        EXPECT_EQ(pointSize(card->instructions2Text()), c.texts);
        const std::string first = GXLocalizedString("OlventCRDModeDefaultMessage1");
        const std::string second = GXLocalizedString("OlventCRDModeDefaultMessage2");
        EXPECT_EQ(card->baseMessage1()->text(), c.joined ? first + "\n" + second : first);
        EXPECT_EQ(card->baseMessage2()->text(), c.joined ? "" : second);
        if (c.style == Card::kStyleSmall) {
            // The small style stays silent to a screen reader, with an empty label and an empty
            // range string. The other two read out the instructions with the box's name.
            EXPECT_EQ(card->accessibilityLabel(), "");
            EXPECT_EQ(card->accessibilityRangeString(), std::optional<std::string>(""));
        } else {
            EXPECT_NE(card->accessibilityLabel().find(GXLocalizedString("OlventCRDModeInstructions2NumberAX")), std::string::npos);
            EXPECT_NE(card->accessibilityLabel().find("Meeting Room 2"), std::string::npos);
        }
    }
    EXPECT_EQ(Card::preferredSize().width, 750);
    EXPECT_EQ(Card::preferredSize().height, 840);
}

// The stored path comes from a preference anyone could write: only the background file counts.
TEST_F(KRXOlventCRDModeTest, ThePhotoStyleNeedsTheBackgroundFileItself) {
    // The one place a background may be stored: a fixed name in the image cache, where only the
    // extension varies.
    const std::string valid = KRXOlventCRDModeBackgroundFile::pathForExtension("png");
    const std::string elsewhere = root().pathFor("elsewhere.png");
    // This file and the next really exist, so refusing their paths cannot be put down to a missing
    // file.
    writePicture(elsewhere);
    const std::string otherName = cachePath() + "/Other.png";
    writePicture(otherName);
    const std::string link = cachePath() + "/CRDBackground.jpg";
    // The link has the right folder and name with another extension, but leads to a file outside
    // the cache. Checking the path's text alone would let it through.
    ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);
    struct Case {
        const char* what;
        std::string stored;
        // Only the case that stores the valid path and writes the file gets the photo style 2; the
        // others fall back to style 1.
        bool writeFile;
        int style;
        const char* log;
    } cases[] = {
        {"none", "", false, 1, nullptr},
        {"the file", valid, true, 2, nullptr},
        {"its path without the file", valid, false, 1, "CRD background path set but file not found."},
        {"a file elsewhere", elsewhere, false, 1, "is not the background file"},
        {"another name in the cache", otherName, false, 1, "is not the background file"},
        {"a link in its place", link, false, 1, "is not the background file"},
        {"climbing out", cachePath() + "/../CRDBackground.png", false, 1, "is not the background file"},
        {"an extension that is no extension", cachePath() + "/CRDBackground.p-g", false, 1, "is not the background file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui().clearRecords();
        (void)pf::removeItem(valid);
        // The file is removed before each case and written again only here, so the third case has
        // the valid path but no file.
        if (c.writeFile) writePicture(valid);
        facade().setOlventCRDModeBackgroundItem(c.stored);
        auto shroud = pf::make<Shroud>();
        EXPECT_EQ(shroud->message()->style(), c.style);
        // A case with a log text must also have a stored path: an empty string is found in any
        // line, so the check below would fail for it.
        if (c.log) {
            EXPECT_TRUE(logged(c.log));
            for (const auto& line : ui().logLines()) EXPECT_EQ(line.message.find(c.stored), std::string::npos) << "names no path";
        } else {
            EXPECT_FALSE(logged("CRD background"));
        }
        EXPECT_EQ(facade().olventCRDModeBackgroundItem().value_or(""), c.stored) << "the preference is left as it is";
        // Removal is tried in each case, but may succeed only where the case wrote the file
        // itself. For the refused paths it must report that nothing was removed.
        EXPECT_FALSE(KRXOlventCRDModeBackgroundFile::removeStoredFile(c.stored) && !c.writeFile);
    }
    // The refused files must have survived the attempts to remove them, which shows that removal
    // checks the path as strictly as display does.
    EXPECT_TRUE(pf::fileExists(elsewhere));
    EXPECT_TRUE(pf::fileExists(otherName));
}

TEST_F(KRXOlventCRDModeTest, TheThreeStylesAsTheyLook) {
    // The program's pictures and texts, so that the pictures show the card as it is.
    const std::string bundle = root().path() + "/Applications/Vimmera.app";
    vtest::layDemoBundle(bundle, false);
    // The texts have to be read again from the bundle just laid out, or the card would show the
    // keys in place of the words.
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    facade().setOlventCRDModeCustomMessage("Presenters: ask at the desk for the projector remote.");
    writePicture(KRXOlventCRDModeBackgroundFile::pathForExtension("png"));
    facade().setOlventCRDModeBackgroundItem(KRXOlventCRDModeBackgroundFile::pathForExtension("png"));
    std::error_code error;
    // With the error code passed in, a failure to make the folder does not throw. It would show
    // when the screenshot is written.
    std::filesystem::create_directories("test-artifacts", error);
    for (int style : {Card::kStyleNormal, Card::kStylePhoto, Card::kStyleSmall}) {
        SCOPED_TRACE(style);
        auto screen = pf::make<GXViewController>();
        auto card = Card::controlWithStyle(style);
        auto holder = GXControl::control();
        holder->setBackgroundColor(PFColor::colorWithRGBA(0.2, 0.2, 0.25, 1));
        holder->addSubview(card);
        screen->setView(holder);
        ui().pushController(screen);
        ui().settle();
        const pf::Rect bounds = holder->bounds();
        if (style == Card::kStyleSmall) {
            // The small card is centred at its preferred size. On a holder of 1920 by 1080 the 750
            // by 840 card starts at x = 585 and y = 120.
            const pf::Size size = Card::preferredSize();
            card->setFrame({(bounds.size.width - size.width) / 2, (bounds.size.height - size.height) / 2, size.width, size.height});
        } else {
            card->setFrame(bounds);
        }
        // Settles a second time, because the frame set above changes the layout whose parts are
        // measured next.
        ui().settle();
        // Every part sits inside the card.
        for (GXControl* part : {static_cast<GXControl*>(card->olventLabel()), static_cast<GXControl*>(card->instructions2Text()),
                                static_cast<GXControl*>(card->customMessage())}) {
            const pf::Rect frame = part->frame();
            EXPECT_GT(frame.size.height, 0);
            EXPECT_GE(frame.origin.x, 0);
            // One unit of slack here and in the vertical checks allows for rounding in the layout.
            EXPECT_LE(frame.maxX(), card->bounds().size.width + 1);
            EXPECT_GE(frame.origin.y, -1);
            EXPECT_LE(frame.maxY(), card->bounds().size.height + 1);
        }
        // The vertical axis points up, so a larger maxY lies higher on the screen.
        EXPECT_GT(card->olventLabel()->frame().maxY(), card->instructions2Text()->frame().maxY()) << "the label heads the card";
        std::string message;
        EXPECT_TRUE(ui().writeScreenshot("test-artifacts/crd-card-style" + std::to_string(style) + ".png", &message)) << message;
        // Takes the screen off again, so that the next style is drawn without this one beneath it.
        ui().stack().removeController(screen);
        ui().settle();
    }
}

}  // namespace
