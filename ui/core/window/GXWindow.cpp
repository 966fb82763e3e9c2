/*
 * Keeps the ordered-in windows in one back-to-front list and mirrors that list into the root
 * view's controls. Each ordering call finds an index that respects window levels, changes the
 * list, rebuilds the root view's planes and focus, and then fits the window's content to its
 * plane. Events take the opposite path, from the platform window to the root view and on to the
 * focused control. Display changes choose an interface size, pass it to the screen, fonts and
 * theme, and decide whether the root layer is scaled. The list and root view are unlocked shared
 * state, so this is main-thread code.
 */
#include "ui/core/window/GXWindow.h"

#include "platform/base/Check.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/PFLayerAdditions.h"
#include "platform/graphics/PFWindow.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLog.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXDisplayMode.h"
#include "ui/core/display/GXShellPreferences.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXGlobalGestureRecognizerManager.h"
#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/text/GXFontCache.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfoInterface.h"
#include "ui/core/window/GXScreen.h"

#include <algorithm>
#include <optional>

namespace {

constexpr uint32_t kResizesWithParent =
    kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight;

// The class-wide state, made once and kept for the process.
struct WindowState {
    std::vector<pf::Ref<GXWindow>> windows;  // back to front
    pf::Ref<GXKeyCommandControl> rootView;
    bool rootViewInstalled = false;
    // Present while the root layer is drawn scaled to the display; the flag is whether it
    // defines the display bounds.
    std::optional<bool> rootContext;
};

WindowState& state() {
    static WindowState* windows = new WindowState;
    return *windows;
}

// Only an exact 1920x1080 mode gives the large interface. No mode, or any other one such as
// 3840x2160, gives 1280x720.
pf::Size interfaceSizeForCurrentMode() {
    auto mode = GXDisplayManager::sharedInstance()->currentMode();
    if (mode && mode->width() == 1920 && mode->height() == 1080) return {1920, 1080};
    return {1280, 720};
}

}  // namespace

void GXWindow::ensureClassInitialized() {
    static bool initialized = false;
    if (initialized) return;
    // Set before the work below, because adjustToDisplayChange() calls back into this function and
    // would otherwise recurse without end.
    initialized = true;
    GXScreen::setDrawingBounds({0, 0, 1280, 720});
    adjustToDisplayChange();
}

// The plane is the window's own control in the root view. Content goes inside it, so content can
// be replaced without touching the window order.
GXWindow::GXWindow() : _plane(GXControl::control()) {
    PF_DCHECK(pf::Thread::isMainThread());
    _plane->setName(kGXWindowPlaneName);
    _plane->setAutoresizingMask(kResizesWithParent);
    _plane->setAcceptsFocus(true);
}

GXWindow::~GXWindow() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<GXWindow> GXWindow::window() { return pf::make<GXWindow>(); }

void GXWindow::setContent(pf::Ref<GXControl> content) {
    if (content == _content) return;
    if (_content) _content->removeFromSuperview();
    _content = std::move(content);
    // A window that is not ordered in only remembers its content; the next ordering call attaches
    // it.
    if (_orderedIn) _updateContent();
}

void GXWindow::setLevel(int32_t level) {
    if (level == _level) return;
    _level = level;
    // A change of level moves the window to the front of its new level, whatever its place in the
    // old one.
    if (_orderedIn) _orderWindowFront(*this);
}

void GXWindow::setIsOpaque(bool opaque) {
    if (opaque == _opaque) return;
    _opaque = opaque;
    // The order stays the same, but the set of planes hidden behind this window may change.
    if (_orderedIn) _updateRenderedWindows();
}

bool GXWindow::acceptsFocus() const { return _plane->acceptsFocus(); }
void GXWindow::setAcceptsFocus(bool accepts) { _plane->setAcceptsFocus(accepts); }
PFColor* GXWindow::backgroundColor() const { return _plane->backgroundColor(); }
void GXWindow::setBackgroundColor(pf::Ref<PFColor> color) {
    _plane->setBackgroundColor(std::move(color));
}

