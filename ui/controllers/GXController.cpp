/*
 * Implements the behaviour screens share: labels, a weak link to their stack, lifecycle callbacks
 * and the context menu. The stack calls the lifecycle methods, which run the block installed for
 * that event; being popped, buried or deactivated also closes the menu. A context menu key that no
 * control consumed builds a menu from the screen's providers. The menu reports its dismissal back
 * through the delegate method, which forgets it and tells the subclass.
 */
#include "ui/controllers/GXController.h"

#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFColor.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"

namespace {

constexpr const char* kContextMenuUsageKey = "com.zelto.vimmera.visit.contextmenu";
constexpr int32_t kExitSound = 2;

}  // namespace

GXController::GXController() {
    setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));
    setOpaque(true);
    setAcceptsFocus(true);
    setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXController::_handleWindowMaxBoundsChanged, kGXWindowMaxBoundsChanged, nullptr);
}

GXController::~GXController() {
    // Pairs with the registration in the constructor.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_contextMenu) _contextMenu->setIsVisible(false);
}

pf::Ref<GXContentController> GXController::controllerWithContentControl(
    pf::Ref<GXControl> control) {
    auto controller = pf::make<GXContentController>();
    // A null control yields a content controller without children.
    if (control) controller->addSubview(std::move(control));
    return controller;
}

// Labels and stack.

void GXController::addLabel(const std::string& label) { _labels.insert(label); }
void GXController::removeLabel(const std::string& label) { _labels.erase(label); }
// The set compares with std::less<>, so the view is looked up without building a string.
bool GXController::isLabelled(std::string_view label) const { return _labels.count(label) != 0; }

// The link is weak because the stack owns its controllers; it is null once the screen has been
// taken off or the stack is gone.
GXControllerStack* GXController::stack() const { return _stack.strongRef().get(); }
void GXController::setStack(GXControllerStack* stack) { _stack = stack; }

bool GXController::topOfStack() const {
    pf::Ref<GXControllerStack> stack = _stack.strongRef();
    return stack && stack->peekController() == this;
}

void GXController::setDepthLimited(bool limited) {
    _depthLimited = limited;
    if (limited) return;
    _maxDepthLimit = 0;
    _depthLimitLabel.clear();
}

std::string GXController::description() const {
    std::string base = GXControl::description();
    if (_labels.empty()) return base;
    std::string joined;
    for (const auto& label : _labels) {
        if (!joined.empty()) joined += ", ";
        joined += label;
    }
    // Labels come out sorted, as the set keeps them: adding "b" and then "a" prints "labels: a,
    // b".
    return pf::format("%@ labels: %@", base, joined);
}

// Lifecycle.

void GXController::wasPushed() {
    if (!_wasPushedBlock) return;
    // Runs a copy, so the block may replace or clear the stored one while it is running. The other
    // lifecycle methods do the same.
    LifecycleBlock block = _wasPushedBlock;
    block(*this);
}

void GXController::wasPopped() {
    // The menu's callbacks or the block may drop the last outside reference to this screen.
    pf::Ref<GXController> protectedThis(this);
    dismissContextMenu();
    if (!_wasPoppedBlock) return;
    LifecycleBlock block = _wasPoppedBlock;
    block(*this);
}

void GXController::wasBuried() {
    pf::Ref<GXController> protectedThis(this);
    dismissContextMenu();
    if (!_wasBuriedBlock) return;
    LifecycleBlock block = _wasBuriedBlock;
    block(*this);
}

void GXController::wasExhumed() {
    if (!_wasExhumedBlock) return;
    LifecycleBlock block = _wasExhumedBlock;
    block(*this);
}

std::string GXController::transitionType() const { return std::string(kPFTransitionFade); }

pf::IRef<GXProvider> GXController::cancelProviderForContextMenu() {
    auto item = GXMenuItem::control();
    item->setTextWithAttributes(GXLocalizedString("Cancel"), item->centeredTextAttributes());
    item->setSelectionHandler(GXInvocationSelectionHandler::handlerWithTargetSelector(
        this, &GXController::_contextMenuCancelItemSelected));
    return GXMediatorProvider::providerWithControlIdentifier(item, std::nullopt);
}

// Events and activation.

bool GXController::gxEventAction(GXEvent& event) {
    pf::Ref<GXController> protectedThis(this);
    // Controls get the event first; the menu opens only for a context menu key they left
    // unhandled, and usage is counted only if it really opened.
    if (GXControl::gxEventAction(event)) return true;
    if (event.remoteAction() != kGXRemoteContextMenu) return false;
    if (!_showContextMenu()) return false;
    GXUsageReporter::incrementScalarKey(kContextMenuUsageKey);
    return true;
}

void GXController::controlWasDeactivated() {
    pf::Ref<GXController> protectedThis(this);
    GXControl::controlWasDeactivated();
    dismissContextMenu();
}

void GXController::_handleWindowMaxBoundsChanged(pf::Notification*) {
    for (auto& child : std::vector<pf::Ref<GXControl>>(subviews())) child->windowMaxBoundsChanged();
}

// Context menu.

bool GXController::_showContextMenu() {
    std::vector<pf::IRef<GXProvider>> providers = providersForContextMenu();
    // Tested before Cancel is appended, so a screen without entries does not open a menu holding
    // nothing but Cancel.
    if (providers.empty()) return false;
    if (pf::IRef<GXProvider> cancel = cancelProviderForContextMenu())
        providers.push_back(std::move(cancel));
    // A menu still open is closed first, so at most one is kept. The new one is fully configured
    // before it is made visible.
    dismissContextMenu();
    _contextMenu = pf::make<GXContextMenuControl>();
    _contextMenu->setDelegate(pf::IWeak<GXContextMenuControlDelegate>(this));
    _contextMenu->setProviders(std::move(providers));
    if (GXControl* start = controlForContextMenuStart()) _contextMenu->setStartPositionControl(start);
    if (GXControl* end = controlForContextMenuPositioning()) _contextMenu->setEndPositionControl(end);
    if (GXControl* dim = controlToDim()) {
        _contextMenu->setDimControl(dim);
        _contextMenu->setDimOption(contextMenuDimOption());
    }
    _contextMenu->setIsVisible(true);
    return true;
}

void GXController::showDetailContextMenuWithProviderInitialSelection(
    pf::IRef<GXProvider> provider, int32_t selection) {
    // Opens the menu first if there is none. A screen without entries has nothing to attach the
    // detail to, and the call does nothing.
    if (!_contextMenu && !_showContextMenu()) return;
    _contextMenu->setDetailProviderInitialSelection(std::move(provider), selection);
}

bool GXController::contextMenuIsVisible() const { return _contextMenu && _contextMenu->isVisible(); }

void GXController::dismissContextMenu() {
    if (!_contextMenu) return;
    // The member is emptied before the menu is hidden, so a dismissal reported from inside
    // setIsVisible does not come back to the same menu through it.
    pf::Ref<GXContextMenuControl> menu = std::move(_contextMenu);
    menu->setIsVisible(false);
}

bool GXController::_contextMenuCancelItemSelected(GXControl&) {
    GXSoundHandler::playSound(kExitSound);
    dismissContextMenu();
    return true;
}

void GXController::contextMenuDidDismiss(GXContextMenuControl& menu) {
    pf::Ref<GXController> protectedThis(this);
    // A late report from an earlier menu must not clear the one that has since replaced it.
    if (_contextMenu.get() == &menu) _contextMenu = nullptr;
    didDismissContextMenu();
}
