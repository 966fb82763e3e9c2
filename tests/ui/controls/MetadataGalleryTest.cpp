/*
 * Builds one screen out of many metadata, progress and paging controls and writes it as a picture,
 * once at 720 lines and once at 1080. Small data sources supply coloured plates, pages and labels
 * to the cycler, paged view and tumbler. The test switches the main bundle to the built resources
 * before it creates controls, places them on a shared board, pushes the board in a view controller
 * and lets it settle before the screenshot. Positions are written for a 1280 x 720 screen and
 * multiplied by a scale. The one expectation is that the screenshot can be written; how the
 * controls look is left to whoever opens it.
 */
#include "platform/foundation/Bundle.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXCyclerControl.h"
#include "ui/controls/GXDetailedMediaControl.h"
#include "ui/controls/GXDotArrayControl.h"
#include "ui/controls/GXDetailedMetadataControl.h"
#include "ui/controls/GXDetailedMusicMetadataControl.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/controls/GXMetadataDetailControl.h"
#include "ui/controls/GXPagedView.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXTumblerControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMetadataTitleControl.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXMultistateProgressIndicator.h"
#include "ui/widgets/KRXRoundProgressView.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Two coloured plates for the cycler to show.
class Plates final : public pf::Object, public GXCyclerDataSource {
public:
    // The colours below cover two plates: an index other than 0 gets the second one, so a higher
    // count would repeat it.
    int32_t numberOfItemsInCycler(GXCyclerControl&) override { return 2; }
    pf::Ref<GXControl> cyclerItemAtIndex(GXCyclerControl&, int32_t index) override {
        auto plate = GXControl::control();
        plate->setBackgroundColor(index == 0 ? PFColor::colorWithRGBA(0.2, 0.4, 0.8, 1)
                                             : PFColor::colorWithRGBA(0.8, 0.4, 0.2, 1));
        return plate;
    }
};

pf::Ref<GXControl> plateOfColour(double r, double g, double b) {
    auto plate = GXControl::control();
    plate->setBackgroundColor(PFColor::colorWithRGBA(r, g, b, 1));
    return plate;
}

// Three coloured pages for the paged view.
class ColourPages final : public pf::Object, public GXPagedViewDataSource {
public:
    // Must match the number of rows in the shades table, which is indexed by page without a range
    // check.
    uint32_t pageCountForPagedView(GXPagedView&) override { return 3; }
    pf::Ref<GXControl> pagedViewItemForPage(GXPagedView&, uint32_t page) override {
        const double shades[3][3] = {{0.3, 0.5, 0.3}, {0.5, 0.3, 0.5}, {0.3, 0.3, 0.6}};
        return plateOfColour(shades[page][0], shades[page][1], shades[page][2]);
    }
};

// Picture sizes for the tumbler.
class SizeNames final : public pf::Object, public GXTumblerDataSource {
public:
    // Must match the number of names below, which are indexed without a range check.
    uint32_t itemCountForTumbler(GXTumblerControl&) override { return 3; }
    pf::Ref<GXControl> tumblerControlItemAtIndex(GXTumblerControl&, uint32_t index) override {
        const char* names[] = {"Small", "Medium", "Large"};
        auto label = GXTextControl::textControl();
        pf::Value attributes = GXThemeInfo::sharedTheme()->metadataTitleAttributes();
        // Starts from the theme's title attributes and sets only the alignment entry, so font and
        // colour remain those of the theme.
        attributes.setObjectForKey(pf::Value(int64_t(2)), GXTextAlignmentKey);
        label->setTextWithAttributes(names[index], attributes);
        return label;
    }
};

// The parameter is the number of screen lines, from which the test derives width, scale and file
// name.
class MetadataGallery : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {};

// Adds a dark plate to the board and returns it, so that the caller can place a control inside it.
// The frame is in the board's coordinates, while the control's own frame then counts from the
// plate's corner.
pf::Ref<GXControl> tile(GXControl& board, double x, double y, double w, double h) {
    auto plate = GXControl::control();
    plate->setFrame({x, y, w, h});
    plate->setBackgroundColor(PFColor::colorWithRGBA(0.08, 0.08, 0.1, 1));
    board.addSubview(plate);
    return plate;
}

}  // namespace