void GXWindow::orderFront() {
    ensureClassInitialized();
    _orderedIn = true;
    _orderWindowFront(*this);
    // Comes after the ordering step, which gives the plane its frame; the content takes its size
    // from the plane's bounds.
    _updateContent();
}

void GXWindow::orderBack() {
    ensureClassInitialized();
    _orderedIn = true;
    _orderWindowBack(*this);
    _updateContent();
}

void GXWindow::orderAbove(GXWindow* other) {
    ensureClassInitialized();
    _orderedIn = true;
    _orderWindowAbove(*this, other);
    _updateContent();
}

void GXWindow::orderBelow(GXWindow* other) {
    ensureClassInitialized();
    _orderedIn = true;
    _orderWindowBelow(*this, other);
    _updateContent();
}

void GXWindow::orderOut() {
    if (!_orderedIn) return;
    // The list may hold the last reference, so without this one the erase below could destroy the
    // window while its method is still running.
    pf::Ref<GXWindow> protectedThis(this);
    _orderedIn = false;
    _plane->removeFromSuperview();
    auto& windows = state().windows;
    windows.erase(std::remove(windows.begin(), windows.end(), protectedThis), windows.end());
    _updateRenderedWindows();
}

// Ordering.

void GXWindow::_orderWindowFront(GXWindow& window) {
    auto& windows = state().windows;
    // Looks for the first window of a higher level and goes just below it, or at the end if there
    // is none. With levels 0, 0, 5 a window of level 0 gets index 2.
    size_t index = windows.size();
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i]->_level > window._level) {
            index = i;
            break;
        }
    _addWindowAtIndex(window, index);
}

void GXWindow::_orderWindowBack(GXWindow& window) {
    auto& windows = state().windows;
    // Stops at the first window of the same or a higher level, making this the lowest of its own
    // level. With levels 0, 5, 5 a window of level 5 gets index 1.
    size_t index = windows.size();
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i]->_level >= window._level) {
            index = i;
            break;
        }
    _addWindowAtIndex(window, index);
}

void GXWindow::_orderWindowBelow(GXWindow& window, GXWindow* other) {
    auto& windows = state().windows;
    auto it = other ? std::find(windows.begin(), windows.end(), pf::Ref<GXWindow>(other))
                    : windows.end();
    // Levels win over the request: a window of a higher level cannot go below the other, so it
    // takes the lowest place in its own level. A null or unlisted other is caught first, before
    // its level is read.
    if (it == windows.end() || window._level > other->_level) return _orderWindowBack(window);
    if (window._level < other->_level) return _orderWindowFront(window);
    _addWindowAtIndex(window, size_t(it - windows.begin()));
}

void GXWindow::_orderWindowAbove(GXWindow& window, GXWindow* other) {
    auto& windows = state().windows;
    auto it = other ? std::find(windows.begin(), windows.end(), pf::Ref<GXWindow>(other))
                    : windows.end();
    if (it == windows.end()) return _orderWindowFront(window);
    // The window's level already puts it above the other, so the back of its own level is the
    // nearest allowed place. In the opposite case, on the next line, the front of its level is the
    // nearest.
    if (window._level > other->_level) return _orderWindowBack(window);
    if (window._level < other->_level) return _orderWindowFront(window);
    _addWindowAtIndex(window, size_t(it - windows.begin()) + 1);
}

// The index refers to the list as it stands before the window is taken out.
void GXWindow::_addWindowAtIndex(GXWindow& window, size_t index) {
    auto& windows = state().windows;
    pf::Ref<GXWindow> protectedWindow(&window);
    auto it = std::find(windows.begin(), windows.end(), protectedWindow);
    if (it != windows.end()) {
        size_t current = size_t(it - windows.begin());
        if (current == index) return;
        windows.erase(it);
        // Erasing shifts the later entries down by one. Moving A in A, B, C to index 3 therefore
        // inserts at 2 and gives B, C, A.
        if (index > current) --index;
    }
    windows.insert(windows.begin() + std::ptrdiff_t(std::min(index, windows.size())),
                   protectedWindow);
    _updateRenderedWindows();
}

