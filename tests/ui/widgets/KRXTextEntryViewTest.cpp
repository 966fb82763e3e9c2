/*
 * Puts a text entry view on a controller stack and checks where its parts stand, how the focus
 * travels between keyboard, Submit and second button, and where the typed text ends up. The view
 * member is filled by show(), or by hand where parts are set before the push, and editor() and
 * focused() read through it. Input comes from remote presses, typed text or a notification, and
 * the outcome is read from frames, the focused control and what the recorders gathered. Recorders
 * have to be in place before the step they watch. The secure and the plain history test take the
 * same path to Submit, so the plain one shows that the text would otherwise arrive.
 */
#include "ui/widgets/KRXTextEntryView.h"

#include "platform/services/KRXLog.h"
#include "tests/ui/doubles/RecordingSayline.h"
#include "tests/ui/widgets/SearchTestSupport.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/textentry/GXDeviceKeyboardMessage.h"
#include "ui/textentry/GXKeyboardHistory.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/textentry/GXTextFieldBackgroundLayer.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXTextEntryTextControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using searchtest::fieldText;
using searchtest::type;

namespace {

constexpr const char* kClient = "signin";
constexpr const char* kBehavior = "password";

pf::Ref<KRXTextEntryTextControl> button(const std::string& title) {
    auto made = pf::make<KRXTextEntryTextControl>();
    // The title gives the button a size of its own, which the tests need to check centring and
    // gaps.
    made->setTextWithAttributes(title, GXTextAttributesForFontStyle(38, 1, nullptr, 2, 3));
    return made;
}

class KRXTextEntryViewTest : public searchtest::SearchTest {
protected:
    KRXTextEntryView& show(bool secure = false) {
        view = KRXTextEntryView::initWithTextEntryStyle(2);
        // Set before the push, so the view is already secure when it comes on screen.
        view->setSecureTextEntry(secure);
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
        return *view;
    }
    GXTextEntryControl& editor() { return *view->editor(); }
    GXControl* focused() { return view->focusedControl(); }

    pf::Ref<KRXTextEntryView> view;
};

class KRXTextEntryView1080Test : public KRXTextEntryViewTest {
protected:
    int lines() const override { return 1080; }
};

}  // namespace

// MARK: Layout

TEST_F(KRXTextEntryViewTest, ThePartsStandWhereTheScreenPutsThem) {
    show();
    // An editor of fixed size replaces the real keyboard, which makes its expected frame a plain
    // number.
    view->setEditor(pf::make<searchtest::FixedSizeEditor>(pf::Size{400, 500}));
    view->setLabel("Password");
    view->setFootnoteTextWithAttributes("Short", pf::Value());
    auto header = pf::make<GXHeaderControl>();
    header->setTitle(std::string("Sign In"));
    view->setHeaderControl(header);
    view->layoutSubcontrols();

    EXPECT_EQ(view->editor()->frame(), pf::Rect(140, 70, 400, 500));
    EXPECT_EQ(view->_verticalDividerImage()->frame(), pf::Rect(571, 74, 1, 492));
    EXPECT_EQ(view->_label()->frame().origin, (pf::Point{618, 374}));

    // The height depends on the font, so it is measured and not written down. The assertion after
    // it keeps the following checks from passing on a field without height.
    const double fieldHeight = view->_textField()->sizeThatFits(view->bounds().size).height;
    ASSERT_GT(fieldHeight, 0);
    EXPECT_EQ(view->_textFieldBackground()->frame(), pf::Rect(618, 320, 534, fieldHeight + 20));
    // Inset in its background by 10 on the left and right, 534 - 2 * 10 = 514, and by 9 below and
    // above: 329 - 320 = 9, and (fieldHeight + 20) - 9 - (fieldHeight + 2) = 9.
    EXPECT_EQ(view->_textField()->frame(), pf::Rect(628, 329, 514, fieldHeight + 2));

    const pf::Rect submit = view->_submitButton()->frame();
    // Submit is centred on its background, at 618 + 267 = 885. The tolerance allows for widths
    // that do not halve evenly: one of 101 would start at 834.5.
    EXPECT_NEAR(submit.origin.x + submit.size.width / 2, 618 + 534 / 2.0, 1);
    // The y axis points up, so this is the top edge of Submit, 30 below the background's bottom
    // edge at 320.
    EXPECT_EQ(submit.origin.y + submit.size.height, 290);
    // The cursor is wider than the button by 25 on each side and has the same height.
    EXPECT_EQ(view->_submitButton()->focusCursorFrame(),
              pf::Rect(submit.origin.x - 25, submit.origin.y, submit.size.width + 50, submit.size.height));

    const pf::Rect footnote = view->_footnoteText()->frame();
    EXPECT_EQ(footnote.origin.y, 49);
    // Centred on the text field, 628 + 257 = 885, which is the same middle line as that of Submit.
    EXPECT_NEAR(footnote.origin.x + footnote.size.width / 2, 628 + 514 / 2.0, 1);

    const pf::Rect head = header->frame();
    // The header is centred on the 1280 wide screen with a margin of 64 at each side: 1280 - 2 *
    // 64 = 1152.
    EXPECT_EQ(head.size.width, 1152);
    EXPECT_NEAR(head.origin.x + head.size.width / 2, 640, 0.5);
    EXPECT_NEAR(head.origin.y + head.size.height / 2, 653, 0.5);
}

