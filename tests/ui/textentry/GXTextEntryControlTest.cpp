/*
 * Checks the text entry control: the keyboards and tabs a style gives, the characters the field
 * takes, the effect of input actions, and what happens to text and focus when keyboards change.
 * Tests that need focus or remote presses put the control on a screen with show(); others call it
 * directly. The language choice lives in the fixture's facade, which the control both reads and
 * writes, so the order of setting it and creating a control matters. The last tests play the
 * companion app, posting its answers as notifications and inspecting the messages the control
 * sends.
 */
#include "tests/ui/textentry/TextEntryFixture.h"

#include "platform/services/KRXLog.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/textentry/GXDeviceKeyboardMessage.h"
#include "ui/textentry/GXInputMethod.h"
#include "ui/textentry/GXJapaneseInputMethod.h"
#include "ui/textentry/GXKeyboard.h"
#include "ui/textentry/GXKeyboardControl.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXRomanInputMethod.h"
#include "ui/textentry/GXTextFieldNotifications.h"

#include <gmock/gmock.h>

#include <fstream>

namespace {

using namespace textentrytest;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

// Builds the dictionary an input action is invoked with. The name is stored last, so it replaces
// an entry that more may already hold under the same key; more is a copy, so the caller's
// dictionary is untouched.
pf::Value action(const char* name, pf::Value::Dictionary more = {}) {
    more[kGXInputActionKey] = pf::Value(name);
    return pf::Value(std::move(more));
}

pf::Value append(const std::string& text) { return action("_inputActionAppendText:", {{kGXAppendTextParameterKey, text}}); }

using GXTextEntryControlTest = TextEntryTest;

// MARK: Structure

TEST_F(GXTextEntryControlTest, StylesGiveTheirKeyboardsTabsAndPlayPauseClaim) {
    // No style: nothing to show, nothing laid out.
    auto bare = pf::make<GXTextEntryControl>();
    // Without a style the offered 500 by 500 makes no difference; the size is zero.
    EXPECT_EQ(bare->sizeThatFits({500, 500}), (pf::Size{0, 0}));
    bare->layoutSubcontrols();
    EXPECT_EQ(bare->textField()->frame(), pf::Rect());
    EXPECT_EQ(bare->keyboardControl(), nullptr);

    // One keyboard (numbers, no history): no tabs, no hint, no claim on Play/Pause.
    auto numbers = pf::make<GXTextEntryControl>();
    // Switched off before the style is chosen, so that the tabs are decided without a history
    // entry and the single keyboard needs none.
    numbers->setDisplayTextEntryHistory(false);
    numbers->setTextEntryStyle(3);
    show(numbers);
    EXPECT_EQ(numbers->textEntryStyle(), 3);
    EXPECT_EQ(numbers->firstControlNamed("tabControl"), nullptr);
    EXPECT_EQ(numbers->firstControlNamed("play pause"), nullptr);
    EXPECT_TRUE(application->playPauseTakenBy.empty());
    ASSERT_NE(numbers->firstControlNamed("main keys container"), nullptr);

    // Web addresses with history: three keyboards and "Recent"; active, it takes Play/Pause.
    auto web = pf::make<GXTextEntryControl>();
    web->setDisplayPlayPauseMessage(false);  // before the tabs exist: ignored
    web->setTextEntryStyle(2);
    ASSERT_NE(web->tabControl(), nullptr);
    EXPECT_TRUE(web->displayPlayPauseMessage());
    const auto tabs = web->tabControl()->tabItems();
    // Three keyboards plus "Recent", which comes last.
    ASSERT_EQ(tabs.size(), 4u);
    EXPECT_EQ(tabs.back()->label(), GXLocalizedString("Recent"));
    // A tab carries the keyboard's name as its object, apart from its label, and the first
    // keyboard starts out active.
    EXPECT_EQ(tabs.front()->object().stringValue(), web->activeKeyboard()->name());
    EXPECT_NE(web->firstControlNamed("play pause"), nullptr);
    // Having tabs does not yet claim Play/Pause; that waits until the control is on the screen.
    EXPECT_TRUE(application->playPauseTakenBy.empty());
    show(web);
    EXPECT_EQ(application->playPauseTakenBy.size(), 1u);
    EXPECT_TRUE(application->spaces);
    // Off the screen it lets go.
    ui().stack().popController();
    ui().settle();
    EXPECT_TRUE(application->playPauseTakenBy.empty());

    // A style with as many keyboards keeps the tabs it has.
    GXTabControl* before = web->tabControl();
    web->setTextEntryStyle(5);
    // Compares pointers: the tab control must be the same object, not an equal new one.
    EXPECT_EQ(web->tabControl(), before);
    EXPECT_EQ(web->textEntryStyle(), 5);
}

TEST_F(GXTextEntryControlTest, TheLanguageTableChoosesTheInputMethod) {
    struct Case {
        const char* name;
        int32_t style;
        std::optional<std::string> lastUsed;
        bool japanese;
        std::optional<std::string> lastUsedAfter;
    };
    // The stored language steers the method and is also written back. Style 2 does not follow
    // Japanese, so it ends with a Roman method and English stored in place of Japanese; style 4
    // follows it and leaves it stored.
    const Case cases[] = {
        {"user names follow Japanese", 4, kJapaneseKey, true, kJapaneseKey},
        {"web addresses stay Roman", 2, kJapaneseKey, false, kEnglishKey},
        {"user names without a choice take the first enabled", 4, std::nullopt, false, kEnglishKey},
    };
    for (const auto& c : cases) {
        // Must be set before the control is made, since the input method is chosen while the style
        // is set up.
        facade.lastUsedLanguage = c.lastUsed;
        auto control = GXTextEntryControl::initWithTextEntryStyle(c.style);
        ASSERT_NE(control->inputMethod(), nullptr) << c.name;
        EXPECT_EQ(dynamic_cast<GXJapaneseInputMethod*>(control->inputMethod()) != nullptr, c.japanese) << c.name;
        EXPECT_EQ(facade.lastUsedLanguage, c.lastUsedAfter) << c.name;
    }
}

// The two failures differ in one way: a missing table is passed over silently, while an unreadable
// one logs an error. Both must leave style, keyboard and stored language as they were.
TEST_F(GXTextEntryControlTest, AMissingOrUnreadableTableChangesNothing) {
    ui().captureLog({kKRXSystemLog}, 6);
    // Made while the table can still be read, so there is a working state to preserve.
    auto control = GXTextEntryControl::initWithTextEntryStyle(2);
    GXKeyboard* keyboard = control->activeKeyboard();
    // Set after the control is made, because creating style 2 would itself replace Japanese by
    // English.
    facade.lastUsedLanguage = kJapaneseKey;

    std::filesystem::remove(bundle() / "GXTextEntryControlData.plist");
    // This relies on the table being read at the style change; a copy kept from the first load
    // would let style 6 through.
    control->setTextEntryStyle(6);
    EXPECT_EQ(control->textEntryStyle(), 2);
    EXPECT_EQ(control->activeKeyboard(), keyboard);
    EXPECT_EQ(facade.lastUsedLanguage, std::optional<std::string>(kJapaneseKey));
    EXPECT_TRUE(ui().logLines().empty());

    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // the cut-off text is on disk before the next call.
    std::ofstream(bundle() / "GXTextEntryControlData.plist") << "<plist><dict><key>broken";
    control->setTextEntryStyle(6);
    EXPECT_EQ(control->textEntryStyle(), 2);
    EXPECT_EQ(facade.lastUsedLanguage, std::optional<std::string>(kJapaneseKey));
    // Kept in a variable so that begin() and end() come from the same list.
    const auto lines = ui().logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const vimmera::LogLineRecord& line) {
        return line.level == 3 && line.message == "GXTextEntryControl: TEXT ENTRY CONTROL: Unable to read keyboard configuration file.";
    }));
}

