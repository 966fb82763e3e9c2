/*
 * Builds the main menu's sliding screen, routes remote events through it and pushes the screen of
 * a chosen appliance. loadView creates the view tree from a layout dictionary, and the two grids
 * then read and write the controller's lists and focused appliances through bound closures, so
 * those fields are the state both sides share. An event enters at gxEventActionWithControl and may
 * move the container's focus; the controller observes that focus and answers a change by sliding
 * the container and its parts. _reload drops the tree and runs loadView again, while the lists and
 * focused appliances stay in the controller.
 */
#include "shell/mainmenu/KRXMainMenuController.h"

#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/base/UUID.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "shell/mainmenu/KRXMainMenuAnimationDelegate.h"
#include "shell/mainmenu/KRXMainMenuButton.h"
#include "shell/mainmenu/KRXMainMenuButtonGrid.h"
#include "shell/mainmenu/KRXMainMenuServices.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTopShelfView.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/appliances/GXTopShelfController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/window/GXScreen.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <algorithm>

namespace {

// Events with this originator pass through _handleTouchEvent before the ordinary remote handling,
// and a play/pause hold that carries it does not put the device to sleep.
constexpr uint32_t kNetworkRemoteOriginator = 3;
constexpr int32_t kOpenSound = 1;
constexpr int32_t kCannotOpenSound = 9;
// Played after an event has moved the container's focus, unless the container's own focus search
// handled the event.
constexpr int32_t kFocusMoveSound = 15;
// Played when Up or Down is swallowed because the row has nowhere to send the focus.
constexpr int32_t kRefusedSound = 17;
constexpr int32_t kMenuAtRootSound = 18;
// The top shelf waits this long after the last move along the row before it changes.
constexpr double kTopShelfSettleDelay = 0.2;

// Moves a control to its final center at once and animates the visible position from the old
// center to the new one. Because the center is already final, removing the animation early leaves
// the control at its destination, which _layoutViews relies on.
void slide(GXControl& control, pf::Point to, double duration, pf::IRef<pf::AnimationDelegate> delegate = nullptr) {
    // Read before setCenter; afterwards the old center is gone and the animation would start and
    // end at the same point.
    pf::Point from = control.center();
    control.setCenter(to);
    auto animation = PFBasicAnimation::animationWithKeyPath("position");
    animation->setFromValue(pf::valueWithPoint(from));
    animation->setToValue(pf::valueWithPoint(to));
    animation->setDuration(duration);
    animation->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    if (delegate) animation->setDelegate(std::move(delegate));
    control.addAnimationForKey(animation, "position");
}

}  // namespace

// MARK: Creation

pf::Ref<KRXMainMenuController> KRXMainMenuController::mainMenu() {
    // Either the stack manager or its stack can be absent, for instance before the shell has set
    // them up; callers then get null and have to check for it.
    GXApplicationStackManager* manager = GXApplicationStackManager::existingInstance();
    GXControllerStack* stack = manager ? manager->stack() : nullptr;
    if (!stack) return nullptr;
    auto found = stack->controllersOfClass(typeid(KRXMainMenuController));
    if (found.empty()) return nullptr;
    return pf::Ref<KRXMainMenuController>(static_cast<KRXMainMenuController*>(found.back().get()));
}

KRXMainMenuController::KRXMainMenuController(pf::Ref<GXApplianceManager> manager)
    : _manager(manager ? std::move(manager) : GXApplianceManager::sharedInstance()) {
    // Registered with options 0 and paired with the removal in the destructor. The list the
    // manager holds at this moment is picked up by the direct call at the end of the constructor.
    _manager->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this), "arrangedAppliances", 0,
                                                  nullptr);
    _uniqueIDForPlayPauseRegistration = pf::UUID::random().UUIDString();

    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXMainMenuController::_handleIconManagerImageUpdatedNotification,
                                          "GXApplianceIconDidUpdateNotification", nullptr);
    center->addObserverSelectorNameObject(this, &KRXMainMenuController::merchantChanged,
                                          KRXMerchantsDidChangeNotification, nullptr);
    // The notification center keeps the block, so it captures the controller weakly; a strong
    // capture would keep the controller alive and its destructor, which removes the observer,
    // would not run.
    pf::Weak<KRXMainMenuController> weak(this);
    _observers.push_back(center->addObserverForNameObjectQueueUsingBlock("GXLanguageChanged", nullptr, nullptr,
                                                                         [weak](pf::Notification*) {
                                                                             if (auto self = weak.strongRef())
                                                                                 self->_reload();
                                                                         }));

    // Every six hours the shelves bring their content up to date.
    _topShelfRefreshTask = pf::make<KRXBackgroundTask>(0, 21600, 21600, false);
    // Looks the menu up on the stack each time it runs instead of capturing this one. With no menu
    // on the stack it refreshes nothing and still returns true.
    _topShelfRefreshTask->setPerformBlock([](KRXBackgroundTask*) {
        if (auto menu = mainMenu()) menu->_refreshTopShelfControllers();
        return true;
    });
    KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(_topShelfRefreshTask.get());

    // The manager may have its lists already.
    updateBoundAvailableAppliances();
}

