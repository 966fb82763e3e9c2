/*
 * Runs the detail gallery program as a separate process and judges it by its exit status, its
 * printed layout and the picture it writes. Each run gets a view name with optional arguments
 * after colons, and most runs also get a screen height.
 */
#include "tests/channels/ProgramRun.h"
#include "tests/support/TestRoot.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The program's path is fixed at build time. The arguments are appended as one string, so a caller
// must quote anything that contains spaces.
vtest::ProgramRun detailgallery(const std::string& arguments) {
    return vtest::runProgram(std::string(VIMMERA_DETAILGALLERY) + " " + arguments);
}

}  // namespace

// Every fixture of the developer program lays out its view at both screen sizes.
TEST(DetailGallery, LaysOutEachViewAtBothSizes) {
    vtest::TestRoot root;
    // The second field is text that must occur somewhere in the printed layout, usually the class
    // name of the view being shown.
    struct Case { const char* view; const char* shows; };
    const Case cases[] = {
        {"item-detail:0:0", "KRXItemDetailView (0, 0, "}, {"item-detail:2:2", "GXMetadataLinesLayer"},
        {"shelf-list", "KRXShelfListView"},               {"action-collection", "KRXActionCollectionView"},
        {"dynamic-header", "KRXDynamicImageHeaderView"},  {"overlay:1", "GXPosterOverlayControl"},
        {"adorned-shelf", "GXAdornedMediaShelfView"},     {"related-tile", "KRXRelatedPlaybackVideoView"},
        {"pill:7", "KRXPillView"},                        {"progress:40", "KRXProgressBarView"},
        {"banner:left", "KRXBannerView"},                 {"banner:right", "KRXBannerView"},
        {"image-header", "KRXImageHeaderViewButtonsPanel"},
    };
    for (const char* height : {"720", "1080"})
        for (const auto& test : cases) {
            // Names the view and height in a failure message, since all 26 runs share the same
            // assertions.
            SCOPED_TRACE(std::string(test.view) + " at " + height);
            auto run = detailgallery(std::string(test.view) + " --height " + height);
            EXPECT_EQ(run.status, 0);
            EXPECT_NE(run.output.find(test.shows), std::string::npos) << run.output;
        }
    // Both an unknown view and a known view with an unknown argument must end with status 2, apart
    // from the 0 of a successful run.
    EXPECT_EQ(detailgallery("no-such-view").status, 2);
    EXPECT_EQ(detailgallery("banner:middle").status, 2);
    // A centred banner's title takes the 808-point column in the middle of the 1920 screen.
    auto centred = detailgallery("banner:center --height 1080");
    // The column is centred: (1920 - 808) / 2 = 556 points are left on each side.
    EXPECT_NE(centred.output.find("GXTextControl (556, 291, 808 x 90) text=\"The Banner\""), std::string::npos)
        << centred.output;
}

// Writes the gallery of the small views every run, for a person to look at before merging.
TEST(DetailGallery, WritesTheGallery) {
    vtest::TestRoot root;
    std::filesystem::create_directories("test-artifacts");
    for (const char* height : {"720", "1080"}) {
        const std::string path = std::filesystem::absolute("test-artifacts/details-" + std::string(height) + ".png");
        // Removes the picture of an earlier run, so the size check below can pass only on a file
        // written now.
        std::filesystem::remove(path);
        auto run = detailgallery("gallery --height " + std::string(height) + " --screenshot '" + path + "'");
        EXPECT_EQ(run.status, 0);
        // file_size throws when the file is missing, which also fails the test. The lower bound
        // catches a picture that is nearly empty.
        EXPECT_GT(std::filesystem::file_size(path), 10000u) << path;
    }
}
