/*
 * Checks the photo header, its banner buttons, its "more" menu and the thumbnail factory by
 * comparing frames, texts, focus and selection counts with expected values. Tests build Buttons,
 * whose handlers count selections by name, and hand them to show(), which places a header along
 * the top of a screen and keeps it in the fixture. Remote presses then move the focus or select,
 * with settle() run before frames, menus or focus are read. Layout tests derive their numbers for
 * 720 and 1080 lines through sx() and sy(). Screen bounds and localized strings are reached
 * through static calls and outlive a test, so the tests that change them directly put them back.
 */
#include "photos/GXPhotoBrowserHeaderControl.h"

#include "media/images/GXURLImageProxy.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserControlFactory.h"
#include "platform/base/Format.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "tests/support/ui/GallerySheet.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXMenuItem.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Fills the whole image with one colour, which is enough because the tests compare images by
// pointer or by frame. Both factors are widened to size_t first, so the pixel count is not
// computed in int.
pf::Ref<KRXImage> picture(int width, int height, uint32_t colour = 0xff808080) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), colour);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

using Button = pf::Ref<GXPhotoBrowserBannerButton>;

// Each button counts its own selections.
struct Buttons {
    std::vector<Button> buttons;
    // An entry appears with the first selection of its button, because operator[] starts a missing
    // count at 0. Comparing the whole map with {"Button 4", 1} therefore also shows that no other
    // button ran.
    std::map<std::string, int> selected;

    // Names count from 1 while the vector counts from 0, so buttons[2] is "Button 3".
    explicit Buttons(int count) {
        for (int i = 0; i < count; ++i) {
            auto button = GXPhotoBrowserBannerButton::button();
            const std::string name = "Button " + std::to_string(i + 1);
            button->setText(name);
            auto handler = pf::make<GXBlockSelectionHandler>();
            // The block copies the name, since the loop's string ends with each pass, but holds a
            // plain pointer to this struct. A Buttons object must therefore stay where it was
            // built and outlive any selection; the buttons in a copy would still count in the
            // first object.
            handler->setSelectBlock([this, name](GXControl&) {
                ++selected[name];
                return true;
            });
            button->setSelectionHandler(pf::IRef<GXSelectionHandler>(handler));
            buttons.push_back(button);
        }
    }
};

// Reads the labels in the order of the panel's subviews and skips children of other types. A
// header without a panel gives an empty list, so the case with no buttons can be compared like the
// rest.
std::vector<std::string> panelTexts(const GXPhotoBrowserHeaderControl& header) {
    std::vector<std::string> texts;
    if (!header.buttonsPanel()) return texts;
    for (const auto& child : header.buttonsPanel()->subviews())
        if (auto* button = dynamic_cast<GXPhotoBrowserBannerButton*>(child.get())) texts.push_back(button->text());
    return texts;
}

// A screen holding a header along its top, at the size the test picked.
class PhotoHeaderTest : public vtest::UIHarnessTest {
protected:
    // Title and buttons are set before the header is measured, and the frame is set just once
    // here. A test that later changes the height, for example by adding a subtitle, has to set the
    // frame again.
    pf::Ref<GXPhotoBrowserHeaderControl> show(GXPhotoBrowserHeaderControl::Buttons buttons = {}) {
        ui();
        header = GXPhotoBrowserHeaderControl::photoBrowserHeader();
        header->setTitle("Holidays");
        header->setButtons(buttons);
        const pf::Rect screen = GXScreen::drawingBounds();
        const pf::Size size = header->sizeThatFits(screen.size);
        // The y axis grows upwards, so the top of the screen is its height less the header's: on
        // 720 lines a header 100 high starts at 620.
        header->setFrame({0, screen.size.height - size.height, size.width, size.height});
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->setFrame(screen);
        view->addSubview(header);
        auto controller = pf::make<GXViewController>();
        controller->setView(view);
        ui().pushController(controller);
        ui().settle();
        return header;
    }
    // Climbs from the focused control through its parents, so focus on a control inside a button
    // still counts as that button. The result is null when no ancestor is a banner button, for
    // instance while a menu item has the focus. The pointer is borrowed.
    GXPhotoBrowserBannerButton* focusedButton() {
        for (GXControl* control = ui().focusedControl(); control; control = control->parent())
            if (auto* button = dynamic_cast<GXPhotoBrowserBannerButton*>(control)) return button;
        return nullptr;
    }
    // The same climb for the items of an open menu; tests check for null before they read the
    // text.
    GXMenuItem* focusedItem() {
        for (GXControl* control = ui().focusedControl(); control; control = control->parent())
            if (auto* item = dynamic_cast<GXMenuItem*>(control)) return item;
        return nullptr;
    }

