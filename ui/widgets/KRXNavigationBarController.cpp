#include "ui/widgets/KRXNavigationBarController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GeometryValue.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXNavigationBar.h"

namespace {

constexpr const char* kViewControllersKey = "viewControllers";
constexpr const char* kSelectedViewControllerKey = "selectedViewController";
constexpr const char* kNavigationBarHiddenKey = "navigationBarHidden";

pf::Value titleAttributes() {
    return pf::Value::dictionary({
        {GXFontPointSizeKey, 21.0},
        {GXFontNameKey, "HelveticaNeue"},
        {PFForegroundColorKey, pf::Value(pf::Ref<PFColor>(GXColorWhite()))},
        {GXLineBreakModeKey, kGXStoredLineBreakTruncateTail},
        {GXTextAlignmentKey, kGXStoredTextAlignmentCenter},
        {GXShadowOffsetKey, pf::valueWithSize({})},
    });
}

}  // namespace

KRXNavigationBarController::~KRXNavigationBarController() {
    if (_controllerStack)
        pf::NotificationCenter::defaultCenter()->removeObserverNameObject(
            this, kGXControllerStackBankruptNotification, _controllerStack.get());
    if (_presentationView) _presentationView->setDelegate(nullptr);
}

KRXNavigationBarPresentationView* KRXNavigationBarController::view() {
    if (_presentationView) return _presentationView.get();
    _presentationView = pf::make<KRXNavigationBarPresentationView>();
    _presentationView->setDelegate(pf::IWeak<KRXNavigationBarPresentationViewDelegate>(this));
    KRXNavigationBar* bar = _presentationView->navigationBar();
    bar->registerControlCreationBlock([](const pf::Value& item) {
        auto label = GXTextControl::textControl();
        std::string title;
        if (auto controller = item.objectValueAs<GXController>()) title = controller->title();
        label->setTextWithAttributes(title, titleAttributes());
        label->setObject(item);
        label->setAcceptsFocus(true);
        return pf::Ref<GXControl>(label);
    });
    bar->bindItemsBindingToObjectWithKeyPathOptions(*this, kViewControllersKey, pf::Value());
    bar->bindSelectedItemBindingToObjectWithKeyPathOptions(*this, kSelectedViewControllerKey,
                                                           pf::Value());
    _controllerStack = pf::make<GXControllerStack>();
    _controllerStack->setControlHost(
        pf::IRef<GXViewHosting>(pf::Ref<KRXNavigationBarPresentationView>(_presentationView)));
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXNavigationBarController::_stackWentBankrupt,
        kGXControllerStackBankruptNotification, _controllerStack.get());
    setView(_presentationView);
    _updateControllerStack();
    return _presentationView.get();
}

KRXNavigationBar* KRXNavigationBarController::navigationBar() { return view()->navigationBar(); }

void KRXNavigationBarController::setViewControllers(
    std::vector<pf::Ref<GXController>> controllers) {
    changeValueForKey(kViewControllersKey, [&] { _viewControllers = std::move(controllers); });
}

void KRXNavigationBarController::setSelectedViewController(pf::Ref<GXController> controller) {
    if (controller == _selectedViewController) return;
    changeValueForKey(kSelectedViewControllerKey,
                      [&] { _selectedViewController = std::move(controller); });
    _updateControllerStack();
}

void KRXNavigationBarController::_updateControllerStack() {
    if (!_controllerStack) return;
    if (_selectedViewController)
        _controllerStack->swapController(_selectedViewController);
    else
        _presentationView->setContent(nullptr);
}

void KRXNavigationBarController::_stackWentBankrupt(pf::Notification*) {
    auto* signIn = dynamic_cast<GXAuthenticationController*>(_controllerStack->peekController());
    if (!signIn) return;
    if (pf::Ref<GXController> failure = signIn->failureController())
        _controllerStack->replaceAllControllersWithController(failure);
}

void KRXNavigationBarController::setNavigationBarHidden(bool hidden) {
    if (hidden == _navigationBarHidden) return;
    changeValueForKey(kNavigationBarHiddenKey, [&] { _navigationBarHidden = hidden; });
}

void KRXNavigationBarController::navigationBarPresentationViewWillAppear(
    KRXNavigationBarPresentationView&) {
    setNavigationBarHidden(false);
}

void KRXNavigationBarController::navigationBarPresentationViewWillDisappear(
    KRXNavigationBarPresentationView&) {
    setNavigationBarHidden(true);
}

pf::Value KRXNavigationBarController::valueForKey(const std::string& key) const {
    if (key == kViewControllersKey) {
        pf::Value items = pf::Value::array();
        for (const auto& controller : _viewControllers) items.append(pf::Value(controller));
        return items;
    }
    if (key == kSelectedViewControllerKey)
        return _selectedViewController ? pf::Value(_selectedViewController) : pf::Value();
    if (key == kNavigationBarHiddenKey) return pf::Value(_navigationBarHidden);
    return GXViewController::valueForKey(key);
}

void KRXNavigationBarController::setValueForKey(const pf::Value& value, const std::string& key) {
    if (key == kViewControllersKey) {
        std::vector<pf::Ref<GXController>> controllers;
        if (value.isArray())
            for (const auto& item : value.arrayValue())
                if (auto controller = item.objectValueAs<GXController>())
                    controllers.push_back(controller);
        setViewControllers(std::move(controllers));
        return;
    }
    if (key == kSelectedViewControllerKey) {
        setSelectedViewController(value.objectValueAs<GXController>());
        return;
    }
    GXViewController::setValueForKey(value, key);
}