void GXWindow::_updateRenderedWindows() {
    auto& s = state();
    if (!s.rootView) return;
    pf::Rect bounds = GXScreen::drawingBounds();
    std::vector<pf::Ref<GXControl>> planes;
    for (auto& window : s.windows) {
        // An opaque window drops all planes collected below it, then adds its own. For A, opaque
        // B, C only B and C reach the root view.
        if (window->_opaque) planes.clear();
        window->_plane->setFrame(bounds);
        planes.push_back(window->_plane);
    }
    s.rootView->setControls(planes);
    // Walks a copy, so the iterators stay valid even if a focus change reorders the windows. The
    // frontmost window that accepts focus gets it; if none does, the root view's focus is not set
    // here.
    auto windows = s.windows;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->acceptsFocus()) {
            s.rootView->setFocusedControl((*it)->_plane.get());
            break;
        }
    }
}

void GXWindow::_updateContent() {
    if (!_content) return;
    _content->setAutoresizingMask(kResizesWithParent);
    pf::Rect planeBounds = _plane->bounds();
    _content->setFrame({0, 0, planeBounds.size.width, planeBounds.size.height});
    _plane->addSubview(_content);
}

// Class operations.

bool GXWindow::dispatchEvent(GXEvent& event) {
    ensureClassInitialized();
    GXKeyCommandControl* root = state().rootView.get();
    if (!root) return false;
    // Holds a reference so the control outlives its own action, which may remove it from the view
    // tree.
    pf::Ref<GXControl> focused(root->focusedControl());
    return focused ? focused->gxEventAction(event) : false;
}

GXControl* GXWindow::focusedLeafControl() {
    ensureClassInitialized();
    GXKeyCommandControl* root = state().rootView.get();
    return root ? root->_focusedLeafControl() : nullptr;
}

GXKeyCommandControl* GXWindow::rootView() {
    ensureClassInitialized();
    return state().rootView.get();
}

PFLayer* GXWindow::rootLayer() {
    GXKeyCommandControl* root = rootView();
    return root ? root->layer() : nullptr;
}

std::vector<pf::Ref<GXWindow>> GXWindow::windowList() {
    ensureClassInitialized();
    return state().windows;
}

pf::Rect GXWindow::interfaceFrame() {
    // Follows the drawing bounds, so setMaxBounds() must store new bounds before asking for this
    // frame.
    pf::Rect bounds = GXScreen::drawingBounds();
    return GXCenteredRectWithAspectRatio(16.0 / 9.0, bounds.size.width, bounds.size.height);
}

bool GXWindow::rootLayerIsScaled() { return state().rootContext.has_value(); }

void GXWindow::adjustToDisplayChange() {
    // If this is the first use, the nested call does the whole setup, and the steps below then run
    // a second time. The installed flag keeps that from creating a second root view.
    ensureClassInitialized();
    auto& s = state();
    if (!s.rootViewInstalled) {
        s.rootViewInstalled = true;
        s.rootView = pf::make<GXKeyCommandControl>();
        s.rootView->_setControlFocused(true);
        s.rootView->setAcceptsFocus(true);
        s.rootView->controlWasActivated();
        auto platformWindow = PFWindow::mainWindow();
        platformWindow->makeKeyAndVisible();
        GXGlobalGestureRecognizerManager::sharedInstance()->installGlobalGestureRecognizers(
            *s.rootView);
        // The window's keyboard reaches the root view first, and through it the key commands.
        pf::Weak<GXKeyCommandControl> weakRoot(s.rootView.get());
        // The handler holds the root view weakly, so the platform window does not keep it alive;
        // key events after its end are dropped.
        platformWindow->setFirstResponder([weakRoot](const pf::KeyEvent& event) {
            if (auto root = weakRoot.strongRef()) root->handleKeyEvent(event);
        });
    }
    _establishRootLayerBounds();
    _establishRootContext();
}

