#include "ui/controls/GXButtonControl.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

pf::Ref<KRXImage> picture(int width, int height, uint32_t argb = 0xff808080) {
    std::vector<uint32_t> pixels(size_t(width) * height, argb);
    return KRXImage::imageWithCGImageRefPreserveAlpha(
        pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

pf::Ref<GXViewController> screenWith(std::vector<pf::Ref<GXControl>> controls) {
    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    for (auto& control : controls) view->addSubview(control);
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    return screen;
}

std::vector<std::string> stackingBackToFront(const GXControl& control) {
    std::vector<std::string> names;
    for (const auto& child : control.subviews()) names.push_back(child->name());
    return names;
}

double pointSize(const GXTextControl& text) {
    return text.attributedString()->attributesAtIndex(0).objectForKey(GXFontPointSizeKey).doubleValue();
}

pf::Rect expectedCentred(const pf::Rect& box, pf::Size size, double atFraction) {
    double y = atFraction < 0 ? box.midY() - size.height / 2
                              : box.origin.y + atFraction * box.size.height - size.height / 2;
    return pf::Rect(box.midX() - size.width / 2, y, size.width, size.height).integral();
}

const std::string kTitle = "Play";
const std::string kSubtitle = "subtitle";
const std::string kBadge = "badge";

// Screens with the shipped placeholder pictures, so the theme answers real images.
class GXButtonScreen : public vtest::UIHarnessTest {
protected:
    void start() {
        ui();
        pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
        GXThemeInfo::sharedTheme()->purgeCache();
    }
    void TearDown() override {
        pf::Bundle::setMainBundlePath("");
        GXThemeInfo::sharedTheme()->purgeCache();
        vtest::UIHarnessTest::TearDown();
    }
};

}  // namespace

TEST_F(GXButtonScreen, AnImagePutsTheTitleAsideAndAloneTheTitleIsCentred) {
    start();
    auto imaged = GXButtonControl::actionButtonWithImageSubtitleBadge(picture(40, 20), nullptr, nullptr);
    imaged->setFrame({0, 0, 200, 200});
    imaged->setNonAttributedTitle(kTitle);
    imaged->layoutSubcontrols();
    EXPECT_EQ(imaged->imageControl()->frame(), pf::Rect(9, 83, 182, 91));
    EXPECT_EQ(imaged->titleControl()->frame(), pf::Rect());

    const pf::Rect content(4, 4, 192, 192);
    auto alone = GXButtonControl::actionButtonWithTitleSubtitleBadge(&kTitle, nullptr, nullptr);
    alone->setFrame({0, 0, 200, 200});
    alone->layoutSubcontrols();
    pf::Size title = alone->titleControl()->renderedSizeWithMaxSize({0, 0});
    EXPECT_EQ(alone->titleControl()->frame(), expectedCentred(content, title, -1));
    EXPECT_EQ(alone->overlayImageControl()->frame(), pf::Rect(0, 0, 200, 200));

    alone->setNonAttributedSubtitle(&kSubtitle);
    title = alone->titleControl()->renderedSizeWithMaxSize({0, 0});
    EXPECT_EQ(alone->titleControl()->frame(), expectedCentred(content, title, 0.61));
}

TEST_F(GXButtonScreen, ATallFramePutsTheSquareTileAtTheBottom) {
    start();
    auto button = GXButtonControl::actionButtonWithTitleSubtitleBadge(&kTitle, nullptr, nullptr);
    button->setFrame({0, 0, 100, 300});
    button->layoutSubcontrols();
    EXPECT_EQ(button->overlayImageControl()->frame(), pf::Rect(0, 0, 100, 100));
    EXPECT_EQ(button->backgroundImageControl()->frame(), pf::Rect(0, 0, 100, 100));
}

TEST_F(GXButtonScreen, TheActionStackPutsTheTitleInFrontAndTheOverlayAtTheBack) {
    start();
    auto button = GXButtonControl::actionButtonWithImageSubtitleBadgeText(picture(10, 10), &kSubtitle,
                                                                          &kBadge);
    button->setNonAttributedTitle(kTitle);
    button->setBadgeImage(picture(20, 10));
    button->setFrame({0, 0, 200, 200});
    button->layoutSubcontrols();
    std::vector<std::string> expected = {kGXButtonOverlayName,  kGXButtonBackgroundName,
                                         kGXButtonImageName,    kGXButtonBadgeName,
                                         kGXButtonSubtitleName, kGXButtonTitleName};
    EXPECT_EQ(stackingBackToFront(*button), expected);
    EXPECT_EQ(button->subtitleControl()->attributedString()->string(), "subtitle badge");
    EXPECT_EQ(button->accessibilityLabel(), "Play, subtitle, badge");
}

TEST_F(GXButtonScreen, FocusSetsTheOpacitiesAndTheHighlightedImage) {
    start();
    auto normal = picture(10, 10), highlighted = picture(10, 10, 0xffffffff);
    auto first = GXButtonControl::actionButtonWithTitleSubtitleBadgeText(&kTitle, &kSubtitle, nullptr);
    auto second = GXButtonControl::actionButtonWithImageSubtitleBadge(normal, &kSubtitle, picture(20, 10));
    second->setHighlightedImage(highlighted);
    first->setFrame({100, 100, 200, 200});
    second->setFrame({400, 100, 200, 200});
    ui().pushController(screenWith({first, second}));
    ui().settle();
    ASSERT_EQ(ui().focusedControl(), first.get());

    struct Case {
        const char* part;
        double unfocused;
    };
    const Case unfocused[] = {{kGXButtonSubtitleName, 0.6}, {kGXButtonBadgeName, 0.4},
                              {kGXButtonOverlayName, 1.0},  {kGXButtonBackgroundName, 0.0},
                              {kGXButtonImageName, 1.0}};
    for (const auto& c : unfocused)
        EXPECT_DOUBLE_EQ(second->firstControlNamed(c.part)->alpha(), c.unfocused) << c.part;
    EXPECT_DOUBLE_EQ(first->titleControl()->alpha(), 1.0);
    EXPECT_EQ(second->image(), normal.get());

    // Parts that dim fade in a quarter of a second; the overlay never changes and has no fade.
    auto fade = second->subtitleControl()->actions().objectForKey("opacity").objectValueAs<pf::Animation>();
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.25);
    EXPECT_TRUE(second->overlayImageControl()->actions().objectForKey("opacity").isNull());

    ui().press(kGXRemoteRightButton);
    ui().settle();
    ASSERT_EQ(ui().focusedControl(), second.get());
    EXPECT_EQ(second->image(), highlighted.get());
    EXPECT_DOUBLE_EQ(second->backgroundImageControl()->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(first->titleControl()->alpha(), 0.6);

    second->setButtonEnabled(false);
    for (const char* part : {kGXButtonSubtitleName, kGXButtonBadgeName, kGXButtonBackgroundName})
        EXPECT_DOUBLE_EQ(second->firstControlNamed(part)->alpha(), 0.5) << part;
    EXPECT_EQ(second->image(), normal.get());
}

TEST_F(GXButtonScreen, TextsSetBeforeTheStyleKeepTheirFontUnlessTheStyleRebuildsThem) {
    start();
    struct Case {
        int32_t style;
        double titleSize;
    };
    const Case cases[] = {{GXButtonStyleAction, 28}, {GXButtonStyleDashedAction, 28},
                          {GXButtonStyleActionWrapped, 19}, {GXButtonStyleActionCaption, 28},
                          {GXButtonStyleActionSubtitleAbove, 28}};
    for (const auto& c : cases) {
        auto button = pf::make<GXButtonControl>();
        button->setNonAttributedTitle(kTitle);
        button->setButtonStyle(c.style);
        EXPECT_DOUBLE_EQ(pointSize(*button->titleControl()), c.titleSize) << c.style;
    }
    // Style 3 rebuilds too: its subtitle is 12 points, where style 0 made it 18.
    auto caption = pf::make<GXButtonControl>();
    caption->setNonAttributedSubtitle(&kSubtitle);
    caption->setButtonStyle(GXButtonStyleActionCaption);
    EXPECT_DOUBLE_EQ(pointSize(*caption->subtitleControl()), 12);
    auto fresh = GXButtonControl::actionButtonWithTitleSubtitleBadge(&kTitle, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(pointSize(*fresh->titleControl()), 24);
}

TEST_F(GXButtonScreen, SettingTheSameContentChangesNothingAndNilRemovesThePart) {
    start();
    auto button = GXButtonControl::actionButtonWithTitleSubtitleBadge(&kTitle, &kSubtitle, nullptr);
    GXTextControl* title = button->titleControl();
    GXTextControl* subtitle = button->subtitleControl();
    button->setNonAttributedTitle(kTitle);
    button->setNonAttributedSubtitle(&kSubtitle);
    EXPECT_EQ(button->titleControl(), title);
    EXPECT_EQ(button->subtitleControl(), subtitle);
    button->setNonAttributedTitle(nullptr);
    button->setNonAttributedSubtitle(nullptr);
    EXPECT_EQ(button->titleControl(), nullptr);
    EXPECT_EQ(button->subtitleControl(), nullptr);
    EXPECT_EQ(button->title(), nullptr);
    EXPECT_EQ(stackingBackToFront(*button),
              (std::vector<std::string>{kGXButtonOverlayName, kGXButtonBackgroundName}));
}

TEST_F(GXButtonScreen, ADialogButtonSwapsItsLozengeOnFocus) {
    start();
    const std::string ok = "OK", cancel = "Cancel";
    auto first = GXButtonControl::dialogButtonWithTitle(&ok);
    auto second = GXButtonControl::dialogButtonWithTitle(&cancel);
    first->setFrame({100, 100, 300, 60});
    second->setFrame({100, 300, 300, 60});
    ui().pushController(screenWith({first, second}));
    ui().settle();
    ASSERT_EQ(ui().focusedControl(), first.get());
    first->layoutSubcontrols();
    EXPECT_EQ(first->backgroundImageControl()->frame(), pf::Rect(0, 30, 300, 30));
    EXPECT_EQ(first->bottomBackgroundImageControl()->frame(), pf::Rect(0, 0, 300, 30));
    EXPECT_DOUBLE_EQ(first->borderWidth(), 2);
    ASSERT_TRUE(first->borderColor());
    EXPECT_TRUE(first->borderColor()->isEqual(*GXCreateColorFromHexString("676A6D")));

    auto theme = GXThemeInfo::sharedTheme();
    auto top = theme->unboxedLozengeTopUseBrighterImage(true, false);
    auto bottom = theme->unboxedLozengeBottomUseBrighterImage(true, false);
    auto dimTop = theme->unboxedLozengeTopUseBrighterImage(false, false);
    ASSERT_TRUE(top && bottom && dimTop);
    auto shown = [](GXControl* part) { return dynamic_cast<KRXButtonImageControl&>(*part).image(); };
    EXPECT_EQ(shown(first->backgroundImageControl()), top.get());
    EXPECT_EQ(shown(first->bottomBackgroundImageControl()), bottom.get());
    EXPECT_EQ(shown(second->backgroundImageControl()), dimTop.get());
    // The lozenge keeps its full opacity either way.
    EXPECT_DOUBLE_EQ(second->backgroundImageControl()->alpha(), 1.0);
}

TEST_F(GXButtonScreen, TheDialogBorderIsThreePixelsAt1080Lines) {
    useSize(1920, 1080);
    start();
    const std::string ok = "OK";
    EXPECT_DOUBLE_EQ(GXButtonControl::dialogButtonWithTitle(&ok)->borderWidth(), 3);
}

TEST_F(GXButtonScreen, ADashedButtonChangesNothingOnFocus) {
    start();
    const std::string title = "Add", subtitle = "+";
    auto dashed = GXButtonControl::dashedActionButtonWithTitleSubtitleSelectable(&title, &subtitle, true);
    auto other = GXButtonControl::dashedActionButtonWithTitleSubtitleSelectable(&title, &subtitle, true);
    auto unselectable = GXButtonControl::dashedActionButtonWithTitleSubtitleSelectable(&title, &subtitle, false);
    EXPECT_FALSE(unselectable->acceptsFocus());
    dashed->setFrame({100, 100, 200, 200});
    other->setFrame({400, 100, 200, 200});
    ui().pushController(screenWith({other, dashed}));
    ui().settle();
    ASSERT_EQ(ui().focusedControl(), other.get());
    auto look = [&] {
        return std::vector<double>{dashed->titleControl()->alpha(), dashed->subtitleControl()->alpha(),
                                   dashed->backgroundImageControl()->alpha(),
                                   dashed->overlayImageControl()->alpha()};
    };
    auto before = look();
    EXPECT_EQ(before, (std::vector<double>{0.6, 0.6, 0.0, 1.0}));
    KRXImage* outline = dashed->overayImage();
    ui().press(kGXRemoteLeftButton);
    ui().settle();
    ASSERT_EQ(ui().focusedControl(), dashed.get());
    EXPECT_EQ(look(), before);
    EXPECT_EQ(dashed->overayImage(), outline);
}