    // Stays null until show() runs; tests that make their own header do not fill it.
    pf::Ref<GXPhotoBrowserHeaderControl> header;
};

class PhotoHeaderSizes : public PhotoHeaderTest, public testing::WithParamInterface<int> {
protected:
    // Picks the size ahead of the test body, and so before its first ui() call. The integer
    // arithmetic is exact for both parameters: 720 gives 1280 and 1080 gives 1920.
    void SetUp() override { useSize(GetParam() * 16 / 9, GetParam()); }
    // Scales a length given for a screen 1280 wide and rounds up to a whole pixel. At 1080 lines
    // sx(20) is 20 * 1.5 = 30. GetParam() * 16 / 9 is still integer arithmetic; the double comes
    // in with x.
    double sx(double x) const { return std::ceil(GetParam() * 16 / 9 * x / 1280); }
    // The vertical counterpart, based on 720 lines. The rounding shows at 1080: sy(3) is 4.5 and
    // becomes 5, sy(119) is 178.5 and becomes 179.
    double sy(double y) const { return std::ceil(GetParam() * y / 720); }
};

}  // namespace

TEST_P(PhotoHeaderSizes, BannerButtonsCentreTheirTextAndMakeRoomForAnIcon) {
    ui();
    // Side padding, the gap between icon and text, and the margin above and below the text: 20, 10
    // and 3 at 720 lines, 30, 15 and 5 at 1080.
    const double side = sx(20), gap = sx(10), margin = sy(3);
    struct Case {
        std::string text;
        int icon;  // 0: none
    };
    for (const Case& c : {Case{"A", 0}, Case{"Use as Screen Saver", 0}, Case{"A", 24}, Case{"Save Search", 30}}) {
        SCOPED_TRACE(c.text + " icon " + std::to_string(c.icon));
        auto button = GXPhotoBrowserBannerButton::button();
        button->setText(c.text);
        if (c.icon) button->setUnFocusedImage(picture(c.icon, c.icon));
        const pf::Size text = button->textControl()->sizeThatFits({1000, 100});
        const pf::Size size = button->sizeThatFits({1000, 100});
        // The icon counts in its own pixels and is not scaled; only the padding and gap are. At
        // 1080 lines a 24 pixel icon gives 60 + text + 15 + 24, already above the minimum of 90,
        // so the minimum can matter only for a button without an icon.
        double width = 2 * side + text.width + (c.icon ? gap + c.icon : 0);
        EXPECT_EQ(size.width, std::max(width, sx(60)));
        // The height comes from the text alone, so an icon does not make the button taller.
        EXPECT_EQ(size.height, text.height + 2 * margin);

        button->setFrame({0, 0, size.width, size.height});
        button->layoutSubcontrols();
        const pf::Rect textFrame = button->textControl()->frame();
        EXPECT_EQ(textFrame.size.width, text.width);
        EXPECT_EQ(textFrame.origin.y, std::floor((size.height - text.height) / 2));
        if (c.icon) {
            EXPECT_EQ(button->imageControl()->frame(),
                      pf::Rect(side, std::floor((size.height - c.icon) * 0.6), c.icon, c.icon));
            EXPECT_EQ(textFrame.origin.x, side + c.icon + gap);
        } else {
            // Centring differs from starting at the side padding only when the minimum width has
            // widened the button. With an icon the text follows the icon instead.
            EXPECT_EQ(textFrame.origin.x, std::floor((size.width - text.width) / 2));
        }
        EXPECT_EQ(button->focusControl()->frame(), pf::Rect(0, 0, size.width, size.height));
    }
    // A short text leaves the button at its narrowest, the text in its middle.
    auto shortButton = GXPhotoBrowserBannerButton::button();
    shortButton->setText("A");
    // Makes sure that "A" really is narrower than the minimum with its padding; otherwise the next
    // check would not exercise the minimum at all.
    ASSERT_LT(shortButton->textControl()->sizeThatFits({1000, 100}).width + 2 * side, sx(60));
    EXPECT_EQ(shortButton->sizeThatFits({1000, 100}).width, sx(60));
}

