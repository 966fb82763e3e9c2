#include "ui/widgets/KRXNavigationBarPresentationView.h"

#include "platform/foundation/KeyValueObserving.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXImage.h"
#include "ui/controllers/GXAsynchronousControllerViewLoading.h"
#include "ui/controllers/GXController.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/controls/GXFocusEngine.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/widgets/KRXNavigationBar.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>

namespace {

constexpr int32_t kSelectionChangeSound = 15;
constexpr float kShadowHeight = 37;

pf::Value slideAction(const std::string& key) {
    auto animation = PFBasicAnimation::animationWithKeyPath(key);
    animation->setTimingFunction(pf::TimingFunction::linear());
    animation->setDuration(0.2);
    return pf::Value::dictionary({{key, pf::Value(animation)}});
}

void placeAt(GXControl& control, pf::Point position) { control.layer()->setPosition(position); }

}  // namespace

KRXNavigationBarPresentationView::KRXNavigationBarPresentationView()
    : _topPanelShadow(GXImageControl::imageControl()),
      _container(GXControl::control()),
      _bottomFader(pf::make<KRXFadeLayer>(1)),
      _navigationBar(pf::make<KRXNavigationBar>(0)) {
    _topPanelShadow->setImageProxy(
        KRXResourceImageProxy::imageProxyWithImageNameImageType("ShadowBarMenuShadow", "png"));
    for (GXControl* part :
         std::initializer_list<GXControl*>{_navigationBar.get(), _container.get(),
                                           static_cast<GXControl*>(_topPanelShadow.get())}) {
        part->setAnchorPoint({0, 0});
        part->setActions(slideAction("position"));
    }
    _bottomFader->setActions(slideAction("opacity"));
    _bottomFader->setAlpha(0);
    addSubview(_container);
    addSubview(_navigationBar);
    addSubview(_topPanelShadow);
    addSubview(_bottomFader);
    setAcceptsFocus(true);
    setDefaultFocus(_navigationBar.get());
}

KRXNavigationBarPresentationView::~KRXNavigationBarPresentationView() {
    if (_bindingAdaptor) _bindingAdaptor->releaseBindingAdaptor();
}

GXControl* KRXNavigationBarPresentationView::content() const {
    const auto& children = _container->subviews();
    return children.empty() ? nullptr : children.back().get();
}

const std::string& KRXNavigationBarPresentationView::ContentViewAvailibilityBinding() {
    static const std::string name = "ContentViewAvailibilityBinding";
    return name;
}

void KRXNavigationBarPresentationView::bindContentViewAvailibilityBindingToObjectWithKeyPathOptions(
    pf::Object& object, const std::string& keyPath, const pf::Value& options) {
    if (!_bindingAdaptor) _bindingAdaptor = KRXBindingAdaptor::bindingAdaptorForObject(*this);
    pf::Weak<KRXNavigationBarPresentationView> weakSelf(this);
    _bindingAdaptor->establishBinding(ContentViewAvailibilityBinding(), object, keyPath, options,
                                      [weakSelf] {
                                          if (auto self = weakSelf.strongRef())
                                              self->updateBoundContentViewAvailibility();
                                      });
}

void KRXNavigationBarPresentationView::setContent(GXControl* control) {
    if (control == content()) return;
    pf::Ref<GXControl> incoming(control);
    _topPanelInPopUp = false;
    if (_bindingAdaptor) _bindingAdaptor->unbind(ContentViewAvailibilityBinding());
    if (incoming) {
        _container->setControls({incoming});
        _container->setAcceptsFocus(true);
        _bottomFader->setHidden(_currentContentHasHeader());
        if (dynamic_cast<GXAsynchronousControllerViewLoading*>(control))
            bindContentViewAvailibilityBindingToObjectWithKeyPathOptions(
                *incoming, kGXViewAvailabilityKey, pf::Value());
    } else {
        _container->setControls({});
        _container->setAcceptsFocus(false);
        _bottomFader->setHidden(true);
    }
    setNeedsLayout();
}

bool KRXNavigationBarPresentationView::_currentContentHasHeader() const {
    GXControl* shown = content();
    if (!shown) return false;
    if (auto* loading = dynamic_cast<const GXAsynchronousControllerViewLoading*>(shown))
        if (loading->viewAvailability() != GXViewAvailabilityAvailable) return true;
    auto* controller = dynamic_cast<const GXController*>(shown);
    return controller && controller->showsHeader();
}

GXCursorControl* KRXNavigationBarPresentationView::_findCursor(GXControl* control) {
    if (!control) return nullptr;
    if (auto* cursor = dynamic_cast<GXCursorControl*>(control)) return cursor;
    for (const auto& child : control->subviews())
        if (GXCursorControl* found = _findCursor(child.get())) return found;
    return nullptr;
}

void KRXNavigationBarPresentationView::setContentCursorInactive(bool inactive) {
    if (GXCursorControl* cursor = _findCursor(content())) cursor->setCursorInactive(inactive);
}

// --- Layout
// --------------------------------------------------------------------------------

