/*
 * Tests the passcode entry control, its selection layer and the pairing PIN control. Most tests
 * send events straight to an entry control, which turns them into digit and selection changes on
 * its layer and reports to a delegate, here a Recorder. The remote app test shows the control on
 * the controller stack instead, because its session opens and closes with the focus, and talks to
 * it through notifications. The layout tests compare frames with the sizes that follow from the
 * box picture.
 */
#include "settings/parental/GXPairingPinControl.h"
#include "settings/parental/GXPasscodeEntryControl.h"
#include "settings/parental/GXPasscodeSelectionLayer.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/settings/parental/PasscodePictures.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/textentry/GXDeviceKeyboardMessage.h"
#include "ui/textentry/GXRemotePromptNotifications.h"


namespace {

// Counts changes and keeps every submitted code in order. The private destructor rules out
// instances on the stack; they are made with pf::make and held by reference.
class Recorder final : public pf::Object, public GXPasscodeEntryControlDelegate {
public:
    void textDidChange(GXPasscodeEntryControl&) override { ++changes; }
    void textDidEndEditing(GXPasscodeEntryControl& control) override { ended.push_back(control.stringValue()); }
    int changes = 0;
    std::vector<std::string> ended;

private:
    ~Recorder() override = default;
};

class GXPasscodeEntryControlTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        (void)ui();
        // Written before any control is made, since the layout is measured from the box picture.
        vtest::writePasscodePictures(root().path() + "/Applications/Vimmera.app");
    }
    void TearDown() override {
        // The block made by watchPrompts captures this, so it must not outlive the fixture.
        pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        vtest::UIHarnessTest::TearDown();
    }
    pf::Ref<GXPasscodeEntryControl> makeEntry(bool hideDigits) {
        // Makes a four digit entry. Its delegate is passed as a bare pointer, so the recorder
        // stays in a fixture member for the whole test.
        auto entry = pf::make<GXPasscodeEntryControl>(4, true, hideDigits);
        entry->setDelegate(recorder.get());
        return entry;
    }
    // Calls the control directly, without focus or a controller stack. The result tells whether
    // the control consumed the event. A value of 1 is a press, 2 a held button and 0 a release.
    bool send(GXPasscodeEntryControl& entry, int32_t action, int32_t value = 1, pf::Value dictionary = {}) {
        auto event = pf::make<GXEvent>(action, value, 0, 0, std::move(dictionary));
        return entry.gxEventAction(*event);
    }
    static pf::Value key(const std::string& characters) {
        return pf::Value::dictionary({{kGXKeyEventCharactersKey, characters}});
    }
    void watchPrompts() {
        // Has to be called before the screen is pushed, or the message that opens the session is
        // missed.
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXRemotePromptUpdateNotification, nullptr, nullptr,
            [this](pf::Notification* n) { prompts.push_back(n->userInfo()); });
    }
    static void postPrompt(uint64_t session, const char* event, std::optional<std::string> text) {
        pf::Value prompt = pf::Value::dictionary({{std::to_string(kGXRemotePromptSessionCode), int64_t(session)},
                                                  {std::to_string(kGXRemotePromptEventCode), event}});
        // Without text the key is left out altogether, which differs from sending an empty string.
        if (text) prompt.setObjectForKey(pf::Value(*text), std::to_string(kGXRemotePromptTextCode));
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXRemotePromptReceivedNotification,
                                                                                  nullptr, prompt);
    }

    pf::Ref<Recorder> recorder = pf::make<Recorder>();
    std::vector<pf::Value> prompts;
    pf::Ref<pf::Object> _token;
};

