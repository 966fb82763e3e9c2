/*
 * Turns a markup document into a template screen and passes the events of its life on the stack to
 * the document and the screen. Work runs in two steps: _updateFromAppDocument makes the control
 * and its screen and sets the flags, then _configureWithUpdate reads those flags to load the
 * screen, show it or put up an alert. The constructor runs only the first step; the second waits
 * for activation. Later document updates and window bounds changes run both, at once when active
 * and otherwise on the next activation.
 */
#include "channels/markupapps/KRXAppDocumentController.h"

#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppControlFactory.h"
#include "channels/markupapps/KRXAppInfo.h"
#include "channels/markupapps/KRXAppViewController.h"
#include "merchants/GXMerchantInfo.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/markupkit/LKElementClasses.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {
// Two nulls count as the same and a null never equals an object, so isEqual is only reached with
// both present.
bool sameObject(const pf::Ref<pf::Object>& a, const pf::Ref<pf::Object>& b) {
    if (!a || !b) return a.get() == b.get();
    return a.get() == b.get() || a->isEqual(*b);
}
}  // namespace

KRXAppDocumentController::KRXAppDocumentController(pf::Ref<KRXAppInfo> appInfo, pf::Ref<LKAppDocument> appDocument,
                                                   const pf::Ref<KRXAppBackgroundPlayer>& bgPlayer)
    : _appInfo(std::move(appInfo)), _appDocument(std::move(appDocument)), _bgPlayer(bgPlayer) {
    if (_appDocument) _appDocument->setDelegate(pf::IWeak<LKAppDocumentDelegate>(this));
    _updateFromAppDocument();
}

KRXAppDocumentController::~KRXAppDocumentController() {
    // A screen that has since been given another parent keeps it; only one still naming this
    // controller is let go.
    if (_viewController && _viewController->parentController() == this) _viewController->setParentController(nullptr);
}

// A document in error returns early, so the control, screen and flags of the last good pass stay
// as they were and _configureWithUpdate deals with the error.
void KRXAppDocumentController::_updateFromAppDocument() {
    if (!_appDocument || _appDocument->error()) return;
    KRXAppControlFactory* factory = KRXAppControlFactory::sharedInstance();
    pf::Ref<pf::Object> control;
    if (factory) {
        control = factory->controlForElementUsingControlForceRefresh(_appDocument->templateElement(), _templateControl,
                                                                     _appDocument->isUpdated());
    }
    _viewNeedsLoad = !sameObject(control, _templateControl);
    _templateControl = control;
    // Needed beside _viewNeedsLoad: when the first pass makes nothing, null is compared with null,
    // the controls count as the same and _viewNeedsLoad stays false. This flag is what then leads
    // to the alert.
    _madeNoControl = !control;
    _identifier = _appDocument->identifier();
    if (!_viewNeedsLoad) return;
    // The outgoing screen must hear this before the next line replaces it. One that is not on
    // display hears nothing.
    if (active() && view() && _viewController) _viewController->viewWasDeactivated();
    _viewController = (control && factory) ? factory->toAppViewController(control) : nullptr;
    if (_viewController) _viewController->setParentController(this);
}

void KRXAppDocumentController::_configureWithUpdate(bool update) {
    pf::Ref<pf::Error> error = _appDocument ? _appDocument->error() : nullptr;
    if (error) {
        // The alert takes over only when there is no template or just a loading one. With any
        // other template the current view stays, and the document gets neither onAppear nor
        // onUpdate.
        pf::Ref<LKViewElement> templ = _appDocument->templateElement();
        if (!templ || templ->isKindOfClass(LKLoadingTemplate::elementClass())) setView(_alertViewWithError(error));
        return;
    }
    if (_madeNoControl || !_viewController) {
        // A template that makes nothing would leave the user an empty screen with no way of
        // knowing why: say that the channel could not show it.
        if (!view()) {
            setView(_alertViewWithError(pf::Error::withDescription(KRXAppDocumentErrorDomain, kKRXAppDocumentErrorNoControl,
                                                                   "The template makes no screen")));
        }
        return;
    }
    if (!_viewNeedsLoad) {
        finishConfiguringWithUpdate(update);
        return;
    }
    // Cleared before the load starts, so configuring again with the same control does not begin a
    // second load.
    _viewNeedsLoad = false;
    // The completion does not keep this controller alive; if it is gone when the load ends,
    // nothing happens.
    pf::Weak<KRXAppDocumentController> weakSelf(this);
    pf::IRef<KRXAppViewController> screen = _viewController;
    screen->loadWithCompletion([weakSelf, update] {
        if (auto self = weakSelf.strongRef()) self->finishConfiguringWithUpdate(update);
    });
}