// Undoes the registrations made by the constructor and _layoutViews: timers, block and selector
// observers, both key path observers and the background task. A new registration that refers to
// this object needs its counterpart here.
KRXMainMenuController::~KRXMainMenuController() {
    for (const auto& timer : _delayedPerforms) timer->invalidate();
    if (_reloadTopShelfTimer) _reloadTopShelfTimer->invalidate();
    if (_contextualMenuOverlayTimer) _contextualMenuOverlayTimer->invalidate();
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& observer : _observers) center->removeObserver(observer.get());
    center->removeObserver(this);
    _manager->removeObserverForKeyPath(this, "arrangedAppliances");
    // The focus observer exists only once _layoutViews has run, so the flag guards the removal for
    // a controller whose view was never loaded.
    if (_observingContainerFocus && _containerView) _containerView->removeObserverForKeyPath(this, "focusedControl");
    _applianceIconCache.clear();
    KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(_topShelfRefreshTask.get());
}

// The merchants are bound before the menu is made, so the manager already follows the coordinator
// when the constructor reads its appliances. The view is loaded before the stack takes the menu;
// the loadView in wasPushed then finds a view and returns.
pf::Ref<KRXMainMenuController> KRXMakeMainMenuController(GXControllerStack& stack) {
    auto manager = GXApplianceManager::sharedInstance();
    manager->bindMerchantsToCoordinator(KRXMerchantCoordinator::sharedInstance());
    auto menu = pf::make<KRXMainMenuController>(manager);
    menu->loadView();
    stack.replaceAllControllersWithController(menu);
    return menu;
}

void KRXMainMenuController::observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object*,
                                                                        const pf::Value&, void*) {
    // Two observed objects report here, the manager and the container view, and the key path alone
    // tells them apart. An unknown key path is ignored.
    if (keyPath == "arrangedAppliances") updateBoundAvailableAppliances();
    else if (keyPath == "focusedControl") updateBoundFocusedControlOfContainerView();
}

// MARK: The view

double KRXMainMenuController::layoutNumber(const char* key) const { return _layoutInfo[key].doubleValue(); }

double KRXMainMenuController::slideDuration() const {
    return _layoutInfo["slideAnimation"]["duration"].doubleValue();
}

// The test on view() makes repeated calls harmless, and it is also why _reload has to clear the
// view before calling this again.
void KRXMainMenuController::loadView() {
    if (view()) return;
    pf::Rect screen = GXScreen::drawingBounds();
    auto root = pf::make<GXControl>();
    root->setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));
    root->setAcceptsFocus(true);
    root->setEventDelegate(pf::IWeak<GXEventDelegate>(this));
    root->setBounds({0, 0, screen.size.width, screen.size.height});
    root->setCenter({screen.origin.x + screen.size.width / 2, screen.origin.y + screen.size.height / 2});

    _containerView = pf::make<GXControl>();
    _containerView->setOpaque(true);
    _containerView->setAcceptsFocus(true);
    _containerView->setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));
    root->addSubview(_containerView);
    root->setFocusedControl(_containerView.get());
    // Has to come before _layoutViews, which fetches the root through view() to set its focus and
    // add the cursor.
    setView(root);

    _cursor = pf::make<GXCursorControl>();
    _cursor->setCursorInactive(_appliances.empty());

    // The layout file is read only while no layout is held, so a rebuild by _reload reuses the
    // dictionary. An empty one counts as not held and makes the next build try the file again.
    if (_layoutInfo.isNull() || _layoutInfo.count() == 0) {
        std::string path = pathForPropertyListWithName(*primaryResourceBundle(), "MainMenuLayout");
        pf::Value parsed = path.empty() ? pf::Value() : pf::propertyListWithContentsOfFile(path);
        // A missing path, or contents that are not a dictionary, end as an empty dictionary, so
        // later lookups by key still have a dictionary to work on.
        _layoutInfo = parsed.isDictionary() ? parsed : pf::Value::dictionary();
    }
    _layoutViews();
}

pf::Ref<GXImageControl> KRXMainMenuController::_newBackgroundWithImageNamed(const std::string& name, bool asContents) {
    auto background = pf::make<GXImageControl>();
    background->setOpaque(true);
    auto proxy = KRXResourceImageProxy::imageProxyWithImageNameImageType(name, "png");
    if (asContents) background->setImageProxyAsContents(pf::IRef<GXImageProxy>(proxy));
    else background->setImageProxy(pf::IRef<GXImageProxy>(proxy));
    return background;
}

