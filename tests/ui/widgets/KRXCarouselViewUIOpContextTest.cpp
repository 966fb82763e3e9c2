/*
 * Takes carousel change contexts through completion, chaining, invalidation and release, and
 * checks which of their closures run and in what order. The fixture gives each context a
 * completion and a clean-up closure that append to one shared log. Its item animations report to
 * the context through the context's own delegate, so advancing the manual clock or removing an
 * animation is enough to end a change. Chained tests link the newer context to the older one
 * before either completes, because the link decides whose completion closure runs and how long the
 * newer one waits. The log is compared as a whole, so a closure that runs twice, too early or not
 * at all fails the test.
 */
#include "ui/widgets/KRXCarouselViewUIOpContext.h"

#include "platform/graphics/PFBasicAnimation.h"
#include "tests/ui/widgets/ScreenBoardTest.h"
#include "ui/core/controls/GXControl.h"
#include "ui/widgets/KRXChainedAnimationGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Changes whose item animations run on controls of a shown screen, on the manual clock; every
// closure run is written down in order.
class KRXCarouselViewUIOpContextTest : public vtest::ScreenBoardTest {
protected:
    // The closures capture the fixture by pointer and the name by value. A closure handed to
    // another context therefore still logs the name of the context it was made for.
    pf::Ref<KRXCarouselViewUIOpContext> makeContext(const std::string& name, double duration = 0) {
        auto context = pf::make<KRXCarouselViewUIOpContext>();
        context->setType(KRXCarouselViewUIOpTypeEvent);
        KRXCarouselViewItemsConfig config;
        config.numberOfPositions = 3;
        config.animationDuration = duration;
        context->setItemsConfig(config);
        context->setCompletionBlock([this, name](double d) {
            // std::to_string prints six decimals and the first five characters are kept, so -1 is
            // logged as "-1.00" and 0 as "0.000".
            log.push_back(name + " completed " + std::to_string(d).substr(0, 5));
        });
        context->setCleanUpBlock([this, name] { log.push_back(name + " cleaned"); });
        return context;
    }
    // An item animation of the context on a new control.
    pf::Ref<GXControl> animate(KRXCarouselViewUIOpContext& context, double duration) {
        auto control = GXControl::control();
        board->addSubview(control);
        auto animation = PFBasicAnimation::animationWithKeyPath("opacity");
        animation->setFromValue(0.0);
        animation->setToValue(1.0);
        animation->setDuration(duration);
        animation->setDelegate(context.animationDelegate());
        // Reusing the key is harmless here, since each call makes a new control and so no
        // animation replaces another.
        control->addAnimationForKey(animation, "CarouselItemAnimation");
        return control;
    }
    std::vector<std::string> log;
};

}  // namespace

TEST_F(KRXCarouselViewUIOpContextTest, ADirectCompletionRunsCompletionThenCleanUpOnce) {
    auto context = makeContext("P");
    EXPECT_FALSE(context->isWaitingForPreviousCompletion());
    EXPECT_EQ(context->itemAtOffset(0), nullptr);
    context->setCompleted(true);
    // The second call must do nothing: the log below holds one completion and one clean-up. The
    // logged -1 is what a direct completion passes, while animations that run to their end pass 0.
    context->setCompleted(true);
    EXPECT_TRUE(context->completed());
    EXPECT_EQ(log, (std::vector<std::string>{"P completed -1.00", "P cleaned"}));
    // Both closures are dropped once the change is over, which also releases whatever they
    // captured.
    EXPECT_FALSE(context->completionBlock());
    EXPECT_FALSE(context->cleanUpBlock());
}

TEST_F(KRXCarouselViewUIOpContextTest, TheFirstStoppingAnimationDecidesAndCompletesOnce) {
    auto context = makeContext("P", 0.35);
    std::vector<pf::Ref<GXControl>> items;
    // All four animations end within the same advance, as 0.5 s is past their 0.35 s. The first
    // one to stop completes the context, and the other three must find it completed and log
    // nothing.
    for (int i = 0; i < 4; ++i) items.push_back(animate(*context, 0.35));
    ui().advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"P completed 0.000", "P cleaned"}));
}

TEST_F(KRXCarouselViewUIOpContextTest, AnInterruptedPredecessorMakesItsSuccessorWaitForTheRest) {
    auto p = makeContext("P", 0.35);
    auto n = makeContext("N", 0.35);
    // Without a completion closure of its own, N can take over P's. The next test keeps N's
    // closure and gets the opposite result.
    n->setCompletionBlock(nullptr);
    n->setPrecedingContext(p.get());
    EXPECT_TRUE(n->isWaitingForPreviousCompletion());
    EXPECT_EQ(n->previousItemsConfig(), p->itemsConfig());

    auto item = animate(*p, 0.35);
    ui().advance(0.1);
    // Removal stops the animation 0.1 s into its 0.35 s, which counts as an interruption with 0.25
    // s left.
    item->removeAnimationForKey("CarouselItemAnimation");
    // P's own closure went to N; P's completion only releases N, 0.25 s before its end.
    EXPECT_EQ(log, (std::vector<std::string>{"P cleaned"}));
    EXPECT_EQ(n->precedingContext(), nullptr);
    // With the link to P gone there is no previous configuration to report, so a default one comes
    // back.
    EXPECT_EQ(n->previousItemsConfig(), KRXCarouselViewItemsConfig());
    EXPECT_TRUE(n->isWaitingForPreviousCompletion());
    // The wait covers the 0.25 s that P had left: after 0.24 s N still waits, and 0.02 s later,
    // 0.26 s after the interruption, it has been released.
    ui().advance(0.24);
    EXPECT_TRUE(n->isWaitingForPreviousCompletion());
    ui().advance(0.02);
    EXPECT_FALSE(n->isWaitingForPreviousCompletion());

    // The inherited closure logs P's name although N runs it, and N's own clean-up follows.
    n->setCompleted(true);
    EXPECT_EQ(log, (std::vector<std::string>{"P cleaned", "P completed -1.00", "N cleaned"}));
}

