/*
 * Lays six dialogs on a board of three columns and two rows, pushes the board as one screen and
 * writes it to a PNG, once for each screen height. A dialog is laid out at full screen size and
 * then shrunk by a layer transform inside a clipped tile, so its layout is the full-screen one.
 * Dialogs with a size of their own go into a full-size plate, and the plate goes into the tile.
 * The bundle path and the theme's cache are switched before the controls are made and reset at the
 * end.
 */
#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/controls/GXMessagePopupOptionContentControl.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXScrollingTextControl.h"
#include "ui/controls/GXStatusAlertControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// What a person looks at before merging: the dialogs of the control library side by side, each
// drawn at full screen size and shown at a third, at both screen sizes.
class DialogsGallery : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {};

// Row 0 is the upper row, because y grows upward. On a 1280 by 720 board, column 1 of row 0 starts
// at x = 426.67, y = 360, and row 1 starts at y = 0.
void placeTile(GXControl& board, pf::Ref<GXControl> dialog, int column, int row, double W, double H) {
    auto tile = GXControl::control();
    tile->setFrame({column * W / 3, H - (row + 1) * H / 2, W / 3, H / 2});
    tile->setClipsToBounds(true);
    tile->setBackgroundColor(PFColor::colorWithRGBA(0.15, 0.15, 0.18, 1));
    board.addSubview(tile);
    // Bounds and centre are set instead of the frame, because the frame of a scaled control
    // describes its shrunken box. W / 6 and H / 4 are the middle of the tile.
    dialog->setBounds({0, 0, W, H});
    dialog->setCenter({W / 6, H / 4});
    // The dialog fills nine tenths of the tile each way: 0.3 of 1280 is 384 in a tile 426.67 wide,
    // and 0.45 of 720 is 324 in one 360 high.
    dialog->layer()->setTransform(pf::Transform3D::makeScale(0.3, 0.45, 1));
    tile->addSubview(dialog);
    dialog->layoutIfNeeded();
    dialog->layoutSubcontrols();
}

// The text also serves as the provider's identifier, so the entries of the menu are given
// different texts.
pf::IRef<GXProvider> entry(const std::string& text) {
    auto item = GXMenuItem::control();
    item->setText(text);
    return GXMediatorProvider::providerWithControlIdentifier(item, text);
}

}  // namespace

TEST_P(DialogsGallery, TheDialogsOfTheControlLibrary) {
    const int lines = GetParam();
    if (lines == 1080) useSize(1920, 1080);
    ui();
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    GXThemeInfo::sharedTheme()->purgeCache();
    const double W = lines == 1080 ? 1920 : 1280, H = lines;

    auto board = GXControl::control();
    board->setFrame({0, 0, W, H});
    board->setAcceptsFocus(true);

    // The alert takes the reason as its primary text and the suggestion as its secondary text.
    auto error = errorWithGXErrorWithDescriptionWithReasonAndSuggestion(
        1, "Error", "The store could not be reached.", "Check your network settings and try again.");
    placeTile(*board, GXAlertControl::alertForError(*error), 0, 0, W, H);

    auto option = pf::make<GXOptionAlertControl>();
    option->setTitle("Delete Recording");
    option->setPrimaryInfoTextWithAttributes("Are you sure you want to delete \"Evening News\"?", pf::Value());
    option->setSecondaryInfoText("This cannot be undone.");
    option->addOptionTextIsDefault("Cancel", true);
    option->addOptionText("Delete");
    placeTile(*board, option, 1, 0, W, H);

    auto menu = pf::make<GXContextMenuControl>();
    menu->setProviders({entry("Play"), entry("Add to Up Next"), entry("Delete"), entry("Cancel")});
    placeTile(*board, menu, 2, 0, W, H);
    menu->_addAnimationsForDisplayState(true);

    auto text = GXScrollingTextControl::controlWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocus(
        "Terms and Conditions",
        "These terms govern the use of the box and its services. Read them carefully: by choosing Agree "
        "you accept them. The box scrolls this text line by line with Up and Down, and shows a scroll "
        "bar beside the text when there is more than fits.",
        "Agree", "Disagree", std::nullopt, 0);
    placeTile(*board, text, 0, 1, W, H);

    auto message = GXMessagePopupOptionContentControl::control();
    message->setTitle("Are you still listening?");
    message->setPrimaryText("The station pauses after an hour without you.");
    message->setButtonTitles({"Keep Listening", "Stop"});
    // The message content has its own size, so a plain control fills the tile and the content is
    // centred in it. A content 600 wide on a 1280 board starts at x = 340.
    auto frame = GXControl::control();
    frame->setBackgroundColor(PFColor::colorWithRGBA(0.1, 0.1, 0.1, 1));
    placeTile(*board, frame, 1, 1, W, H);
    pf::Size fit = message->sizeThatFits({W / 2, H / 2});
    message->setFrame({(W - fit.width) / 2, (H - fit.height) / 2, fit.width, fit.height});
    frame->addSubview(message);
    // placeTile laid the plate out before the message was in it, so the message needs a layout of
    // its own.
    message->layoutSubcontrols();

    // The status alert blinks for 5 s and then empties itself: it is caught within its first
    // second.
    auto status = pf::make<GXStatusAlertControl>(kGXStatusAlertRemotePairing);
    auto statusPlate = GXControl::control();
    placeTile(*board, statusPlate, 2, 1, W, H);
    // Both sides come from H, which keeps the alert square: at 1280 by 720 it is 648 each way,
    // starting at (64, 36).
    status->setFrame({0.05 * W, 0.05 * H, 0.9 * H, 0.9 * H});
    statusPlate->addSubview(status);
    status->layoutSubcontrols();

    auto screen = pf::make<GXViewController>();
    screen->setView(board);
    ui().pushController(screen);
    ui().settle(0.8);

    std::error_code ignored;
    std::filesystem::create_directories("test-artifacts", ignored);
    std::string path = "test-artifacts/dialogs-gallery-" + std::to_string(lines) + ".png";
    EXPECT_TRUE(ui().writeScreenshot(path));
    // Later tests in the same process should not find this bundle path or pictures cached from it.
    pf::Bundle::setMainBundlePath("");
    GXThemeInfo::sharedTheme()->purgeCache();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogsGallery, testing::Values(720, 1080));
