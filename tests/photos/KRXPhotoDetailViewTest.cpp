/*
 * Drives the photo detail view through its change between full screen (type 1) and comments (type
 * 2) on a simulated clock. The fixture wires the view to a fake data source and delegate, and its
 * handlers record each delegate install and each begin or end of a change. A change reloads with a
 * cross-fade, animates, then reloads again; with the default durations these steps end 0.2, 0.9
 * and 1.1 seconds after the start. Tests advance the clock to just before or after those moments
 * and compare state names and records. Others cut a change short with new photos or by covering
 * the view, or check badges, texts, key events and layout.
 */
#include "photos/KRXPhotoDetailView.h"
#include "photos/KRXPhotoMetadataCommentView.h"
#include "photos/KRXPhotoMetadataHeaderView.h"
#include "photos/KRXPhotoMetadataViewConfigurator.h"

#include "platform/foundation/Timer.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/PFLayer.h"
#include "tests/photos/PhotoViewScreen.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Five plain photos, and the UI delegate a detail view installs: one photo per position,
// placed side by side, every install recorded with the view's type and its setup duration.
class Photos final : public pf::Object, public KRXCarouselViewDataSource, public KRXCarouselViewUIDelegate {
public:
    uint32_t numberOfItemsForCarouselView(KRXCarouselView&) override { return 5; }
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView&, uint32_t) override {
        auto item = GXControl::control();
        item->setBounds({0, 0, 300, 200});
        ++made;
        return item;
    }
    // A step asks for four positions and 0.3 seconds, everything else for three positions at once
    // without movement. In both cases the selected photo sits at position 1.
    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView&, KRXCarouselViewUIOpContext& context) override {
        const bool step = context.type() == KRXCarouselViewUIOpTypeEvent;
        return {step ? 4u : 3u, {1, 1}, step ? 0.3 : 0};
    }
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(KRXCarouselView&, GXControl& item,
                                                                                 uint32_t position,
                                                                                 KRXCarouselViewUIOpContext&) override {
        // Centres lie 400 apart, at 200, 600, 1000 and 1400, halfway up a 720-high screen. Null
        // tells the carousel that there is no animation for the item.
        item.setCenter({200.0 + 400 * position, 360});
        return nullptr;
    }
    int made = 0;
    // One entry per install: the type, a T while a change is running, then the setup duration in
    // tenths of a second.
    std::vector<std::string> installs;
};

pf::Ref<GXControl> sized(double w, double h) {
    auto control = GXControl::control();
    control->setBounds({0, 0, w, h});
    return control;
}

// A control that reports a fixed size and counts the events it is offered.
class Fixed final : public GXControl {
public:
    Fixed(double w, double h, bool handles = false) : size{w, h}, handles(handles) {}
    // The proposed size is ignored, so a control may ask for more room than the screen has.
    pf::Size sizeThatFits(pf::Size) const override { return size; }
    bool gxEventAction(GXEvent&) override {
        // Counted before answering, so a refused event still shows that it was routed here.
        ++offered;
        return handles;
    }
    pf::Size size;
    bool handles;
    int offered = 0;
};

}  // namespace

class KRXPhotoDetailViewTest : public vtest::UIHarnessTest {
protected:
    void open(double fade = 0.2, double animation = 0.7, bool beginReloads = true) {
        view = pf::make<KRXPhotoDetailView>();
        view->setTypeChangeFadeDuration(fade);
        view->setTypeChangeAnimationDuration(animation);
        // The view gets a weak reference to the data source; the fixture's own member keeps the
        // photos alive.
        view->carousel()->setDataSource(pf::IWeak<KRXCarouselViewDataSource>(photos));
        // The handler captures its own strong reference, so it doesn't depend on the fixture to
        // reach the photos.
        pf::Ref<Photos> p = photos;
        view->setCarouselUIViewDelegateHandler([p](KRXPhotoDetailView& v, double setup) {
            // Adding 0.5 before the cast rounds to the nearest tenth: 0.7 * 10 + 0.5 is cut to 7,
            // so the install for the movement to comments reads "2T@7".
            p->installs.push_back(std::to_string(v.carouselType()) + (v.isTransitioning() ? "T" : "") + "@" +
                                  std::to_string(int(setup * 10 + 0.5)));
            return pf::IRef<KRXCarouselViewUIDelegate>(p);
        });
        // As the browser does: a reload when a change begins, the final delegate and a reload
        // at its end.
        view->setTransitionBeginHandler([this, beginReloads](KRXPhotoDetailView& v) {
            log.push_back("begin:" + v.transitionState());
            if (beginReloads) v.reloadCarousel();
        });
        view->setTransitionEndHandler([this](KRXPhotoDetailView& v) {
            log.push_back("end:" + v.transitionState());
            // The delegate is replaced before the reload, so that the reload places the photos
            // with the final delegate and not with the one used for the movement.
            v.reloadCarouselUIDelegate();
            v.reloadCarousel();
        });
        // Comes last because showing the view lays it out, and that first layout already asks the
        // handler above for a delegate.
        pushPhotoViewScreen(ui(), view);
    }
    pf::Ref<KRXPhotoDetailView> view;
    // The photos and the log outlive a single open(), so a test that opens several views keeps
    // adding to the same records.
    pf::Ref<Photos> photos = pf::make<Photos>();
    std::vector<std::string> log;
};

