/*
 * Checks the scrolling text dialog: its layout with and without buttons, the limit on buttons,
 * title style, document decoding, scrolling by remote and the value a posted dialog returns. Most
 * tests build the control directly and lay it out by hand, while the last one posts it as a modal
 * dialog and reads the result. Documents are written as files below the harness root and loaded by
 * path. A button is known by its zero-based index, and -1 stands for no choice.
 */
#include "ui/controls/GXScrollingTextControl.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AttributedString.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollingTextBoxControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXVerticalScrollBarControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListControl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

std::string longText(int paragraphs) {
    std::string text;
    for (int i = 0; i < paragraphs; ++i)
        text += "Paragraph " + std::to_string(i) + " of the terms: the box scrolls line by line.\n";
    return text;
}

// UTF-16 with a byte-order mark, little-endian, as the box's documents are written.
std::string utf16Document(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes.push_back(char(unit & 0xff));
        bytes.push_back(char(unit >> 8));
    }
    return bytes;
}

class GXScrollingTextControlTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // An empty controller is pushed first, so that the tests start with a screen already on
        // the stack.
        ui().pushController(pf::Ref<GXControl>(GXController::controllerWithContentControl(GXControl::control())));
    }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = root().path() + "/" + name;
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before its path is used. Writing the same name again replaces the old
        // content.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

// No third button is passed, and the default focus is index 0. The box inside the dialog is not
// laid out here: a test that reads its list or scroll bar calls layoutSubcontrols on the box
// first.
pf::Ref<GXScrollingTextControl> dialog(std::optional<std::string> first, std::optional<std::string> second,
                                       const std::string& text = "Short") {
    auto control = GXScrollingTextControl::controlWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocus(
        "Terms", text, first, second, std::nullopt, 0);
    control->setFrame({0, 0, 1280, 720});
    control->layoutSubcontrols();
    return control;
}

}  // namespace

TEST_F(GXScrollingTextControlTest, TheDialogMakesRoomForItsButtons) {
    auto withButtons = dialog("Agree", "Disagree");
    EXPECT_EQ(withButtons->textBox()->frame(), (pf::Rect{96, 144, 1088, 432}));
    EXPECT_EQ(withButtons->header()->frame(), (pf::Rect{64, 612, 1152, 72}));
    EXPECT_EQ(withButtons->buttonGrid()->frame(), (pf::Rect{320, 57, 640, 44}));
    GXScrollingTextBoxControl* box = withButtons->textBox();
    box->layoutSubcontrols();
    EXPECT_EQ(box->list()->frame(), (pf::Rect{27, 4, 1033, 423}));
    EXPECT_EQ(box->scrollBar()->frame(), (pf::Rect{1066, 0, 21, 432}));

    // Without buttons the box reaches down to 64 instead of 144. Its top stays where it was, since
    // 144 + 432 and 64 + 512 are both 576.
    auto without = dialog(std::nullopt, std::nullopt);
    EXPECT_EQ(without->textBox()->frame(), (pf::Rect{96, 64, 1088, 512}));
}

TEST_F(GXScrollingTextControlTest, ButtonsAreAtMostThreeAndTheDefaultMustExist) {
    auto control = GXScrollingTextControl::controlWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocus(
        "Terms", "Text", "A", "B", std::nullopt, 2);
    // Index 2 asks for a third button while only 0 and 1 exist, so no default focus is set.
    EXPECT_EQ(control->buttonGrid()->defaultFocus(), nullptr);
    for (const char* extra : {"C", "D"}) control->addButtonWithTitleIsDefaultFocus(extra, false);
    // C takes the last free place and D is dropped without an error.
    EXPECT_EQ(control->buttons().size(), 3u);
}

TEST_F(GXScrollingTextControlTest, LongTitlesUseTheCentredPrompt) {
    auto control = pf::make<GXScrollingTextControl>();
    const pf::Value centred = GXThemeInfo::sharedTheme()->promptCenteredTextAttributes();
    // The title is read anew at each call, because setTitle changes it between the checks. Without
    // a title the result is a null value.
    auto attributes = [&] {
        pf::AttributedString* title = control->header()->originalTitle();
        return title ? title->attributesAtIndex(0) : pf::Value();
    };
    control->setTitle(std::string(39, 'x'));
    EXPECT_NE(attributes(), centred);
    // The change comes at exactly 40 characters; 39 still use the ordinary style.
    control->setTitle(std::string(40, 'x'));
    EXPECT_EQ(attributes(), centred);
}