void KRXNavigationBarPresentationView::layoutSubcontrols() {
    pf::Size size = bounds().size;
    if (size.width == 0 || size.height == 0) return;
    float barHeight = _navigationBar->sizeThatFits(size).height;
    _navigationBar->setBounds({0, 0, size.width, barHeight});
    _container->setBounds({0, 0, size.width, size.height});
    if (GXControl* shown = content()) shown->setFrame({0, 0, size.width, size.height});
    _bottomFader->setFrame({0, 0, size.width, std::round(0.1f * size.height)});
    _topPanelShadow->setBounds({0, 0, size.width, GXScaleHeightToScreen(kShadowHeight)});
    updateViewLayout();
}

void KRXNavigationBarPresentationView::updateViewLayout() {
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    _updateRepositioning();
    pf::Transaction::commit();
}

void KRXNavigationBarPresentationView::_updateRepositioning() {
    GXControl* current = isFocused() ? focusedControl() : initialFocus();
    float height = bounds().size.height;
    if (current == _navigationBar.get()) {
        float barHeight = _navigationBar->bounds().size.height;
        placeAt(*_navigationBar, {0, height - barHeight});
        placeAt(*_topPanelShadow, {0, height - barHeight - GXScaleHeightToScreen(kShadowHeight)});
        bool overContent = !content() || _topPanelInPopUp || _currentContentHasHeader();
        placeAt(*_container, {0, overContent ? 0 : -barHeight});
        _bottomFader->setAlpha(overContent ? 0 : 1);
        return;
    }
    placeAt(*_navigationBar, {0, height});
    placeAt(*_topPanelShadow, {0, height});
    placeAt(*_container, {0, 0});
    _bottomFader->setAlpha(0);
}

// --- Events and focus
// ----------------------------------------------------------------------

bool KRXNavigationBarPresentationView::_canShowTopPanelInPopUp() {
    GXControl* shown = content();
    if (!shown || focusedControl() == _navigationBar.get() || _currentContentHasHeader())
        return false;
    GXControl* deepest = shown;
    while (deepest->focusedControl()) deepest = deepest->focusedControl();
    // Whatever was pressed, the question is whether Up would still move inside
    // the content.
    auto up = GXEvent::eventWithActionValue(kGXRemoteUpButton, kGXEventValueButtonDown);
    GXEvent& event = *up;
    for (GXControl* walker = deepest; walker && walker != shown; walker = walker->parent()) {
        GXControl* parent = walker->parent();
        if (!parent) break;
        pf::Rect frame = walker->frame();
        pf::Point centre{frame.origin.x + frame.size.width / 2,
                         frame.origin.y + frame.size.height / 2};
        GXFocusEdge edge =
            GXFocusEngine::focusEdgeForEventElementPositionElementBounds(event, centre, frame.size);
        pf::Point point{(edge.start.x + edge.end.x) / 2, (edge.start.y + edge.end.y) / 2};
        GXControl* next = parent->focusedControlForEventFocusPoint(event, point);
        if (next && next != walker) return true;
    }
    return false;
}

void KRXNavigationBarPresentationView::showBar() {
    setContentCursorInactive(true);
    _navigationBar->setAcceptsFocus(true);
    setFocusedControl(_navigationBar.get());
}

void KRXNavigationBarPresentationView::hideBar() {
    setContentCursorInactive(false);
    _navigationBar->setAcceptsFocus(false);
}

bool KRXNavigationBarPresentationView::gxEventAction(GXEvent& event) {
    pf::Ref<KRXNavigationBarPresentationView> protectedThis(this);
    bool onBar = focusedControl() == _navigationBar.get();
    pf::Ref<GXControl> target(onBar ? _navigationBar.get() : content());
    if (target && target->gxEventAction(event)) return true;

    int32_t action = event.remoteAction();
    bool pressed = event.value() == kGXEventValueButtonDown;
    if (!onBar && content()) {
        bool up = pressed && (action == kGXRemoteUpButton || action == kGXRemoteTouchUp);
        if (up || action == kGXRemoteMenuButton) {
            if (auto delegate = _delegate.strongRef())
                delegate->navigationBarPresentationViewWillAppear(*this);
            _topPanelInPopUp = action == kGXRemoteMenuButton && _canShowTopPanelInPopUp();
            showBar();
            _updateRepositioning();
            GXSoundHandler::playSound(kSelectionChangeSound);
            return true;
        }
    } else if (onBar && content() && pressed &&
               (action == kGXRemoteDownButton || action == kGXRemotePlayPauseSelectButton ||
                action == kGXRemotePlayPauseButton || action == kGXRemoteTouchDown)) {
        if (auto delegate = _delegate.strongRef())
            delegate->navigationBarPresentationViewWillDisappear(*this);
        _topPanelInPopUp = false;
        hideBar();
        _updateRepositioning();
        GXSoundHandler::playSound(kSelectionChangeSound);
        return true;
    }
    return GXControl::gxEventAction(event);
}

bool KRXNavigationBarPresentationView::focusDirectlyOnControl(GXControl* control) {
    bool wasOnBar = focusedControl() == _navigationBar.get();
    bool toBar = control == _navigationBar.get();
    if (toBar && !wasOnBar) {
        showBar();
    } else if (!toBar && wasOnBar) {
        _topPanelInPopUp = false;
        hideBar();
        setFocusedControl(control);
    } else {
        setFocusedControl(control);
    }
    _updateRepositioning();
    return true;
}

void KRXNavigationBarPresentationView::controlWasFocused() {
    GXControl::controlWasFocused();
    setContentCursorInactive(_navigationBar->acceptsFocus());
}
