/*
 * Lays out a showcase's one-up and coverflow modes and animates the switch between them. A switch
 * runs in two phases: a temporary carousel, fed by the controller as its data source and delegate,
 * moves the items from the outgoing layout to the incoming one, and the end of that move starts a
 * cross-dissolve to the incoming view. The controller holds both mode views, the temporary view
 * and the completion until the dissolve ends. With no items, no duration, no outgoing carousel or
 * no parent, the first phase is skipped. Item elements must be handed over before the switch
 * begins, because the temporary carousel builds its items from them.
 */
#include "channels/markupapps/KRXShowcaseTemplateViews.h"

#include "channels/markupapps/KRXCarouselControllers.h"
#include "channels/markupapps/LKImageElementImageConversion.h"
#include "media/images/GXImageProxy.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/controls/KRXBlockAnimationDelegate.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXChainedAnimationGroup.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>

namespace {

// Swaps the view held in a slot and keeps the subview list in step with it. Passing the view
// already there changes nothing, not even its stacking; passing null takes the old view out and
// leaves the slot empty.
template <typename T> void replaceChild(GXControl& parent, pf::Ref<T>& slot, pf::Ref<T> view, bool atBack) {
    if (slot == view) return;
    if (slot) slot->removeFromSuperview();
    slot = std::move(view);
    if (slot) {
        // Index 0 is the bottom of the stack, so a view placed there is drawn behind its siblings.
        if (atBack) parent.insertSubviewAtIndex(slot, 0);
        else parent.addSubview(slot);
    }
    parent.setNeedsLayout();
}

// Lengths kept as normalised floats come back a hair off the pixel; floors must not see that.
double snapped(double length) { return std::round(length * 1000) / 1000; }

// Turns a carousel's normalised preferred size into pixels, rounded to a thousandth. A width that
// comes back as 823.99997 becomes 824, where a later floor would otherwise lose a whole pixel.
pf::Size preferredPixels(const KRXCarouselView& carousel) {
    return {snapped(KRXNormToWidth(carousel.preferredWidth())), snapped(KRXNormToHeight(carousel.preferredHeight()))};
}

// The width of a picture of that size fitted into the box; the box's width when it has none.
double fittedWidth(const pf::Size& picture, const pf::Size& box) {
    // A 2:1 picture in an 800x600 box gives 800, a 1:2 picture gives 300. Both sides must be
    // positive, which also keeps the ratio from dividing by zero.
    if (picture.width > 0 && picture.height > 0)
        return GXCenteredRectWithAspectRatio(picture.width / picture.height, box.width, box.height).size.width;
    return box.width;
}

// Builds an opacity animation from key times, given as fractions of the duration from 0 to 1, and
// one value for each time.
pf::Ref<pf::KeyframeAnimation> opacityKeyframes(double duration, std::vector<double> times, std::vector<double> values) {
    auto animation = pf::KeyframeAnimation::animationWithKeyPath("opacity");
    animation->setDuration(duration);
    animation->setKeyTimes(std::move(times));
    pf::Value list = pf::Value::array();
    for (double value : values) list.append(pf::Value(value));
    animation->setValues(list);
    return animation;
}

}  // namespace

// The transition is put on the parent, because what changes is which child the parent shows. The
// completion runs whether or not the animation finished. Without a parent the new view is not
// inserted anywhere.
void KRXAppCrossDissolve(GXControl& from, const pf::Ref<GXControl>& to, double seconds, std::function<void()> completion) {
    pf::Ref<GXControl> parent(from.superview());
    if (!parent) {
        if (completion) completion();
        return;
    }
    auto dissolve = pf::TransitionAnimation::animation();
    dissolve->setType(kPFTransitionFade);
    dissolve->setDuration(seconds);
    dissolve->setDelegate(KRXBlockAnimationDelegate::initWithEndHandler(
        [completion = std::move(completion)](pf::Animation&, bool) { if (completion) completion(); }));
    // The frame and the stacking place are both taken from the outgoing view, so it has to stay in
    // the parent until the new view is in.
    to->setFrame(from.frame());
    parent->insertSubviewAboveSubview(to, &from);
    from.removeFromSuperview();
    parent->addAnimationForKey(dissolve, "transition");
}

