#include "channels/screens/KRXRelatedPlaybackView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/controls/KRXBlockAnimationDelegate.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <algorithm>
#include <cmath>

namespace {

// Lengths of the 1920 x 1080 design, in points of the current screen.
double gridWidth(double width) { return KRXNormToWidth(KRXNormFromWidth(width, kKRXReferenceResolution1080)); }
double gridHeight(double height) { return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080)); }

constexpr double kGlowMargin = 30;

pf::Ref<KRXImage> glowImage(const char* name) {
    return GXThemeInfo::sharedTheme()->_imageForFileOfType(std::string("RelatedPlayerGlowBorder_") + name, "png");
}

pf::Ref<PFBasicAnimation> transformAnimation(const pf::Transform3D& from, const pf::Transform3D& to, double duration,
                                             bool keep) {
    auto animation = PFBasicAnimation::animationWithKeyPath("transform");
    animation->setFromValue(pf::valueWithTransform(from));
    animation->setToValue(pf::valueWithTransform(to));
    animation->setDuration(duration);
    animation->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    if (keep) {
        animation->setRemovedOnCompletion(false);
        animation->setFillMode(pf::FillMode::Forwards);
    }
    return animation;
}

template <typename T> void removeControl(pf::Ref<T>& control) {
    if (control) control->removeFromSuperview();
    control = nullptr;
}

}  // namespace

KRXRelatedPlaybackPlayerGlow::KRXRelatedPlaybackPlayerGlow() {
    setSourceArtSceneHeight(float(GXScreen::drawingBounds().size.height));
    setTopLeftCorner(glowImage("upperleft"));
    setTopRightCorner(glowImage("upperright"));
    setBottomLeftCorner(glowImage("bottomleft"));
    setBottomRightCorner(glowImage("bottomright"));
    setLeftEdge(glowImage("left"));
    setRightEdge(glowImage("right"));
    setTopEdge(glowImage("top"));
    setBottomEdge(glowImage("bottom"));
    setCenterImage(glowImage("center"));
    setFocusCursorHaloAdjustment(float(gridWidth(-6)));
    setAcceptsFocus(true);
    setAccessibilityLabel(GXLocalizedStringManager::accessibilityLocalizedStringForKey("UpNextCurrentVideo"));
}

KRXRelatedPlaybackPlayerGlow::~KRXRelatedPlaybackPlayerGlow() = default;

pf::Rect KRXRelatedPlaybackPlayerGlow::focusCursorFrame() const {
    const pf::Rect own = frame();
    if (own.size.width == 0 || own.size.height == 0) return {};
    const double dx = gridWidth(kGlowMargin), dy = gridHeight(kGlowMargin);
    return {own.origin.x + dx, own.origin.y + dy, own.size.width - 2 * dx, own.size.height - 2 * dy};
}

KRXRelatedPlaybackView::KRXRelatedPlaybackView()
    : _cursor(pf::make<GXCursorControl>()), _playerGlow(pf::make<KRXRelatedPlaybackPlayerGlow>()) {
    addSubview(_playerGlow);
    _cursor->setCursorInactive(true);
    addSubview(_cursor);
    setAcceptsFocus(true);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXRelatedPlaybackView::_focusChanged, kGXControlFocusChangedNotification, this);
}

KRXRelatedPlaybackView::~KRXRelatedPlaybackView() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

GXControl* KRXRelatedPlaybackView::actingOptionsView() const {
    if (_optionsScrollView) return _optionsScrollView.get();
    return _optionsView.get();
}

void KRXRelatedPlaybackView::setPlayerView(pf::Ref<GXControl> view) {
    removeControl(_playerView);
    _playerView = std::move(view);
    if (_playerView) setNeedsLayout();
}

void KRXRelatedPlaybackView::setRelatedPlayerView(pf::Ref<GXControl> view) {
    removeControl(_relatedPlayerView);
    _relatedPlayerView = std::move(view);
    if (!_relatedPlayerView) return;
    insertSubviewBelowSubview(_relatedPlayerView, _cursor.get());
    setDefaultFocus(_relatedPlayerView.get());
}

void KRXRelatedPlaybackView::setOptionsView(pf::Ref<GXListView> view) {
    removeControl(_optionsScrollView);
    removeControl(_optionsViewCursor);
    removeControl(_optionsViewBackingCursor);
    if (_optionsView) _optionsView->removeFromSuperview();
    _optionsView = std::move(view);
    setNeedsLayout();
}