TEST_P(PhotoHeaderSizes, HeaderLaysOutTitleIconDividerAndButtons) {
    Buttons three(3);
    show({three.buttons.begin(), three.buttons.end()});
    const double H = sy(100), W = sx(1280), M = sx(96);
    // The offered 10 by 10 is ignored: the header takes the full screen width and a height that
    // depends on its subtitle.
    EXPECT_EQ(header->sizeThatFits({10, 10}), pf::Size(W, H));
    // Room for the subtitle is reserved either by this flag or by a text that is not empty, and
    // each is tried alone. The height goes from 100 to 119 at 720 lines, from 150 to 179 at 1080,
    // and back once neither holds.
    header->setAlwaysDisplaysSubtitle(true);
    EXPECT_EQ(header->sizeThatFits({10, 10}), pf::Size(W, sy(119)));
    header->setAlwaysDisplaysSubtitle(false);
    header->setSubtitle("June 2026");
    EXPECT_EQ(header->sizeThatFits({10, 10}), pf::Size(W, sy(119)));
    header->setSubtitle("");
    EXPECT_EQ(header->sizeThatFits({10, 10}), pf::Size(W, H));

    header->setRightJustifiedText("12 March");
    // The header now starts at 0, 0 with exactly W by H, so the frames below can be written from
    // H. layoutSubcontrols() is called directly after each change, with no wait for the screen to
    // do it.
    header->setFrame({0, 0, W, H});
    header->layoutSubcontrols();
    const pf::Rect title = header->titleControl()->frame();
    // Measured down from the top edge: at 720 lines the title's lower edge is at 100 - 78 = 22.
    EXPECT_EQ(title.origin, pf::Point(M, H - sy(78)));
    const double dividerHeight = header->divider()->recommendedHeight();
    // The divider lies on the header's bottom edge, inset by the margin on both sides: 1280 - 2 *
    // 96 = 1088 wide at 720 lines.
    EXPECT_EQ(header->divider()->frame(), pf::Rect(M, 0, W - 2 * M, dividerHeight));
    // With buttons the right-justified text gives way to them.
    EXPECT_TRUE(header->rightJustifiedTextControl()->isHidden());
    const pf::Size panel = header->buttonsPanel()->sizeThatFits({W, H});
    EXPECT_GT(panel.width, 0);
    // The panel ends at the right margin and fills the height between the top of the divider and
    // the top of the title. At 720 lines a panel 300 wide would start at 1280 - 96 - 300 = 884.
    EXPECT_EQ(header->buttonsPanel()->frame(),
              pf::Rect(W - M - panel.width, dividerHeight, panel.width, title.origin.y + title.size.height - dividerHeight));
    EXPECT_EQ(header->buttonsPanel()->superview(), header.get());

    // An icon moves the title right by its width and a gap.
    header->setIcon(picture(40, 30));
    header->layoutSubcontrols();
    // The icon's 40 pixels are added unscaled, the gap is scaled: 96 + 40 + 8 = 144 at 720 lines,
    // 144 + 40 + 12 = 196 at 1080.
    EXPECT_EQ(header->titleControl()->frame().origin.x, M + 40 + sx(8));
    EXPECT_EQ(header->iconControl()->frame(), pf::Rect(M, H - sy(85), 40, 30));
    // An offset lowers the icon alone.
    header->setIconVerticalOffset(0.01);
    header->layoutSubcontrols();
    // If the offset came to 0, the next check would pass without the icon having moved.
    EXPECT_GT(KRXNormToHeight(0.01), 0);
    // Lowering means subtracting, as y grows upwards.
    EXPECT_DOUBLE_EQ(header->iconControl()->frame().origin.y, H - sy(85) - KRXNormToHeight(0.01));
    EXPECT_EQ(header->titleControl()->frame().origin.y, H - sy(78));
    header->setIconVerticalOffset(0);

    // Without buttons the right-justified text stands at the right, as far in as the title.
    header->setButtons({});
    header->layoutSubcontrols();
    EXPECT_FALSE(header->rightJustifiedTextControl()->isHidden());
    const pf::Size right = header->rightJustifiedTextControl()->renderedSizeWithMaxSize({W / 2, H});
    // The icon set above is still there, so the title starts after it. The right-justified text
    // mirrors that distance from the right edge: at 720 lines a text 100 wide starts at 1280 - 144
    // - 100 = 1036, before integral() makes the frame whole.
    const double textX = M + 40 + sx(8);
    EXPECT_EQ(header->rightJustifiedTextControl()->frame(),
              pf::Rect(W - textX - right.width, H - sy(78), right.width, right.height).integral());
}

