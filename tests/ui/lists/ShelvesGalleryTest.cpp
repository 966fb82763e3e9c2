/*
 * Lays out the shelf controls and their relatives on one view, scaled from a 1280 by 720 design,
 * and writes a screenshot at two screen sizes. Small data sources feed the shelves, the strip and
 * the table with flat coloured controls, and a fake film feeds the metadata preview. The two
 * shelves share one source, and focus is moved only after the screen has been pushed and settled.
 * At the end pixels are read back to compare a side poster with a flat one.
 */
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "tests/ui/lists/MetadataTestSupport.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMediaShelfViewCell.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"
#include "ui/lists/GXMediaShelfViewDelegate.h"
#include "ui/lists/GXMetadataLongDescriptionControl.h"
#include "ui/lists/GXMetadataPreviewControl.h"
#include "ui/lists/GXMetadataTitleControl.h"
#include "ui/lists/GXPageStripView.h"
#include "ui/lists/GXTableView.h"
#include "ui/lists/IndexPathGXAdditions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A flat coloured poster.
class Swatch final : public GXControl, public GXMediaShelfViewCell {
public:
    // Red rises by 0.6 and green falls by 0.5 over the hue range, so the three channels add up to
    // between 2.0 and 2.1. Posters differ in colour but hardly in total brightness, which is what
    // the test measures.
    explicit Swatch(double hue) {
        setBackgroundColor(PFColor::colorWithRGBA(0.3 + 0.6 * hue, 0.8 - 0.5 * hue, 0.9, 1));
        setAcceptsFocus(true);
    }
    void hideTextLayers() override {}
    void setImageEdgeAntialiasingEnabled(bool) override {}
    void setLayerFlatState(bool) override {}
};

pf::Ref<GXControl> bar(double r, double g, double b, pf::Rect frame = {}) {
    auto control = GXControl::control();
    control->setBackgroundColor(PFColor::colorWithRGBA(r, g, b, 1));
    control->setFrame(frame);
    return control;
}

// Two sections of posters, the second with a divider and both with a title bar.
class Posters final : public pf::Object, public GXMediaShelfViewDataSource, public GXMediaShelfViewDelegate {
public:
    std::optional<int32_t> numberOfSectionsInMediaShelf(GXMediaShelfView&) override { return 2; }
    std::optional<int32_t> mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t s) override {
        return s == 0 ? 6 : 8;
    }
    std::optional<pf::Ref<GXControl>> mediaShelfItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& p) override {
        // Numbers the posters through both sections: section 0 gives 0 to 5 and section 1 gives 6
        // to 13. Divided by 14, each has a hue of its own; column 2 of section 1 is 8/14.
        return pf::Ref<GXControl>(pf::make<Swatch>((p.section() * 6 + column(p)) / 14.0));
    }
    std::optional<pf::Ref<GXControl>> mediaShelfSectionHeaderForSection(GXMediaShelfView&, int32_t s) override {
        // Answers with an optional that holds a null reference, meaning a reply of "no header". An
        // empty optional would be a different answer.
        if (s == 0) return pf::Ref<GXControl>();
        return pf::Ref<GXControl>(pf::make<GXVerticalDividerControl>());
    }
    std::optional<pf::Ref<GXControl>> mediaShelfTitleForSectionAtIndex(GXMediaShelfView&, int32_t s) override {
        return s == 0 ? bar(0.9, 0.8, 0.2) : bar(0.2, 0.9, 0.4);
    }
    std::optional<double> horizontalGapForMediaShelf(GXMediaShelfView&) override { return gap; }
    // In pixels, so the test multiplies it by the scale before the shelves are built.
    double gap = 20;
};

class Pages final : public pf::Object, public GXPageStripViewDataSource {
public:
    int32_t numberOfPagesInPageStripView(GXPageStripView&) override { return 3; }
    pf::Ref<GXControl> pageStripViewPageAtIndex(GXPageStripView&, int32_t index) override {
        // Red grows by 0.3 a page, from 0.2 to 0.8, so the picture shows which page stands where.
        auto page = bar(0.2 + 0.3 * index, 0.3, 0.6, {0, 0, 180, 90});
        page->setAcceptsFocus(true);
        return page;
    }
};