// Mode views.

KRXShowcaseTemplateView::KRXShowcaseTemplateView() { GXControl::setAcceptsFocus(true); }

// Installs the carousel with swiping of the cursor, cycling and self-running animation turned off.
// The subclass hook runs after the carousel has been added, so that a subclass can restack its own
// views around it. A null view just removes the old carousel, and the hook still runs.
void KRXShowcaseTemplateView::setCarouselView(pf::Ref<KRXCarouselView> carouselView) {
    if (_carouselView == carouselView) return;
    if (_carouselView) _carouselView->removeFromSuperview();
    _carouselView = std::move(carouselView);
    if (_carouselView) {
        _carouselView->setAcceptsFocus(true);
        _carouselView->setSwipeControlsCursor(false);
        _carouselView->setCyclesItems(false);
        _carouselView->setAutoAnimates(false);
        addSubview(_carouselView);
        setDefaultFocus(_carouselView.get());
    }
    _updateCarouselView();
    setNeedsLayout();
}

// A new carousel is added on top of the existing children, so the overlay is added again to come
// out above it. An overlay that has already left this view is not brought back.
void KRXShowcaseTemplateOneupView::_updateCarouselView() {
    if (auto overlay = _descriptionOverlayView.strongRef(); overlay && overlay->superview() == this) addSubview(overlay);
}

// Replaces the overlay and, when this view is active, starts its timed showing at once. Passing
// the current overlay returns before the duration is stored, so a new duration has no effect then.
void KRXShowcaseTemplateOneupView::setDescriptionOverlayViewWithDuration(pf::Ref<GXControl> overlay, float duration) {
    pf::Ref<GXControl> current = _descriptionOverlayView.strongRef();
    if (current == overlay) return;
    _descriptionOverlayDuration = duration == 0 ? float(kDefaultOverlaySeconds) : duration;
    if (current) {
        // With no fade-in and no delay the key times are 0, 0, 0 and 1, so the old overlay goes
        // straight from full opacity to nothing in 0.25 s. It is removed even if that fade is cut
        // short.
        if (active()) _transitionOverlay(*current, 0, 0, kFadeSeconds, false);
        else current->removeFromSuperview();
    }
    // Held weakly: being a subview keeps the overlay alive, and the reference may become empty
    // once the fade has removed it. Users therefore take a strong reference and test it first.
    _descriptionOverlayView = pf::Weak<GXControl>(overlay.get());
    if (!overlay) return;
    addSubview(overlay);
    setNeedsLayout();
    if (active()) _transitionOverlay(*overlay, kFadeSeconds, _descriptionOverlayDuration, kFadeSeconds, true);
}

void KRXShowcaseTemplateOneupView::controlWasActivated() {
    KRXShowcaseTemplateView::controlWasActivated();
    // An overlay put up while off screen plays now, already faded in.
    if (auto overlay = _descriptionOverlayView.strongRef())
        _transitionOverlay(*overlay, 0, _descriptionOverlayDuration, kFadeSeconds, true);
}

// Forgetting the overlay as well as removing it keeps it from playing again when the view is next
// activated.
void KRXShowcaseTemplateOneupView::controlWasDeactivated() {
    if (auto overlay = _descriptionOverlayView.strongRef()) overlay->removeFromSuperview();
    _descriptionOverlayView = pf::Weak<GXControl>();
    KRXShowcaseTemplateView::controlWasDeactivated();
}

void KRXShowcaseTemplateOneupView::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    if (carouselView()) carouselView()->setFrame(pf::Rect(0, 0, size.width, size.height));
    if (auto overlay = _descriptionOverlayView.strongRef()) {
        const pf::Size fitted = overlay->sizeThatFits(size);
        // Centred at its own width: a narrower strip stays on screen.
        overlay->setFrame(pf::Rect(std::floor((size.width - fitted.width) / 2), 0, fitted.width, fitted.height));
    }
}

