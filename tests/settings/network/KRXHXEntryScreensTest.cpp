/*
 * Opens the screens on which a network's name or password is entered, and the two that show
 * progress, and checks their look and what they pass on. The entry tests set the field's text and
 * end the editing by hand; the controller then calls its delegate, and the recorder keeps the
 * password with the network's name. The WEP menu sits in front of that path: the chosen row
 * decides the keyboard style and the form in which the password reaches the delegate. The entry
 * screens stay on the stack when they are done, so a test has to remove one itself before it goes
 * on from the screen below.
 */
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/KRXHXDirectedScanController.h"
#include "settings/network/KRXHXNameEntryController.h"
#include "settings/network/KRXHXPasswordEntryController.h"
#include "settings/network/KRXHXWEPPasswordMenuController.h"
#include "settings/network/KRXSetupTextController.h"

#include "platform/base/Format.h"
#include "platform/graphics/AttributedString.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using settingstest::SettingsScreenTest;

// The end of every password entry, as the chooser would hear it.
class PasswordRecorder final : public pf::Object, public KRXHXPasswordEntryDelegate {
public:
    void passwordEntered(const std::string& password, GXHarbexNetwork& network) override {
        // The network is passed by reference, so its name is copied here for checking after the
        // call; a network without a name is kept as an empty string.
        entered.emplace_back(password, network.name().value_or(""));
    }
    std::vector<std::pair<std::string, std::string>> entered;
};

class KRXHXEntryScreensTest : public SettingsScreenTest {
protected:
    static pf::Ref<GXHarbexNetwork> network(const std::string& name) {
        pf::WiFiNetwork record;
        record.ssid = name;
        record.isWEP = true;
        return GXHarbexNetwork::networkWithWiFiNetwork(record);
    }
    static std::string framework(const char* key) { return GXLocalizedString(key); }
    // Reads the attributes of the first character and takes them for the whole text, so the text
    // must not be empty.
    static double pointSize(GXTextControl& text) {
        return text.attributedString()->attributesAtIndex(0).objectForKey(GXFontPointSizeKey).doubleValue();
    }
    static pf::Value color(GXTextControl& text) {
        return text.attributedString()->attributesAtIndex(0).objectForKey(PFForegroundColorKey);
    }
    // Stands in for the keyboard: the controller is the field's delegate, and calling its
    // end-of-editing method directly takes the same path as a finished entry. The text must be set
    // first, because the controller reads it from the field.
    void endEntry(KRXHXPasswordEntryController& entry, const std::string& typed) {
        entry.textField()->setString(typed);
        entry.textDidEndEditing(*entry.textField());
        ui().settle();
    }
    void press(int32_t action) {
        ui().press(action);
        ui().settle();
    }

    // The screens hold this weakly, so the fixture's reference has to last as long as they are
    // used.
    pf::Ref<PasswordRecorder> recorder = pf::make<PasswordRecorder>();
};

TEST_F(KRXHXEntryScreensTest, TheNameEntryOffersTypedNamesOnTheFullKeyboard) {
    auto entry = KRXHXNameEntryController::init();
    open(entry);
    EXPECT_EQ(entry->title(), framework("NetworkSetupNetNameTitle"));
    EXPECT_EQ(entry->textFieldLabel()->text(), framework("NetworkSetupNetNamePrompt"));
    EXPECT_EQ(entry->editor()->textEntryStyle(), 4);
    // The name entry shows the history of typed texts; the password entry below must not, and it
    // masks its field as well.
    EXPECT_TRUE(entry->editor()->displayTextEntryHistory());
    EXPECT_FALSE(entry->textField()->useSecureText());
    EXPECT_FLOAT_EQ(entry->header()->iconScaleFactor(), GXThemeInfo::sharedTheme()->wirelessIconScaleFactor());
}