// Makes the row of primary appliances. The grid holds no reference to the controller's lists; it
// asks for them and hands changes back through the closures bound here.
pf::Ref<KRXMainMenuButtonGrid> KRXMainMenuController::_newMainApplicationsGrid() {
    auto grid = pf::make<KRXMainMenuButtonGrid>(_layoutInfo["segmentedControl"]);
    grid->setAcceptsFocus(true);
    grid->setShouldAlignCenter(true);
    grid->setNavigationalBias(KRXMainMenuButtonGrid::kBiasLeft);
    grid->setDelegate(pf::IWeak<GXGridViewDelegate>(this));
    grid->setDataSource(pf::IWeak<GXGridViewDataSource>(this));
    // The controller owns the grid and the grid owns these closures, so a strong capture would
    // form a cycle that keeps both alive. Once the controller is gone the getters give an empty
    // list or a null appliance.
    pf::Weak<KRXMainMenuController> weak(this);
    grid->bindItems([weak] { return weak.strongRef() ? weak.strongRef()->topShelfAppliances() : Appliances(); },
                    [weak](Appliances items) {
                        if (auto self = weak.strongRef()) self->_topShelfAppliances = std::move(items);
                    });
    // The focused appliance is written through its setter, whereas the items closure above assigns
    // the list field directly.
    grid->bindFocusedItem(
        [weak] { return weak.strongRef() ? weak.strongRef()->focusedTopShelfAppliance() : pf::IRef<GXAppliance>(); },
        [weak](pf::IRef<GXAppliance> item) {
            if (auto self = weak.strongRef()) self->setFocusedTopShelfAppliance(std::move(item));
        });
    grid->bindItemTitleWithBlock([](const pf::IRef<GXAppliance>& item) {
        return item->applianceInfo()->name().value_or("");
    });
    grid->bindItemImageWithBlock([weak](const pf::IRef<GXAppliance>& item) {
        auto self = weak.strongRef();
        return self ? self->_iconForAppliance(item) : nullptr;
    });
    return grid;
}

// Makes the grid of the remaining appliances. It is bound like the row, but to the other list and
// the other focused appliance, and it adds reordering and badge counts.
pf::Ref<KRXMainMenuButtonGrid> KRXMainMenuController::_newInternetContentGrid() {
    auto grid = pf::make<KRXMainMenuButtonGrid>(_layoutInfo["grid"]);
    grid->setAcceptsFocus(true);
    grid->setOpaque(true);
    grid->setNavigationalBias(KRXMainMenuButtonGrid::kBiasRight);
    grid->setAllowsReordering(true);
    grid->setDelegate(pf::IWeak<GXGridViewDelegate>(this));
    grid->setDataSource(pf::IWeak<GXGridViewDataSource>(this));
    pf::Weak<KRXMainMenuController> weak(this);
    // A move writes the new order straight into the list; the grid has already swapped its
    // buttons, so the list's own notice is not sent back to it.
    grid->bindItems([weak] { return weak.strongRef() ? weak.strongRef()->otherAppliances() : Appliances(); },
                    [weak](Appliances items) {
                        if (auto self = weak.strongRef()) self->_otherAppliances = std::move(items);
                    });
    grid->bindFocusedItem(
        [weak] { return weak.strongRef() ? weak.strongRef()->focusedGridAppliance() : pf::IRef<GXAppliance>(); },
        [weak](pf::IRef<GXAppliance> item) {
            if (auto self = weak.strongRef()) self->setFocusedGridAppliance(std::move(item));
        });
    grid->bindItemTitleWithBlock([](const pf::IRef<GXAppliance>& item) {
        return item->applianceInfo()->name().value_or("");
    });
    grid->bindItemImageWithBlock([weak](const pf::IRef<GXAppliance>& item) {
        auto self = weak.strongRef();
        return self ? self->_iconForAppliance(item) : nullptr;
    });
    // The count comes from the merchant behind the appliance. An appliance with no merchant
    // identifier, an identifier the coordinator does not find, or a merchant without info each
    // give 0.
    grid->bindItemIconBadgeCountWithBlock([](const pf::IRef<GXAppliance>& item) -> int32_t {
        std::optional<std::string> merchant = item->applianceInfo()->merchantIdentifier();
        if (!merchant) return 0;
        pf::Ref<KRXMerchant> found = KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier(*merchant);
        pf::Ref<GXMerchantInfo> info = found ? found->info() : nullptr;
        return info ? info->iconBadgeCount() : 0;
    });
    return grid;
}