TEST_F(GXScrollingTextControlTest, DocumentsDecodeOrLeaveTheBoxEmpty) {
    auto control = pf::make<GXScrollingTextControl>();
    control->setDocumentPath(write("terms.txt", utf16Document(u"Gr\u00fc\u00dfe aus dem Kasten")));
    ASSERT_NE(control->attributedString(), nullptr);
    EXPECT_EQ(control->attributedString()->string(), "Gr\u00fc\u00dfe aus dem Kasten");

    struct Case {
        const char* name;
        std::string bytes;
        int64_t encoding;
        bool readable;
    };
    // Each unreadable case breaks one rule: C3 opens a two-byte sequence but 28 cannot continue
    // it, D800 has no second half, and one byte after the mark is only half a unit. The last one
    // holds plain letters but names an encoding that is not supported. The literal before "a" is
    // split because a is a hex digit and would otherwise become part of the escape.
    const Case cases[] = {
        {"utf-8", "plain words", kGXTextEncodingUTF8, true},
        {"bad utf-8", "\xC3\x28", kGXTextEncodingUTF8, false},
        {"lone surrogate", utf16Document(u"a\xD800"), kGXTextEncodingUnicode, false},
        {"odd length", "\xFF\xFE" "a", kGXTextEncodingUnicode, false},
        {"other encoding", "text", 5, false},
    };
    for (const auto& c : cases) {
        // One control loads the documents in turn, so the bad UTF-8 that follows a good text also
        // shows that a failed load clears what was there.
        control->setDocumentPathEncoding(write("doc.txt", c.bytes), c.encoding);
        EXPECT_EQ(control->attributedString() != nullptr, c.readable) << c.name;
    }
    control->setDocumentPath(root().path() + "/missing.txt");
    EXPECT_EQ(control->attributedString(), nullptr);
    EXPECT_EQ(control->textBox()->text(), nullptr);
}

TEST_F(GXScrollingTextControlTest, ALongTextScrollsFromItsFirstDown) {
    auto control = dialog("OK", std::nullopt, longText(40));
    GXScrollingTextBoxControl* box = control->textBox();
    box->layoutSubcontrols();
    EXPECT_FALSE(box->scrollBar()->isHidden());
    ASSERT_GE(box->upperFocusLimit(), 0);
    // The selection starts at the upper focus limit rather than on the first row. The first Down
    // therefore scrolls at once, instead of walking through lines that are already in view.
    EXPECT_EQ(box->list()->selection(), box->upperFocusLimit());
    // Position 1 is the top of the text, and the value falls as the text moves down.
    EXPECT_FLOAT_EQ(box->scrollBar()->scrollPosition(), 1);
    control->controlWasActivated();
    auto down = GXEvent::eventWithActionValue(kGXRemoteDownButton, kGXEventValueButtonDown);
    EXPECT_TRUE(control->gxEventAction(*down));
    EXPECT_EQ(box->list()->selection(), box->upperFocusLimit() + 1);
    EXPECT_LT(box->scrollBar()->scrollPosition(), 1);

    // A text of one page hides the bar and lets Up and Down through.
    auto shortOne = dialog("OK", std::nullopt, "One line");
    shortOne->textBox()->layoutSubcontrols();
    EXPECT_TRUE(shortOne->textBox()->scrollBar()->isHidden());
    shortOne->textBox()->controlWasActivated();
    // A return value of false means that the event was not used and can go on to other controls,
    // such as the buttons.
    EXPECT_FALSE(shortOne->textBox()->gxEventAction(*down));
}

TEST_F(GXScrollingTextControlTest, PostingReturnsTheChosenButton) {
    // A second button without a first is refused: the call returns -1 at once and leaves no dialog
    // posted.
    EXPECT_EQ(GXScrollingTextControl::
                  postControlAsDialogWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocusAllowAutodismissModalIdentifier(
                      "Terms", "Text", std::nullopt, "B", std::nullopt, 0, true, std::nullopt),
              -1);
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());

    // The key press is arranged before the post, because the post returns only when the dialog has
    // been dismissed. Select then picks the focused button, index 0.
    whileModal([&] { ui().press(kGXRemotePlayPauseSelectButton); });
    EXPECT_EQ(GXScrollingTextControl::postControlAsDialogWithTitleText("Terms", "Text"), 0);

    // Dismissal from outside chooses no button and gives -1.
    whileModal([] { GXDialog::autoDismissAllDialogs(); });
    EXPECT_EQ(GXScrollingTextControl::postControlAsDialogWithTitleText("Terms", "Text"), -1);
}