// At 720 lines the scale is 1 and nothing is rounded; 1080 brings the factor 1.5, where rounding
// up matters.
INSTANTIATE_TEST_SUITE_P(Lines, PhotoHeaderSizes, testing::Values(720, 1080));

// Up to three buttons stand in the panel as given. From four on, the first two stay, the third
// place goes to "more", and the rest move into its menu: of six buttons, numbers 3 to 6 are behind
// it.
TEST_F(PhotoHeaderTest, ButtonsOverflowIntoAMoreMenu) {
    struct Case {
        int count;
        std::vector<std::string> panel;
        size_t more;
    };
    for (const Case& c : {Case{0, {}, 0}, Case{3, {"Button 1", "Button 2", "Button 3"}, 0},
                          Case{4, {"Button 1", "Button 2", "PhotoCollectionMoreTitle"}, 2},
                          Case{6, {"Button 1", "Button 2", "PhotoCollectionMoreTitle"}, 4}}) {
        SCOPED_TRACE(c.count);
        Buttons given(c.count);
        auto control = GXPhotoBrowserHeaderControl::photoBrowserHeader();
        control->setButtons({given.buttons.begin(), given.buttons.end()});
        EXPECT_EQ(panelTexts(*control), c.panel);
        EXPECT_EQ(control->buttonsPanel() != nullptr, c.count > 0);
        EXPECT_EQ(control->moreMenuButtons().size(), c.more);
        // With three buttons or fewer the menu list is empty, so front() may not be called.
        if (c.more) {
            EXPECT_EQ(control->moreMenuButtons().front().get(), given.buttons[2].get());
        }
        EXPECT_EQ(control->acceptsFocus(), c.count > 0);
        // The reader reaches every button, those behind "more" too.
        EXPECT_EQ(control->accessibilityControls().count(), c.count);
    }
    // Emptying the buttons takes the panel off the header.
    Buttons three(3);
    auto control = show({three.buttons.begin(), three.buttons.end()});
    // This reference keeps the panel alive after the header lets go of it, so that its superview
    // can still be read.
    pf::Ref<GXPanelControl> panel(control->buttonsPanel());
    ASSERT_EQ(panel->superview(), control.get());
    control->setButtons({});
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_FALSE(control->acceptsFocus());
}