// MARK: Characters

TEST_F(GXTextEntryControlTest, TheLengthLimitCountsDecomposedCharacters) {
    auto& control = show(GXTextEntryControl::initWithTextEntryStyle(2));
    struct Case {
        int32_t limit;
        const char* text;
        bool accepted;
    };
    // The text e plus \xCC\x81 is a letter and a combining accent: three bytes, two characters,
    // one visible sign. It fails a limit of 1 and passes a limit of 2, so neither bytes nor
    // visible signs are counted. Limits of 0 and -1 both mean no limit.
    const Case cases[] = {
        {5, "abcde", true},           {5, "abcdef", false}, {1, "e\xCC\x81", false},
        {2, "e\xCC\x81", true},       {0, "abcdef", true},  {-1, "abcdef", true},
        {1, "\xC3\xA9", false},  // é decomposes into two
    };
    for (const auto& c : cases) {
        // Lifts the limit of the previous case first; with a limit of 1 left over, the four
        // letters of "kept" would be refused.
        control.setTextLengthLimit(-1);
        control.setInitialText(std::string("kept"));
        control.setTextLengthLimit(c.limit);
        const auto sounds = soundsDuring([&] { control.setInitialText(std::string(c.text)); });
        // A refused text is dropped whole: the field keeps "kept" and does not take the part that
        // would fit.
        EXPECT_EQ(text(), c.accepted ? c.text : "kept") << c.limit << " " << c.text;
        // A refusal plays sound 17 once and nothing else. For an accepted text this merely rules
        // out that exact list; other sounds would pass.
        EXPECT_EQ(sounds == std::vector<int32_t>{17}, !c.accepted) << c.limit << " " << c.text;
    }
}