void GXWindow::_establishRootLayerBounds() {
    pf::Rect display = PFDisplay::mainDisplay()->bounds();
    // The interface size comes from the display mode, not from the display's bounds, and the two
    // may differ. Only the origin is taken from the display.
    pf::Size interface = interfaceSizeForCurrentMode();
    if (display.size != interface)
        _KRXLog(4, kGXDisplayLogComponent,
                "Not using display bounds (%f, %f) for root layer; using (%f, %f) instead.",
                display.size.width, display.size.height, interface.width, interface.height);
    pf::Rect bounds(display.origin, interface);
    auto& s = state();
    s.rootView->layer()->setBounds(bounds);
    // Must precede the frame changes below, which read the drawing bounds it stores.
    setMaxBounds(bounds);
    s.rootView->layer()->setFrame(GXScreen::drawingBounds());
    s.rootView->layer()->setGeometryFlipped(true);
    // Refits planes of all listed windows, including those hidden behind an opaque one.
    for (auto& window : s.windows) window->_plane->setFrame(GXScreen::drawingBounds());
}

void GXWindow::_establishRootContext() {
    // Considers every potential mode, not just the current one. A display at 1280x720 that could
    // also run 1920x1080 has the larger size as its target and so needs scaling.
    bool fullHD = false;
    for (auto& mode : GXDisplayManager::sharedInstance()->allPotentialModes())
        fullHD = fullHD || (mode->width() == 1920 && mode->height() == 1080);
    pf::Size target = fullHD ? pf::Size{1920, 1080} : pf::Size{1280, 720};
    bool needsScaling = PFDisplay::mainDisplay()->bounds().size != target;

    auto& s = state();
    if (s.rootContext) {
        // A stored context holds true, so it is kept while scaling is still needed. Otherwise it
        // is cleared, and the branch below leaves it empty.
        if (*s.rootContext == needsScaling) {
            _KRXLog(4, kGXDisplayLogComponent, "Not recreating root context - no scaling change.");
            return;
        }
        _KRXLog(4, kGXDisplayLogComponent, "Recreating root context because of scaling change.");
        s.rootContext.reset();
    }
    pf::Value allowed = pf::PreferenceStore::sharedInstance()->copyAppValue(
        "KRXAllowDisplayScaling", kGXShellPreferenceDomain);
    if (needsScaling && allowed.boolValue(true)) {
        _KRXLog(4, kGXDisplayLogComponent, "Enabling CA root layer scaling.");
        s.rootContext = true;
    } else {
        _KRXLog(4, kGXDisplayLogComponent, "NOT enabling CA root layer scaling.");
    }
    // The outputs compose what the display is told: the root scaled to it, or at its own size.
    PFDisplay::mainDisplay()->setScalesRootLayer(s.rootContext.has_value());
}

void GXWindow::setMaxBounds(const pf::Rect& bounds) {
    // Unchanged bounds end here, which spares the caches a purge and observers a notification.
    if (GXScreen::drawingBounds() == bounds) return;
    GXScreen::setDrawingBounds(bounds);
    pf::Size size = interfaceFrame().size;
    GXFontCache::sharedInstance()->setDisplaySize(size);
    // No theme may be installed yet. An installed one gets its new size before its image caches
    // are emptied.
    if (auto* theme = GXThemeInfoInterface::shared()) {
        theme->setSize(size);
        theme->purgeCache();
    }
    auto& s = state();
    if (s.rootView) s.rootView->setFrame(bounds);
    // Posted from the main run loop after this call has finished, so observers find the root view
    // already resized and marked for layout.
    pf::RunLoop::main()->performAfterDelay(0, [] {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
            kGXWindowMaxBoundsChanged, nullptr);
    });
    if (s.rootView) setNeedsLayoutOnAllSublayers(*s.rootView->layer());
}

void GXWindow::_resetForTesting() {
    // Uses a copy because orderOut() erases from the shared list during the loop.
    auto windows = state().windows;
    for (auto& window : windows) window->orderOut();
}