TEST_F(KRXCarouselViewUIOpContextTest, ASuccessorThatKeepsItsOwnClosureLeavesThePredecessorsUnrun) {
    auto p = makeContext("P");
    auto n = makeContext("N");
    // N keeps its completion closure, so P's is neither run nor handed over when P completes. P's
    // clean-up runs all the same.
    n->setPrecedingContext(p.get());
    p->setCompleted(true);
    EXPECT_EQ(log, (std::vector<std::string>{"P cleaned"}));
    n->setCompleted(true);
    EXPECT_EQ(log, (std::vector<std::string>{"P cleaned", "N completed -1.00", "N cleaned"}));
}

TEST_F(KRXCarouselViewUIOpContextTest, ANormalEndOfThePredecessorActsOnAProcessedSuccessor) {
    // Animated successor not yet started: it waits until its own first animation starts.
    auto p = makeContext("P");
    auto n = makeContext("N", 0.35);
    n->setPrecedingContext(p.get());
    n->setProcessed(true);
    // A preempted duration of 0 stands for an end that cut nothing short, unlike the -1 that
    // setCompleted reports. N has been processed and has a duration, so it stays open for its own
    // animations.
    p->_setCompletedPreemptedDuration(true, 0);
    EXPECT_TRUE(n->isWaitingForPreviousCompletion());
    auto item = animate(*n, 0.35);
    ui().runUntilIdle();
    EXPECT_FALSE(n->isWaitingForPreviousCompletion());

    // Successor without animation: it completes with its predecessor.
    log.clear();
    // N2 has no duration, so no animation of its own could release it later. It has to complete
    // inside P2's call, which puts both its log entries ahead of P2's clean-up.
    auto p2 = makeContext("P2");
    auto n2 = makeContext("N2");
    n2->setPrecedingContext(p2.get());
    n2->setProcessed(true);
    p2->_setCompletedPreemptedDuration(true, 0);
    EXPECT_TRUE(n2->completed());
    // P2's completion (which releases N2) runs before its clean-up.
    EXPECT_EQ(log, (std::vector<std::string>{"N2 completed -1.00", "N2 cleaned", "P2 cleaned"}));
}

TEST_F(KRXCarouselViewUIOpContextTest, InvalidationCleansUpTheChainButNeverCompletes) {
    auto p = makeContext("P", 0.35);
    auto n = makeContext("N", 0.35);
    n->setPrecedingContext(p.get());
    // The two handlers are set only so that the checks below can see invalidation drop them.
    n->setPreProcessingBlock([] {});
    n->setItemQueryHandler([](int32_t) { return GXControl::control(); });
    auto group = pf::make<KRXChainedAnimationGroup>();
    auto item = GXControl::control();
    board->addSubview(item);
    auto animation = PFBasicAnimation::animationWithKeyPath("opacity");
    animation->setDuration(0.35);
    animation->setDelegate(n->animationDelegate());
    group->addChainedAnimationForKeyInView(animation.get(), "CarouselItemAnimation", item.get());
    n->setChainedAnimationGroup(group);
    group->evaluate();
    // The animation is still under way at 0.1 s of 0.35 s, so the invalidation has a running
    // animation to remove.
    ui().advance(0.1);

    // Invalidating the newest context reaches P through the link. Removing the item's animation
    // also stops one that reports to N, yet no completion may be logged for either context.
    n->invalidate();
    EXPECT_EQ(log, (std::vector<std::string>{"P cleaned", "N cleaned"}));
    EXPECT_FALSE(n->preProcessingBlock());
    EXPECT_FALSE(n->itemQueryHandler());
    EXPECT_EQ(n->precedingContext(), nullptr);
    EXPECT_FALSE(item->animationForKey("CarouselItemAnimation"));
}

TEST_F(KRXCarouselViewUIOpContextTest, OnlyTheNewestOfAChainKeepsAGroup) {
    auto p = makeContext("P");
    auto n = makeContext("N");
    p->setChainedAnimationGroup(pf::make<KRXChainedAnimationGroup>());
    // The link has to exist before N receives its group, since it is through the link that P loses
    // its own.
    n->setPrecedingContext(p.get());
    n->setChainedAnimationGroup(pf::make<KRXChainedAnimationGroup>());
    EXPECT_EQ(p->chainedAnimationGroup(), nullptr);
    EXPECT_NE(n->chainedAnimationGroup(), nullptr);
}

TEST_F(KRXCarouselViewUIOpContextTest, AFinishedChainIsFreed) {
    // The weak references live outside the block so that they can be read after the strong ones
    // are gone. The item controls were added to the board, so a context held through an
    // animation's delegate would show up here.
    pf::Weak<KRXCarouselViewUIOpContext> weakP, weakN;
    {
        auto p = makeContext("P", 0.35);
        auto n = makeContext("N", 0.35);
        weakP = p.get();
        weakN = n.get();
        n->setPrecedingContext(p.get());
        auto item = animate(*p, 0.35);
        auto second = animate(*n, 0.35);
        ui().advance(0.5);
        EXPECT_TRUE(n->completed());
    }
    // Work still queued on the clock may hold references, so it is drained before the check.
    ui().runUntilIdle();
    EXPECT_TRUE(weakP.isNull());
    EXPECT_TRUE(weakN.isNull());
}