// The 7 shows that typing does reach the field, so the missing x is due to the filter and not to a
// lost focus.
TEST_F(GXTextEntryControlTest, HardwareTypingIsFilteredByTheKeyboardsCharacters) {
    auto numbers = pf::make<GXTextEntryControl>();
    numbers->setDisplayTextEntryHistory(false);
    numbers->setTextEntryStyle(3);
    show(numbers);
    ui().typeText("x");
    EXPECT_EQ(text(), "");
    ui().typeText("7");
    EXPECT_EQ(text(), "7");
}

// MARK: Actions

TEST_F(GXTextEntryControlTest, EachActionEditsTheFieldBeforeItReturns) {
    auto& control = show(GXTextEntryControl::initWithTextEntryStyle(2));
    const std::string com = GXLocalizedString("TextInputCOMLabel");
    control.setInitialText(std::string("www.example."));
    control.invokeInputActionWithDictionary(append(com));
    EXPECT_EQ(text(), "www.example" + com);
    control.invokeInputActionWithDictionary(append(com));
    EXPECT_EQ(text(), "www.example" + com + com);  // no dot, nothing removed

    EXPECT_EQ(soundsDuring([&] { control.invokeInputActionWithDictionary(action("_inputActionDeleteText:")); }),
              (std::vector<int32_t>{13}));
    // Delete takes one character off the end: with ".com" the field ends in ".com.co".
    EXPECT_EQ(text(), "www.example" + com + com.substr(0, com.size() - 1));
    control.invokeInputActionWithDictionary(action("_inputActionClearText:"));
    EXPECT_EQ(text(), "");
    // With nothing left to delete, the sound is 17, the same as for a refused text, instead of 13.
    EXPECT_EQ(soundsDuring([&] { control.invokeInputActionWithDictionary(action("_inputActionDeleteText:")); }),
              (std::vector<int32_t>{17}));

    // Unknown or missing actions are ignored.
    control.invokeInputActionWithDictionary(append("q"));
    // Four ways to be no action: a null value, an empty dictionary, an unknown name, and a number
    // where the name should be a string. None may touch the "q".
    for (const pf::Value& ignored : {pf::Value(), pf::Value::dictionary(), action("_inputActionTeleport:"),
                                     pf::Value::dictionary({{kGXInputActionKey, 7}})})
        control.invokeInputActionWithDictionary(ignored);
    EXPECT_EQ(text(), "q");
}