TEST_F(KRXHXEntryScreensTest, APasswordIsMaskedKeptNowhereAndHandedOverAsTyped) {
    // The flag chooses the keyboard: false gives style 4, the one the name entry uses, and true
    // gives style 1 for hex digits.
    auto entry = KRXHXPasswordEntryController::initForNetwork(network("Home"), false,
                                                              pf::IWeak<KRXHXPasswordEntryDelegate>(recorder));
    open(entry);
    EXPECT_EQ(entry->title(), framework("NetworkSetupPasswordTitle"));
    EXPECT_EQ(entry->editor()->textEntryStyle(), 4);
    EXPECT_TRUE(entry->textField()->useSecureText());
    EXPECT_FALSE(entry->editor()->displayTextEntryHistory());
    EXPECT_EQ(entry->textField()->stringValue(), "") << "a password screen starts empty";
    // The cast turns the controller's pointer into the delegate type before comparing, because
    // with several base classes the two addresses may differ.
    EXPECT_EQ(entry->textField()->delegate().get(), static_cast<GXTextFieldDelegate*>(entry.get()));

    // No length or character rule: even an empty password goes on, a wrong one fails the join.
    endEntry(*entry, "s3cret pass");
    endEntry(*entry, "");
    // Both entries come from the same screen, in order, which also shows that it can be finished
    // more than once.
    EXPECT_EQ(recorder->entered, (std::vector<std::pair<std::string, std::string>>{{"s3cret pass", "Home"}, {"", "Home"}}));
    EXPECT_EQ(top(), entry.get()) << "the screen leaves it to its delegate to pop it";

    auto hex = KRXHXPasswordEntryController::initForNetwork(network("Home"), true, nullptr);
    open(hex);
    EXPECT_EQ(hex->editor()->textEntryStyle(), 1);
    endEntry(*hex, "abcdef");  // without a delegate the end of the entry goes nowhere
}

TEST_F(KRXHXEntryScreensTest, EachWEPFormReachesTheDelegateAsTheWiFiServiceReadsIt) {
    struct Case {
        int64_t row;
        const char* typed;
        int32_t style;
        const char* passed;
    };
    // The plain form passes "abc" unchanged, the hex form puts a dollar sign in front, so
    // 0123456789 becomes $0123456789, and the ASCII form adds double quotes around the text. Hex
    // is also the row that brings up style 1.
    const Case cases[] = {{0, "abc", 4, "abc"}, {1, "0123456789", 1, "$0123456789"}, {2, "abc", 4, "\"abc\""}};
    auto menu = KRXHXWEPPasswordMenuController::initForNetwork(network("Cafe"),
                                                               pf::IWeak<KRXHXPasswordEntryDelegate>(recorder));
    open(menu);
    ASSERT_EQ(menu->itemCount(), 3);
    EXPECT_EQ(menu->title(), framework("WirelessSecurityTitle"));
    // Indexed by row, so the order must be that of the menu.
    const char* keys[] = {"WirelessSecurityWEPPlainItem", "WirelessSecurityWEP128HexItem",
                          "WirelessSecurityWEP128ASCIIItem"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passed);
        auto item = pf::dynamicCast<GXMenuItem>(menu->itemForRow(c.row));
        EXPECT_EQ(item->text(), framework(keys[c.row]));
        EXPECT_TRUE(menu->rowSelectable(c.row));
        menu->itemSelected(c.row);
        ui().settle();
        // The menu pushes the entry screen itself, so the test has to pick it up from the top of
        // the stack.
        auto* entry = dynamic_cast<KRXHXPasswordEntryController*>(top());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(menu->passwordType(), c.row);
        EXPECT_EQ(entry->editor()->textEntryStyle(), c.style);
        endEntry(*entry, c.typed);
        ASSERT_FALSE(recorder->entered.empty());
        // The recorder is shared by all rows and keeps growing, so the last entry is the one just
        // made.
        EXPECT_EQ(recorder->entered.back(), std::make_pair(std::string(c.passed), std::string("Cafe")));
        // Puts the menu back on top, so that the next row is chosen from the menu and not from
        // under an old entry screen.
        ui().stack().removeController(pf::Ref<GXController>(entry));
        ui().settle();
    }
}

TEST_F(KRXHXEntryScreensTest, TheDirectedScanWaitsWithASpinnerUnderItsPrompt) {
    auto wait = KRXHXDirectedScanController::initWithNetworkName("Hidden");
    open(wait);
    EXPECT_EQ(wait->networkName(), "Hidden");
    EXPECT_EQ(wait->promptControl()->text(), framework("NetworkDirectedScanText"));
    EXPECT_TRUE(wait->spinnerControl()->spins());
    EXPECT_DOUBLE_EQ(wait->headerControl()->frame().origin.y, 590.4);
    EXPECT_DOUBLE_EQ(wait->promptControl()->frame().origin.y, 370.8);
    EXPECT_NEAR(wait->spinnerControl()->frame().origin.y, 278.1, 1e-9);
    // Nine tenths of the 1280 width, so at most 1152.
    EXPECT_LE(wait->promptControl()->frame().size.width, 0.9 * 1280);
    const pf::Rect spinner = wait->spinnerControl()->frame();
    // The left edge plus half the width gives the middle, which must be 640 on a screen 1280 wide.
    EXPECT_DOUBLE_EQ(spinner.origin.x + spinner.size.width / 2, 640);
}

