/*
 * Swaps the platform player inside a radio player and checks that the layer of an attached video
 * view swaps with it: to a second player, to none, and no more once the view has been detached.
 */
#include "radio/service/KRXRadioPlayerVideoView.h"

#include "platform/media/PFPlayer.h"
#include "platform/media/PFPlayerLayer.h"
#include "platform/services/KRXDataItem.h"
#include "radio/service/KRXRadioPlayer.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

namespace {

class KRXRadioPlayerVideoViewTest : public vtest::UIHarnessTest {};

TEST_F(KRXRadioPlayerVideoViewTest, TheLayerFollowsTheRadioPlayersCurrentPlayer) {
    ui();
    auto radioPlayer = pf::make<KRXRadioPlayer>(nullptr);
    auto first = pf::make<PFPlayer>();
    radioPlayer->_setPlayer(first);
    auto view = pf::make<KRXRadioPlayerVideoView>();
    view->setPlayer(radioPlayer);
    EXPECT_EQ(view->_playerLayer()->player(), first.get());

    auto second = pf::make<PFPlayer>();
    radioPlayer->_setPlayer(second);
    EXPECT_EQ(view->_playerLayer()->player(), second.get()) << "a swap reaches the layer";
    radioPlayer->_setPlayer(nullptr);
    EXPECT_EQ(view->_playerLayer()->player(), nullptr);

    view->setPlayer(nullptr);
    // The layer is already empty by now, so a real player is set: a view that was still listening
    // would show it again.
    radioPlayer->_setPlayer(first);
    EXPECT_EQ(view->_playerLayer()->player(), nullptr) << "a view let go of its player follows it no more";
}

}  // namespace
