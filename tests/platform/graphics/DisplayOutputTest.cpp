/*
 * Checks how a display's modes, change notices and EDID record behave, and how the current mode
 * reaches the screen object, the root layer, the headless screenshot and a running output. The
 * tests build a PFDisplay from mode strings; those that go through the main screen, a root layer
 * or an output first install it with setMainDisplay, because those calls take no display argument.
 * That main display is shared static state, so the fixture clears it after each test.
 */
#include "platform/graphics/Compositor.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Output.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "tests/support/TestEDID.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using pf::Ref;

namespace {

// Keeps every notice in the order it arrives, so a comparison with the whole list also catches
// duplicates and wrong order.
class Recorder final : public pf::Object, public pf::DisplayObserver {
public:
    std::vector<std::string> keys;
    // The key is a view, so it is copied into an owned string that stays valid after the call.
    void displayDidChangeValueForKey(PFDisplay&, std::string_view key) override { keys.emplace_back(key); }
};

class DisplayTest : public testing::Test {
protected:
    // Also runs when an ASSERT ends a test early, so the next test never starts with a leftover
    // main display.
    void TearDown() override { PFDisplay::setMainDisplay(nullptr); }
};

}  // namespace

TEST_F(DisplayTest, ModesParseAndVirtualModesShowOnlyWhenAllowed) {
    // The malformed entry and the one with a zero width are dropped, while the space after a comma
    // is accepted, which leaves three modes.
    auto plain = PFDisplay::parseModes("1920x1080, 1280x720,bogus,0x5,720x576");
    ASSERT_EQ(plain.size(), 3u);
    // Dropped entries leave no gap: 720x576 is fifth in the string but sits at index 2, in the
    // order written.
    EXPECT_EQ(plain[2]->width(), 720u);
    auto display = pf::make<PFDisplay>(plain, PFDisplay::parseModes("3840x2160"));
    // The first mode listed is current from the start. The comparison is by value, since
    // modeWithSize is asked for a mode of its own here.
    EXPECT_TRUE(display->currentMode()->isEqual(*PFDisplayMode::modeWithSize(1920, 1080)));
    EXPECT_EQ(display->availableModes().size(), 3u);
    // The second list holds the virtual modes. Until they are allowed, such a mode is neither
    // listed nor selectable.
    EXPECT_FALSE(display->setCurrentMode(PFDisplayMode::modeWithSize(3840, 2160).get()));
    display->setAllowsVirtualModes(true);
    EXPECT_EQ(display->availableModes().size(), 4u);
    EXPECT_TRUE(display->setCurrentMode(PFDisplayMode::modeWithSize(3840, 2160).get()));
    EXPECT_EQ(display->bounds(), pf::Rect(0, 0, 3840, 2160));
}

TEST_F(DisplayTest, ChangesAreObservedAndTheScreenSetsTheDisplayMode) {
    auto display = pf::make<PFDisplay>(PFDisplay::parseModes("1920x1080,1280x720"), std::vector<Ref<PFDisplayMode>>{});
    PFDisplay::setMainDisplay(display);
    auto recorder = pf::make<Recorder>();
    display->addObserver(recorder);

    auto screen = PFScreen::mainScreen();
    ASSERT_EQ(screen->availableModes().size(), 2u);
    // Set through the screen but read back from the display below: the screen keeps no separate
    // mode of its own that could differ.
    EXPECT_TRUE(screen->setCurrentMode(screen->availableModes()[1].get()));
    EXPECT_EQ(display->currentMode()->width(), 1280u);
    EXPECT_TRUE(display->setColorMode("YCbCr"));
    // A refused colour mode leaves the old one in place and sends no notice, which is why
    // "colorMode" appears just once in the recorded keys.
    EXPECT_FALSE(display->setColorMode("Purple"));
    EXPECT_EQ(display->colorMode(), "YCbCr");
    display->setPreferredRefreshRate(false, 50);
    // The refresh rate is reported as seconds per frame: 50 gives 1/50 = 0.02.
    EXPECT_DOUBLE_EQ(display->refreshRate(), 1.0 / 50);
    display->setModes({}, {});  // unplugged
    EXPECT_EQ(display->currentMode(), nullptr);
    // One key for each change that succeeded. Emptying the mode lists gives two, with
    // "availableModes" ahead of "currentMode".
    EXPECT_EQ(recorder->keys, (std::vector<std::string>{"currentMode", "colorMode", "refreshRate",
                                                        "availableModes", "currentMode"}));
}