// Walks the focus along the panel into the menu twice, once to run a button and once to cancel.
// The second pass relies on the focus having come back to the "more" button.
TEST_F(PhotoHeaderTest, TheMoreMenuRunsTheChosenButtonOrOnlyCloses) {
    Buttons four(4);
    show({four.buttons.begin(), four.buttons.end()});
    ASSERT_EQ(focusedButton(), four.buttons[0].get());
    // A button's text is opaque with the focus and at half alpha without it, so one press to the
    // right must change both buttons.
    EXPECT_EQ(four.buttons[0]->textControl()->alpha(), 1.0);
    EXPECT_EQ(four.buttons[1]->textControl()->alpha(), 0.5);
    ui().press(kGXRemoteRightButton);
    ui().settle();
    ASSERT_EQ(focusedButton(), four.buttons[1].get());
    EXPECT_EQ(four.buttons[0]->textControl()->alpha(), 0.5);
    ui().press(kGXRemoteRightButton);
    ui().settle();
    ASSERT_NE(focusedButton(), nullptr);
    EXPECT_EQ(focusedButton()->text(), "PhotoCollectionMoreTitle");

    // The menu lists the two hidden buttons and Cancel; the second runs its own handler.
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_NE(header->moreMenu(), nullptr);
    // Held by the test because the header drops its menu on closing; isVisible() is asked
    // afterwards.
    pf::Ref<GXContextMenuControl> menu(header->moreMenu());
    EXPECT_TRUE(menu->isVisible());
    ASSERT_NE(focusedItem(), nullptr);
    EXPECT_EQ(focusedItem()->text(), "Button 3");
    ui().press(kGXRemoteDownButton);
    ui().settle();
    EXPECT_EQ(focusedItem()->text(), "Button 4");
    ui().press(kGXRemoteDownButton);
    ui().settle();
    EXPECT_EQ(focusedItem()->text(), "Cancel");
    // Having seen Cancel at the end of the list, the focus goes back one item to "Button 4".
    ui().press(kGXRemoteUpButton);
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    // "Button 3" had the focus on the way but has no entry, so passing over an item does not run
    // it.
    EXPECT_EQ(four.selected, (std::map<std::string, int>{{"Button 4", 1}}));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(header->moreMenu(), nullptr);

    // Cancel closes the menu and runs nothing.
    ASSERT_NE(focusedButton(), nullptr);
    EXPECT_EQ(focusedButton()->text(), "PhotoCollectionMoreTitle");
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_NE(header->moreMenu(), nullptr);
    menu = pf::Ref<GXContextMenuControl>(header->moreMenu());
    // The menu opens on its first item again, so two presses reach Cancel as the third.
    ui().press(kGXRemoteDownButton);
    ui().press(kGXRemoteDownButton);
    ui().settle();
    ASSERT_NE(focusedItem(), nullptr);
    EXPECT_EQ(focusedItem()->text(), "Cancel");
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_FALSE(menu->isVisible());
    // The count still stands at 1 from the first pass.
    EXPECT_EQ(four.selected, (std::map<std::string, int>{{"Button 4", 1}}));
}

TEST_F(PhotoHeaderTest, BannerButtonsShowTheImageOfTheirFocusAndReadAsButtons) {
    Buttons two(2);
    // Both buttons share the same two images, so comparing pointers tells which state each button
    // shows.
    auto on = picture(20, 20, 0xffffffff), off = picture(20, 20, 0xff404040);
    for (auto& button : two.buttons) {
        button->setFocusedImage(on);
        button->setUnFocusedImage(off);
    }
    show({two.buttons.begin(), two.buttons.end()});
    EXPECT_EQ(two.buttons[0]->imageControl()->image(), on.get());
    EXPECT_EQ(two.buttons[1]->imageControl()->image(), off.get());
    ui().press(kGXRemoteRightButton);
    ui().settle();
    EXPECT_EQ(two.buttons[0]->imageControl()->image(), off.get());
    EXPECT_EQ(two.buttons[1]->imageControl()->image(), on.get());
    ui().press(kGXRemoteSelectButton);
    EXPECT_EQ(two.selected, (std::map<std::string, int>{{"Button 2", 1}}));

    EXPECT_TRUE(two.buttons[1]->isAccessibilityElement());
    EXPECT_EQ(two.buttons[1]->accessibilityLabel(), "Button 2");
    EXPECT_EQ(two.buttons[1]->accessibilityTraitsList(), std::vector<std::string>{"Button"});
    EXPECT_EQ(GXPhotoBrowserBannerButton::slideshowButton()->text(), "Slideshow");
    EXPECT_EQ(GXPhotoBrowserBannerButton::saveSearchButton()->text(), "SaveSearch");
    EXPECT_EQ(GXPhotoBrowserBannerButton::removeSavedSearchButton()->text(), "RemoveSearch");
    EXPECT_EQ(GXPhotoBrowserBannerButton::defaultTextAttributes().objectForKey("GXFontPointSize").doubleValue(), 18);
}