TEST_F(KRXTextEntryViewTest, AnEmptyFieldIsLaidOutAtTheHeightItHasWithItsCursor) {
    show();
    // The layout runs with the cursor hidden, while the expected height is measured with it shown.
    // The box must already have room for the cursor, or its height would depend on whether the
    // cursor is visible.
    view->_textField()->setShowCursor(false);
    view->layoutSubcontrols();
    view->_textField()->setShowCursor(true);
    const double withCursor = view->_textField()->sizeThatFits(view->bounds().size).height;
    EXPECT_EQ(view->_textFieldBackground()->frame().size.height, withCursor + 20);
}

TEST_F(KRXTextEntryViewTest, TheSecondButtonIsCentredUnderSubmit) {
    show();
    view->setSecondButton(button("Forgot"));
    view->layoutSubcontrols();
    const pf::Rect submit = view->_submitButton()->frame();
    const pf::Rect second = view->secondButton()->frame();
    EXPECT_EQ(view->secondButton()->superview(), view.get());
    EXPECT_NEAR(second.origin.x + second.size.width / 2, submit.origin.x + submit.size.width / 2, 1);
    // Bottom edge of Submit minus top edge of the second button, as y grows upwards.
    EXPECT_EQ(submit.origin.y - (second.origin.y + second.size.height), 30);
}

TEST_F(KRXTextEntryView1080Test, TheSecondButtonsGapScales) {
    show();
    view->setSecondButton(button("Forgot"));
    view->layoutSubcontrols();
    const pf::Rect submit = view->_submitButton()->frame();
    const pf::Rect second = view->secondButton()->frame();
    // The gap of 30 grows with the screen: 30 * 1080 / 720 = 45.
    EXPECT_EQ(submit.origin.y - (second.origin.y + second.size.height), 45);
}

TEST_F(KRXTextEntryViewTest, PartsNeverSetHaveNoControls) {
    show();
    // A part that was never set has no control at all, so callers of these accessors have to
    // expect null. The screen content is then an empty string.
    EXPECT_EQ(view->_label(), nullptr);
    EXPECT_EQ(view->_supplementaryText(), nullptr);
    EXPECT_EQ(view->_footnoteText(), nullptr);
    EXPECT_EQ(view->headerControl(), nullptr);
    EXPECT_EQ(view->accessibilityScreenContent(), "");
    view->setSupplementaryText("Enter the password of your account.");
    view->setFootnoteTextWithAttributes("Kept on this box only.", pf::Value());
    // The two texts feed different things: the supplementary text becomes the view's own label,
    // the footnote its screen content.
    EXPECT_EQ(view->accessibilityLabel(), view->_supplementaryText()->accessibilityLabel());
    EXPECT_EQ(view->accessibilityScreenContent(), view->_footnoteText()->accessibilityLabel());
}