// Plays fade-in, hold and fade-out as one animation, then takes the overlay out. For 0.25, 15 and
// 0.25 s the total is 15.5 s and the key times are 0, about 0.016, about 0.984 and 1, with
// opacities 0, 1, 1 and 0.
void KRXShowcaseTemplateOneupView::_transitionOverlay(GXControl& overlay, double fadeIn, double delay, double fadeOut,
                                                      bool removeConditionally) {
    const double total = fadeIn + delay + fadeOut;
    // Nothing to play; this also guards the divisions by the total below.
    if (total <= 0) return;
    auto fade = opacityKeyframes(total, {0, fadeIn / total, (fadeIn + delay) / total, 1}, {0, 1, 1, 0});
    pf::Weak<GXControl> weakOverlay(&overlay);
    // With conditional removal, an animation that was interrupted leaves the overlay in place, so
    // that a newer fade can go on using it. The weak reference keeps the pending animation from
    // holding on to the overlay.
    fade->setDelegate(KRXBlockAnimationDelegate::initWithEndHandler([weakOverlay, removeConditionally](pf::Animation&, bool finished) {
        if (!removeConditionally || finished)
            if (auto shown = weakOverlay.strongRef()) shown->removeFromSuperview();
    }));
    overlay.addAnimationForKey(fade, kFadeAnimationKey);
    // The animation covers this value while it runs. Once it ends the overlay is already
    // transparent, so it can't flash back before it is removed.
    overlay.setAlpha(0);
    if (!overlay.active() && overlay.superview() != this) addSubview(pf::Ref<GXControl>(&overlay));
}

KRXShowcaseTemplateCoverflowView::KRXShowcaseTemplateCoverflowView() : _cursor(pf::make<GXCursorControl>()) {
    addSubview(_cursor);
}

// The background goes to the back; the header and the description, set the same way below, go on
// top.
void KRXShowcaseTemplateCoverflowView::setBackgroundImageView(pf::Ref<GXImageControl> view) {
    replaceChild(*this, _backgroundImageView, std::move(view), true);
}

void KRXShowcaseTemplateCoverflowView::setHeaderView(pf::Ref<GXControl> view) {
    replaceChild(*this, _headerView, std::move(view), false);
}

void KRXShowcaseTemplateCoverflowView::setDescriptionView(pf::Ref<GXControl> view) {
    replaceChild(*this, _descriptionView, std::move(view), false);
}

// Restores the stacking after a carousel change: the background returns to the bottom and the
// cursor to the top, since the new carousel was added above both.
void KRXShowcaseTemplateCoverflowView::_updateCarouselView() {
    if (_backgroundImageView) insertSubviewAtIndex(_backgroundImageView, 0);
    addSubview(_cursor);
}

// Losing focus puts the cursor to rest. Gaining it again does not wake the cursor here; activation
// does that.
void KRXShowcaseTemplateCoverflowView::setAcceptsFocus(bool accepts) {
    KRXShowcaseTemplateView::setAcceptsFocus(accepts);
    if (!accepts) _cursor->setCursorInactive(true);
}

void KRXShowcaseTemplateCoverflowView::controlWasActivated() {
    KRXShowcaseTemplateView::controlWasActivated();
    _cursor->setCursorInactive(false);
}

void KRXShowcaseTemplateCoverflowView::controlWasDeactivated() {
    _cursor->setCursorInactive(true);
    KRXShowcaseTemplateView::controlWasDeactivated();
}

// Places everything from the carousel outwards. At 1920x1080 with a carousel 557 high, its bottom
// is floor(614.5 - 278.5) = 336 and its top 893. The header then starts at 921 with at most 105 of
// height, and the description runs from 54 up to 311.
void KRXShowcaseTemplateCoverflowView::layoutSubcontrols() {
    const double W = bounds().size.width;
    const double H = bounds().size.height;
    if (_backgroundImageView) _backgroundImageView->setFrame(pf::Rect(0, 0, W, H));
    // Without a carousel both stay 0: the header may then use nearly the full height, while the
    // description comes out with no width and no height.
    double y0 = 0, ch = 0;
    if (KRXCarouselView* carousel = carouselView()) {
        ch = snapped(carousel->sizeThatFits(pf::Size(W, H)).height);
        // The carousel's centre line stands 614.5 above the bottom edge.
        y0 = std::floor(KRXAppPixelHeight(614.5) - ch / 2);
        carousel->setFrame(pf::Rect(0, y0, W, ch));
    }
    if (_headerView) {
        const double width = KRXAppPixelWidth(1728);
        const double available = H - y0 - ch - KRXAppPixelHeight(28) - KRXAppPixelHeight(54);
        // The room left can be negative on a short view, so the height is clamped to 0 when the
        // frame is set.
        const double height = std::min(_headerView->sizeThatFits(pf::Size(width, available)).height, available);
        _headerView->setFrame(pf::Rect(std::floor((W - width) / 2), y0 + ch + KRXAppPixelHeight(28), width, std::max(0.0, height)));
    }
    if (_descriptionView) {
        const double d = carouselView() ? snapped(KRXNormToWidth(carouselView()->preferredWidth())) : 0;
        // The description is as wide as the carousel's preferred width and centred: 824 wide on a
        // 1920 screen puts it at x = 548.
        _descriptionView->setFrame(pf::Rect(std::floor((W - d) / 2), KRXAppPixelHeight(54), d,
                                            std::max(0.0, y0 - KRXAppPixelHeight(25) - KRXAppPixelHeight(54))));
    }
}