// Fills the container and wires its focus. Subviews come first, then the initial focus, then the
// focus observer, then the first positioning, whose animations are removed so that the screen
// appears already at rest.
void KRXMainMenuController::_layoutViews() {
    _shelfBackground = _newBackgroundWithImageNamed(_layoutInfo["shelfBackground"]["imageName"].stringValue());
    _appsBackground = _newBackgroundWithImageNamed("BackgroundGradient");
    _mainApplicationsGrid = _newMainApplicationsGrid();
    _internetContentGrid = _newInternetContentGrid();

    _gridScrollControl = pf::make<GXScrollControl>();
    _gridScrollControl->setBackgroundColor(pf::Ref<PFColor>(GXColorClear()));
    _gridScrollControl->setAcceptsFocus(true);
    _gridScrollControl->setFrame(_internetContentGrid->frame());
    _gridScrollControl->setEdgeFadePercentage(0);
    _gridScrollControl->setContent(_internetContentGrid);
    _gridScrollControl->setDefaultFocus(_internetContentGrid.get());
    // The scroll control holds the grid as its content and also keeps this closure, so the closure
    // refers to the grid weakly. Without a grid the proposed point is used unchanged.
    pf::Weak<KRXMainMenuButtonGrid> weakGrid(_internetContentGrid.get());
    _gridScrollControl->setScrollPointAdjuster([weakGrid](GXScrollControl& scroll, pf::Point proposed) {
        auto grid = weakGrid.strongRef();
        return grid ? grid->scrollControlAdjustScrollPosition(scroll, proposed) : proposed;
    });

    // The shelf background goes in first and so has index 0; insertTopShelfView looks for it to
    // place the shelf directly after it, before the gradient, the row and the grid.
    _containerView->addSubview(_shelfBackground);
    _containerView->addSubview(_appsBackground);
    _containerView->addSubview(_mainApplicationsGrid);
    _containerView->addSubview(_gridScrollControl);
    _layoutContainerView();

    _buildContextMenuOverlay();

    GXControl* root = view();
    root->setDefaultFocus(_containerView.get());
    root->setFocusedControl(_containerView.get());
    _containerView->setDefaultFocus(_mainApplicationsGrid.get());
    _containerView->setFocusedControl(_mainApplicationsGrid.get());

    // Added after the initial focus is set, so that assignment is not reported; the direct call
    // below records it instead. The flag tells _reload and the destructor that there is an
    // observer to remove.
    _containerView->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this), "focusedControl", 0,
                                                        nullptr);
    _observingContainerFocus = true;
    updateBoundFocusedControlOfContainerView();

    root->addSubview(_cursor);
    if (!_otherAppliances.empty()) {
        _internetContentGrid->updateBoundItems();
    } else {
        // With nothing in the grid the scroll control must not take focus, or Down from the row
        // could land in an empty area.
        _gridScrollControl->setAcceptsFocus(false);
    }
    _scrollShelfToVisible();
    // These four controls are the ones _scrollShelfToVisible slides. Their centers are already
    // final, so dropping the animations shows them in place instead of sliding in on the first
    // display.
    _containerView->removeAllAnimations();
    _gridScrollControl->removeAllAnimations();
    _appsBackground->removeAllAnimations();
    _mainApplicationsGrid->removeAllAnimations();
}

void KRXMainMenuController::_layoutContainerView() {
    double width = GXScreen::drawingBounds().size.width;
    // In unscaled units s = 380, a = 236 and t = 720. The container is 1100 high with its origin
    // at 720 - 1100 = -380; inside it the shelf background spans 720 to 1100 and the gradient 484
    // to 720, so the two meet at 720.
    double s = GXScaleHeightToScreen(380), a = GXScaleHeightToScreen(236), t = GXScaleHeightToScreen(720);
    _containerView->setFrame({0, t - (s + t), width, s + t});
    _shelfBackground->setFrame({0, t, width, s});
    _appsBackground->setFrame({0, t - a, width, a});
}

// MARK: Focus regions

void KRXMainMenuController::updateBoundFocusedControlOfContainerView() {
    // Called by the focus observer and once directly from _layoutViews. It records the container's
    // focused control and picks the slide that belongs to it.
    if (!_containerView) return;
    pf::Ref<GXControl> now(_containerView->focusedControl());
    pf::Ref<GXControl> old = _containerViewFocusedControl;
    // A null focus keeps the previous control on record. If focus drops out of the grid and comes
    // straight back, the comparison at the end sees no change and does not slide again.
    if (now) _containerViewFocusedControl = now;
    if (now.get() != _gridScrollControl.get()) {
        if (now && (now.get() == _mainApplicationsGrid.get() || now.get() == _topShelfView.get())) {
            auto at = std::find(_otherAppliances.begin(), _otherAppliances.end(), _focusedGridAppliance);
            // The grid's item is remembered only when it is among the first five. Going up from
            // index 4 keeps it for the way back; going up from index 5 clears both the focused
            // appliance and the grid's default focus.
            if (_focusedGridAppliance && at != _otherAppliances.end() && at - _otherAppliances.begin() >= 5) {
                _focusedGridAppliance = nullptr;
                _internetContentGrid->setDefaultFocus(nullptr);
            }
            _scrollShelfToVisible();
        }
        return;
    }
    // The test for a change matters because _scrollApplicationsToVisible shifts the row and the
    // gradient relative to where they are; running it twice in a row would shift them twice.
    if (now != old) _scrollApplicationsToVisible();
}

