/*
 * Shows one image full screen and deals with it arriving late or not at all. drawRect uses the
 * cached image, or asks the proxy for it; when neither has one, the screen subscribes to the image
 * notifications and draws nothing. A matching success notification fills the cache, ends the wait
 * and asks for a redraw, which then finds the image. A matching failure ends the wait and puts an
 * alert in the screen's place.
 */
#include "channels/screens/KRXImageViewController.h"

#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedTemplateControllerRegistry.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXURLImageProxy.h"
#include "merchants/GXMerchant.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"

namespace {
// An alert of a single message.
constexpr int32_t kAlertTypeMessage = 3;
}  // namespace

KRXImageViewController::KRXImageViewController() = default;

// A dictionary without a usable image still gives a screen, just one with no proxy. The fields are
// set without the lock because nobody else holds the new screen yet.
pf::Ref<KRXImageViewController> KRXImageViewController::initWithDictionary(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto screen = pf::make<KRXImageViewController>();
    screen->setContentMode(3);
    screen->_merchant = GXMerchant::merchantForObject(dictionary);
    if (pf::Ref<GXURLImageProxy> proxy = imageProxyForImageSpec(dictionary["image"])) {
        proxy->setWriteToDisk(false);
        screen->_imageProxy = pf::IRef<GXImageProxy>(proxy);
    }
    return screen;
}

void KRXImageViewController::registerTemplateClass() {
    KRXFeedTemplateControllerRegistry::registerClass(
        "KRXImageViewController", [](const pf::Value& page) -> pf::Ref<GXController> { return initWithDictionary(page); });
}

// Covers a screen that goes away while still waiting for its image.
KRXImageViewController::~KRXImageViewController() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<GXMerchant> KRXImageViewController::merchant() const {
    std::lock_guard lock(_lock);
    return _merchant;
}
pf::Ref<KRXImage> KRXImageViewController::image() const {
    std::lock_guard lock(_lock);
    return _image;
}
pf::IRef<GXImageProxy> KRXImageViewController::imageProxy() const {
    std::lock_guard lock(_lock);
    return _imageProxy;
}

void KRXImageViewController::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    pf::Ref<KRXImage> shown = image();
    if (!shown) {
        pf::IRef<GXImageProxy> proxy = imageProxy();
        pf::Ref<KRXImage> loaded = proxy ? proxy->imageForImageSize(kImageSize) : nullptr;
        if (!loaded) {
            _setWaitingForImage(true);
            return;
        }
        {
            std::lock_guard lock(_lock);
            _image = loaded;
        }
        shown = loaded;
    }
    shown->drawImageInContextRect(context, bounds());
}

// The early return matters because drawRect may run many times during one wait: without it each
// pass would subscribe again. Ending the wait also requests the redraw that shows the image.
void KRXImageViewController::_setWaitingForImage(bool waiting) {
    if (waiting == _waitingForImage) return;
    auto center = pf::NotificationCenter::defaultCenter();
    if (waiting) {
        center->addObserverSelectorNameObject(this, &KRXImageViewController::_imageLoadSucceeded, GXImageUpdated, nullptr);
        center->addObserverSelectorNameObject(this, &KRXImageViewController::_imageLoadFailed, GXImageNotAvailable, nullptr);
    } else {
        center->removeObserverNameObject(this, GXImageUpdated, nullptr);
        center->removeObserverNameObject(this, GXImageNotAvailable, nullptr);
        setNeedsDisplay();
    }
    _waitingForImage = waiting;
}

// The subscriptions name no particular sender, so news of other images arrives too; the ID for
// this screen's own size picks out the right one. Without a proxy or an ID nothing matches.
bool KRXImageViewController::isOwnImage(const pf::Notification& notification) const {
    pf::IRef<GXImageProxy> proxy = imageProxy();
    const std::optional<std::string> own = proxy ? proxy->imageIDForImageSize(kImageSize) : std::nullopt;
    const pf::Value& id = notification.userInfo()[GXImageIDKey];
    return own && id.isString() && id.stringValue() == *own;
}

void KRXImageViewController::_imageLoadSucceeded(pf::Notification* notification) {
    if (!notification || !isOwnImage(*notification)) return;
    const pf::Value& arrived = notification->userInfo()[GXImageKey];
    if (auto image = pf::dynamicCast<KRXImage>(arrived.objectValue())) {
        std::lock_guard lock(_lock);
        _image = image;
    }
    // image() takes the same non-recursive mutex, so it can be called only after the guard above
    // has gone out of scope. If the notification carried no usable picture and none was cached,
    // the wait goes on.
    if (image()) _setWaitingForImage(false);
}

// The alert takes this screen's own place on the application's stack, wherever it stands: the
// screen above it, if any, stays where it is and the alert waits under it.
void KRXImageViewController::_imageLoadFailed(pf::Notification* notification) {
    if (!notification || !isOwnImage(*notification)) return;
    // Replacing the controller may drop the stack's reference to this screen, so one is held until
    // the method returns.
    pf::Ref<KRXImageViewController> keep(this);
    // Unsubscribing first means a further failure notice cannot bring up a second alert.
    _setWaitingForImage(false);
    pf::Ref<GXMerchant> owner = merchant();
    // With no merchant to translate it, the key itself becomes the alert's text.
    const std::string text = owner ? owner->localizedStringForKey("LumoraMusicStoreCannotProcessRequest")
                                   : std::string("LumoraMusicStoreCannotProcessRequest");
    auto alert = pf::make<GXAlertController>(kAlertTypeMessage, std::nullopt, text, std::nullopt);
    GXControllerStack* controllers = GXApplicationStackManager::sharedInstance()->stack();
    if (!controllers) return;
    controllers->replaceController(pf::Ref<GXController>(this), alert);
}