TEST_P(MetadataGallery, TheMetadataDisplays) {
    const int lines = GetParam();
    // Only 1080 asks for a size; for 720 the harness's own size is kept and taken to be 1280 x 720
    // below. This comes before ui(), which starts the screen.
    if (lines == 1080) useSize(1920, 1080);
    ui();
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    // The shared theme may hold values read from the previous bundle, so its cache is dropped once
    // the path has changed.
    GXThemeInfo::sharedTheme()->purgeCache();
    const double W = lines == 1080 ? 1920 : 1280, H = lines;
    // One design unit in pixels: 1 at 720 lines and 1920 / 1280 = 1.5 at 1080.
    const double s = W / 1280;

    auto board = GXControl::control();
    board->setFrame({0, 0, W, H});
    board->setAcceptsFocus(true);

    // Top left: a metadata block.
    auto block = pf::make<GXMetadataControl>();
    block->setTitle("The Long Way Home");
    block->setRating("PG");
    // The escaped ampersand is deliberate input, so that the picture shows how the summary text
    // treats it.
    block->setSummary("Two brothers cross the country in an old van to bring their father's ashes "
                      "to the sea, and find on the way what they had lost &amp; more.");
    // The two arrays go together by position, 2009 with Year and Drama with Genre, so they need
    // equal lengths.
    block->setMetadataWithLabels(pf::Value::array({"2009", "Drama", "1 hr 52 min"}),
                                 pf::Value::array({"Year", "Genre", "Length"}));
    block->setCopyright("\xC2\xA9 2009 Northern Films");
    // The origin is at the bottom left, so a plate near the top is measured down from H: at 720
    // lines it runs from 430 to 710, leaving 10 above it.
    auto plate = tile(*board, 10 * s, H - 290 * s, 600 * s, 280 * s);
    block->setFrame({10 * s, 10 * s, 580 * s, 260 * s});
    plate->addSubview(block);
    block->layoutSubcontrols();

    // Top right: detailed metadata with two columns.
    auto detailed = pf::make<GXDetailedMetadataControl>();
    detailed->setTitle("Two Brothers");
    detailed->setTitleSubtext("2009");
    detailed->setSummary("A quiet film about a long drive, a small van and two brothers who "
                         "have not spoken in years.");
    // The label is passed by pointer, and nullptr gives a column without one. That is why the
    // other column's label needs a named string.
    detailed->addDetailStringsWithLabel({"Ann Lee", "Tom Berg"}, nullptr);
    auto director = std::string("Director");
    detailed->addDetailStringsWithLabel({"Mia Stone"}, &director);
    plate = tile(*board, 630 * s, H - 290 * s, 640 * s, 280 * s);
    detailed->setFrame({10 * s, 10 * s, 620 * s, 260 * s});
    plate->addSubview(detailed);
    detailed->layoutSubcontrols();
    // Layout is called by hand from the outside in: the control, then its detail control, then the
    // columns within that.
    detailed->currentDetailControl()->layoutSubcontrols();
    for (const auto& column : detailed->currentDetailControl()->subviews()) column->layoutSubcontrols();

    // Bottom: the detailed media control beside a music column.
    auto media = pf::make<GXDetailedMediaControl>();
    auto inner = pf::make<GXDetailedMetadataControl>();
    inner->setTitle("Two Brothers");
    inner->setSummary("The detailed media control keeps its metadata beside the cover art.");
    media->setDetailedMetadataControl(inner);
    media->setExpiryText(pf::make<pf::AttributedString>(
        "Expires in 3 days", GXThemeInfo::sharedTheme()->copyrightAttributes()));
    plate = tile(*board, 0, 0, 860 * s, 420 * s);
    // Cuts off whatever the media control draws beyond its 860 x 420 area, so that it cannot run
    // into the neighbouring tiles.
    plate->setClipsToBounds(true);
    media->setFrame({0, 0, 860 * s, 420 * s});
    plate->addSubview(media);
    media->layoutSubcontrols();
    inner->layoutSubcontrols();

    auto music = pf::make<GXDetailedMusicMetadataControl>();
    music->setSongTitle("Harbour Lights");
    music->setSongArtist("The Quiet Hours");
    music->setAlbumTitle("Night Ferry");
    music->setTrackInfo("Track 3 of 12");
    music->setDuration("4:12");
    music->setReleaseDate("2009");
    music->setPrice("0.99");
    plate = tile(*board, 880 * s, 10 * s, 390 * s, 400 * s);
    music->setFrame({0, 0, 390 * s, 400 * s});
    plate->addSubview(music);
    music->layoutSubcontrols();

    // Both round progress styles at 0.4, in the music column's free corner.
    for (uint32_t style : {0u, 1u}) {
        auto round = pf::make<KRXRoundProgressView>(style);
        round->setProgress(0.4f);
        pf::Size size = round->sizeThatFits({});
        // The style number also sets the place, x = 1150 for style 0 and 1210 for style 1. The
        // frame is twice the fitting size, so the drawing is seen enlarged.
        round->setFrame({(1150 + 60 * style) * s, 40 * s, 2 * size.width, 2 * size.height});
        board->addSubview(round);
    }

    // A cycler over two plates and a row of page dots under it.
    auto plates = pf::make<Plates>();
    auto cycler = pf::make<GXCyclerControl>();
    cycler->setDataSource(plates);
    cycler->setFrame({1150 * s, 120 * s, 110 * s, 60 * s});
    board->addSubview(cycler);
    auto dots = pf::make<GXDotArrayControl>(5);
    dots->setActiveDot(1);
    // Ends at y = 108, just below the cycler, which starts at 120.
    dots->setFrame({1150 * s, 100 * s, 110 * s, 8 * s});
    board->addSubview(dots);

    // Under the detailed metadata: a paged view on its middle page, a multistate bar at 0.5 and a
    // tumbler.
    auto colourPages = pf::make<ColourPages>();
    auto paged = pf::make<GXPagedView>();
    paged->setFrame({640 * s, 440 * s, 300 * s, 110 * s});
    paged->setDatasource(colourPages);
    // One step from the first of three pages reaches the middle one, leaving a neighbour on both
    // sides.
    paged->nextPage();
    board->addSubview(paged);

    auto bar = pf::make<KRXMultistateProgressIndicator>();
    std::vector<pf::Ref<KRXImage>> pieces;
    // The batch carries no names, only positions: left, centre and right for ON, the same three
    // for OFF, then the centre cap. Changing the order would put pictures in the wrong places.
    for (const char* name : {"GrayProgress_LeftCap_ON", "GrayProgress_Center_ON", "GrayProgress_RightCap_ON",
                             "GrayProgress_LeftCap_OFF", "GrayProgress_Center_OFF", "GrayProgress_RightCap_OFF",
                             "GrayProgress_CenterCap_ON"})
        pieces.push_back(imageFromPrimaryBundle(name, "png"));
    bar->setProgressIndicatorImageBatchForState(pieces, "Normal");
    bar->setState("Normal");
    bar->setValue(0.5f);
    bar->setFrame({960 * s, 450 * s, 300 * s, 16 * s});
    board->addSubview(bar);

    auto sizeNames = pf::make<SizeNames>();
    auto tumbler = pf::make<GXTumblerControl>();
    tumbler->setFrame({960 * s, 490 * s, 300 * s, 40 * s});
    tumbler->setDataSource(sizeNames);
    tumbler->setCurrentItemIndex(1);
    board->addSubview(tumbler);

    auto screen = pf::make<GXViewController>();
    screen->setView(board);
    ui().pushController(screen);
    ui().settle(0.5);
    // The dots are laid out once more after the screen has settled, and the second settle gives
    // the result time to show before the screenshot.
    dots->layoutSubcontrols();
    ui().settle(0.5);

    // The error is dropped because a directory that could not be made shows up as a failed
    // screenshot below.
    std::error_code ignored;
    std::filesystem::create_directories("test-artifacts", ignored);
    // The line count in the name keeps the two runs from overwriting each other's picture.
    std::string path = "test-artifacts/metadata-gallery-" + std::to_string(lines) + ".png";
    EXPECT_TRUE(ui().writeScreenshot(path));
    // The bundle path and the theme are shared by the whole process, so the path is set again and
    // the values cached from the built resources are dropped before another test runs.
    pf::Bundle::setMainBundlePath("");
    GXThemeInfo::sharedTheme()->purgeCache();
}

// A further value needs more than an entry here, since the test body treats anything but 1080 as
// 1280 pixels wide.
INSTANTIATE_TEST_SUITE_P(Metadata, MetadataGallery, testing::Values(720, 1080));