void KRXRelatedPlaybackView::setState(int32_t state) {
    const bool changes = _isVisibleForState(_state) != _isVisibleForState(state);
    if (changes) willChangeValueForKey("visible");
    _state = state;
    if (!changes) return;
    didChangeValueForKey("visible");
    if (_visibilityHandler) _visibilityHandler(isVisible());
}

pf::Value KRXRelatedPlaybackView::valueForKey(const std::string& key) const {
    if (key == "visible") return isVisible();
    if (key == "state") return int64_t(_state);
    return GXControl::valueForKey(key);
}

bool KRXRelatedPlaybackView::isPlayerFocused() const { return focusedControl() == _playerGlow.get(); }

void KRXRelatedPlaybackView::_setBackingOpaque(bool opaque) {
    if (_optionsViewBackingCursor) _optionsViewBackingCursor->setAlpha(opaque ? 1 : 0);
}

// The list is set up only before it is first shown: once active it keeps its lozenges.
void KRXRelatedPlaybackView::_setUpOptionsView() {
    if (!_optionsView || _optionsView->active()) return;
    if (_optionsViewCursor) _optionsViewCursor->removeFromSuperview();
    _optionsViewCursor = pf::make<GXBlueGlowSelectionLozengeLayer>();
    _optionsView->setCursor(_optionsViewCursor);
    if (_optionsViewBackingCursor) _optionsViewBackingCursor->removeFromSuperview();
    _optionsViewBackingCursor = pf::make<GXBlueGlowSelectionLozengeLayerBacking>();
    _optionsView->setBackingCursor(_optionsViewBackingCursor);
    _optionsView->removeFromSuperview();
    addSubview(_optionsView);
    insertSubviewBelowSubview(_optionsViewBackingCursor, _optionsView.get());
    _setBackingOpaque(false);
    insertSubviewBelowSubview(_optionsViewCursor, _cursor.get());
    if (_optionsView->sizeThatFits({0, 0}).height > gridHeight(240)) {
        if (_optionsScrollView) _optionsScrollView->removeFromSuperview();
        _optionsScrollView = GXScrollControl::scrollControl();
        _optionsScrollView->setEdgeFadePercentage(0.2f);
        _optionsView->removeFromSuperview();
        _optionsScrollView->setContent(_optionsView);
        _optionsScrollView->setAcceptsFocus(true);
        _optionsScrollView->setFollowsFocus(false);
    } else {
        removeControl(_optionsScrollView);
    }
    insertSubviewBelowSubview(pf::Ref<GXControl>(actingOptionsView()), _cursor.get());
}

void KRXRelatedPlaybackView::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    if (size.width == 0 || size.height == 0) return;
    const double bw = size.width, bh = size.height;
    _setUpOptionsView();

    const double margin = gridWidth(70), gap = gridWidth(44), tileW = gridWidth(1200), tileH = gridHeight(675);
    const double optionsW = gridWidth(802), below = gridHeight(38);
    const double natural = _optionsView ? _optionsView->sizeThatFits({0, 0}).height : 0;
    const double oh = natural <= gridHeight(240) ? natural : gridHeight(200);
    const double ra = bw - 2 * margin - gap - tileW;
    const pf::Size related = _relatedPlayerView ? _relatedPlayerView->sizeThatFits({ra, bh}) : pf::Size{};
    const double blockH = std::max(related.height, tileH + below + oh);
    const double yt = blockH + std::floor((bh - blockH) / 2);

    const bool centred = related.width == 0;
    const double glowX = gridWidth(kGlowMargin), glowY = gridHeight(kGlowMargin);
    const double playerX = centred ? std::floor((bw - tileW) / 2) : margin;
    const double glowLeft = centred ? std::floor((bw - (tileW + 2 * glowX)) / 2) : margin - glowX;
    const double optionsX = centred ? std::floor((bw - optionsW) / 2) : margin + std::floor((tileW - optionsW) / 2);
    const pf::Rect player{playerX, yt - tileH, tileW, tileH};
    if (_playerView) _playerView->setFrame(player);
    _playerGlow->setFrame({glowLeft, player.origin.y - glowY, tileW + 2 * glowX, tileH + 2 * glowY});
    if (_relatedPlayerView)
        _relatedPlayerView->setFrame(
            {margin + tileW + gap + std::floor((ra - related.width) / 2), yt - related.height, related.width, related.height});
    if (GXControl* options = actingOptionsView()) options->setFrame({optionsX, yt - tileH - below - oh, optionsW, oh});

    if (_playerView && !_playerView->active() && _playerView->superview() != this)
        insertSubviewBelowSubview(_playerView, _cursor.get());
    if (_playerView && _state == kStateNotPresented) _setPresentationAnimationsTowardsPresentation(true);
}