// The transitioning view.

KRXShowcaseTransitioningView::KRXShowcaseTransitioningView() : _carouselView(pf::make<KRXCarouselView>()) {
    _carouselView->setCyclesItems(false);
    _carouselView->setAutoAnimates(false);
    addSubview(_carouselView);
}

void KRXShowcaseTransitioningView::setCoverflowView(pf::Ref<KRXShowcaseTemplateCoverflowView> view) {
    if (_coverflowView == view) return;
    // The coverflow view may have been moved to another parent by the closing dissolve, so it is
    // removed only while it is still a child here.
    if (_coverflowView && _coverflowView->superview() == this) _coverflowView->removeFromSuperview();
    _coverflowView = std::move(view);
    if (_coverflowView) insertSubviewBelowSubview(_coverflowView, _carouselView.get());
    setNeedsLayout();
}

void KRXShowcaseTransitioningView::layoutSubcontrols() {
    for (const auto& child : subviews()) child->setFrame(pf::Rect(pf::Point(), bounds().size));
}

// The transitioning controller.

void KRXShowcaseTransitioningController::updateWithViewElement(const pf::Ref<LKViewElement>& carousel) {
    _items = KRXCarouselItems(carousel);
}

// Starts a switch. The in-transition flag stays set until the closing dissolve has ended, on
// either path, and is cleared just before the caller's completion runs.
void KRXShowcaseTransitioningController::transitionFromViewToViewCompletion(KRXShowcaseTemplateView& from,
                                                                            KRXShowcaseTemplateView& to,
                                                                            std::function<void()> completion) {
    KRXCarouselView* outgoing = from.carouselView();
    if (outgoing && to.carouselView()) to.carouselView()->setSelectedIndex(outgoing->selectedIndex());
    _inTransition = true;
    pf::Ref<KRXShowcaseTemplateView> incoming(&to);
    // Without a parent the move would never be laid out, and the switch never end.
    if (_items.empty() || _duration == 0 || !outgoing || !from.superview()) {
        // The controller is held weakly, so a running dissolve does not keep it alive; the
        // caller's completion runs even if the controller is gone.
        pf::Weak<KRXShowcaseTransitioningController> weakThis(this);
        KRXAppCrossDissolve(from, incoming, kDissolveSeconds, [weakThis, completion = std::move(completion)] {
            if (auto self = weakThis.strongRef()) self->_inTransition = false;
            if (completion) completion();
        });
        return;
    }
    auto view = pf::make<KRXShowcaseTransitioningView>();
    // Whichever of the two views is the coverflow serves as the backdrop, so its background and
    // texts can fade in both directions.
    pf::Ref<KRXShowcaseTemplateCoverflowView> coverflow(dynamic_cast<KRXShowcaseTemplateCoverflowView*>(&from));
    if (!coverflow) coverflow = pf::Ref<KRXShowcaseTemplateCoverflowView>(dynamic_cast<KRXShowcaseTemplateCoverflowView*>(&to));
    // The temporary carousel draws the same items above it, so this one is hidden to avoid a
    // second row. It is shown again when the move finishes.
    if (coverflow && coverflow->carouselView()) coverflow->carouselView()->setHidden(true);
    KRXCarouselView& carousel = *view->carouselView();
    carousel.setPreferredHeight(outgoing->preferredHeight());
    carousel.setPreferredWidth(outgoing->preferredWidth());
    carousel.setDataSource(pf::IWeak<KRXCarouselViewDataSource>(this));
    carousel.setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate>(this));
    carousel.setSelectedIndex(outgoing->selectedIndex());
    // These are set before the view enters the parent, because the delegate callbacks read them.
    // Without a transitioning view the perspective callback returns early and starts no animation,
    // so nothing would end the move.
    _transitioningView = view;
    _fromView = pf::Ref<KRXShowcaseTemplateView>(&from);
    _toView = incoming;
    _completionBlock = std::move(completion);
    if (pf::Ref<GXControl> parent{from.superview()}) {
        view->setFrame(from.frame());
        parent->insertSubviewAboveSubview(view, &from);
    }
    // This must come before the coverflow is handed over. When the outgoing view is the coverflow,
    // removing it afterwards would pull it out of the transitioning view. The reference stored
    // above keeps the outgoing view alive.
    from.removeFromSuperview();
    view->setCoverflowView(coverflow);
}