void KRXAppDocumentController::finishConfiguringWithUpdate(bool update) {
    // The calls below reach the player, the screen, the document and the observers of the
    // notification, any of which could drop the last reference to this controller.
    pf::Ref<KRXAppDocumentController> protectedThis(this);
    pf::IRef<KRXAppViewController> screen = _viewController;
    if (!screen) return;
    if (auto player = bgPlayer()) player->playItem(screen->backgroundAudio());
    pf::Ref<GXControl> screenView = screen->view();
    // A refresh that keeps the same view skips this block, so the screen is not activated again
    // and the notification is not posted twice for it.
    if (view() != screenView.get()) {
        setView(screenView);
        if (active() && view()) screen->viewWasActivated();
        if (view()) pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXAppDocumentDidAppearNotification, this);
    }
    if (update) {
        // _appDocument needs no check here: a screen exists only after _updateFromAppDocument
        // found a document, and the field is const.
        _appDocument->onUpdate();
    } else if (view()) {
        _appDocument->onAppear();
    }
}

void KRXAppDocumentController::showErrorAlert(const pf::Ref<pf::Error>& error) {
    pf::Ref<GXControl> alert = _alertViewWithError(error);
    // Without an alert the current view stays up instead of being replaced by nothing.
    if (alert) setView(alert);
}

pf::Ref<GXControl> KRXAppDocumentController::_alertViewWithError(const pf::Ref<pf::Error>& error) const {
    return alertForAppInfoError(_appInfo.get(), error);
}

// With a menu title of "News" the primary text is FeedCannotProcessRequest with "News" filled in;
// a null app info, missing merchant info or an empty title gives the general store text. A null
// error only costs the secondary text.
pf::Ref<GXAlertController> KRXAppDocumentController::alertForAppInfoError(const KRXAppInfo* appInfo,
                                                                          const pf::Ref<pf::Error>& error) {
    const GXMerchantInfo* info = appInfo ? appInfo->merchantInfo().get() : nullptr;
    const std::optional<std::string> title = info ? info->menuTitle() : std::nullopt;
    std::optional<std::string> primary;
    if (title && !title->empty()) {
        primary = pf::format(GXLocalizedString("FeedCannotProcessRequest"), *title);
    } else {
        primary = GXLocalizedString("LumoraMusicStoreCannotProcessRequest");
    }
    std::optional<std::string> secondary;
    const bool details = (info && info->isLoadedByAddSite()) || KRXSettingsFacade::sharedInstance()->runningAnInternalBuild();
    if (details && error) secondary = error->localizedDescription();
    if (primary->empty() && !secondary) return nullptr;
    return GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(3, std::nullopt, primary, secondary);
}

// Updates that arrive while inactive just set the flag, so five of them cost one refresh on the
// next activation.
void KRXAppDocumentController::refreshNowOrWhenActivated() {
    if (!active()) {
        _viewNeedsRefresh = true;
        return;
    }
    pf::Ref<KRXAppDocumentController> protectedThis(this);
    _updateFromAppDocument();
    _configureWithUpdate(true);
}

void KRXAppDocumentController::documentDidUpdate(LKAppDocument*) { refreshNowOrWhenActivated(); }

// Goes the way of a document update, so a document with a working screen gets onUpdate for a
// change of bounds too.
void KRXAppDocumentController::_handleWindowMaxBoundsChanged(pf::Notification* notification) {
    GXViewController::_handleWindowMaxBoundsChanged(notification);
    refreshNowOrWhenActivated();
}

void KRXAppDocumentController::wasPushed() {
    GXViewController::wasPushed();
    if (_appDocument) _appDocument->onLoad();
}

void KRXAppDocumentController::controlWasActivated() {
    GXViewController::controlWasActivated();
    pf::Ref<KRXAppDocumentController> protectedThis(this);
    const bool refresh = _viewNeedsRefresh;
    // Cleared before the work, so that a request made while it runs is not wiped out afterwards.
    _viewNeedsRefresh = false;
    if (refresh) _updateFromAppDocument();
    _configureWithUpdate(refresh);
    if (view() && _viewController) _viewController->viewWasActivated();
}

void KRXAppDocumentController::controlWasDeactivated() {
    GXViewController::controlWasDeactivated();
    // Without a stack both notices are left to wasPopped, which sends the same two; sending them
    // here as well would repeat them.
    if (!stack()) return;
    if (view() && _appDocument) _appDocument->onDisappear();
    if (view() && _viewController) _viewController->viewWasDeactivated();
}

void KRXAppDocumentController::wasBuried() {
    GXViewController::wasBuried();
    if (_viewController) _viewController->wasBuried();
}

void KRXAppDocumentController::wasExhumed() {
    GXViewController::wasExhumed();
    if (_viewController) _viewController->wasExhumed();
}

void KRXAppDocumentController::wasPopped() {
    GXViewController::wasPopped();
    pf::Ref<KRXAppDocumentController> protectedThis(this);
    // A document that never had a view gets onUnload without onDisappear; otherwise onDisappear
    // comes first.
    if (view()) {
        if (_appDocument) _appDocument->onDisappear();
        if (_viewController) _viewController->viewWasDeactivated();
    }
    if (_appDocument) _appDocument->onUnload();
}