// MARK: Focus

TEST_F(KRXTextEntryViewTest, DownFromSubmitReachesTheSecondButtonAndUpComesBack) {
    show();
    view->setSecondButton(button("Forgot"));
    ui().settle();
    // A text given from outside moves the focus to Submit, which is where the presses below have
    // to start.
    view->setInitialText("alice");
    EXPECT_EQ(fieldText(editor()), "alice");
    EXPECT_EQ(focused(), view->_submitButton());
    ASSERT_NE(view->_cursor(), nullptr);
    EXPECT_EQ(view->_cursor()->superview(), view.get());
    ui().clearRecords();
    ui().press(kGXRemoteDownButton);
    EXPECT_EQ(focused(), view->secondButton());
    ui().press(kGXRemoteUpButton);
    EXPECT_EQ(focused(), view->_submitButton());
    // One sound for each of the two moves, so neither press was silent or played twice.
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(12, 12));
}

TEST_F(KRXTextEntryViewTest, LeftFromSubmitGoesToTheClearKeyUnlessTheFocusLeftByTheKeyboardsEdge) {
    show();
    view->setInitialText("alice");
    ui().clearRecords();
    // The focus came to Submit through the initial text and not over the keyboard's right edge, so
    // there is no key to return to and Left goes to the clear key.
    ui().press(kGXRemoteLeftButton);
    EXPECT_EQ(focused(), view->editor());
    EXPECT_EQ(ui().focusedControl()->name(), kGXClearGlyphName);
    EXPECT_FALSE(view->_submitButton()->acceptsFocus());
    // The cursor belongs to the buttons: it leaves the view when the focus goes back to the
    // keyboard.
    EXPECT_EQ(view->_cursor()->superview(), nullptr);
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(12));

    // Walks right until the edge is reached. The limit of 20 presses ends the loop if it never is,
    // and the assertion then reports it.
    for (int i = 0; i < 20 && !editor().focusIsAtRightEdge(); ++i) ui().press(kGXRemoteRightButton);
    ASSERT_TRUE(editor().focusIsAtRightEdge());
    // Remembered because leaving over the edge makes Left return to this same key instead of the
    // clear key.
    const std::string atEdge = ui().focusedControl()->name();
    ui().press(kGXRemoteRightButton);
    EXPECT_EQ(focused(), view->_submitButton());
    // With the focus on Submit the keyboard has no focused key, so no edge: Right is left to the
    // base control and the focus stays.
    EXPECT_FALSE(editor().focusIsAtRightEdge());
    ui().clearRecords();
    ui().press(kGXRemoteRightButton);
    EXPECT_EQ(focused(), view->_submitButton());
    EXPECT_TRUE(ui().soundsPlayed().empty());
    ui().press(kGXRemoteLeftButton);
    EXPECT_EQ(focused(), view->editor());
    EXPECT_EQ(ui().focusedControl()->name(), atEdge);
}

TEST_F(KRXTextEntryViewTest, AHardwareKeyAndAHistoryChoiceMoveTheFocusToSubmit) {
    show();
    ui().typeText("x");
    EXPECT_EQ(fieldText(editor()), "x");
    EXPECT_EQ(focused(), view->_submitButton());

    // Brings the focus back to the keyboard first. Otherwise it would still be on Submit from the
    // typed key, and the check after the notification would prove nothing.
    ui().press(kGXRemoteLeftButton);
    ASSERT_EQ(focused(), view->editor());
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXKeyboardHistoryItemSelectedNotification, nullptr);
    EXPECT_EQ(focused(), view->_submitButton());
}