// Builds an item control with the normal picture and the full-screen one as its large alternative,
// so it can serve both layouts. An index past the end gives null.
pf::Ref<GXControl> KRXShowcaseTransitioningController::carouselViewItemAtIndex(KRXCarouselView&, uint32_t index) {
    if (index >= _items.size()) return nullptr;
    const pf::Ref<LKViewElement>& item = _items[index];
    auto proxyOf = [](const pf::Ref<LKViewElement>& element) {
        pf::IRef<GXImageProxy> proxy;
        // An element that isn't an image leaves the proxy empty.
        if (auto image = pf::dynamicCast<LKImageElement>(element))
            toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(*image, nullptr, &proxy, nullptr, nullptr);
        return proxy;
    };
    auto control = pf::make<GXAsyncImageControl>();
    control->setImageProxy(proxyOf(item->elementForProperty("image")));
    control->setAltImageProxyAltSize(proxyOf(item->elementForProperty("fullscreenImage")), GXImageSizeLarge);
    control->setUseLoadingSpinner(false);
    control->setUseLoadFailureImage(false);
    control->setDefaultImage(KRXResourceImageProxy::imageProxyWithImageNameImageType("PhotoPlaceholderScalable", "png")
                                 ->imageForImageSize(GXImageSizeDefault));
    control->setDefaultImageContentMode(0);
    control->setAcceptsFocus(true);
    // The element travels with its control; the position matrix reads it back to find the
    // picture's size.
    control->setObject(pf::Value(item));
    return control;
}

KRXCarouselViewItemsConfig KRXShowcaseTransitioningController::carouselViewItemsConfigForContext(KRXCarouselView&,
                                                                                                 KRXCarouselViewUIOpContext&) {
    KRXCarouselViewItemsConfig config;
    // Three positions are enough for the selected item in the middle, the one that can take focus,
    // and a neighbour on each side.
    config.numberOfPositions = 3;
    config.rangeOfFocusablePositions = {1, 1};
    config.animationDuration = _duration;
    return config;
}

// The temporary carousel fills the screen, so its centre line is at 540 of 1080, while the
// coverflow's is at 614.5. The difference, 74.5, is the upward shift; the one-up's carousel fills
// the screen too and needs none.
pf::Transform3D KRXShowcaseTransitioningController::_carouselSublayerTransformForView(const GXControl* view) {
    if (dynamic_cast<const KRXShowcaseTemplateCoverflowView*>(view))
        return pf::Transform3D::makeTranslation(0, KRXAppPixelHeight(74.5), 0);
    return pf::Transform3D::identity();
}

// Gives the opacity of background, banner and description at either end of the move: 1 on the
// coverflow side, 0 on the other.
double KRXShowcaseTransitioningController::_extraCoverflowArtifactOpacityForView(const GXControl* view) {
    return dynamic_cast<const KRXShowcaseTemplateCoverflowView*>(view) ? 1 : 0;
}

