/*
 * Turns Up and Down events into a scroll position and lays the comments out around it. The
 * position is a pair: _currentIndex names a comment and _snapOffset says how far its top edge lies
 * above the view. The move methods change the pair and request a layout, which may correct the
 * index, picks the comments to place and animates them from their present positions. Coordinates
 * grow upward, so the view runs from 0 at the bottom to H at the top.
 */
#include "photos/KRXScrollingCommentsView.h"

#include "platform/foundation/Timer.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"

#include <cmath>
#include <deque>

namespace {

constexpr int32_t kSelectionChangeSound = 15;

double fadeHeight() { return GXScaleHeightToScreen(31); }

// The opacity action makes the alpha changes of a later layout fade over kFadeDuration instead of
// jumping.
pf::Ref<KRXFadeLayer> makeFade(int32_t orientation) {
    auto fade = pf::make<KRXFadeLayer>(orientation);
    auto opacity = PFBasicAnimation::animationWithKeyPath("opacity");
    opacity->setDuration(KRXScrollingCommentsView::kFadeDuration);
    opacity->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    fade->setActions(pf::Value::dictionary({{"opacity", pf::Value(opacity)}}));
    return fade;
}

}  // namespace

KRXScrollingCommentsView::KRXScrollingCommentsView() : KRXScrollingCommentsView({}, -1) {}

KRXScrollingCommentsView::KRXScrollingCommentsView(std::vector<pf::Ref<GXControl>> commentViews,
                                                   int64_t initialIndex)
    : _commentViews(std::move(commentViews)), _topFade(makeFade(0)), _bottomFade(makeFade(1)) {
    // The default constructor's -1 and an index past the end both become 0, as does any index when
    // there are no comments.
    _currentIndex = initialIndex >= 0 && initialIndex < int64_t(_commentViews.size()) ? int32_t(initialIndex) : 0;
    // Comments are placed by their top-left corner, so that the stack reads from the top down.
    for (const auto& view : _commentViews) view->setAnchorPoint({0, 1});
    // Layout parks neighbours beyond the top and bottom edges, where they must not show.
    setClipsToBounds(true);
}

pf::Ref<KRXScrollingCommentsView> KRXScrollingCommentsView::commentsViewWithCommentViewsInitialIndex(
    std::vector<pf::Ref<GXControl>> commentViews, int64_t initialIndex) {
    return pf::make<KRXScrollingCommentsView>(std::move(commentViews), initialIndex);
}

KRXScrollingCommentsView::~KRXScrollingCommentsView() {
    if (_axScrollingCommentTimer) _axScrollingCommentTimer->invalidate();
}

bool KRXScrollingCommentsView::announcementPending() const {
    return _axScrollingCommentTimer && _axScrollingCommentTimer->isValid();
}

// Offers the same box as layoutSubcontrols, so that paging and layout work from equal heights.
double KRXScrollingCommentsView::heightOfComment(size_t index) const {
    const pf::Size size = bounds().size;
    return _commentViews[index]->sizeThatFits({size.width, 5 * size.height}).height;
}