TEST_F(KRXTextEntryViewTest, TheRemoteKeyboardIsToldTheHeaderAndTheLabel) {
    // Does not use show(), so that header and label are in place before the controller is pushed.
    // The title of the message comes from the header and its subtext from the label.
    view = KRXTextEntryView::initWithTextEntryStyle(2);
    auto header = pf::make<GXHeaderControl>();
    header->setTitle(std::string("Sign In"));
    view->setHeaderControl(header);
    view->setLabel("Account name");
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    ASSERT_NE(editor().deviceKeyboardMessage(), nullptr);
    EXPECT_EQ(editor().deviceKeyboardMessage()->title(), "Sign In");
    EXPECT_EQ(editor().deviceKeyboardMessage()->subText(), "Account name");
}

// MARK: Secrets

TEST_F(KRXTextEntryViewTest, ASecureEntryKeepsItsTextFromHistoryReaderRemotesAndLog) {
    // The reader, the remote recorder and the log capture are all set up before the view exists,
    // so that anything given away while it is being shown is caught as well.
    auto sayline = pf::make<RecordingSayline>();
    sayline->setEnabled(true);
    GXSayline::setShared(sayline);
    textentrytest::RemoteMessages remote;
    ui().captureLog({kKRXSystemLog});
    // The client and its behavior are registered as in the plain test, so a missing entry is due
    // to the secure flag and not to an unknown client.
    GXTextEntryHistory::sharedInstance()->registerClient(kClient, {kBehavior}, std::nullopt);
    show(true);
    editor().setTextEntryHistoryClientTextEntryBehavior(std::string(kClient), std::string(kBehavior));
    type(editor(), "hunter2");
    // The field itself still returns the real text; secrecy concerns only what goes out to others.
    EXPECT_EQ(fieldText(editor()), "hunter2");
    view->_submitButtonClick();
    ui().settle();

    auto history = GXTextEntryHistory::sharedInstance()->historyForClients({kClient}, {kBehavior});
    // No history at all is as good as one without the text, so only an existing one is searched.
    if (history) {
        for (const auto& entry : *history) EXPECT_EQ(entry.find("hunter2"), std::string::npos);
    }
    for (const auto& text : sayline->spoken) EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    for (const auto& text : sayline->initialTexts) EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    for (const auto& message : remote.sent) EXPECT_EQ(message.description().find("hunter2"), std::string::npos);
    for (const auto& line : ui().logLines()) EXPECT_EQ(line.message.find("hunter2"), std::string::npos) << line.message;
    // The reader is shared by the whole process, so it is taken out again before other tests run.
    GXSayline::setShared(nullptr);
}

TEST_F(KRXTextEntryViewTest, APlainEntrysTextReachesHistoryAndRemotes) {
    textentrytest::RemoteMessages remote;
    GXTextEntryHistory::sharedInstance()->registerClient(kClient, {kBehavior}, std::nullopt);
    show(false);
    editor().setTextEntryHistoryClientTextEntryBehavior(std::string(kClient), std::string(kBehavior));
    type(editor(), "alice");
    view->_submitButtonClick();
    ui().settle();
    auto history = GXTextEntryHistory::sharedInstance()->historyForClients({kClient}, {kBehavior});
    // Here the history has to exist, since it is dereferenced next; the secure test accepts that
    // there is none.
    ASSERT_TRUE(history);
    EXPECT_THAT(*history, testing::Contains("alice"));
    bool sent = false;
    // One message containing the text is enough, as others may be sent that do not carry it.
    for (const auto& message : remote.sent) sent = sent || message.description().find("alice") != std::string::npos;
    EXPECT_TRUE(sent);
}

TEST_F(KRXTextEntryViewTest, ASecureEntryRefusesAnInitialText) {
    ui().captureLog({kKRXSystemLog});
    show(true);
    view->setInitialText("s3cret");
    EXPECT_EQ(fieldText(editor()), "");
    // The focus stays on the keyboard, whereas an accepted text would have moved it to Submit.
    EXPECT_EQ(focused(), view->editor());
    bool refused = false;
    for (const auto& line : ui().logLines()) {
        EXPECT_EQ(line.message.find("s3cret"), std::string::npos);
        // The refusal must be logged at level 3, and the check above demands that no line quotes
        // the refused text.
        refused = refused || (line.level == 3 && line.message.find("refused") != std::string::npos);
    }
    EXPECT_TRUE(refused);
}
