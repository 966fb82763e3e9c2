#include "platform/graphics/MatchMoveAnimation.h"

#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "tests/platform/graphics/GraphicsClockFixture.h"

namespace {

class MatchMove : public GraphicsClockTest {};

}  // namespace

TEST_F(MatchMove, TheLayerStaysOnThePointOfTheSourceWhereverTheSourceIsShown) {
    // The source sits in one branch of the tree, the follower in another; set up unanimated.
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    auto root = PFLayer::layer();
    auto branch = PFLayer::layer();
    branch->setPosition({100, 0});
    root->addSublayer(branch);
    auto source = PFLayer::layer();
    source->setBounds({0, 0, 40, 20});
    source->setPosition({50, 50});
    branch->addSublayer(source);
    auto follower = PFLayer::layer();
    root->addSublayer(follower);
    pf::Transaction::commit();

    auto pin = pf::MatchMoveAnimation::animation();
    pin->setSourceLayer(source.get());
    pin->setSourcePoints({{20, 10}});  // the source's middle
    follower->addAnimationForKey(pin, "MatchMove");
    EXPECT_EQ(follower->presentationLayer()->position(), (pf::Point{150, 50}));

    // The source glides away: halfway through, the follower is halfway too.
    pf::Transaction::begin();
    pf::Transaction::setAnimationDuration(1);
    pf::Transaction::setAnimationTimingFunction(pf::TimingFunction::linear());
    source->setPosition({90, 50});
    pf::Transaction::commit();
    advance(0.5);
    EXPECT_EQ(follower->presentationLayer()->position(), (pf::Point{170, 50}));
    advance(10);
    // It never ends by itself, and its model position is untouched.
    ASSERT_NE(follower->animationForKey("MatchMove"), nullptr);
    EXPECT_EQ(follower->presentationLayer()->position(), (pf::Point{190, 50}));
    EXPECT_EQ(follower->position(), (pf::Point{0, 0}));

    // With the source gone the follower stays where its model puts it.
    branch->removeFromSuperlayer();
    branch = nullptr;
    source = nullptr;
    EXPECT_EQ(follower->presentationLayer()->position(), (pf::Point{0, 0}));
}