TEST_F(KRXHXEntryScreensTest, TheStatusScreenLeavesCancellingToItsListener) {
    auto status = KRXSetupTextController::initWithTitle("Setting Up", "Joining the network", "Press Menu to cancel");
    open(status);
    EXPECT_TRUE(status->canBePopped());
    EXPECT_FALSE(status->showSpinner());
    // The spinner does not exist until it is asked for, so callers must expect null here.
    EXPECT_EQ(status->spinner(), nullptr);
    // Title, information and cancel prompt are joined with commas in that order.
    EXPECT_EQ(status->accessibilityLabel(), "Setting Up, Joining the network, Press Menu to cancel");

    const pf::Rect title = status->titleControl()->frame();
    // y grows upwards, so origin plus height is the title's top edge: 650, or 70 below the top of
    // a 720 high screen.
    EXPECT_DOUBLE_EQ(title.origin.y + title.size.height, 720 - 70);
    EXPECT_DOUBLE_EQ(title.origin.x + title.size.width / 2, 640);
    EXPECT_LE(status->informationPrompt()->frame().size.width, 880);
    EXPECT_LT(status->cancelPrompt()->frame().origin.y, status->informationPrompt()->frame().origin.y);

    // Closing the way out also hides the prompt that tells the user about it.
    status->setCanBePopped(false);
    EXPECT_TRUE(status->cancelPrompt()->isHidden());
    press(kGXRemoteMenuButton);
    EXPECT_EQ(ui().notificationCount(KRXSetupTextControllerSetupDidCancelNotification), 0u);
    EXPECT_EQ(top(), status.get()) << "Menu on a screen that may not be left does nothing";

    status->setCanBePopped(true);
    EXPECT_FALSE(status->cancelPrompt()->isHidden());
    press(kGXRemoteMenuButton);
    // The count runs over the whole test, and the check for 0 above makes this 1 the work of the
    // second press alone.
    EXPECT_EQ(ui().notificationCount(KRXSetupTextControllerSetupDidCancelNotification), 1u);
    EXPECT_EQ(top(), status.get()) << "the listener decides whether the screen goes";
}

TEST_F(KRXHXEntryScreensTest, TheSpinnerBrightensTheInformationText) {
    auto status = KRXSetupTextController::initWithTitle("Setting Up", "Joining the network", "");
    open(status);
    // The expected colours come from the same function and styles as the text itself, so the test
    // does not tie itself to colour values.
    const pf::Value grey = GXTextAttributesForFontStyle(22, 0, GXColorGray68(), 2, 1).objectForKey(PFForegroundColorKey);
    const pf::Value white = GXTextAttributesForFontStyle(27, 0, GXColorWhite(), 2, 1).objectForKey(PFForegroundColorKey);
    EXPECT_EQ(pointSize(*status->informationPrompt()), 22);
    EXPECT_EQ(color(*status->informationPrompt()), grey);
    // Taken before the spinner appears, because the same control is laid out anew later and its
    // old place would be lost.
    const pf::Rect quiet = status->informationPrompt()->frame();

    // Asking twice must have the effect of asking once: the call sets a state and does not toggle
    // it.
    status->setShowSpinner(true);
    status->setShowSpinner(true);
    ui().settle();
    ASSERT_NE(status->spinner(), nullptr);
    EXPECT_TRUE(status->spinner()->spins());
    EXPECT_EQ(pointSize(*status->informationPrompt()), 27);
    EXPECT_EQ(color(*status->informationPrompt()), white);
    const pf::Rect busy = status->informationPrompt()->frame();
    const pf::Rect spinner = status->spinner()->frame();
    EXPECT_DOUBLE_EQ(spinner.size.width, 68);
    // The gap between the spinner's right edge and the text's left edge is 10.
    EXPECT_DOUBLE_EQ(busy.origin.x - (spinner.origin.x + spinner.size.width), 10);
    // 34 is half of 68, so the spinner's middle has to be level with the middle of the text.
    EXPECT_DOUBLE_EQ(spinner.origin.y + 34, busy.origin.y + busy.size.height / 2);
    // The two font sizes give different widths, so the middles are compared: the text has moved
    // right to make room for the spinner on its left.
    EXPECT_GT(busy.origin.x + busy.size.width / 2, quiet.origin.x + quiet.size.width / 2);

    status->setShowSpinner(false);
    // The spinner is dropped and not just hidden, so a pointer taken while it was showing must not
    // be used after this.
    EXPECT_EQ(status->spinner(), nullptr);
    EXPECT_EQ(pointSize(*status->informationPrompt()), 22);
    EXPECT_EQ(color(*status->informationPrompt()), grey);
}

}  // namespace