TEST_F(GXTextEntryControlTest, EscapeSavesTheTrimmedTextUnlessItIsSecretOrBlank) {
    // One client serves all the cases, so the expected lists build on each other, newest first.
    const std::string client = historyClient();
    struct Case {
        const char* typed;
        bool secure;
        std::vector<std::string> saved;
    };
    // Surrounding blanks are cut, so " ab " is kept as "ab"; the backslash inside the second text
    // survives. Blanks alone and secret text add nothing, so the list stays at two entries.
    const Case cases[] = {
        {" ab ", false, {"ab"}},
        {"a\\b", false, {"a\\b", "ab"}},
        {"  \t", false, {"a\\b", "ab"}},
        {"secret", true, {"a\\b", "ab"}},
    };
    for (const auto& c : cases) {
        // Each case gets a new control, which shows that the history belongs to the client and
        // outlives the control.
        auto control = GXTextEntryControl::initWithTextEntryStyle(6);
        control->setTextEntryHistoryClientTextEntryBehavior(client, std::string("search"));
        if (c.secure) {
            control->setShowUserEnteredText(false);
            control->setDisplayTextEntryHistory(true);  // turned on again, still nothing is kept
        }
        control->setInitialText(std::string(c.typed));
        int ended = 0;
        auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kGXTextfieldControlTextDidEndEditingNotification, control->textField(), nullptr, [&](pf::Notification*) { ++ended; });
        control->completeTextEntry();
        // The block refers to the local counter, so the observer has to go before that counter
        // does.
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        // The end of editing is announced once even where nothing was saved.
        EXPECT_EQ(ended, 1) << c.typed;
        EXPECT_EQ(historyOf(client), c.saved) << c.typed;
    }
}

TEST_F(GXTextEntryControlTest, ASecureFieldHasNoHistoryTab) {
    auto control = GXTextEntryControl::initWithTextEntryStyle(2);
    control->setShowUserEnteredText(false);
    EXPECT_TRUE(control->textField()->useSecureText());
    // Style 2 has four tabs with history; hiding the text takes "Recent" away and leaves the three
    // keyboards.
    EXPECT_EQ(control->tabControl()->tabItems().size(), 3u);
    control->setDisplayTextEntryHistory(true);  // still no history tab while secure
    EXPECT_EQ(control->tabControl()->tabItems().size(), 3u);
    control->setTextEntryStyle(5);
    EXPECT_EQ(control->tabControl()->tabItems().size(), 3u);
    // History is turned off before the text becomes readable, so the last count stays at three
    // because of this setting and no longer because of secrecy.
    control->setDisplayTextEntryHistory(false);
    control->setShowUserEnteredText(true);
    EXPECT_FALSE(control->textField()->useSecureText());
    EXPECT_EQ(control->tabControl()->tabItems().size(), 3u);
}

TEST_F(GXTextEntryControlTest, PlayPauseCyclesTheTabsButTheSpaceBarTypes) {
    auto& control = show(GXTextEntryControl::initWithTextEntryStyle(2));
    const auto keyboards = control.inputMethod()->keyboards();
    std::vector<std::string> seen;
    // With three keyboards the presses give the second, the third and then the first. "Recent" is
    // a tab but no stop on this round, or the last press would not be back at the start.
    for (size_t i = 0; i < keyboards.size(); ++i) {
        ui().press(kGXRemotePlayPauseButton);
        seen.push_back(control.activeKeyboard()->name());
    }
    EXPECT_EQ(seen.back(), keyboards.front()->name());  // wrapped from the last to the first
    EXPECT_EQ(seen.front(), keyboards[1]->name());
    // The space bar arrives as the same button as Play/Pause and is told apart by its key code,
    // 44. It must not move on to another keyboard.
    ui().postEvent(keyboardEvent(kGXRemotePlayPauseButton, kGXEventValueButtonDown,
                                 pf::Value::dictionary({{kGXHIDKeyCodeKey, 44}})));
    EXPECT_EQ(control.activeKeyboard()->name(), keyboards.front()->name());
}