// Starts the shared part of the move: the shift of the whole row and the fades of the coverflow's
// other views. The items' own scaling and spacing are animated separately, position by position.
void KRXShowcaseTransitioningController::carouselViewConfigurePerspectiveForContext(KRXCarouselView& carousel,
                                                                                   KRXCarouselViewUIOpContext& context) {
    if (!_transitioningView) return;
    const double d = context.itemsConfig().animationDuration;
    KRXShowcaseTemplateCoverflowView* V = _transitioningView->coverflowView();
    const pf::Transform3D s0 = _carouselSublayerTransformForView(_fromView.get());
    const pf::Transform3D s1 = _carouselSublayerTransformForView(_toView.get());
    const double a0 = _extraCoverflowArtifactOpacityForView(_fromView.get());
    const double a1 = _extraCoverflowArtifactOpacityForView(_toView.get());
    KRXChainedAnimationGroup* group = context.chainedAnimationGroup();
    // Skips views the coverflow doesn't have. With a chained group the animation joins it;
    // otherwise it goes straight onto the view.
    const auto add = [&](const pf::Ref<pf::Animation>& animation, GXControl* view) {
        if (!view) return;
        if (group) group->addChainedAnimationForKeyInView(animation.get(), kDisplacementKey, view);
        else view->addAnimationForKey(animation, kDisplacementKey);
    };

    auto displacement = PFBasicAnimation::animationWithKeyPath("sublayerTransform");
    displacement->setFromValue(pf::valueWithTransform(s0));
    displacement->setToValue(pf::valueWithTransform(s1));
    displacement->setDuration(d);
    displacement->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    pf::Weak<KRXShowcaseTransitioningController> weakThis(this);
    // The end of this animation starts the second phase, whether it finished or was interrupted,
    // so an interrupted move still reaches the incoming view.
    displacement->setDelegate(KRXBlockAnimationDelegate::initWithEndHandler([weakThis](pf::Animation&, bool) {
        if (auto self = weakThis.strongRef()) self->_finishCarouselMove();
    }));
    add(displacement, &carousel);
    if (V) {
        // The background holds for the first half of the move, then fades.
        add(opacityKeyframes(d, {0, 0.5, 1}, {a0, a0, a1}), V->backgroundImageView());
        // Banner and description leave within the first 0.25 s, or come back in the last.
        const bool leaving = _fromView.get() == V;
        // For a 1 s move, leaving gives k = 0.25 and opacities 1, 0, 0, so the texts are gone
        // after 0.25 s. Coming back gives k = 0.75 and opacities 0, 0, 1, so they appear in the
        // last 0.25 s.
        const double k = d > 0 ? (leaving ? 0.25 / d : (d - 0.25) / d) : 0;
        auto texts = opacityKeyframes(d, {0, k, 1}, {a0, leaving ? a1 : a0, a1});
        add(texts, V->headerView());
        add(texts, V->descriptionView());
        // Sets the final opacity underneath the animations, so the views keep it once those are
        // over.
        for (GXControl* artifact : {static_cast<GXControl*>(V->backgroundImageView()), V->headerView(), V->descriptionView()})
            if (artifact) artifact->setAlpha(a1);
    }
    // The row's final transform is set with implicit actions off, so that no second animation
    // competes with the explicit one.
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    carousel.layer()->setSublayerTransform(s1);
    pf::Transaction::commit();
}

// Dissolves from the temporary view to the incoming one, then drops the state of the switch. The
// view and the completion are copied first, because the members holding them are cleared before
// the completion is called.
void KRXShowcaseTransitioningController::_finishCarouselMove() {
    if (!_transitioningView || !_toView) return;
    pf::Ref<KRXShowcaseTransitioningView> view = _transitioningView;
    pf::Ref<KRXShowcaseTemplateCoverflowView> coverflow(view->coverflowView());
    std::function<void()> completion = _completionBlock;
    pf::Weak<KRXShowcaseTransitioningController> weakThis(this);
    KRXAppCrossDissolve(*view, _toView, kDissolveSeconds, [weakThis, completion] {
        if (auto self = weakThis.strongRef()) {
            self->_transitioningView = nullptr;
            self->_fromView = nullptr;
            self->_toView = nullptr;
            self->_completionBlock = nullptr;
            self->_inTransition = false;
        }
        if (completion) completion();
    });
    // The temporary view has left its parent by now, so showing the coverflow's own carousel again
    // can't double the row.
    if (coverflow && coverflow->carouselView()) coverflow->carouselView()->setHidden(false);
}