TEST_F(GXPasscodeEntryControlTest, PressesDialTheDigitsAndSelectOnDoneSubmits) {
    struct Press {
        const char* what;
        int32_t action;
        int32_t value;
        pf::Value dictionary;
        bool handled;
        std::string code;
        int32_t selection;
        std::vector<int32_t> sounds;
    };
    // The rows run on one control and each starts from the state the row before it left, so adding
    // or moving a row changes what the later ones must expect. In the sounds, 12 goes with a turn
    // or a move and 16 with a press that can't do anything, such as Left at the first digit. A
    // key's text is read as a leading number: "05x" gives 5, while "12" is over 9 and changes
    // nothing. Delete moves left without clearing the digit.
    const Press presses[] = {
        {"Up turns the digit", kGXRemoteUpButton, 1, {}, true, "1000", 0, {12}},
        {"held Up keeps turning", kGXRemoteUpButton, 2, {}, true, "2000", 0, {12}},
        {"a release does nothing", kGXRemoteUpButton, 0, {}, true, "2000", 0, {}},
        {"Down", kGXRemoteDownButton, 1, {}, true, "1000", 0, {12}},
        {"Left at the first digit", kGXRemoteLeftButton, 1, {}, true, "1000", 0, {16}},
        {"Right", kGXRemoteRightButton, 1, {}, true, "1000", 1, {12}},
        {"Down on 0 gives 9", kGXRemoteDownButton, 1, {}, true, "1900", 1, {12}},
        {"key 7 sets and moves on", kGXKeyEvent, 1, key("7"), true, "1700", 2, {12}},
        {"a letter is consumed", kGXKeyEvent, 1, key("a"), true, "1700", 2, {}},
        {"a number above 9 is consumed", kGXKeyEvent, 1, key("12"), true, "1700", 2, {}},
        {"a digit and then other characters", kGXKeyEvent, 1, key("05x"), true, "1750", 3, {12}},
        {"Left", kGXRemoteLeftButton, 1, {}, true, "1750", 2, {12}},
        {"delete moves left", kGXKeyEvent, 1, key("\xEF\x9C\xBE"), true, "1750", 1, {12}},
        {"Select on a digit", kGXRemoteSelectButton, 1, {}, true, "1750", 1, {11}},
        {"fast forward", kGXRemoteFastForward, 1, {}, true, "1750", 2, {12}},
        {"touch right", kGXRemoteTouchRight, 1, {}, true, "1750", 3, {12}},
        {"Right onto Done", kGXRemoteRightButton, 1, {}, true, "1750", 4, {12}},
        {"Right beyond Done", kGXRemoteRightButton, 1, {}, true, "1750", 4, {16}},
        {"Up on Done", kGXRemoteUpButton, 1, {}, true, "1750", 4, {16}},
        {"Menu is not handled", kGXRemoteMenuButton, 1, {}, false, "1750", 4, {}},
        {"Select on Done submits", kGXRemoteSelectButton, 1, {}, true, "1750", 4, {14}},
    };
    auto entry = makeEntry(false);
    EXPECT_EQ(entry->stringValue(), "0000");
    for (const auto& p : presses) {
        SCOPED_TRACE(p.what);
        // Sounds are gathered until cleared, so this limits the check below to the current press.
        ui().clearRecords();
        EXPECT_EQ(send(*entry, p.action, p.value, p.dictionary), p.handled);
        ui().runUntilIdle();
        EXPECT_EQ(entry->stringValue(), p.code);
        EXPECT_EQ(entry->passcodeLayer()->selection(), p.selection);
        EXPECT_EQ(ui().soundsPlayed(), p.sounds);
    }
    EXPECT_EQ(recorder->ended, (std::vector<std::string>{"1750"}));
    // Three Ups and Downs on the first digit, the Down from 0 to 9, and the keys "7" and "05x"
    // make 6. Moves, releases and refused keys don't count as changes.
    EXPECT_EQ(recorder->changes, 6);
}

TEST_F(GXPasscodeEntryControlTest, HiddenDigitsShowOnlyWhileSelected) {
    auto entry = makeEntry(true);
    auto* layer = entry->passcodeLayer();
    // The first digit is selected from the start and still showing, so this Up turns it to 1 at
    // once.
    EXPECT_TRUE(send(*entry, kGXRemoteUpButton));
    EXPECT_TRUE(layer->digitIsShowing(0));
    EXPECT_TRUE(send(*entry, kGXRemoteRightButton));
    EXPECT_FALSE(layer->digitIsShowing(0)) << "a bullet once the selection moves on";
    EXPECT_TRUE(send(*entry, kGXRemoteLeftButton));
    // Coming back to a hidden digit doesn't uncover it. The first Up does that and leaves the 1
    // alone, so the user sees the digit before changing it.
    EXPECT_TRUE(send(*entry, kGXRemoteUpButton));
    EXPECT_EQ(entry->stringValue(), "1000") << "the first turn only reveals the digit";
    EXPECT_TRUE(layer->digitIsShowing(0));
    // A short code is filled up with zeros and a long one is cut, so the layer keeps its four
    // digits.
    layer->setPasscode("12");
    EXPECT_EQ(layer->passcode(), "1200");
    layer->setPasscode("123456");
    EXPECT_EQ(layer->passcode(), "1234");
}

TEST_F(GXPasscodeEntryControlTest, TheLayoutFollowsTheBoxPicture) {
    auto entry = makeEntry(false);
    pf::Size size = entry->preferredSizeFromScreenSize({1280, 720});
    EXPECT_EQ(size.height, 80);
    // The layer's parts are placed for this frame, so it must be set before their frames are read.
    entry->setEntryFrame({0, 0, size.width, size.height});
    auto* layer = entry->passcodeLayer();
    // Four boxes of 60 make 240, and a gap of 0.15 of the Done label's width follows. With a label
    // 100 wide the digits take 255 and the whole control 355.
    EXPECT_NEAR(entry->widthOfDigitsFromScreenSize({1280, 720}), 240 + 0.15 * layer->doneLayer()->frame().size.width,
                0.01)
        << "the preferred width less the Done label";
    for (size_t i = 0; i < 4; ++i) {
        pf::Rect box = layer->backgroundLayers()[i]->frame();
        EXPECT_EQ(box.origin.x, 60.0 * double(i));
        EXPECT_EQ(box.size.width, 60);
        EXPECT_EQ(box.size.height, 80);
    }
    pf::Rect arrows = layer->arrowsLayer()->frame();
    // The arrows are centred on the selected box and stick out above and below it: (60 - 32) / 2 =
    // 14 and (80 - 96) / 2 = -8.
    EXPECT_EQ(arrows.origin.x, 14);
    EXPECT_EQ(arrows.origin.y, -8);
    EXPECT_EQ(arrows.size.width, 32);
    EXPECT_EQ(arrows.size.height, 96);
    pf::Rect done = layer->doneLayer()->frame();
    EXPECT_GT(done.origin.x, 240);
    EXPECT_NEAR(size.width, 240 + 1.15 * done.size.width, 0.01);
    // The move reports false once Done is selected, which ends the loop.
    while (layer->moveSelectionRight()) {
    }
    EXPECT_TRUE(layer->arrowsLayer()->isHidden()) << "no arrows over Done";
}