TEST_F(GXTextEntryControlTest, SwitchingKeyboardsKeepsTheTextAndTheKeysPosition) {
    auto& control = show(GXTextEntryControl::initWithTextEntryStyle(2));
    control.setInitialText(std::string("abc"));
    ASSERT_TRUE(control.setFocusToGlyphNamed("h"));
    // The place on the keyboard is remembered, not the glyph: "h" on the first keyboard and "H" on
    // the second share it.
    const pf::Point at = control.keyboardFocus();
    const auto keyboards = control.inputMethod()->keyboards();
    control.switchToKeyboardNamedFocusOnKeyboardAfterSwitch(keyboards[1]->name(), true);
    EXPECT_EQ(control.activeKeyboard(), keyboards[1].get());
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(control.keyboardFocus(), at);
    EXPECT_EQ(ui().focusedControl()->name(), "H");
    EXPECT_EQ(control.tabControl()->selectedTabItemIndex(), 1);

    // A switch with a popup open dims the new keyboard and opens its popup 0.11 s later, for the
    // key at the same place.
    control.switchToKeyboardNamedFocusOnKeyboardAfterSwitch(keyboards[0]->name(), true);
    ASSERT_TRUE(control.setFocusToGlyphNamed("e"));
    ui().press(kGXRemoteContextMenu);
    ASSERT_TRUE(control.isPopupKeyboardActive());
    control.switchToKeyboardNamedFocusOnKeyboardAfterSwitch(keyboards[1]->name(), true);
    // The half-dimmed keyboard marks the wait between the switch and the reopened popup.
    EXPECT_EQ(control.keyboardControl()->alpha(), 0.5);
    // Just past the 0.11 s delay, so the popup has been opened again when it is checked.
    ui().advance(0.12);
    ASSERT_TRUE(control.isPopupKeyboardActive());
    // The popup must be built on the new keyboard; one kept from before the switch would still
    // show the old keyboard's letters.
    EXPECT_EQ(control.popupKeyboard()->baseKeyboard().get(), keyboards[1].get());
    EXPECT_EQ(ui().focusedControl()->name(), "E");
    control.dismissPopupKeyboard();
    EXPECT_EQ(control.keyboardControl()->alpha(), 1.0);
}

// Follows one control through a chain of moves, so each step depends on the focus and keyboard the
// step before it left behind.
TEST_F(GXTextEntryControlTest, EdgesTheTabRowAndReturn) {
    auto& control = show(GXTextEntryControl::initWithTextEntryStyle(2));
    // Up from the top row reaches the tabs; Down comes back to the same key.
    ASSERT_TRUE(control.setFocusToGlyphNamed("c"));
    const pf::Point at = control.keyboardFocus();
    ui().press(kGXRemoteUpButton);
    EXPECT_EQ(control.focusedControl(), control.tabControl());
    // A tab chosen while the tabs have the focus leaves the focus there.
    ui().press(kGXRemoteRightButton);
    EXPECT_EQ(control.focusedControl(), control.tabControl());
    EXPECT_EQ(control.activeKeyboard(), control.inputMethod()->keyboards()[1].get());
    ui().press(kGXRemoteDownButton);
    // The tab change has put the second keyboard in place of the first, so the position is
    // compared and not the glyph found there.
    EXPECT_EQ(control.keyboardFocus(), at);

    // At the right edge, repeats stay; on a keyboard that wraps, a press stays too.
    ASSERT_TRUE(control.setFocusToGlyphNamed("F"));
    // "F" is a key of the second keyboard, still active from the tab step above. The event is a
    // repeat, as from a button held down, and must not carry the focus past the edge.
    ui().postEvent(GXEvent::eventWithActionValue(kGXRemoteRightButton, kGXEventValueRepeat));
    EXPECT_EQ(ui().focusedControl()->name(), "F");
    control.setCanWrapHorizontally(true);
    ui().press(kGXRemoteRightButton);
    EXPECT_EQ(ui().focusedControl()->name(), "F");

    // Return selects the focused key; Return with Option ends the entry.
    ui().postEvent(keyboardEvent(kGXRemotePlayPauseSelectButton, kGXEventValueButtonDown));
    // The field was empty until now, so this also shows that the key was entered once.
    EXPECT_EQ(text(), "F");
    int ended = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kGXTextfieldControlTextDidEndEditingNotification, control.textField(), nullptr, [&](pf::Notification*) { ++ended; });
    ui().postEvent(keyboardEvent(kGXExecuteKey, kGXEventValueButtonDown));
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    EXPECT_EQ(ended, 1);
}