void KRXMainMenuController::_animateContainerViewToPosition(pf::Point point) {
    slide(*_containerView, point, slideDuration());
}

// Puts the parts back in their resting places with the shelf in view. The targets do not depend on
// how far the parts had moved vertically, so this may run repeatedly and also undoes the relative
// shifts of _scrollApplicationsToVisible.
void KRXMainMenuController::_scrollShelfToVisible() {
    double duration = slideDuration();
    pf::Rect container = _containerView->frame();
    // Gives the same origin as _layoutContainerView: unscaled, 720 - 1100 = -380, and the center
    // then lies at -380 + 550 = 170.
    double restY = GXScaleHeightToScreen(720) - container.size.height;
    _animateContainerViewToPosition({container.origin.x + container.size.width / 2, restY + container.size.height / 2});

    _gridScrollControl->scrollToPoint({0, _internetContentGrid->bounds().size.height});
    pf::Point scroll = _gridScrollControl->center();
    slide(*_gridScrollControl, {scroll.x, _gridScrollControl->bounds().size.height / 2 - GXScaleHeightToScreen(45)},
          duration);

    pf::Rect apps = _appsBackground->bounds();
    pf::Point appsAt = _appsBackground->center();
    // Aligns the gradient's edge with the shelf background's origin whatever the anchor point is.
    // Unscaled and with an anchor of 0.5, the center is 720 - 236 * 0.5 = 602, so the gradient
    // spans 484 to 720 again.
    appsAt.y = _shelfBackground->frame().origin.y - apps.size.height * (1 - _appsBackground->anchorPoint().y);
    slide(*_appsBackground, GXPixelAlignedPosition(appsAt, apps, _appsBackground->anchorPoint()), duration);

    // The shelf may have been taken out of the container when an earlier slide to the grid
    // finished; this puts it back and does nothing if it is still there.
    if (_topShelfView) insertTopShelfView(_topShelfView.get());

    const pf::Value& row = _layoutInfo["segmentedControl"];
    pf::Point rowAt = _mainApplicationsGrid->center();
    // The layout gives the row's origin and height, while slide wants a center, hence the half
    // height. An origin of 100 and a height of 60 would give 130 before scaling.
    rowAt.y = GXScaleHeightToScreen(float(row["yOrigin"].doubleValue())) +
              GXScaleHeightToScreen(float(row["boundsHeight"].doubleValue())) / 2;
    slide(*_mainApplicationsGrid, rowAt, duration);
}

// Slides the container to show the grid and takes the shelf out once that is done. Call it only
// when focus has just entered the grid, and _scrollShelfToVisible before the next time, because
// two of its moves are relative.
void KRXMainMenuController::_scrollApplicationsToVisible() {
    double duration = slideDuration();
    pf::Rect container = _containerView->frame();
    double y = GXScaleHeightToScreen(float(layoutNumber("scrollDistance")));
    _animateContainerViewToPosition({container.origin.x + container.size.width / 2, y + container.size.height / 2});

    double d = GXScaleHeightToScreen(float(layoutNumber("gridScrollDistance")));
    // Remembers the shelf shown when the slide began. A shelf that replaces it during the slide is
    // left alone, and the weak reference does not keep the old one alive.
    pf::Weak<GXTopShelfView> leaving(_topShelfView.get());
    auto removeShelf = pf::make<KRXMainMenuAnimationDelegate>([leaving](bool finished) {
        // A slide that is cut short leaves the shelf in the container, so a quick return to the
        // row does not lose it.
        if (!finished) return;
        if (auto shelf = leaving.strongRef()) shelf->removeFromSuperview();
    });
    pf::Point scroll = _gridScrollControl->center();
    slide(*_gridScrollControl, {scroll.x, _gridScrollControl->bounds().size.height / 2 + d}, duration,
          pf::IRef<pf::AnimationDelegate>(removeShelf));

    pf::Point appsAt = _appsBackground->center();
    // Added to the current center, not computed from the layout: with a distance of 100, a second
    // run without a return to rest would leave the gradient 200 away. The row's shift of 22 below
    // behaves the same way.
    appsAt.y += d;
    slide(*_appsBackground, GXPixelAlignedPosition(appsAt, _appsBackground->bounds(), _appsBackground->anchorPoint()),
          duration);

    pf::Point rowAt = _mainApplicationsGrid->center();
    rowAt.y += GXScaleHeightToScreen(22);
    slide(*_mainApplicationsGrid, rowAt, duration);
}

// Places the shelf directly after the shelf background. A null shelf, or one already in the
// container, is left as it is; one that sits in another view is removed from there first.
void KRXMainMenuController::insertTopShelfView(GXTopShelfView* shelf) {
    if (!shelf || shelf->superview() == _containerView.get()) return;
    if (shelf->superview()) shelf->removeFromSuperview();
    const auto& children = _containerView->subviews();
    size_t above = 0;
    // The background is normally at index 0, which puts the shelf at 1. If it is not found, the
    // shelf goes in at 0.
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == _shelfBackground.get()) above = i + 1;
    _containerView->insertSubviewAtIndex(pf::Ref<GXControl>(shelf), above);
}