TEST_F(GXPasscodeEntryControlTest, ARemoteAppTypesDigitsOnlyIntoItsOwnSession) {
    watchPrompts();
    auto entry = makeEntry(true);
    auto below = GXController::controllerWithContentControl(GXControl::control());
    // Something has to lie beneath the entry screen, so that popping it later takes the focus
    // away.
    ui().pushController(below);
    auto screen = GXController::controllerWithContentControl(entry);
    ui().pushController(screen);
    ui().runUntilIdle();
    ASSERT_TRUE(entry->deviceKeyboardMessage()->hasValidSessionID()) << "the session begins with the focus";
    const uint64_t session = entry->deviceKeyboardMessage()->sessionID();
    ASSERT_FALSE(prompts.empty());
    // A reference into the vector: another prompt may move the elements, so read it before posting
    // anything further.
    const pf::Value& state = prompts.back();
    // The text stays empty although the control already holds "0000".
    EXPECT_EQ(state[kKeybMsgKey_String].stringValue(), "");
    // The message's fields travel as text.
    EXPECT_EQ(state[kKeybMsgKey_MinCharacters].stringValue(), "4");
    EXPECT_EQ(state[kKeybMsgKey_MaxCharacters].stringValue(), "4");
    EXPECT_EQ(state[kKeybMsgKey_TextInputType].stringValue(), "1");
    EXPECT_EQ(state[kKeybMsgKey_KeyboardType].stringValue(), "4");
    EXPECT_EQ(state[kKeybMsgKey_SecureText].stringValue(), "1");

    // Prompts are handled during the post itself, so the checks can follow without running the
    // loop.
    postPrompt(session + 1, "PromptUpdate", "99");
    EXPECT_EQ(entry->stringValue(), "0000") << "another session";
    postPrompt(session, "PromptUpdate", "ab12");
    EXPECT_EQ(entry->stringValue(), "0000") << "not digits";
    postPrompt(session, "PromptUpdate", "12");
    EXPECT_EQ(entry->stringValue(), "1200");
    EXPECT_FALSE(entry->passcodeLayer()->digitIsShowing(0));
    EXPECT_FALSE(entry->passcodeLayer()->digitIsShowing(1));
    // Two typed digits put the selection on the third, where the user would go on dialling.
    EXPECT_EQ(entry->passcodeLayer()->selection(), 2);
    postPrompt(session, "PromptUpdate", "98765");
    EXPECT_EQ(entry->stringValue(), "9876") << "cut to the code";
    EXPECT_EQ(entry->passcodeLayer()->selection(), 2) << "and the selection stays";

    size_t sent = prompts.size();
    // A request to resend is answered even with session 0, by one more message.
    postPrompt(0, "PromptResendReq", std::nullopt);
    EXPECT_EQ(prompts.size(), sent + 1);
    EXPECT_EQ(prompts.back()[kKeybMsgKey_String].stringValue(), "") << "the code is never sent";

    // Done carries its own text: the code is replaced and submitted in one step, whatever was
    // typed before.
    postPrompt(session, "PromptDone", "4321");
    EXPECT_EQ(recorder->ended, (std::vector<std::string>{"4321"}));

    ui().stack().popController();
    ui().runUntilIdle();
    EXPECT_EQ(prompts.back()[kKeybMsgKey_MessageType].stringValue(), "2") << "the session closes with the focus";
}

// Derives from the entry fixture for its pictures.
class GXPairingPinControlTest : public GXPasscodeEntryControlTest {};

TEST_F(GXPairingPinControlTest, ShowsAtMostSixBoxesCentred) {
    auto pin = pf::make<GXPairingPinControl>();
    pin->setPIN("1234567");
    pin->setFrame({0, 0, 600, 100});
    // The control isn't on a screen, so layout is run by hand.
    pin->layoutSubcontrols();
    ASSERT_EQ(pin->subviews().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        pf::Rect box = pin->subviews()[i]->frame();
        // The boxes are 75 by 100, the same proportion as 60 by 80. Six of them fill 450 of the
        // 600, which leaves 75 on either side, so the first starts at 75 and the last at 450.
        EXPECT_EQ(box.origin.x, 75 + 75.0 * double(i)) << i;
        EXPECT_EQ(box.size.width, 75);
        EXPECT_EQ(box.size.height, 100);
    }
    // Only the display is limited to six; the PIN itself keeps its seventh digit.
    EXPECT_EQ(pin->PIN(), "1234567");
}

}  // namespace
