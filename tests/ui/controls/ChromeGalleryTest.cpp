/*
 * Builds one screen from buttons, a header, a tab bar and a navigation bar, lets it settle with
 * the action button focused, checks a few frames and alphas, and writes the screen to a PNG for a
 * person to look at. The test runs once per screen height, with positions given in 720-line units
 * and multiplied by k. The main bundle path and the shared theme's cache outlive the test, so it
 * switches them to the built resources before making controls and resets them at the end.
 */
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXNavigationBar.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Fills a picture with one colour, alpha in the top byte: 0xff3a7bd5 is opaque. The width is
// widened to size_t first, so the pixel count is not multiplied in int.
pf::Ref<KRXImage> picture(uint32_t argb, int width = 48, int height = 48) {
    std::vector<uint32_t> pixels(size_t(width) * height, argb);
    return KRXImage::imageWithCGImageRefPreserveAlpha(
        pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

// The navigation bar calls this to turn an item into its control. It reads the item as a string,
// so the bar's items have to be string values.
pf::Ref<GXControl> categoryLabel(const pf::Value& item) {
    auto label = GXTextControl::textControl();
    label->setTextWithAttributes(item.stringValue(), GXTextAttributesForFontStyle(24, 0, nullptr, 2, 3));
    return label;
}

// What a person looks at before merging: the buttons of each look, focused and not, a header
// with an icon, a tab bar, and the navigation bar over content, at both screen sizes.
class ChromeGallery : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(ChromeGallery, TheChromeOfAScreenStandsOut) {
    const int lines = GetParam();
    if (lines == 1080) useSize(1920, 1080);
    ui();
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    // Drops what the theme cached under an earlier bundle path, so its pictures are read again
    // from the built resources.
    GXThemeInfo::sharedTheme()->purgeCache();
    // 1.0 at 720 lines and 1.5 at 1080: a tile 150 units wide comes out 225 wide there.
    const double k = lines / 720.0;

    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->setFrame({0, 0, 1280 * k, 720 * k});

    auto bar = pf::make<KRXNavigationBar>();
    bar->registerControlCreationBlock(categoryLabel);
    bar->setItems(pf::Value::array({"Movies", "TV Shows", "Music", "Photos", "Settings"}));
    // The size is asked for after the items are set, since it depends on them.
    pf::Size barSize = bar->sizeThatFits({0, 0});
    // Y grows upward from the bottom edge, so this puts the bar against the top: a bar 60 high
    // would start at y = 660 in the 720 run.
    bar->setFrame({0, 720 * k - barSize.height, barSize.width, barSize.height});

    auto header = pf::make<GXHeaderControl>();
    // The icon stands before the title, centred in the header's height: beside a title wider than
    // the subtitle it keeps clear of the subtitle too.
    header->setTitle("Screen chrome");
    header->setSubtitle("Buttons and bars");
    header->setIconPositionEdgeSpace(picture(0xff3a7bd5), GXHeaderIconBeforeTitle, 0);
    header->setIconKerningFactor(0.3f);
    header->setFrame({80 * k, 540 * k, 600 * k, 70 * k});

    auto tabs = GXTabControl::fullSizeTabControl();
    tabs->addTabItems({pf::make<GXTabControlItem>(), pf::make<GXTabControlItem>(),
                       pf::make<GXTabControlItem>()});
    const char* labels[] = {"Featured", "Top Charts", "Genres"};
    for (size_t i = 0; i < 3; ++i) tabs->tabItems()[i]->setLabel(labels[i]);
    pf::Size tabSize = tabs->sizeThatFits({0, 0});
    tabs->setFrame({700 * k, 560 * k, tabSize.width, tabSize.height});

    // The button factories take pointers to strings, so the texts need names to point at. A null
    // pointer leaves a text out, as with the image button's badge.
    const std::string play = "Play", trailer = "Trailer", more = "More", add = "Add";
    const std::string hd = "HD", cancel = "Cancel", ok = "OK", plus = "+";
    auto action = GXButtonControl::actionButtonWithTitleSubtitleBadgeText(&play, &trailer, &hd);
    auto imaged = GXButtonControl::actionButtonWithImageSubtitleBadge(picture(0xffffffff, 96, 48), &more, nullptr);
    auto dashed = GXButtonControl::dashedActionButtonWithTitleSubtitleSelectable(&add, &plus, true);
    auto dialog = GXButtonControl::dialogButtonWithTitle(&ok);
    auto dialogOther = GXButtonControl::dialogButtonWithTitle(&cancel);
    std::vector<pf::Ref<GXButtonControl>> tiles = {action, imaged, dashed};
    // Left edges at 80, 260 and 440 units leave a gap of 30 between tiles 150 wide.
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i]->setFrame({(80 + 180.0 * i) * k, 300 * k, 150 * k, 150 * k});
    dialog->setFrame({700 * k, 380 * k, 300 * k, 60 * k});
    dialogOther->setFrame({700 * k, 300 * k, 300 * k, 60 * k});

    for (auto& control : std::vector<pf::Ref<GXControl>>{header, tabs, action, imaged, dashed, dialog,
                                                         dialogOther, bar})
        view->addSubview(control);
    view->setDefaultFocus(action.get());

    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    // The alpha checks below mean something only if the default focus really landed on the action
    // button.
    ASSERT_EQ(ui().focusedControl(), action.get());
    // The focused action button shows its background; its unfocused neighbours do not.
    EXPECT_DOUBLE_EQ(action->backgroundImageControl()->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(dashed->backgroundImageControl()->alpha(), 0.0);
    EXPECT_EQ(tabs->tabItems()[0]->tabImages().size(), 3u);
    EXPECT_FALSE(header->iconFrame().intersects(header->subtitleControl()->frame()));
    EXPECT_FALSE(header->iconFrame().intersects(header->titleControl()->frame()));

    std::error_code error;
    // The error is not read: without the folder the screenshot cannot be written, and the
    // expectation on it fails.
    std::filesystem::create_directories("test-artifacts", error);
    std::string path = "test-artifacts/chrome-gallery-" + std::to_string(lines) + ".png";
    EXPECT_TRUE(ui().writeScreenshot(path));
    pf::Bundle::setMainBundlePath("");
    GXThemeInfo::sharedTheme()->purgeCache();
}

// The parameter also names the picture, as in chrome-gallery-720.png, so the two runs do not
// overwrite each other.
INSTANTIATE_TEST_SUITE_P(Chrome, ChromeGallery, testing::Values(720, 1080));