// MARK: Events

void KRXMainMenuController::controlWasActivated() {
    GXViewController::controlWasActivated();
    if (auto* services = KRXMainMenuServices::shared()) services->setNeedsUpdateRentals();
}

void KRXMainMenuController::wasPushed() {
    loadView();
    GXViewController::wasPushed();
}

// Offers the event to the focused control, then the touch handler, the remote handler, the
// container's own focus search and the wrapped-row rule, stopping at the first that takes it. What
// is left falls through to Menu and the play/pause hold. Events for a control other than the root
// view are declined.
bool KRXMainMenuController::gxEventActionWithControl(GXEvent& event, GXControl& control) {
    if (&control != view() || !_containerView) return false;
    // Handling the event can push screens or change the stack, so this reference keeps the
    // controller alive until the method returns.
    pf::Ref<KRXMainMenuController> protectedThis(this);
    // Both focus holders are taken before the event is dispatched; afterwards they are compared
    // with the new state to see which way the focus went.
    pf::Ref<GXControl> focused(_containerView->focusedControl());
    pf::Ref<GXControl> gridFocus(_internetContentGrid->focusedControl());
    GXControl* scroll = _gridScrollControl.get();
    // Set for the duration of an event that starts on the row and cleared on both ways out. A new
    // early return has to clear it too.
    _suppressShelfReloadFromFocusedAppliance = focused.get() == _mainApplicationsGrid.get();

    bool handled = false;
    // The container plays the focus sound itself when its own search moves the focus.
    bool soundPlayed = false;
    if (focused && focused->gxEventAction(event)) {
        _internetContentGrid->setDefaultFocus(nullptr);
        handled = true;
    } else {
        if (event.originator() == kNetworkRemoteOriginator) handled = _handleTouchEvent(event);
        if (!handled) handled = _handleRemoteEvent(event);
        if (!handled) handled = soundPlayed = _containerView->gxEventAction(event);
        if (!handled) handled = _enterGridFromWrappedRow(event);
    }

    if (handled) {
        // Relies on the focus observer having updated this field during the handling above. If it
        // still equals the control focused before, the event did not move the container's focus
        // and no sound is played.
        GXControl* now = _containerViewFocusedControl.get();
        if (now && now != focused.get()) {
            // On the way from the grid to the row, the button that had the focus before the event
            // becomes the grid's default focus. The opposite branch reads it back and focuses it
            // when the grid is entered again.
            if (focused.get() == scroll && now == _mainApplicationsGrid.get()) {
                _internetContentGrid->setDefaultFocus(gridFocus.get());
            } else if (focused.get() == _mainApplicationsGrid.get() && now == scroll) {
                _displayOneTimeGridEditHint();
                _gridScrollControl->setFocusedControl(_internetContentGrid.get());
                if (GXControl* remembered = _internetContentGrid->defaultFocus())
                    _internetContentGrid->setFocusedControl(remembered);
            }
            if (!soundPlayed) GXSoundHandler::playSound(kFocusMoveSound);
        }
        // Schedules a reload only when the shelf on display does not belong to the focused
        // appliance. Two nulls compare equal, so an appliance without a shelf controller causes no
        // reload while none is shown.
        if (topShelfControllerForApp(_focusedTopShelfAppliance) != dynamic_cast<GXTopShelfController*>(_shelfController.get()))
            scheduleTopShelfReload();
        _suppressShelfReloadFromFocusedAppliance = false;
        return true;
    }
    _suppressShelfReloadFromFocusedAppliance = false;

    // Reached only when nothing above took the event. A press in the grid returns to the row; a
    // press anywhere else on this screen is consumed with a sound. Events whose value is not 1 go
    // on to the test below.
    if (event.remoteAction() == kGXRemoteMenuButton && event.value() == 1) {
        if (focused.get() == scroll) {
            // The grid keeps its item for the way back, unless the move to the row forgets it.
            _internetContentGrid->setDefaultFocus(gridFocus.get());
            _containerView->setFocusedControl(_mainApplicationsGrid.get());
            // Coming back with Menu selects the first primary appliance, not the one last focused.
            // The field is set before updateBoundFocusedItem, which reads it through the closure
            // bound to the row.
            if (!_topShelfAppliances.empty()) setFocusedTopShelfAppliance(_topShelfAppliances.front());
            _mainApplicationsGrid->updateBoundFocusedItem();
            return true;
        }
        // Menu on the main menu never leaves it.
        GXSoundHandler::playSound(kMenuAtRootSound);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXControlFocusDidNotChangeNotification,
                                                                            nullptr);
        return true;
    }
    // Left to others when the hold comes from a network remote or when the top shelf has the
    // focus. Otherwise it counts as handled even if there are no services to carry it out.
    if (event.remoteAction() == kGXRemotePlayPauseButtonHold && event.originator() != kNetworkRemoteOriginator &&
        focused.get() != _topShelfView.get()) {
        if (auto* services = KRXMainMenuServices::shared()) services->sleepDevice();
        return true;
    }
    return false;
}