TEST_F(KRXPhotoDetailViewTest, ATypeChangeRunsItsStepsInOrderAndTime) {
    open();
    ASSERT_EQ("ReadyToBegin", view->transitionState());
    // The first layout installs one delegate, for full screen and without a setup duration.
    EXPECT_EQ(std::vector<std::string>{"1@0"}, photos->installs);
    EXPECT_EQ("Photo Carousel Transition", std::string(KRXPhotoDetailView::kStateMachineName));

    const double start = ui().now();
    view->setCarouselType(KRXPhotoCarouselTypeComments);
    // The begin handler has run and the first reload has started before setCarouselType returns;
    // no time needs to pass.
    EXPECT_EQ("ReloadingBeforeAnimation", view->transitionState());
    EXPECT_TRUE(view->isTransitioning());
    EXPECT_EQ(std::vector<std::string>{"begin:Beginning"}, log);
    ASSERT_NE(nullptr, view->carousel()->actionForKey("sublayers"));  // the reload cross-fades
    ui().advance(0.19);
    EXPECT_EQ("ReloadingBeforeAnimation", view->transitionState());
    ui().advance(0.02);
    EXPECT_EQ("Animating", view->transitionState());
    // The install for the movement already carries the new type, the mark of a running change and
    // the full 0.7 seconds.
    EXPECT_EQ("2T@7", photos->installs.back());
    EXPECT_EQ(nullptr, view->carousel()->actionForKey("sublayers"));
    // The metadata slides up with the photos.
    ASSERT_NE(nullptr, view->metadataView()->headerPart()->animationForKey(KRXPhotoDetailView::kModeSwitchAnimationKey));
    // The metadata's own fade is off while it slides and is on again by the time the closing
    // reload starts.
    EXPECT_FALSE(view->metadataView()->fadeTransitionEnabled());

    // Sideways presses are swallowed and move nothing; the machine's own timer runs on.
    const int32_t selected = view->carousel()->selectedIndex();
    auto left = GXEvent::eventWithActionValue(kGXRemoteLeftButton, kGXEventValueButtonDown);
    // True means the press counts as handled, although the selection stays where it was.
    EXPECT_TRUE(view->gxEventAction(*left));
    EXPECT_EQ(selected, view->carousel()->selectedIndex());

    // Waits are measured from the recorded start, so the small steps taken earlier don't add up
    // and shift the boundary at 0.9.
    ui().advance(start + 0.89 - ui().now());
    EXPECT_EQ("Animating", view->transitionState());
    ui().advance(0.02);
    EXPECT_EQ("ReloadingAfterEnd", view->transitionState());
    EXPECT_EQ("end:Ending", log.back());
    EXPECT_EQ("2@0", photos->installs.back());  // the final delegate
    EXPECT_TRUE(view->metadataView()->fadeTransitionEnabled());
    ui().advance(start + 1.09 - ui().now());
    EXPECT_EQ("ReloadingAfterEnd", view->transitionState());
    ui().advance(0.02);
    EXPECT_EQ("ReadyToBegin", view->transitionState());
    EXPECT_FALSE(view->isTransitioning());
    // No timer may be left once the machine is idle again, or a late event would reach it outside
    // a change.
    EXPECT_EQ(nullptr, view->stateMachineEventTimer());

    // The same type again posts nothing.
    const size_t installs = photos->installs.size();
    view->setCarouselType(KRXPhotoCarouselTypeComments);
    EXPECT_EQ("ReadyToBegin", view->transitionState());
    EXPECT_EQ(installs, photos->installs.size());
}

