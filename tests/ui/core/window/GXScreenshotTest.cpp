/*
 * Draws a window with three tiles into an image and reads single pixels to learn where the tiles
 * are and which one has the focus. A tile turns its focus callbacks into a background colour, so
 * focus can be seen in the picture. The test brings up the display and root layer, renders, sends
 * a right button press through the window class and renders again. Red must then have moved from
 * the first tile to the second.
 */
#include "ui/core/window/GXWindow.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Compositor.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFLayer.h"
#include "tests/support/TestRoot.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/window/GXScreen.h"

#include <gtest/gtest.h>

namespace {

// A tile that shows whether it has the focus.
class Tile final : public GXControl {
public:
    Tile() {
        // Starts in the unfocused colour, since the callbacks below report only later changes of
        // focus.
        setAcceptsFocus(true);
        showFocus(false);
    }
    void controlWasFocused() override { showFocus(true); }
    void controlWasUnfocused() override { showFocus(false); }

private:
    // Private, so a tile can't live on the stack; it is made with pf::make and ends when its last
    // reference goes.
    ~Tile() override = default;
    void showFocus(bool focused) {
        setBackgroundColor(focused ? PFColor::colorWithRGBA(1, 0, 0, 1)
                                   : PFColor::colorWithRGBA(0.3, 0.3, 0.3, 1));
    }
};

struct RGB {
    int r, g, b;
    bool operator==(const RGB&) const = default;
};
// Lets a failed comparison print the colours as numbers.
std::ostream& operator<<(std::ostream& o, const RGB& c) {
    return o << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// The colour on screen at a point of the tree (y up from the bottom of the root layer).
RGB colourAt(const pf::Image& frame, pf::Point p) {
    // Image rows count down from the top, so y is turned over: in a frame 720 high, y = 200 reads
    // row 519.
    uint32_t argb = frame.pixelAt(int(p.x), frame.height() - 1 - int(p.y));
    return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
}

}  // namespace

TEST(GXScreenshot, TheFocusedTileIsDrawnWhereTheTreePutsIt) {
    vtest::TestRoot root;
    // The display must be in place before the window class adjusts to it, and the run loop gets a
    // turn before the drawing bounds are read.
    PFDisplay::setMainDisplay(pf::Ref<PFDisplay>(GXDisplayManager::sharedInstance()->display()));
    GXWindow::adjustToDisplayChange();
    pf::RunLoop::main()->runOnce(0);
    pf::Rect screen = GXScreen::drawingBounds();

    auto window = GXWindow::window();
    auto row = GXControl::control();
    row->setAcceptsFocus(true);
    std::vector<pf::Ref<GXControl>> tiles;
    for (int i = 0; i < 3; ++i) {
        auto tile = pf::make<Tile>();
        tile->setBounds({0, 0, 200, 100});
        // The centres are 300, 600 and 900, so the first tile covers x 200 to 400 and each covers
        // y 150 to 250. The point (300, 300) used below is therefore on the background.
        tile->setCenter({300.0 + 300 * i, 200});
        row->addSubview(tile);
        tiles.push_back(tile);
    }
    window->setContent(row);
    window->orderFront();

    auto frame = pf::Compositor::renderLayerToImage(*GXWindow::rootLayer());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), int(screen.size.width));
    // The unfocused 0.3 is 76.5 of 255 and reads back as 76.
    const RGB red{255, 0, 0}, grey{76, 76, 76};
    EXPECT_EQ(colourAt(*frame, {300, 200}), red);
    EXPECT_EQ(colourAt(*frame, {600, 200}), grey);
    EXPECT_EQ(colourAt(*frame, {300, 300}), (RGB{0, 0, 0}));  // above the tiles

    auto right = GXEvent::eventWithActionValue(kGXRemoteRightButton, kGXEventValueButtonDown);
    EXPECT_TRUE(GXWindow::dispatchEvent(*right));
    // An image is a still picture, so the tree has to be rendered again to show the moved focus.
    frame = pf::Compositor::renderLayerToImage(*GXWindow::rootLayer());
    EXPECT_EQ(colourAt(*frame, {300, 200}), grey);
    EXPECT_EQ(colourAt(*frame, {600, 200}), red);
    // Saves the second picture if the variable names a file; the result is dropped, so a failed
    // write doesn't fail the test.
    if (const char* out = std::getenv("VIMMERA_SCREENSHOT_OUT")) (void)frame->writePNGToFile(out);
    window->orderOut();
}