pf::Size KRXRelatedPlaybackView::sizeThatFits(pf::Size) const { return GXScreen::drawingBounds().size; }

void KRXRelatedPlaybackView::_setPresentationAnimationsTowardsPresentation(bool towardsPresentation) {
    if (!_playerView) return;
    const pf::Size size = bounds().size;
    const pf::Rect playerFrame = _playerView->frame();
    const double pw = _playerView->bounds().size.width;
    const pf::Point centre = _playerView->center();
    const pf::Transform3D identity;
    const pf::Transform3D fullScreen = identity.translate(size.width / 2 - centre.x, size.height / 2 - centre.y, 0)
                                           .scale(pw > 0 ? size.width / pw : 1, pw > 0 ? size.width / pw : 1, 1);
    const pf::Transform3D options = identity.translate(0, -playerFrame.origin.y, 0);
    const pf::Transform3D related = identity.translate(size.width - (pw + playerFrame.origin.x), 0, 0);
    const double duration = _transitionAnimationDuration;
    const bool keep = !towardsPresentation;
    auto animate = [&](const pf::Transform3D& away) {
        return towardsPresentation ? transformAnimation(away, identity, duration, keep)
                                   : transformAnimation(identity, away, duration, keep);
    };
    auto playerAnimation = animate(fullScreen);

    _cursor->setCursorInactive(true);
    _setBackingOpaque(false);
    pf::Ref<pf::Animation> withEnd = playerAnimation->copy();
    pf::Weak<KRXRelatedPlaybackView> weak(this);
    pf::Ref<GXControl> player = _playerView;
    withEnd->setDelegate(pf::IRef<pf::AnimationDelegate>(KRXBlockAnimationDelegate::initWithEndHandler(
        [weak, towardsPresentation, player](pf::Animation&, bool) {
            pf::Ref<KRXRelatedPlaybackView> self = weak.strongRef();
            if (!self) return;
            if (towardsPresentation) {
                self->_cursor->setCursorInactive(false);
                self->_setBackingOpaque(true);
                self->setState(kStatePresented);
                return;
            }
            player->removeAnimationForKey(kTransitionAnimationKey);
            if (self->_playerView == player && player->superview() == self.get()) player->removeFromSuperview();
            self->setState(kStateDismissed);
        })));
    _playerView->addAnimationForKey(withEnd, kTransitionAnimationKey);
    _playerGlow->addAnimationForKey(playerAnimation, kTransitionAnimationKey);
    if (GXControl* acting = actingOptionsView()) acting->addAnimationForKey(animate(options), kTransitionAnimationKey);
    if (_relatedPlayerView) _relatedPlayerView->addAnimationForKey(animate(related), kTransitionAnimationKey);
    setState(kStateAnimating);
}

void KRXRelatedPlaybackView::_removePlayerView() {
    if (_playerView && _playerView->superview() == this) _playerView->removeFromSuperview();
}

void KRXRelatedPlaybackView::transitionBackWithAnimation(bool animated) {
    if (!isVisible()) return;
    if (animated) {
        _setPresentationAnimationsTowardsPresentation(false);
    } else {
        _cursor->setCursorInactive(true);
        _setBackingOpaque(false);
        _removePlayerView();
        setState(kStateDismissed);
    }
    setFocusedControl(_playerGlow.get());
}

void KRXRelatedPlaybackView::controlWasActivated() {
    GXControl::controlWasActivated();
    if (_state == kStateDismissed) setState(kStateNotPresented);
}

bool KRXRelatedPlaybackView::gxEventAction(GXEvent& event) {
    if (_state != kStatePresented) return true;
    bool handled = GXControl::gxEventAction(event);
    if (auto delegate = _delegate.strongRef()) delegate->relatedPlaybackViewDidReceiveEventWasHandled(*this, event, handled);
    return handled;
}

void KRXRelatedPlaybackView::_focusChanged(pf::Notification*) {
    if (_state != kStatePresented) return;
    GXControl* acting = actingOptionsView();
    _cursor->setCursorInactive(acting && focusedControl() == acting);
}