TEST_F(KRXPhotoDetailViewTest, WithoutAFadeTheChangeSkipsTheCrossFades) {
    // With no fade time both reload states are passed without waiting, so the movement begins
    // inside setCarouselType and 0.71 seconds cover the whole change.
    open(0, 0.7);
    view->setCarouselType(KRXPhotoCarouselTypeComments);
    EXPECT_EQ("Animating", view->transitionState());
    ui().advance(0.71);
    EXPECT_EQ("ReadyToBegin", view->transitionState());
    EXPECT_EQ(std::vector<std::string>({"begin:Beginning", "end:Ending"}), log);
}

TEST_F(KRXPhotoDetailViewTest, NewPhotosAbortAChangeAndShowTheBadge) {
    open();
    auto badge = sized(40, 30);
    // Outside a change and with no duration, the badge joins the view straight away.
    view->updateCommentsBadgeWithAnimationDuration(badge, 0);
    EXPECT_EQ(view.get(), badge->superview());
    view->setCarouselType(KRXPhotoCarouselTypeComments);
    ui().advance(0.21);
    ASSERT_EQ("Animating", view->transitionState());
    // A badge update now only replaces the kept badge.
    auto newer = sized(40, 30);
    view->updateCommentsBadgeWithAnimationDuration(newer, 0.5);
    EXPECT_EQ(newer.get(), view->commentsBadge());
    // The new badge is remembered but gets no parent while the photos move, even though a fade
    // duration was given.
    EXPECT_EQ(nullptr, newer->superview());

    view->updatePhotos();
    // Aborting goes straight to the idle state, without the closing reload's 0.2 seconds.
    EXPECT_EQ("ReadyToBegin", view->transitionState());
    // The end handler runs for an abort as well, under another state name. That is what puts the
    // final delegate back, seen below as "2@0".
    EXPECT_EQ("end:Aborting", log.back());
    // The kept badge is shown fully opaque at once, and the one it replaced is gone.
    EXPECT_EQ(view.get(), newer->superview());
    EXPECT_EQ(1.0, newer->alpha());
    EXPECT_EQ(nullptr, badge->superview());
    EXPECT_EQ(nullptr, view->metadataView()->headerPart()->animationForKey(KRXPhotoDetailView::kModeSwitchAnimationKey));
    EXPECT_EQ(nullptr, view->stateMachineEventTimer());
    EXPECT_EQ("2@0", photos->installs.back());

    // Photos during the reload before the movement abort too, restoring the final delegate.
    view->setCarouselType(KRXPhotoCarouselTypeFullScreen);
    ASSERT_EQ("ReloadingBeforeAnimation", view->transitionState());
    view->updatePhotos();
    EXPECT_EQ("ReadyToBegin", view->transitionState());
    // An abort finishes the change instead of undoing it: the type stays full screen, now with the
    // delegate that has no setup duration.
    EXPECT_EQ("1@0", photos->installs.back());
}

TEST_F(KRXPhotoDetailViewTest, ABadgeChangedDuringAChangeShowsWhenFullScreenReturns) {
    open();
    view->setCarouselType(KRXPhotoCarouselTypeComments);
    // Longer than the 1.1 seconds of a whole change, so the way back starts from the idle state.
    ui().advance(1.2);
    ASSERT_EQ("ReadyToBegin", view->transitionState());
    view->setCarouselType(KRXPhotoCarouselTypeFullScreen);
    // Falls between 0.2 and 0.9, the span in which the photos move.
    ui().advance(0.3);
    ASSERT_EQ("Animating", view->transitionState());
    auto badge = sized(40, 30);
    view->updateCommentsBadgeWithAnimationDuration(badge, 0.5);
    EXPECT_EQ(nullptr, badge->superview());
    // The clock is now 1.3 seconds into the change, past its end, and the remembered badge has
    // been added without another call.
    ui().advance(1);
    EXPECT_EQ("ReadyToBegin", view->transitionState());
    EXPECT_EQ(view.get(), badge->superview());
    EXPECT_EQ(1.0, badge->alpha());
}

