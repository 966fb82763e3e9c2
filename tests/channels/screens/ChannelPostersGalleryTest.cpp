/*
 * Puts seven posters made from feed XML and one user poster made from a dictionary on one plain
 * control, shows it as a screen and saves a screenshot. The automatic checks are light: each page
 * must become a poster control, four posters must have an overlay, and the saved file must start
 * like a PNG. How the posters look is left to whoever opens the picture.
 */
#include "channels/screens/GXAdornedPosterControl.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "platform/graphics/PFColor.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXPosterOverlayControl.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using F = KRXFeedControlFactory;

// Every poster kind, an adorned poster and an overlay of each flow on one screen, drawn into
// test-artifacts/channel-posters-<lines>.png for a look by eye.
class ChannelPostersGallery : public FeedMakerTest, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    // The theme's pictures and the screen size are set before the base class's set-up runs.
    void SetUp() override {
        linkThemePictures();
        useSize(GetParam().first, GetParam().second);
        FeedMakerTest::SetUp();
    }
};

TEST_P(ChannelPostersGallery, EveryKindOnOneScreen) {
    // This shared tail closes the overlay tag itself, so each page below writes just its own
    // opening tag with the attributes that differ.
    const std::string overlay = "<title>Overlay</title><subtitle>Flow</subtitle></overlay>";
    const std::vector<std::string> pages = {
        "<moviePoster id=\"1\"><title>Movie</title><subtitle>2019</subtitle></moviePoster>",
        "<squarePoster id=\"2\"><title>Square</title><overlay textAlignment=\"left\" size=\"large\">" + overlay +
            "</squarePoster>",
        "<sixteenByNinePoster id=\"3\"><title>16:9</title><overlay textAlignment=\"right\" size=\"large\">" +
            overlay + "</sixteenByNinePoster>",
        "<fourByThreePoster id=\"4\"><title>4:3</title><overlay position=\"top\">" + overlay + "</fourByThreePoster>",
        "<goldenPoster id=\"5\"><title>Golden</title><overlay size=\"custom\">" + overlay + "</goldenPoster>",
        "<showcasePoster id=\"6\"><title>Showcase</title></showcasePoster>",
        "<superShowcasePoster id=\"7\"><superShowcaseAdornment verticalJustification=\"bottom\"><slug>NEW</slug>"
        "<title>Adorned</title><body>A body line.</body><actionText>Watch now</actionText>"
        "</superShowcaseAdornment><snipe color=\"red\"><title>4K</title></snipe></superShowcasePoster>",
    };
    auto wall = pf::make<GXControl>();
    // Lengths are written for 720 lines and multiplied by this: 1 at 720 lines, 1.5 at 1080, where
    // the gap of 10 becomes 15.
    const double scale = GetParam().second / 720.0;
    double x = 20 * scale;
    int flows = 0;
    for (const std::string& page : pages) {
        auto poster = pf::dynamicCast<GXPosterControl>(F::controlForFeedElement(*element(page)));
        ASSERT_TRUE(poster) << page;
        // Four overlay posters and the adorned one at 160, and two plain ones at 120, with gaps of
        // 10, end at 1120 of 1280, so another wide poster would not fit in the row.
        const double width = (poster->overlay() || dynamic_cast<GXAdornedPosterControl*>(poster.get()) ? 160 : 120) * scale;
        poster->setFrame({x, 200 * scale, width, 220 * scale});
        wall->addSubview(poster);
        x += width + 10 * scale;
        if (poster->overlay()) ++flows;
    }
    EXPECT_EQ(flows, 4) << "an overlay of each flow";
    auto user = F::controlForDictionaryMerchant(pf::Value::dictionary({{"type", "parvel-user-poster"}, {"title", "Anna"}}),
                                                merchant);
    ASSERT_TRUE(user);
    // Heights count from the bottom: this one ends at 170, under the row that starts at 200.
    user->setFrame({20 * scale, 20 * scale, 120 * scale, 150 * scale});
    wall->addSubview(user);
    ui().pushController(GXController::controllerWithContentControl(wall));
    ui().settle();

    std::filesystem::create_directories("test-artifacts");
    const std::string path = "test-artifacts/channel-posters-" + std::to_string(GetParam().second) + ".png";
    std::string message;
    ASSERT_TRUE(ui().writeScreenshot(path, &message)) << message;
    std::ifstream png(path, std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    // A PNG file has one byte before the letters "PNG", hence the offset of 1. The buffer starts
    // as zeros, so an empty or missing file fails here.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

INSTANTIATE_TEST_SUITE_P(Screens, ChannelPostersGallery, testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

}  // namespace