// The sizes add up to the table's frame in the test: columns of 100 and 60 make 160 wide, and a
// header of 30 with three rows of 20 makes 90 high. Change them together.
class Cells final : public pf::Object, public GXTableViewDataSource, public GXTableViewDelegate {
public:
    int32_t numberOfRowsInTableView(GXTableView&) override { return 3; }
    int32_t numberOfColumnsInTableView(GXTableView&) override { return 2; }
    int32_t numberOfHeaderColumnsInTableView(GXTableView&) override { return 2; }
    pf::Ref<GXControl> tableViewItemForRowInColumn(GXTableView&, int32_t row, int32_t column) override {
        // Green rises with the row and blue with the column, so each of the six cells has its own
        // colour.
        return bar(0.9, 0.5 + 0.15 * row, 0.2 * column, {0, 0, 40, 12});
    }
    std::optional<pf::Ref<GXControl>> tableViewHeaderForColumn(GXTableView&, int32_t) override {
        return bar(1, 1, 1, {0, 0, 60, 16});
    }
    float tableViewWidthForHeaderColumn(GXTableView&, int32_t c) override { return c == 0 ? 100 : 60; }
    float tableViewWidthForColumn(GXTableView&, int32_t c) override { return c == 0 ? 100 : 60; }
    float tableViewHeightForRow(GXTableView&, int32_t) override { return 20; }
    float headerHeightForTableView(GXTableView&) override { return 30; }
};

// The parameter is the screen height in lines and also sets the scale of the layout.
class ShelvesGallery : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {};

}  // namespace