// Handles the Up and Down presses for which the container's own focus search is not used.
// Returning false passes the event on to that search, as for Up from the grid or Down from the row
// when the grid has items.
bool KRXMainMenuController::_handleRemoteEvent(GXEvent& event) {
    if (event.value() != 1) return false;
    GXControl* focused = _containerView->focusedControl();
    int32_t action = event.remoteAction();
    if (action == kGXRemoteUpButton || action == kGXRemoteTouchUp) {
        if (focused != _mainApplicationsGrid.get()) return false;
        // Up enters the shelf only when the shelf shown belongs to the focused appliance, no
        // transition is running and the view accepts focus. Otherwise the press is refused but
        // still reported as handled, so the container does not search for another target.
        bool caughtUp = topShelfControllerForApp(_focusedTopShelfAppliance) ==
                        dynamic_cast<GXTopShelfController*>(_shelfController.get());
        if (_shelfTransitionInFlight || !caughtUp || !_topShelfView || !_topShelfView->acceptsFocus()) {
            GXSoundHandler::playSound(kRefusedSound);
            return true;
        }
        _containerView->setFocusedControl(_topShelfView.get());
        return true;
    }
    if (action == kGXRemoteDownButton || action == kGXRemoteTouchDown) {
        if (focused == _mainApplicationsGrid.get() && _otherAppliances.empty()) {
            GXSoundHandler::playSound(kRefusedSound);
            return true;
        }
        if (_topShelfView && focused == _topShelfView.get()) {
            _containerView->setFocusedControl(_mainApplicationsGrid.get());
            return true;
        }
    }
    return false;
}

// A row of more primaries than fit on one line wraps, and its lower line lies over the grid's
// frame, where the container's focus search finds nothing below it: Down from there enters the
// grid at the item it remembers, else at its top.
bool KRXMainMenuController::_enterGridFromWrappedRow(GXEvent& event) {
    // Tried last, after the container's search has declined the event, so rows that fit on one
    // line do not depend on it.
    int32_t action = event.remoteAction();
    if (event.value() != 1 || (action != kGXRemoteDownButton && action != kGXRemoteTouchDown)) return false;
    if (_containerView->focusedControl() != _mainApplicationsGrid.get() || _otherAppliances.empty()) return false;
    if (!_gridScrollControl || !_gridScrollControl->acceptsFocus()) return false;
    _containerView->setFocusedControl(_gridScrollControl.get());
    if (!_internetContentGrid->defaultFocus()) _internetContentGrid->focusControlAtIndex(0);
    return true;
}

// In the grid the container gets the touch event directly. Elsewhere, events with value 0 or 1 go
// on to the remote handler unless they are flagged as auto-scrolling, and events with other values
// are swallowed here.
bool KRXMainMenuController::_handleTouchEvent(GXEvent& event) {
    if (_containerView->focusedControl() == _gridScrollControl.get()) {
        // Taken before the event, since the container may move the focus out of the grid; if it
        // lands on the row, this button is kept as the grid's default focus.
        pf::Ref<GXControl> remembered(_internetContentGrid->focusedControl());
        bool result = _containerView->gxEventAction(event);
        if (_containerView->focusedControl() == _mainApplicationsGrid.get())
            _internetContentGrid->setDefaultFocus(remembered.get());
        return result;
    }
    if (event.value() == 0 || event.value() == 1) {
        // A flag that is absent or not a boolean counts as false, so the event continues to the
        // remote handler.
        const pf::Value& autoScrolling = event.eventDictionary()["TouchEvent_AutoScrolling"];
        return autoScrolling.isBool() && autoScrolling.boolValue();
    }
    return true;
}

// Searches only the primary appliances and takes the first whose key matches; an unknown key
// changes nothing. Before the view is loaded it just records the appliance.
void KRXMainMenuController::focusApplianceWithIdentifier(const std::string& key) {
    for (const auto& appliance : _topShelfAppliances) {
        if (appliance->applianceInfo()->key() != key) continue;
        setFocusedTopShelfAppliance(appliance);
        if (_containerView) _containerView->setFocusedControl(_mainApplicationsGrid.get());
        if (_mainApplicationsGrid) _mainApplicationsGrid->updateBoundFocusedItem();
        return;
    }
}

bool KRXMainMenuController::gridDidSelectItemAtIndex(GXGridView& grid, int32_t) {
    // The index is not used. Each grid writes its focused item back through its binding, so the
    // controller's own field already names the appliance that was chosen.
    if (&grid == _mainApplicationsGrid.get()) _pushControllerForAppliance(_focusedTopShelfAppliance);
    else if (&grid == _internetContentGrid.get()) _pushControllerForAppliance(_focusedGridAppliance);
    else return false;
    return true;
}