void KRXScrollingCommentsView::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    if (W == 0 || H == 0) return;
    if (_commentViews.empty()) {
        _activeCommentViews.clear();
        setControls({});
        return;
    }
    const int32_t count = int32_t(_commentViews.size());
    std::deque<pf::Ref<GXControl>> active;
    auto measure = [&](int32_t index, bool atFront) {
        GXControl& view = *_commentViews[size_t(index)];
        const pf::Size size = view.sizeThatFits({W, 5 * H});
        view.setBounds({0, 0, size.width, size.height});
        if (atFront)
            active.push_front(_commentViews[size_t(index)]);
        else
            active.push_back(_commentViews[size_t(index)]);
        return size.height;
    };

    // The y of the current comment's top edge.
    double top = H + std::floor(_snapOffset);
    double sum = 0;
    int32_t i = _currentIndex;
    // Takes comments downward from the current one until they reach the bottom edge. With H 300,
    // no offset and heights of 120 and 200, the sum is 320 and two are taken.
    if (top > 0)
        while (sum < top && i < count) {
            sum += measure(i, false);
            ++i;
        }
    // A short stack is pulled down to the bottom edge by the comments before it.
    int32_t f = _currentIndex;
    while (sum < top && f > 0) {
        --f;
        const double h = measure(f, true);
        // An earlier comment that fits the gap whole becomes the current one; a taller one sticks
        // out above the view by the rest. With H 300, heights of 200, 100 and 80 and the last one
        // current, the gap is 220: the 100 fits and becomes current, then the 200 meets a gap of
        // 120 and raises top to 380.
        if (h <= top - sum)
            --_currentIndex;
        else
            top += h - (top - sum);
        sum += h;
    }
    int32_t last = i - 1;
    // The neighbours wait just outside the edges, so that a slide brings them in.
    if (top == H && f > 0) {
        --f;
        const double h = measure(f, true);
        top += h;
        sum += h;
    }
    // Equality means that the last comment ends exactly at the bottom edge, so the next one is
    // still out of sight.
    if (sum == top && last < count - 1) {
        measure(i, false);
        last = i;
    }

    // Carry on from what is on screen now (the slide in progress, if any).
    int32_t firstOnScreen = -1, onScreenCount = 0;
    pf::Point onScreenStart;
    for (const auto& previous : _activeCommentViews) {
        // During a slide the layer's own position is already the target; the presentation layer
        // tells where the comment stands now.
        pf::Ref<PFLayer> presentation = previous->layer()->presentationLayer();
        const pf::Point position = presentation ? presentation->position() : previous->layer()->position();
        if (!(position.y > 0 && position.y - previous->bounds().size.height < H)) continue;
        if (firstOnScreen < 0) {
            for (int32_t index = 0; index < count; ++index)
                if (_commentViews[size_t(index)].get() == previous.get()) firstOnScreen = index;
            if (firstOnScreen < 0) continue;
            onScreenStart = position;
        }
        ++onScreenCount;
    }
    const bool slides = firstOnScreen >= 0;
    pf::Point start;
    if (slides) {
        // Comments on screen that the new range leaves out are added to it, so that they slide
        // away instead of vanishing. The range stays contiguous, which the stacking below relies
        // on.
        while (f > firstOnScreen) {
            --f;
            top += measure(f, true);
        }
        while (last < firstOnScreen + onScreenCount - 1 && last < count - 1) measure(++last, false);
        start = onScreenStart;
        for (int32_t index = f; index < firstOnScreen; ++index)
            start.y += _commentViews[size_t(index)]->bounds().size.height;
    }
    _activeCommentViews.assign(active.begin(), active.end());

    pf::Ref<PFBasicAnimation> slide;
    if (slides) {
        slide = PFBasicAnimation::animationWithKeyPath("position");
        if (_shouldAnimateWithConstVelocity) {
            // Held-down scrolling keeps one speed whatever the distance: 250 takes half a second.
            slide->setDuration(std::fabs(start.y - top) / kConstantSlideSpeed);
            slide->setTimingFunction(pf::TimingFunction::linear());
        } else {
            slide->setDuration(kSlideDuration);
            slide->setTimingFunction(pf::TimingFunction::easeInEaseOut());
        }
    }
    double y = top;
    for (const auto& view : _activeCommentViews) {
        // The layer gets its final position at once and the animation covers the way there. Start
        // and target both drop by the comment's height for the next one, so the stack moves as one
        // piece.
        view->layer()->setPosition({0, y});
        if (slide) {
            auto copy = slide->copy();
            auto* animation = static_cast<PFBasicAnimation*>(copy.get());
            animation->setFromValue(pf::valueWithPoint(start));
            animation->setToValue(pf::valueWithPoint({0, y}));
            view->addAnimationForKey(copy, kCommentAnimationKey);
        }
        const double h = view->bounds().size.height;
        start.y -= h;
        y -= h;
    }

    const double fh = fadeHeight();
    _topFade->setFrame({0, H - fh, W, fh});
    _bottomFade->setFrame({0, 0, W, fh});
    std::vector<pf::Ref<GXControl>> controls = _activeCommentViews;
    controls.push_back(_topFade);
    controls.push_back(_bottomFade);
    setControls(controls);
    // A neighbour waiting above puts top beyond H, so the fade shows although that comment is out
    // of sight. At the other end y, by now the bottom of the stack, falls below 0 in the same way.
    _topFade->setAlpha(top > H || (top == H && f > 0) ? 1 : 0);
    _bottomFade->setAlpha(y < 0 || (y == 0 && last < count - 1) ? 1 : 0);
}

bool KRXScrollingCommentsView::gxEventAction(GXEvent& event) {
    const int32_t value = event.value();
    if (value != kGXEventValueButtonDown && value != kGXEventValueRepeat && value != kGXEventValueEaseOut) return false;
    const int32_t action = event.remoteAction();
    bool moved;
    if (action == kGXRemoteUpButton || action == kGXRemoteTouchUp)
        moved = _goBackward();
    else if (action == kGXRemoteDownButton || action == kGXRemoteTouchDown)
        moved = _goForward();
    else
        return false;
    if (!moved) return false;
    if (value == kGXEventValueButtonDown) GXSoundHandler::playSound(kSelectionChangeSound);
    _shouldAnimateWithConstVelocity = value == kGXEventValueRepeat;
    setNeedsLayout();
    return true;
}

