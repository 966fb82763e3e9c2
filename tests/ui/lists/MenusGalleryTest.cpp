/*
 * Renders a media menu with one row of each kind, saves the picture, and checks that a row looks
 * different once it loses focus. GalleryRows is both data source and delegate of the menu's list,
 * so it decides the rows and their heights together. The test pushes the menu, takes a picture
 * with the first row focused, moves the focus down and takes another. It then samples both
 * pictures over the same area and counts the differences.
 */
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "ui/core/events/GXEventTypes.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "tests/ui/lists/MenuTestSupport.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXComboMenuItemLayer.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXModalMenuItem.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The rows of the gallery, one of each kind a person should look at.
class GalleryRows final : public pf::Object, public GXListViewDataSource, public GXListViewDelegate {
public:
    // Rows 0 to 7 have their own case below and row 8 falls to the default, so a new kind of row
    // changes this count, the switch and perhaps the height.
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return 9; }
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& p) override {
        // Scales the heights with the theme. A theme row height of 78 would give k = 1.5, so the
        // taller text rows become 112.5 and the combo row 150.
        double k = GXThemeInfo::sharedTheme()->listRowHeight() / 52.0;
        if (p.row() == 7) return float(100 * k);
        // Rows 1 and 4 carry a detailed text and get the taller height.
        return float((p.row() == 1 || p.row() == 4 ? 75 : 52) * k);
    }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& p) override {
        // Made before the switch for every index: most cases fill it in, the modal row wraps it,
        // and the combo row leaves it unused.
        auto row = GXMenuItem::control();
        switch (p.row()) {
            case 0:
                row->setText("Thumbnail and arrow");
                row->setImage(vtest::solidImage(60, 60, 0xff3a7bd5));
                row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
                break;
            case 1:
                row->setText("Two lines with a right text");
                row->setDetailedText("Detail under the title");
                row->setRightJustifiedText("4:05");
                row->addAccessoryOfType(kGXMenuItemAccessoryUnplayedDot);
                break;
            case 2:
                row->setText("Checked setting");
                row->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
                break;
            case 3:
                row->setText("Ordinal with HD badge");
                // Ordinal 3 with a largest of 12 puts a one-digit number in a list that runs to
                // two digits.
                row->setForceOrdinalLayoutOrdinalLargestOrdinal(true, 3, 12);
                row->addAccessoryOfType(kGXMenuItemAccessoryHD);
                break;
            case 4:
                row->setText("Dimmed row");
                row->setDetailedText("Not available");
                row->setDimmed(true);
                break;
            case 5:
                row->setText("Downloading");
                row->addAccessoryOfType(kGXMenuItemAccessoryProgress);
                row->setProgressRemoveOnCompletion(0.4f, false);
                break;
            case 6:
                row->setText("Loading");
                row->addAccessoryOfType(kGXMenuItemAccessorySpinner);
                break;
            case 7: {
                auto combo = pf::make<GXComboMenuItemLayer>();
                auto proxy = pf::make<vtest::TestProxy>();
                proxy->defaultImage = vtest::solidImage(40, 30, 0xffd5a03a);
                combo->setThumbnailImageProxy(vtest::asProxy(proxy));
                combo->setTitle("Combo row title");
                combo->setSubtitle("Its subtitle");
                combo->setLeftText("Left");
                combo->setMiddleText("Middle");
                // Keeps the proxy alive as long as the data source. Another is added each time
                // this row is built.
                proxies.push_back(proxy);
                return pf::Ref<GXControl>(combo);
            }
            // Reached by row 8: the plain row goes inside the modal one, with a coloured control
            // in place of a real switch.
            default: {
                auto modal = pf::make<GXModalMenuItem>();
                row->setText("Modal row");
                modal->setMenuItem(row);
                auto knob = GXControl::control();
                knob->setBackgroundColor(PFColor::colorWithRGBA(0.3, 0.8, 0.4, 1));
                modal->setModeSwitch(knob);
                return pf::Ref<GXControl>(modal);
            }
        }
        return pf::Ref<GXControl>(row);
    }
    std::vector<pf::Ref<vtest::TestProxy>> proxies;
};

class MenusGallery : public vtest::MenuScreen, public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(MenusGallery, AMenuViewWithEveryKindOfRow) {
    const int lines = GetParam();
    // The size has to be chosen before ui() is called on the next line.
    useLines(lines);
    ui();
    // Points the global main bundle at the built resources; the purge makes the theme load from
    // there.
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    GXThemeInfo::sharedTheme()->purgeCache();
    const double k = lines / 720.0;

    auto rows = pf::make<GalleryRows>();
    auto menu = pf::make<GXMediaMenuView>(2);
    menu->setFrame({0, 0, 1280 * k, 720 * k});
    menu->setTitle("Menus");
    // Both roles are set before the screen is pushed, so the first layout already has rows and
    // heights.
    menu->list()->setDataSource(rows);
    menu->list()->setDelegate(rows);
    auto preview = GXControl::control();
    preview->setBackgroundColor(PFColor::colorWithRGBA(0.25, 0.25, 0.3, 1));
    // The preview could take the focus too, which is why the test asserts below that a menu row
    // has it.
    preview->setAcceptsFocus(true);
    menu->setPreview(preview);
    auto screen = pf::make<GXViewController>();
    screen->setView(menu);
    ui().pushController(screen);
    ui().settle();

    GXControl* focused = ui().focusedControl();
    ASSERT_NE(focused, nullptr);
    ASSERT_TRUE(dynamic_cast<GXMenuItem*>(focused)) << "the first row takes the focus";
    // Holds the row beyond the change of focus, so the later pointer comparison is against an
    // object that still exists.
    pf::Ref<GXControl> first(focused);
    // Measured once while the row is focused, so both pictures are sampled over the same pixels.
    pf::Rect f = ui().pixelFrame(*first);
    auto shotFocused = ui().screenshot();

    std::error_code error;
    std::filesystem::create_directories("test-artifacts", error);
    std::string path = "test-artifacts/menus-gallery-" + std::to_string(lines) + ".png";
    ASSERT_TRUE(ui().writeScreenshot(path));

    // The same row unfocused (the focus moved to the next row) looks different.
    ui().press(kGXRemoteDownButton);
    ui().settle();
    // Had the focus stayed put, comparing the two pictures would say nothing about losing it.
    ASSERT_NE(ui().focusedControl(), first.get());
    auto shotUnfocused = ui().screenshot();
    int differing = 0;
    // Samples every third pixel both ways: an area of 600 by 52 gives 200 * 18 = 3600 comparisons.
    for (int x = int(f.origin.x); x < int(f.origin.x + f.size.width); x += 3)
        for (int y = int(f.origin.y); y < int(f.origin.y + f.size.height); y += 3)
            differing += shotFocused->pixelAt(x, y) != shotUnfocused->pixelAt(x, y);
    // A few stray pixels are not enough; more than 30 samples must differ.
    EXPECT_GT(differing, 30) << "see " << path;
    pf::Bundle::setMainBundlePath("");
    // Drops what the theme cached from the built resources, so later lookups start afresh under
    // the reset path.
    GXThemeInfo::sharedTheme()->purgeCache();
}

// Each line count runs as its own test and writes its own picture.
INSTANTIATE_TEST_SUITE_P(Menus, MenusGallery, testing::Values(720, 1080));
