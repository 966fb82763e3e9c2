/*
 * Keeps two controls as children of one cell and switches between them by hiding and showing, with
 * an optional fade on the cell's layer. Swapping back leaves the alternate in the cell, hidden,
 * until the fade's delegate removes it. That delegate compares its view with _alternateView, so a
 * swap updates _alternateView before it starts the fade.
 */
#include "photos/KRXPhotoSwapView.h"

#include "platform/graphics/AnimationDelegate.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXNormalization.h"
#include "ui/lists/GXContainerViewCell.h"

namespace {

// Takes the view that was dissolved away out of the cell once the dissolve stops (also when a
// later swap cuts it short), unless that swap showed the view again.
class RemoveWhenDissolved final : public pf::Object, public pf::AnimationDelegate {
public:
    RemoveWhenDissolved(KRXPhotoSwapView* cell, pf::Ref<GXControl> view) : _cell(cell), _view(std::move(view)) {}
    void animationDidStopFinished(pf::Animation&, bool) override {
        auto cell = _cell.strongRef();
        // A view swapped in again during the fade is the alternate view once more and stays; one
        // that has moved to another parent is no longer this cell's to remove.
        if (cell && _view && _view.get() != cell->alternateView() && _view->superview() == cell.get())
            _view->removeFromSuperview();
        _view = nullptr;
    }

private:
    ~RemoveWhenDissolved() override = default;
    // Weak, so that a running fade does not keep the cell alive.
    pf::Weak<KRXPhotoSwapView> _cell;
    pf::Ref<GXControl> _view;
};

void loadAtOnce(GXControl* view) {
    if (auto* cell = dynamic_cast<GXContainerViewCell*>(view)) cell->setIgnoreLoadAndDisplayOnDemand();
}

}  // namespace

KRXPhotoSwapView::KRXPhotoSwapView(pf::Ref<GXControl> originalView, pf::Rect imageFrame, pf::Size preferredImageSize)
    : _originalView(std::move(originalView)), _imageFrame(imageFrame), _preferredImageSize(preferredImageSize) {
    if (_originalView) addSubview(_originalView);
}

KRXPhotoSwapView::~KRXPhotoSwapView() = default;

pf::Ref<KRXPhotoSwapView> KRXPhotoSwapView::swapViewWithOriginalView(pf::Ref<GXControl> originalView,
                                                                     pf::Rect imageFrame, pf::Size preferredImageSize) {
    if (!originalView) return nullptr;
    return pf::make<KRXPhotoSwapView>(std::move(originalView), imageFrame, preferredImageSize);
}

void KRXPhotoSwapView::dissolve(pf::Ref<GXControl> removedWhenDone) {
    auto fade = pf::TransitionAnimation::animation();
    fade->setType(kPFTransitionFade);
    fade->setDuration(kSwapDuration);
    if (removedWhenDone)
        fade->setDelegate(pf::IRef<pf::AnimationDelegate>(pf::make<RemoveWhenDissolved>(this, std::move(removedWhenDone))));
    addAnimationForKey(fade, kSwapAnimationKey);
}

void KRXPhotoSwapView::swapToAlternateView(pf::Ref<GXControl> view, bool performingTransition) {
    if (!view) return;
    view->setFrame(KRXNormToRect(_imageFrame));
    // A different alternate goes at once, without a fade of its own; the same view swapped in
    // twice stays a child.
    if (_alternateView && _alternateView != view) _alternateView->removeFromSuperview();
    _alternateView = view;
    if (view->superview() != this) addSubview(view);
    // The dissolve shows and hides rather than adds and removes, so both views stay in the cell.
    if (_originalView) _originalView->setHidden(true);
    // swapBackToOriginalView hides the view for its fade, so a view returning during that fade
    // would otherwise stay invisible.
    view->setHidden(false);
    if (performingTransition) dissolve(nullptr);
    setNeedsLayout();
}

void KRXPhotoSwapView::swapBackToOriginalView(bool performingTransition) {
    if (!_alternateView) return;
    // Emptied first: isSwapped() is false from here on, and the delegate no longer takes the view
    // for the one in use.
    pf::Ref<GXControl> leaving = std::move(_alternateView);
    if (_originalView) _originalView->setHidden(false);
    if (performingTransition) {
        leaving->setHidden(true);
        dissolve(leaving);
    } else {
        leaving->removeFromSuperview();
    }
}

void KRXPhotoSwapView::layoutSubcontrols() {
    if (_originalView) {
        _originalView->setFrame({0, 0, bounds().size.width, bounds().size.height});
        loadAtOnce(_originalView.get());
    }
    if (_alternateView) {
        // The original fills the cell, while the alternate covers just the image frame, converted
        // to screen points at each layout.
        _alternateView->setFrame(KRXNormToRect(_imageFrame));
        loadAtOnce(_alternateView.get());
    }
}