bool KRXScrollingCommentsView::_goForward() {
    const double H = bounds().size.height;
    // How far down the view reaches, measured from the current comment's top. If the summed
    // heights never pass it, the rest is already in view and there is nothing to move to.
    const double t = H + _snapOffset;
    double sum = 0;
    size_t index = size_t(std::max(_currentIndex, 0));
    bool exceeded = false;
    for (; index < _commentViews.size(); ++index) {
        sum += heightOfComment(index);
        if (sum > t) {
            exceeded = true;
            break;
        }
    }
    if (!exceeded) return false;
    if (index > size_t(_currentIndex)) {
        ++_currentIndex;
        _snapOffset = 0;
    } else {
        // The current comment is taller than the view: the next page of it.
        const double overflow = sum - t;
        const double overlap = KRXNormToHeight(_pageOverlap);
        // A full page is taken only if more than half an overlap would remain after it; otherwise
        // the step goes to the comment's end. With H 300, an overlap of 40 and a comment of 700,
        // the overflow of 400 gives an offset of 260; the 140 then left is taken in one step, to
        // 400.
        const double step = H - overlap < overflow - overlap / 2 ? H - overlap : overflow;
        _snapOffset += float(step);
    }
    _accessibilityAnnounceCommentChanges();
    return true;
}

bool KRXScrollingCommentsView::_goBackward() {
    if (_currentIndex <= 0 && _snapOffset <= 0) return false;
    if (_snapOffset > 0) {
        const double H = bounds().size.height;
        const double overlap = KRXNormToHeight(_pageOverlap);
        const double s = _snapOffset;
        // Mirrors the forward paging: with the same numbers an offset of 400 goes back to 140, and
        // then to 0.
        _snapOffset = H - overlap < s - overlap / 2 ? float(s - (H - overlap)) : 0;
    } else {
        // The earlier comment appears from its top, even if it is taller than the view.
        --_currentIndex;
        _snapOffset = 0;
    }
    _accessibilityAnnounceCommentChanges();
    return true;
}

void KRXScrollingCommentsView::_accessibilityAnnounceCommentChanges() {
    // A new move restarts the wait, so a quick run of moves ends in one announcement. The block
    // reads _currentIndex when it fires, after any correction by layout.
    if (_axScrollingCommentTimer) _axScrollingCommentTimer->invalidate();
    pf::Weak<KRXScrollingCommentsView> weakSelf(this);
    _axScrollingCommentTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kAnnouncementDelay, false, [weakSelf](pf::Timer*) {
            pf::Ref<KRXScrollingCommentsView> self = weakSelf.strongRef();
            if (!self) return;
            if (self->_currentIndex >= 0 && size_t(self->_currentIndex) < self->_commentViews.size())
                GXAXPostFocusContextChange(self->_commentViews[size_t(self->_currentIndex)].get());
            self->_axScrollingCommentTimer = nullptr;
        });
}

std::string KRXScrollingCommentsView::accessibilityLabel() const {
    const double H = bounds().size.height;
    std::vector<std::string> labels;
    for (const auto& view : _activeCommentViews) {
        const pf::Rect frame = view->frame();
        // Only comments wholly in view are read.
        if (frame.origin.y >= 0 && frame.origin.y + frame.size.height <= H && frame.size.height > 0)
            labels.push_back(view->accessibilityLabel());
    }
    return GXAXJoinLabels(labels);
}

pf::KeyValueArray<GXControl> KRXScrollingCommentsView::accessibilityControls() const {
    // The closures hold the view, so it lives as long as they do, and they reach all comments,
    // laid out or not.
    pf::Ref<KRXScrollingCommentsView> self(const_cast<KRXScrollingCommentsView*>(this));
    return pf::KeyValueArray<GXControl>(
        [self] { return int32_t(self->_commentViews.size()); },
        [self](int32_t index) -> GXControl* { return self->_commentViews[size_t(index)].get(); },
        [self](const GXControl* control) -> int32_t {
            for (size_t i = 0; i < self->_commentViews.size(); ++i)
                if (self->_commentViews[i].get() == control) return int32_t(i);
            return pf::KeyValueArray<GXControl>::kNotFound;
        });
}