TEST_F(KRXPhotoDetailViewTest, DeactivationDiscardsAChangeInAnyOfItsStates) {
    struct Case { const char* state; double wait; };
    // Each wait lands inside its state: 0 before 0.2, 0.3 before 0.9, 1.0 before 1.1, and 2 after
    // the end.
    for (const Case& c : {Case{"ReloadingBeforeAnimation", 0}, Case{"Animating", 0.3}, Case{"ReloadingAfterEnd", 1.0},
                          Case{"ReadyToBegin", 2}}) {
        open();
        auto text = pf::make<Fixed>(300, 40);
        view->updateFullScreenDescriptiveTextView(text);
        view->setCarouselType(KRXPhotoCarouselTypeComments);
        ui().advance(c.wait);
        ASSERT_EQ(c.state, view->transitionState());
        pushPhotoViewScreen(ui(), GXControl::control());  // covers the view
        EXPECT_FALSE(view->active());
        // From all four states the view falls back to waiting for a layout, with its timer,
        // carousel delegate, text and slide animation dropped. Nothing of the interrupted change
        // can then go on while the view is covered.
        EXPECT_EQ("LayoutPending", view->transitionState()) << c.state;
        EXPECT_EQ(nullptr, view->stateMachineEventTimer()) << c.state;
        EXPECT_EQ(nullptr, view->carousel()->uiDelegate()) << c.state;
        EXPECT_EQ(nullptr, view->descriptiveTextView()) << c.state;
        EXPECT_EQ(nullptr, text->superview()) << c.state;
        EXPECT_EQ(nullptr, view->metadataView()->headerPart()->animationForKey(KRXPhotoDetailView::kModeSwitchAnimationKey));
        // Back on screen, the next layout picks up again.
        ui().stack().popController();
        ui().settle();
        // The view becomes ready without replaying the interrupted change, and the carousel has a
        // delegate again.
        EXPECT_EQ("ReadyToBegin", view->transitionState()) << c.state;
        ASSERT_NE(nullptr, view->carousel()->uiDelegate());
        // Removes this round's detail view, so the next round opens its own on a clean stack.
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(KRXPhotoDetailViewTest, BadgesAndTextsFadeInFullScreen) {
    open();
    auto first = sized(40, 30), second = sized(40, 30);
    view->updateCommentsBadgeWithAnimationDuration(first, 0.5);
    auto* fade = first->animationForKey(KRXPhotoDetailView::kFadeAnimationKey);
    ASSERT_NE(nullptr, fade);
    EXPECT_DOUBLE_EQ(0.4, fade->duration());  // 0.8 of it, after a fifth of it
    // The alpha is set to its end value at once; the fade only changes what is seen on the way
    // there.
    EXPECT_EQ(1.0, first->alpha());
    view->updateCommentsBadgeWithAnimationDuration(second, 0.5);
    // The replaced badge already counts as hidden but stays a child until its fade is over, since
    // removing it now would cut the fade short.
    EXPECT_EQ(0.0, first->alpha());
    ui().advance(0.6);
    EXPECT_EQ(nullptr, first->superview());  // faded out and removed
    EXPECT_EQ(view.get(), second->superview());

    // A text shows for 6 s between two fades of 0.25 s, then leaves.
    auto text = pf::make<Fixed>(300, 40);
    view->updateFullScreenDescriptiveTextView(text);
    auto* textFade = text->animationForKey(KRXPhotoDetailView::kFadeAnimationKey);
    ASSERT_NE(nullptr, textFade);
    // A single animation covers fade-in, display and fade-out: 0.25 + 6 + 0.25.
    EXPECT_DOUBLE_EQ(6.5, textFade->duration());
    EXPECT_EQ(view.get(), text->superview());
    ui().advance(6.6);
    EXPECT_EQ(nullptr, text->superview());

    // A fade of no length adds no animation: the view rests hidden and its command runs at once.
    auto instant = pf::make<Fixed>(300, 40);
    view->updateFullScreenDescriptiveTextView(instant);
    ui().runUntilIdle();
    EXPECT_EQ(view.get(), instant->superview());
    pushPhotoViewScreen(ui(), GXControl::control());  // clears it; set another and let a press fade it out
    ui().stack().popController();
    ui().settle();
    auto pressed = pf::make<Fixed>(300, 40);
    view->updateFullScreenDescriptiveTextView(pressed);
    auto right = GXEvent::eventWithActionValue(kGXRemoteRightButton, kGXEventValueButtonDown);
    EXPECT_TRUE(view->gxEventAction(*right));  // the carousel moves
    ASSERT_NE(nullptr, pressed->animationForKey(KRXPhotoDetailView::kFadeAnimationKey));
    // The press swaps the long 6.5-second animation for a short fade-out under the same key, so
    // the text leaves early.
    EXPECT_DOUBLE_EQ(0.25, pressed->animationForKey(KRXPhotoDetailView::kFadeAnimationKey)->duration());
}

TEST_F(KRXPhotoDetailViewTest, EventsGoToTheMetadataOnlyInCommentsMode) {
    open(0, 0);
    auto comments = pf::make<Fixed>(100, 100, false);
    view->metadataView()->commentsPart()->setCommentsView(comments);
    auto up = GXEvent::eventWithActionValue(kGXRemoteUpButton, kGXEventValueButtonDown);
    // In full screen the press comes back unhandled, and the count shows that the comments were
    // never offered it.
    EXPECT_FALSE(view->gxEventAction(*up));
    EXPECT_EQ(0, comments->offered);
    view->setCarouselType(KRXPhotoCarouselTypeComments);
    // Even a movement of zero length waits for the clock, so the change is still running here and
    // the next press falls inside it.
    ASSERT_EQ("Animating", view->transitionState());
    // During the change Up still reaches the comments.
    view->gxEventAction(*up);
    EXPECT_EQ(1, comments->offered);
    comments->handles = true;
    // The view passes on the answer of the comments: once they accept the press, it counts as
    // handled.
    EXPECT_TRUE(view->gxEventAction(*up));
}

TEST_F(KRXPhotoDetailViewTest, MetadataStandsUnderThePhotoOnlyInCommentsMode) {
    open(0, 0);
    GXControl* header = view->metadataView()->headerPart();
    GXControl* comments = view->metadataView()->commentsPart();
    EXPECT_EQ(640, header->center().x);
    // As y points up, an upper edge at or below 0 puts the part wholly under the screen. It is
    // already centred at 640, so a change to comments moves it vertically.
    EXPECT_LE(header->frame().origin.y + header->frame().size.height, 0);  // below the screen
    EXPECT_LE(comments->frame().origin.y + comments->frame().size.height, 0);
    view->setCarouselType(KRXPhotoCarouselTypeComments);
    // Lets the change with zero durations run to its end before the frames are read.
    ui().settle();
    EXPECT_EQ(640, header->center().x);
    EXPECT_EQ(640, comments->center().x);
    EXPECT_EQ(34, comments->frame().origin.y);
    // The header stands directly on the comments without a gap. Together they take 209 points,
    // from 34 up to 243.
    EXPECT_EQ(comments->frame().origin.y + comments->frame().size.height, header->frame().origin.y);
    EXPECT_EQ(209, comments->frame().size.height + header->frame().size.height);
}

class KRXPhotoDetailViewSizes : public vtest::UIHarnessTest {
protected:
    // Sets the size alone; the test builds its view first and brings up the screen when it pushes
    // it.
    void SetUp() override { useSize(1920, 1080); }
};

TEST_F(KRXPhotoDetailViewSizes, BadgeAndTextKeepTheirMarginsAt1080) {
    auto view = pf::make<KRXPhotoDetailView>();
    auto badge = pf::make<Fixed>(60, 40);
    auto text = pf::make<Fixed>(2000, 90);
    // Both controls are handed over before the view is on screen, so the first layout has to pick
    // them up and place them.
    view->updateCommentsBadgeWithAnimationDuration(badge, 0);
    view->updateFullScreenDescriptiveTextView(text);
    pushPhotoViewScreen(ui(), view);
    // The badge keeps 54 points from the right and lower edges: 1920 - 54 - 60 = 1806 for its left
    // side.
    EXPECT_EQ((pf::Rect{1920 - 54 - 60, 54, 60, 40}), badge->frame());
    // The text keeps its full 2000 points and is centred, so it runs over by 40 on each side:
    // (1920 - 2000) / 2 = -40.
    EXPECT_EQ((pf::Rect{-40, 70, 2000, 90}), text->frame());
    EXPECT_EQ(view.get(), badge->superview());
}