TEST_F(PhotoHeaderTest, TheCountFollowsTheTitleOnceShown) {
    ui();
    auto control = GXPhotoBrowserHeaderControl::photoBrowserHeader();
    // The count is set before it is displayed and even before the title, to show that it is stored
    // without altering the text.
    control->setCount(12);
    control->setTitle("Holidays");
    EXPECT_EQ(control->titleControl()->text(), "Holidays");
    control->setDisplaysCount(true);
    // The test puts nothing between title and count, so any space or bracket has to come from the
    // localized format. The argument is 64 bits wide.
    const std::string withCount = "Holidays" + pf::format(GXLocalizedString("NumberOfPhotos"), int64_t(12));
    EXPECT_EQ(control->titleControl()->text(), withCount);
    // The same value again leaves the title as it is.
    pf::AttributedString* built = control->titleControl()->attributedString();
    control->setDisplaysCount(true);
    // The same pointer means that the attributed string was not built again.
    EXPECT_EQ(control->titleControl()->attributedString(), built);
    control->setDisplaysCount(false);
    EXPECT_EQ(control->titleControl()->text(), "Holidays");
    // The title stays in its own size; the count is smaller.
    control->setDisplaysCount(true);
    // Refers to the control's own string, so it is read here, before the title changes again.
    const pf::AttributedString& text = *control->titleControl()->attributedString();
    EXPECT_EQ(text.attributesAtIndex(0).objectForKey("GXFontPointSize").doubleValue(), 33);
    // The last character belongs to the count, which follows the title.
    EXPECT_EQ(text.attributesAtIndex(text.length() - 1).objectForKey("GXFontPointSize").doubleValue(), 24);

    control->setTitle("");
    control->setDisplaysCount(false);
    control->setSubtitle("June");
    control->setRightJustifiedText("12 March");
    control->setTitle("Holidays");
    // The spoken order is title, right-justified text, subtitle, whatever the order in which they
    // were set.
    EXPECT_EQ(control->accessibilityLabel(), "Holidays, 12 March, June");
}

// Arguments to controlForData() are the datum, a control that may be reused, and the control that
// asks. A reusable control wins over the type of the asker; without one, an asker that is not a
// grid, or null, gets null.
TEST_F(PhotoHeaderTest, TheControlFactoryMakesThumbnailsOnlyForGrids) {
    ui();
    auto factory = pf::make<GXPhotoBrowserControlFactory>();
    auto handler = pf::make<GXBlockSelectionHandler>();
    factory->setSelectionHandler(pf::IRef<GXSelectionHandler>(handler));
    auto proxy = GXURLImageProxy::proxyWithURL(pf::URL::URLWithString("http://127.0.0.1:1/photo.jpg"));
    const pf::Value datum{pf::Ref<pf::Object>(proxy)};
    auto grid = pf::make<GXGridControl>();
    auto current = GXControl::control();
    auto other = GXControl::control();

    // A control offered is kept, whoever asks; only a grid gets a new one.
    EXPECT_EQ(factory->controlForData(datum, current.get(), grid.get()).get(), current.get());
    EXPECT_EQ(factory->controlForData(datum, current.get(), other.get()).get(), current.get());
    EXPECT_EQ(factory->controlForData(datum, nullptr, other.get()).get(), nullptr);
    EXPECT_EQ(factory->controlForData(datum, nullptr, nullptr).get(), nullptr);

    auto made = factory->controlForData(datum, nullptr, grid.get());
    auto* thumbnail = dynamic_cast<GXAsyncImageControl*>(made.get());
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->imageProxy().get(), static_cast<GXImageProxy*>(proxy.get()));
    EXPECT_TRUE(thumbnail->cropAndFill());
    EXPECT_TRUE(thumbnail->acceptsFocus());
    EXPECT_EQ(thumbnail->selectionHandler().get(), static_cast<GXSelectionHandler*>(handler.get()));

    EXPECT_FLOAT_EQ(factory->heightForControlForData(datum, grid.get()), 146);
    GXScreen::setDrawingBounds({0, 0, 1920, 1080});
    // The row height follows the screen: 146 * 1080 / 720 = 219. Without a main screen it is 0.
    EXPECT_FLOAT_EQ(factory->heightForControlForData(datum, grid.get()), 219);
    GXScreen::setHasMainScreen(false);
    EXPECT_FLOAT_EQ(factory->heightForControlForData(datum, grid.get()), 0);
    // The screen state is static, so both settings are restored for later tests. The checks above
    // are EXPECTs, which do not end the test, so these lines run even when one fails.
    GXScreen::setHasMainScreen(true);
    GXScreen::setDrawingBounds({0, 0, 1280, 720});
}