// Computes the transform that makes an item, at its present bounds, look as it would at position p
// in carousel K's layout. The middle item gets its fitted width in K; its neighbours get three
// quarters of their coverflow width and are moved sideways.
pf::Transform3D KRXShowcaseTransitioningController::_positionMatrixForCarouselView(const KRXCarouselView& K,
                                                                                   const GXControl& item, uint32_t p,
                                                                                   const pf::Transform3D& transform) const {
    const double s = KRXAppPixelWidth(KRXCoverflowViewController::kSpacing);
    const pf::Ref<LKViewElement> element = item.object().objectValueAs<LKViewElement>();
    auto image = element ? pf::dynamicCast<LKImageElement>(element->elementForProperty("image")) : nullptr;
    // Stands in when there is no coverflow carousel to measure.
    pf::Size coverflowSize{KRXAppPixelWidth(824), KRXAppPixelHeight(557)};
    if (_transitioningView && _transitioningView->coverflowView() && _transitioningView->coverflowView()->carouselView())
        coverflowSize = preferredPixels(*_transitioningView->coverflowView()->carouselView());
    const double f = fittedWidth(image ? pf::Size(image->width(), image->height()) : pf::Size(), coverflowSize);
    const pf::Size k = preferredPixels(K);
    pf::Size reported;
    if (image) toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(*image, nullptr, nullptr, nullptr, &reported);
    const double o = fittedWidth(reported, k);
    const double t = item.bounds().size.width;
    // Half the difference in width between K and the coverflow. For a 1920 wide one-up against 824
    // it is 548, which pushes the neighbours further out; for the coverflow itself it is 0.
    const double g = (k.width - coverflowSize.width) / 2;
    // An item without a width can't be scaled to a target, and the scales below divide by it.
    if (t <= 0) return transform;
    switch (p) {
    case 0:
        // The scale brings the width from t to 0.75 * f: with f = 800 and t = 400 it is 1.5. The
        // shift is concatenated after it, so the distance itself is not scaled.
        return transform.concat(pf::Transform3D::makeScale(0.75 * f / t, 0.75 * f / t, 1))
            .concat(pf::Transform3D::makeTranslation(-s - g, 0, 0));
    case 1: return transform.concat(pf::Transform3D::makeScale(o / t, o / t, 1));
    case 2:
        return transform.concat(pf::Transform3D::makeScale(0.75 * f / t, 0.75 * f / t, 1))
            .concat(pf::Transform3D::makeTranslation(s + g, 0, 0));
    default: return transform;
    }
}

// Animates one item from its place in the outgoing layout to its place in the incoming one. The
// outgoing delegate has to run first, since the matrices divide by the item's width; the animation
// it returns is not used.
pf::Ref<pf::Animation> KRXShowcaseTransitioningController::carouselViewSetPositionOfItemToPositionAtIndexContext(
    KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) {
    // The outgoing layout gives the item its bounds and centre.
    if (_fromView && _fromView->carouselView())
        if (KRXCarouselViewUIDelegate* outgoing = _fromView->carouselView()->uiDelegate())
            outgoing->carouselViewSetPositionOfItemToPositionAtIndexContext(carousel, item, position, context);
    pf::Transform3D T1, T0;
    if (_toView && _toView->carouselView()) T1 = _positionMatrixForCarouselView(*_toView->carouselView(), item, position, T1);
    if (_fromView && _fromView->carouselView())
        T0 = _positionMatrixForCarouselView(*_fromView->carouselView(), item, position, T0);
    // No duration is set here; the animation is returned to the carousel that asked for it.
    auto move = PFBasicAnimation::animationWithKeyPath("transform");
    move->setFromValue(pf::valueWithTransform(T0));
    move->setToValue(pf::valueWithTransform(T1));
    move->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    // The item takes its final transform without an implicit animation, and is made visible and
    // opaque whatever the outgoing delegate set.
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    item.layer()->setTransform(T1);
    item.setHidden(false);
    item.layer()->setOpacity(1);
    pf::Transaction::commit();
    return move;
}