// Prefers the stack this controller is on and falls back to the application's stack. The result
// can be null, and the callers check for it.
GXControllerStack* KRXMainMenuController::stackForPushing() const {
    if (GXControllerStack* own = stack()) return own;
    GXApplicationStackManager* manager = GXApplicationStackManager::existingInstance();
    return manager ? manager->stack() : nullptr;
}

// Opens an appliance's screen, possibly behind a privacy welcome screen. A null appliance, or one
// that yields no controller, gives only the refusal sound.
void KRXMainMenuController::_pushControllerForAppliance(const pf::IRef<GXAppliance>& appliance) {
    pf::Ref<GXController> controller = appliance ? appliance->applianceController() : nullptr;
    if (!controller) {
        GXSoundHandler::playSound(kCannotOpenSound);
        return;
    }
    // When the appliance answers with a network alert, the alert is pushed like any other screen,
    // but on recovery this method runs again for the same appliance and asks it for a controller
    // afresh.
    if (auto* alert = dynamic_cast<GXNetworkAlertController*>(controller.get())) {
        pf::Weak<KRXMainMenuController> weak(this);
        pf::IRef<GXAppliance> again = appliance;
        alert->registerNetworkRecoveryBlock([weak, again] {
            if (auto self = weak.strongRef()) self->_pushControllerForAppliance(again);
        });
    }
    pf::Ref<GXController> toPush = controller;
    if (auto* services = KRXMainMenuServices::shared()) {
        pf::Weak<KRXMainMenuController> weak(this);
        // The callback holds the appliance's screen so that it is still there when the welcome is
        // acknowledged. Without an acknowledgement, or once the menu is gone, it is not pushed.
        pf::Ref<GXController> screen = controller;
        pf::Ref<GXController> welcome = services->privacyWelcomeControllerForAppliance(
            *appliance, [weak, screen](bool acknowledged) {
                auto self = weak.strongRef();
                if (!self || !acknowledged) return;
                if (GXControllerStack* stack = self->stackForPushing()) stack->pushController(screen);
            });
        // A welcome controller takes the place of the appliance's screen for now; null means there
        // is nothing to show first and the screen goes up directly.
        if (welcome) toPush = welcome;
    }
    GXSoundHandler::playSound(kOpenSound);
    if (GXControllerStack* stack = stackForPushing()) stack->pushController(toPush);
    // Also reached when the welcome screen was the one pushed, so the services hear of the start
    // before the user has acknowledged it.
    if (auto* services = KRXMainMenuServices::shared()) services->noteApplianceDidStart(appliance->applianceInfo()->key());
}

// MARK: Reloading

void KRXMainMenuController::_reload() {
    // Removed while _containerView still points to the observed container; loadView replaces that
    // pointer, and the old view could then no longer be reached from here.
    if (_observingContainerFocus && _containerView) _containerView->removeObserverForKeyPath(this, "focusedControl");
    _observingContainerFocus = false;
    _containerViewFocusedControl = nullptr;
    if (_cursor) _cursor->removeFromSuperview();
    _cursor = nullptr;
    // Without this loadView would return at once. The shelf controllers are cleared too, so the
    // shelf is set up from scratch for the new tree.
    setView(nullptr);
    _shelfControllersByApplication.clear();
    _shelfController = nullptr;
    _topShelfView = nullptr;
    loadView();
    _reloadTopShelfWithoutAnimating();
}

void KRXMainMenuController::_handleWindowMaxBoundsChanged(pf::Notification* notification) {
    // Frames and distances are scaled to the screen when they are laid out, so a new size needs a
    // rebuilt tree. With no view loaded there is nothing to rebuild, but the cached images are
    // still updated.
    if (view()) _reload();
    _updateCachedApplianceImages();
    GXViewController::_handleWindowMaxBoundsChanged(notification);
}

std::string KRXMainMenuController::accessibilityLabel() const {
    return GXLocalizedStringManager::accessibilityLocalizedStringForKey("MainMenuName");
}

std::string KRXMainMenuController::accessibilityScreenContent() const {
    // Gives the shelf's text while the row or the shelf has the focus. In the grid the shelf is
    // out of sight, so nothing is reported.
    if (!_containerView || _containerView->focusedControl() == _gridScrollControl.get()) return {};
    return _topShelfView ? _topShelfView->accessibilityScreenContent() : std::string();
}

std::optional<int32_t> KRXMainMenuController::numberOfItemsInGrid(GXGridView& grid) {
    // Serves both grids, since each holds its own bound items. A grid of another kind gets no
    // answer, which differs from a count of 0.
    if (auto* buttons = dynamic_cast<KRXMainMenuButtonGrid*>(&grid)) return int32_t(buttons->dataItems().size());
    return std::nullopt;
}