TEST_F(GXTextEntryControlTest, TheLanguageKeyCyclesThroughTheEnabledLanguages) {
    // With two languages, moving on from the last one has to wrap to the first, as the second case
    // checks.
    facade.enabledKeyboardLanguages = {kEnglishKey, kJapaneseKey};
    struct Case {
        std::optional<std::string> lastUsed;
        std::string after;
    };
    // From a language not in the list the search starts at the first.
    const Case cases[] = {{kEnglishKey, kJapaneseKey}, {kJapaneseKey, kEnglishKey}, {std::string("WQUSettingKeyboardLanguageKlingon"), kEnglishKey}};
    for (const auto& c : cases) {
        auto control = GXTextEntryControl::initWithTextEntryStyle(5);
        // Set after the control is made, since choosing a style can write the language too. The
        // action must therefore look at the language stored now, not at the one the control
        // started with.
        facade.lastUsedLanguage = c.lastUsed;
        control->invokeInputActionWithDictionary(action("_inputActionSwitchInputMethod:"));
        EXPECT_EQ(facade.lastUsedLanguage, std::optional<std::string>(c.after)) << c.lastUsed.value_or("none");
    }
}

// MARK: The companion app's keyboard

class RemoteKeyboardTest : public TextEntryTest {
protected:
    void SetUp() override {
        TextEntryTest::SetUp();
        // Makes the next prompt session 2, which is the session that answer() uses unless told
        // otherwise.
        GXDeviceKeyboardMessage::setLastSessionIDForTesting(1);
    }
    // Plays the remote by posting its prompt as a notification. A text of nullopt leaves the entry
    // out, while "" sends an empty text, which clears the field; a peer of nullopt gives an answer
    // without a sender.
    static void answer(const char* event, std::optional<std::string> text, std::optional<std::string> peer, int64_t session = 2) {
        pf::Value prompt = pf::Value::dictionary({{std::to_string(kGXRemotePromptEventCode), event},
                                                  {std::to_string(kGXRemotePromptSessionCode), session}});
        if (text) prompt.setObjectForKey(pf::Value(*text), std::to_string(kGXRemotePromptTextCode));
        if (peer) prompt.setObjectForKey(pf::Value(*peer), GXRemotePromptPeerKey);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXRemotePromptReceivedNotification, nullptr, prompt);
    }
    // Collects the outgoing messages in sent, with the latest at the back; tests clear it before
    // the step they examine.
    RemoteMessages messages;
};

TEST_F(RemoteKeyboardTest, FocusStartsAPromptWithTheStylesKeyboard) {
    struct Case {
        int32_t style;
        bool secure;
        const char* keyboardType;
    };
    // Style 4 appears twice because secrecy outweighs the style: its keyboard type is "7" normally
    // and "0" when the text is secret.
    const Case cases[] = {{2, false, "3"}, {3, false, "4"}, {4, false, "7"}, {4, true, "0"}, {6, false, "0"}};
    uint64_t session = 1;
    // Each screen stays below the next one; only the new one has the focus.
    for (const auto& c : cases) {
        auto control = GXTextEntryControl::initWithTextEntryStyle(c.style);
        control->setShowUserEnteredText(!c.secure);
        control->setInitialText(std::string("pin"));
        // Cleared before the new screen is shown, so that the loop below sees nothing but what
        // showing it sends. In the first case no earlier prompt is open to be closed.
        messages.sent.clear();
        show(control, {40, 40}, false);
        // The screen below closes its prompt; the new one opens 0.01 s later.
        for (const auto& m : messages.sent) EXPECT_EQ(m[kKeybMsgKey_MessageType].stringValue(), "2") << c.style;
        // Long enough for the delayed opening, after which the last message sent is the new
        // prompt.
        ui().advance(0.02);
        ASSERT_FALSE(messages.sent.empty()) << c.style;
        const pf::Value& m = messages.sent.back();
        // The first prompt of the run is 2; each later one has a new id.
        const uint64_t id = std::stoull(m[kKeybMsgKey_SessionID].stringValue());
        if (session == 1) {
            EXPECT_EQ(id, 2u);
        }
        // A reused id would let a late answer to the closed prompt reach the new one.
        EXPECT_GT(id, session) << c.style;
        session = id;
        EXPECT_EQ(m[kKeybMsgKey_MessageType].stringValue(), "0");
        EXPECT_EQ(m[kKeybMsgKey_KeyboardType].stringValue(), c.keyboardType) << c.style;
        EXPECT_EQ(m[kKeybMsgKey_SecureText].stringValue(), c.secure ? "1" : "0");
        // For a secret field the prompt is still sent, but with an empty text in place of "pin".
        EXPECT_EQ(m[kKeybMsgKey_String].stringValue(), c.secure ? "" : "pin");
    }
}