// A header with an icon, count, subtitle and four buttons, then its "more" menu, in the shipped
// English texts, for a person to look at.
class PhotoHeaderGallery : public PhotoHeaderTest, public testing::WithParamInterface<int> {};

TEST_P(PhotoHeaderGallery, HeaderWithMoreMenu) {
    const int lines = GetParam();
    useSize(lines * 16 / 9, lines);
    ui();
    const std::string bundle = root().path() + "/Applications/Vimmera.app";
    // Overwriting lets the copy succeed when a strings file is already there; copy_file would
    // otherwise throw.
    std::filesystem::copy_file(VIMMERA_SOURCE_RESOURCES "/strings/en.lproj/Localizable.strings",
                               bundle + "/Localizable.strings", std::filesystem::copy_options::overwrite_existing);
    // The strings are announced before the buttons are made, since the ready-made buttons come
    // with their localized text.
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    auto slideshow = GXPhotoBrowserBannerButton::slideshowButton();
    slideshow->setFocusedImage(picture(18, 18, 0xffffffff));
    slideshow->setUnFocusedImage(picture(18, 18, 0xff808080));
    // Four buttons, so the last two end up behind "more".
    std::vector<Button> buttons = {slideshow, GXPhotoBrowserBannerButton::saveSearchButton(),
                                   GXPhotoBrowserBannerButton::removeSavedSearchButton(), GXPhotoBrowserBannerButton::button()};
    buttons[3]->setText("Use as Screen Saver");
    show(buttons);
    header->setIcon(picture(int(GXScaleWidthToScreen(40)), int(GXScaleHeightToScreen(24)), 0xff3070c0));
    header->setDisplaysCount(true);
    header->setCount(128);
    header->setSubtitle("12 March 2026 – 30 June 2026");
    // The subtitle makes the header taller than show() framed it, so it is measured again and
    // moved down from the top: at 720 lines y becomes 720 - 119 = 601.
    const pf::Size size = header->sizeThatFits({});
    header->setFrame({0, GXScreen::drawingBounds().size.height - size.height, size.width, size.height});
    std::vector<pf::Ref<pf::Image>> shots;
    ui().settle();
    shots.push_back(ui().screenshot());
    ui().press(kGXRemoteRightButton);
    ui().settle();
    shots.push_back(ui().screenshot());
    // From the second button the focus moves to "more", and selecting it opens the menu for the
    // third picture.
    ui().press(kGXRemoteRightButton);
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_NE(header->moreMenu(), nullptr);
    shots.push_back(ui().screenshot());
    vtest::writeGallerySheet(shots, "photo-header", lines);
    // Neighbouring pictures must differ, which catches a press that changed nothing on screen. The
    // index names the later of the two.
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_NE(shots[i]->pngData(), shots[i - 1]->pngData()) << i;
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    // The file goes first and the manager is told second, so that it no longer finds these strings
    // and later tests do not depend on them.
    std::filesystem::remove(bundle + "/Localizable.strings");
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
}

INSTANTIATE_TEST_SUITE_P(Lines, PhotoHeaderGallery, testing::Values(720, 1080));
