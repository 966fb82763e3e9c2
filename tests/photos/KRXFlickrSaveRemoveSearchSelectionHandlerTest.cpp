/*
 * Drives one selection handler, made for the term "cats & dogs", through a plain control and then
 * two presses of the same banner button. The first press is expected to save the term in the
 * shared monitor, the second to remove it and unwind the controller stack. The monitor is shared
 * before the handler is used and the bottom controller gets its root label before the presses,
 * because the expectations read both the monitor's terms and the stack afterwards.
 */
#include "photos/KRXFlickrSaveRemoveSearchSelectionHandler.h"

#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/KRXFlickrMonitor.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/SoundRecorder.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class KRXFlickrSaveRemoveSearchSelectionHandlerTest : public vtest::UIHarnessTest {};

// Saving a search from the browser keeps the term and turns the button into the remove button;
// removing it forgets the term and returns to the channel's root, over whatever was on top.
TEST_F(KRXFlickrSaveRemoveSearchSelectionHandlerTest, SavingTurnsTheButtonAndRemovingReturnsToTheRoot) {
    ui();
    SoundRecorder played;
    auto monitor = pf::make<KRXFlickrMonitor>();
    KRXFlickrMonitor::setShared(monitor.get());
    auto root = pf::make<GXViewController>();
    root->addLabel(KRXFlickrSaveRemoveSearchSelectionHandler::kRootLabel);
    // Three controllers with the labelled one at the bottom, so a return to the root shows as a
    // drop from 3 to 1, which a single pop to 2 could not pass for.
    ui().pushController(root);
    ui().pushController(pf::make<GXViewController>());
    ui().pushController(pf::make<GXViewController>());
    ui().runUntilIdle();

    auto handler = KRXFlickrSaveRemoveSearchSelectionHandler::selectionHandlerWithSearchTerm("cats & dogs");
    auto plain = pf::make<GXControl>();
    EXPECT_FALSE(handler->handleSelectionForControl(*plain)) << "only a banner button";

    pf::Ref<GXPhotoBrowserBannerButton> button = GXPhotoBrowserBannerButton::saveSearchButton();
    EXPECT_EQ(button->text(), GXLocalizedString("SaveSearch"));
    EXPECT_TRUE(handler->handleSelectionForControl(*button));
    EXPECT_EQ(button->text(), GXLocalizedString("RemoveSearch"));
    EXPECT_EQ(monitor->savedSearchTerms(), std::vector<std::string>{"cats & dogs"});
    EXPECT_EQ(ui().stack().controllers().size(), 3u) << "saving stays in the browser";

    EXPECT_TRUE(handler->handleSelectionForControl(*button));
    ui().runUntilIdle();
    EXPECT_TRUE(monitor->savedSearchTerms().empty());
    ASSERT_EQ(ui().stack().controllers().size(), 1u);
    EXPECT_EQ(ui().stack().controllers().back(), root);

    EXPECT_EQ(played.waitFor(2), (std::vector<uint32_t>{SoundRecorder::idOf(1), SoundRecorder::idOf(1)}))
        << "a selection sound for each button press, none for the plain control";
    // Cleared while the local monitor still exists, so no later test reaches this one through the
    // shared pointer.
    KRXFlickrMonitor::setShared(nullptr);
}

}  // namespace