TEST_F(RemoteKeyboardTest, APromptBelongsToTheRemoteThatAnsweredItFirst) {
    ui().captureLog({kKRXSystemLog}, 6);
    auto& control = show(GXTextEntryControl::initWithTextEntryStyle(2), {40, 40}, false);
    ui().advance(0.02);
    ASSERT_EQ(control.deviceKeyboardMessage()->sessionID(), 2u);
    ui().settle();
    // Showing the control may have counted already, so the checks below compare with this number
    // instead of zero.
    const size_t userActions = ui().notificationCount(GXUserActionNotification);

    // The first accepted answer ties the prompt to peer-A; from here on its sender is compared.
    answer("PromptUpdate", "abc", "peer-A");
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(ui().notificationCount(GXUserActionNotification), userActions + 1);
    answer("PromptUpdate", "abc", "peer-A");  // its own text again changes nothing
    EXPECT_EQ(ui().notificationCount(GXUserActionNotification), userActions + 1);

    // The session is right but the sender is not, so the text is dropped and a level 4 line is
    // logged.
    answer("PromptUpdate", "evil", "peer-B");
    EXPECT_EQ(text(), "abc");
    const auto lines = ui().logLines();
    ASSERT_TRUE(std::any_of(lines.begin(), lines.end(), [](const vimmera::LogLineRecord& line) {
        return line.level == 4 && line.message.find("PromptUpdate") != std::string::npos;
    }));
    // The log may name the event, but neither the text nor the sender of the refused answer may
    // appear in it.
    for (const auto& line : lines) {
        EXPECT_EQ(line.message.find("evil"), std::string::npos);
        EXPECT_EQ(line.message.find("peer-B"), std::string::npos);
    }

    answer("PromptUpdate", "", "peer-A");  // a remote clear
    EXPECT_EQ(text(), "");
    // The field was emptied just before, so either of these two answers would show if it were
    // accepted.
    answer("PromptUpdate", "abc", std::nullopt);  // no peer
    answer("PromptUpdate", "abc", "peer-A", 3);   // another session
    EXPECT_EQ(text(), "");

    messages.sent.clear();
    // Done does two things in one answer: it takes the final text and then closes the prompt,
    // which sends the type "2" message.
    answer("PromptDone", "abcd", "peer-A");
    EXPECT_EQ(text(), "abcd");
    ASSERT_FALSE(messages.sent.empty());
    EXPECT_EQ(messages.sent.back()[kKeybMsgKey_MessageType].stringValue(), "2");

    // Closed: nothing taken or sent under the id, but a resend request repeats the close.
    messages.sent.clear();
    answer("PromptUpdate", "abcde", "peer-A");
    EXPECT_EQ(text(), "abcd");
    // An update asked for by the control itself must stay silent as well once the prompt is
    // closed.
    control.deviceKeyboardUpdate(true);
    EXPECT_TRUE(messages.sent.empty());
    // Exactly one message comes back, and it is the close again, so a remote that missed it can
    // catch up without reopening the prompt.
    answer("PromptResendReq", std::nullopt, "peer-A");
    ASSERT_EQ(messages.sent.size(), 1u);
    EXPECT_EQ(messages.sent.back()[kKeybMsgKey_MessageType].stringValue(), "2");
}

}  // namespace