// One screen of the shelves' controls, written every run for a person to look at: an open shelf
// with side items, a divider and titles; a folded one; a page strip; a table; a metadata preview;
// a long description beside its artwork; a title line.
TEST_P(ShelvesGallery, ShelfStripAndTableSideBySide) {
    int lines = GetParam();
    if (lines == 1080) useSize(1920, 1080);
    ui();
    // The scale is 1 at 720 lines and 1.5 at 1080, where 1280 by 720 becomes 1920 by 1080.
    double k = lines / 720.0;
    auto posters = pf::make<Posters>();
    posters->gap = 20 * k;
    auto view = bar(0.08, 0.08, 0.1, {0, 0, 1280 * k, 720 * k});
    view->setAcceptsFocus(true);

    auto open = pf::make<GXMediaShelfView>();
    open->setColumnCount(5);
    open->setDelegate(posters);
    open->setDataSource(posters);
    open->setFrame({0, 575 * k, 1280 * k, 130 * k});
    view->addSubview(open);
    auto folded = pf::make<GXMediaShelfView>();
    folded->setColumnCount(5);
    folded->setDelegate(posters);
    folded->setDataSource(posters);
    // Same posters and column count as the open shelf, so differences in the picture come from the
    // collapsed state and the slightly lower frame.
    folded->setCollapsedState(1);
    folded->setFrame({0, 440 * k, 1280 * k, 120 * k});
    view->addSubview(folded);

    auto pages = pf::make<Pages>();
    auto strip = GXPageStripView::pageStripView();
    strip->setDataSource(pages);
    strip->setSelectedIndex(1);
    strip->reload();
    strip->setFrame({20 * k, 20 * k, 380 * k, 180 * k});
    view->addSubview(strip);

    auto cells = pf::make<Cells>();
    auto table = pf::make<GXTableView>();
    table->setDataSource(cells);
    table->setDelegate(cells);
    // Only the position is scaled. The size stays 160 by 90, since the data source reports its
    // widths and heights in fixed pixels.
    table->setFrame({40 * k, 250 * k, 160, 90});
    view->addSubview(table);

    // A film's metadata preview, its long description beside its artwork, a title line.
    auto proxy = pf::make<vtest::TestProxy>();
    // Visits 0, 1, 2, 4 and so on up to 64. The step from 0 to 1 is spelled out because doubling
    // zero would loop for ever. Whichever of these sizes is asked for, the same picture is found.
    for (GXImageSize size = 0; size <= 64; size = size ? size * 2 : 1) proxy->ids[size] = "art";
    proxy->images["art"] = vtest::solidImage(300, 420, 0xff3a6ea5);
    auto film = pf::make<vtest::FactAsset>(GXMediaType::movie());
    film->name = "Night Ferry";
    // Carries an entity and an italic tag on purpose of the text itself, so both the preview and
    // the long description are given marked-up input.
    film->summary = "Two strangers cross a dark sea &amp; find the <i>same</i> harbour.";
    film->seconds = 5400;
    film->directorNames = pf::Value::array({"Ann Lee"});
    film->art = vtest::asProxy(proxy);
    auto preview = pf::make<GXMetadataPreviewControl>();
    preview->setAsset(film);
    preview->setFrame({455 * k, 20 * k, 300 * k, 300 * k});
    view->addSubview(preview);

    auto description = pf::make<GXMetadataLongDescriptionControl>();
    description->setFrame({770 * k, 20 * k, 490 * k, 400 * k});
    description->setArtworkSize({120 * k, 170 * k});
    description->setTitle("Night Ferry");
    description->setLabel("Drama");
    description->setLabelSubtext("Northern Films");
    description->setPrice("$9.99");
    description->setReleaseDate("2009");
    description->setLength("1 h 30 min");
    description->setSummary(*film->summary + " A quiet film about a long crossing, told over one night.");
    description->setCopyright("(c) 2009 Northern Films");
    description->setTopRightImage(vtest::solidImage(60, 40, 0xffd0a030));
    view->addSubview(description);
    auto artwork = pf::make<GXImageControl>();
    artwork->setImage(vtest::solidImage(120, 170, 0xff3a6ea5));
    // Covers the bottom left corner of the description's frame: both start at 770 and end at 420
    // before scaling. The size matches the one passed to setArtworkSize, so keep the two in step.
    artwork->setFrame({770 * k, 250 * k, 120 * k, 170 * k});
    view->addSubview(artwork);

    auto titleLine = pf::make<GXMetadataTitleControl>();
    titleLine->setTitle("Night Ferry");
    // The two escapes are the UTF-8 bytes of a middle dot. The space after them matters: a hex
    // escape takes in every hex digit that follows, and the D of Drama is one.
    titleLine->setTitleSubtext("2009 \xC2\xB7 Drama");
    titleLine->setRightImage(vtest::solidImage(48, 24, 0xffc0c0c0));
    titleLine->setFrame({220 * k, 345 * k, 190 * k * 2, 70 * k});
    view->addSubview(titleLine);

    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    // Column 2 of section 1 is the ninth poster overall. Focusing this far along leaves posters to
    // the left of the flat ones, which the comparison below needs.
    open->setFocusedIndexPath(*indexPathForColumnInSection(2, 1));
    ui().settle();
    // The index before the flat range is used below, so the range must not begin at the start of
    // the shelf.
    ASSERT_GT(open->flatRange().location, 1u);

    std::error_code error;
    std::filesystem::create_directories("test-artifacts", error);
    std::string path = "test-artifacts/shelves-gallery-" + std::to_string(lines) + ".png";
    ASSERT_TRUE(ui().writeScreenshot(path));

    // A side item is drawn darker than a flat one of the same shelf.
    auto shot = ui().screenshot();
    // Adds the red, green and blue bytes of the pixel at the control's centre, giving 0 to 765.
    // The frame is first converted to screenshot pixels.
    auto brightness = [&](GXControl& control) {
        pf::Rect f = ui().pixelFrame(control);
        uint32_t p = shot->pixelAt(int(f.origin.x + f.size.width / 2), int(f.origin.y + f.size.height / 2));
        return int((p >> 16) & 0xff) + int((p >> 8) & 0xff) + int(p & 0xff);
    };
    GXIndexRange visible = open->visibleRange();
    // The cells hold only the visible items, while the ranges count from the start of the shelf,
    // so the first visible index is subtracted. With a flat range at 4 and visibility from 1, the
    // side poster is cell 2 and the flat one cell 5.
    GXControl* side = open->cells()[open->flatRange().location - 1 - visible.location].get();
    GXControl* flat = open->cells()[open->flatRange().location + 2 - visible.location].get();
    EXPECT_LT(brightness(*side), brightness(*flat)) << "see " << path;
}

INSTANTIATE_TEST_SUITE_P(Lines, ShelvesGallery, testing::Values(720, 1080));