TEST_F(DisplayTest, HeadlessScreenshotWritesTheFrameAtTheDisplaySize) {
    vtest::TestRoot root;
    struct Case {
        const char* modes;
        pf::Size output;
        // The size of the layer coordinate space, which can differ from the pixel size of the
        // written picture.
        pf::Size rootBounds;
    };
    const Case cases[] = {
        {"1920x1080,1280x720", {1920, 1080}, {1920, 1080}},
        {"1280x720", {1280, 720}, {1280, 720}},
        {"1920x1200", {1920, 1200}, {1280, 720}},  // not a 1080 mode: the design size, scaled
    };
    for (const auto& c : cases) {
        // The display has to be in place before the root layer is made, as the root takes its size
        // from the main display's mode.
        PFDisplay::setMainDisplay(pf::make<PFDisplay>(PFDisplay::parseModes(c.modes), std::vector<Ref<PFDisplayMode>>{}));
        auto layerRoot = pf::makeRootLayerForMainDisplay();
        EXPECT_EQ(layerRoot->bounds().size, c.rootBounds) << c.modes;
        auto marker = PFLayer::layer();
        pf::Transaction::begin();
        // With actions disabled the new frame and colour apply without implicit animation, so the
        // single frame written shows the final values.
        pf::Transaction::setDisableActions(true);
        marker->setFrame({0, 0, 10, 10});
        marker->setBackgroundColor(PFColor::colorWithRGBA(1, 1, 1, 1));
        layerRoot->addSublayer(marker);
        pf::Transaction::commit();

        pf::OutputOptions options;
        options.screenshotPath = root.pathFor("shot.png");
        ASSERT_EQ(pf::runOutput(options, *layerRoot), 0) << c.modes;
        auto shot = pf::Image::imageWithContentsOfFile(options.screenshotPath);
        ASSERT_TRUE(shot) << c.modes;
        EXPECT_EQ(shot->size(), c.output) << c.modes;
        // Layer y grows upward but image rows count from the top, so a marker at the layer origin
        // appears in the last rows: for 1080 lines the pixel tested is in row 1078.
        EXPECT_EQ(shot->pixelAt(1, int(c.output.height) - 2), 0xffffffffu) << "marker at the bottom left, " << c.modes;
        // Where no layer draws, the picture is opaque black, not transparent.
        EXPECT_EQ(shot->pixelAt(int(c.output.width) / 2, 2), 0xff000000u) << c.modes;
    }
    pf::OutputOptions unwritable;
    // The parent folders do not exist, and the failed write is reported by the return value 1.
    unwritable.screenshotPath = root.pathFor("missing/folder/shot.png");
    auto layerRoot = pf::makeRootLayerForMainDisplay();
    EXPECT_EQ(pf::runOutput(unwritable, *layerRoot), 1);
}

TEST_F(DisplayTest, TheOutputFollowsTheDisplayMode) {
    auto display = pf::make<PFDisplay>(PFDisplay::parseModes("1920x1080,1280x720"), std::vector<Ref<PFDisplayMode>>{});
    PFDisplay::setMainDisplay(display);
    pf::OutputOptions options;
    options.headless = true;
    auto output = pf::Output::start(options, pf::makeRootLayerForMainDisplay());
    EXPECT_EQ(output->compositor().outputWidth(), 1920);
    // Nothing is called on the output between this change and the checks below, so it must pick up
    // the new size from the display itself.
    EXPECT_TRUE(display->setCurrentMode(PFDisplayMode::modeWithSize(1280, 720).get()));
    EXPECT_EQ(output->compositor().outputWidth(), 1280);
    EXPECT_EQ(output->compositor().outputHeight(), 720);
    display->setModes({}, {});  // unplugged: the last size stays
    EXPECT_EQ(output->compositor().outputWidth(), 1280);
}

TEST_F(DisplayTest, EDIDPropertiesAreReadAndBadRecordsRefused) {
    pf::Bytes edid = vtest::makeTestEDID();

    auto display = pf::make<PFDisplay>(PFDisplay::parseModes("1920x1080"), std::vector<Ref<PFDisplayMode>>{});
    ASSERT_TRUE(display->setEDID(edid));
    EXPECT_EQ(display->copyAVServiceProperty("ManufacturerPNPID").stringValue(), "SAM");
    EXPECT_EQ(display->copyAVServiceProperty("ProductID").intValue(), 0x1234);
    EXPECT_EQ(display->copyAVServiceProperty("WeekOfManufacture").intValue(), 12);
    EXPECT_EQ(display->copyAVServiceProperty("YearOfManufacture").intValue(), 2020);
    EXPECT_EQ(display->copyAVServiceProperty("Product").stringValue(), "Lounge TV");
    EXPECT_EQ(display->copyAVServiceProperty("EDID").dataValue(), edid);

    pf::Bytes damaged = edid;
    damaged[20] ^= 1;  // the checksum no longer adds up
    EXPECT_FALSE(display->setEDID(damaged));
    // A refused record also clears the one accepted earlier: the good EDID set above can no longer
    // be read.
    EXPECT_TRUE(display->copyAVServiceProperty("EDID").isNull());
    // An EDID base block is 128 bytes, so 100 bytes cannot hold a whole one.
    EXPECT_FALSE(display->setEDID(pf::Bytes(edid.begin(), edid.begin() + 100)));
}
