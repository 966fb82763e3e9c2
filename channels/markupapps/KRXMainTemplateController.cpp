/*
 * Runs a screen with a menu bar, a banner and background pictures that dissolve into one another.
 * An update builds the list of image proxies and starts fetching them one at a time; image
 * notifications show a fetched picture or drop a failed one, and a one-shot timer moves on through
 * the list. A pending load ends with the first picture shown or when the last one has failed. The
 * fetch index and the display index both point into the same list, so they must be adjusted
 * whenever it changes.
 */
#include "channels/markupapps/KRXMainTemplateController.h"

#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppControlConversion.h"
#include "channels/markupapps/KRXAppControlFactory.h"
#include "channels/markupapps/KRXAppDocumentController.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"

namespace {

// The 16:9 background size of the image proxies.
constexpr GXImageSize kBackgroundImageSize = GXImageSizeLarge;
constexpr double kCrossDissolveSeconds = 0.5;

double designHeight(double height) { return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080)); }

// A proxy that gives no answer counts as not at hand, so it is fetched rather than shown.
bool isAvailable(const GXURLImageProxy& proxy) {
    return proxy.imageForImageSizeIsAvailable(kBackgroundImageSize).value_or(false);
}

// The ID in the user info wins over the one of the posting object. With neither, the result is
// empty and matches no fetch, because the handlers return early when no fetch is under way.
std::optional<std::string> notifiedImageID(const pf::Notification& notification) {
    pf::Value id = notification.userInfo().objectForKey(GXImageIDKey);
    if (id.isString()) return id.stringValue();
    if (auto* object = dynamic_cast<const GXImageIDObject*>(notification.object())) return object->imageID();
    return std::nullopt;
}

}  // namespace

// View.

KRXMainTemplateView::KRXMainTemplateView() { setAcceptsFocus(true); }

KRXMainTemplateView::~KRXMainTemplateView() = default;

void KRXMainTemplateView::setMenuBar(pf::Ref<GXControl> menuBar) {
    if (menuBar == _menuBar) return;
    if (_menuBar) _menuBar->removeFromSuperview();
    _menuBar = std::move(menuBar);
    if (_menuBar) {
        _menuBar->setAcceptsFocus(true);
        addSubview(_menuBar);
    }
    // Runs for a null menu bar too, so the default focus does not stay on a removed view.
    setDefaultFocus(_menuBar.get());
    setNeedsLayout();
}

void KRXMainTemplateView::setBackgroundImage(pf::Ref<GXImageControl> image) {
    if (image == _backgroundImage) return;
    // Taking the picture away happens at once, without a dissolve.
    if (!image) {
        if (_backgroundImage) _backgroundImage->removeFromSuperview();
        _backgroundImage = nullptr;
        return;
    }
    // The picture fills the screen and must not draw the focus away from the menu bar.
    image->setAcceptsFocus(false);
    if (_backgroundImage) {
        // Each later picture dissolves over the one before.
        auto dissolve = pf::TransitionAnimation::animation();
        dissolve->setType(kPFTransitionFade);
        dissolve->setDuration(kCrossDissolveSeconds);
        addAnimationForKey(dissolve, "transition");
        _backgroundImage->removeFromSuperview();
    }
    _backgroundImage = std::move(image);
    // Index 0 keeps the picture behind the menu bar and the banner, whichever was added first.
    insertSubviewAtIndex(_backgroundImage, 0);
    setNeedsLayout();
}

void KRXMainTemplateView::setBannerView(pf::Ref<GXControl> banner) {
    if (banner == _bannerView) return;
    if (_bannerView) _bannerView->removeFromSuperview();
    _bannerView = std::move(banner);
    if (_bannerView) addSubview(_bannerView);
    setNeedsLayout();
}

void KRXMainTemplateView::layoutSubcontrols() {
    const pf::Rect bounds = this->bounds();
    if (_backgroundImage) _backgroundImage->setFrame(bounds);
    if (_menuBar) _menuBar->setFrame(pf::Rect(0, designHeight(70), bounds.size.width, designHeight(106)));
    if (_bannerView) {
        const pf::Size size = _bannerView->sizeThatFits(bounds.size);
        // The banner keeps its own size and ends at the full height: 200 high in bounds of 720, it
        // starts at 520.
        _bannerView->setFrame(pf::Rect(0, bounds.size.height - size.height, size.width, size.height));
    }
}

// Template screen.

KRXMainTemplateController::KRXMainTemplateController() : _outlineView(pf::make<KRXMainTemplateView>()) {
    auto* center = pf::NotificationCenter::defaultCenter().get();
    // The null object means notifications from every sender arrive, including those for pictures
    // of other screens, so the handlers compare image IDs.
    center->addObserverSelectorNameObject(this, &KRXMainTemplateController::_imageUpdated, GXImageUpdated, nullptr);
    center->addObserverSelectorNameObject(this, &KRXMainTemplateController::_imageUnavailable, GXImageNotAvailable,
                                          nullptr);
}

KRXMainTemplateController::~KRXMainTemplateController() {
    for (const auto& proxy : _imageProxies) proxy->cancelImageRequestsForImageSizes(kBackgroundImageSize);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // The timer is held weakly here, so dropping the reference would not stop it.
    if (auto timer = _displayIntervalTimer.strongRef()) timer->invalidate();
}

pf::Ref<GXControl> KRXMainTemplateController::view() { return _outlineView; }

KRXAppDocumentController* KRXMainTemplateController::parentController() const {
    return _parentController.strongRef().get();
}

// Held weakly: the screen does not keep its parent alive, and parentController() gives null once
// the parent is gone.
void KRXMainTemplateController::setParentController(KRXAppDocumentController* controller) {
    _parentController = controller;
}

pf::Ref<pf::Timer> KRXMainTemplateController::displayIntervalTimer() const { return _displayIntervalTimer.strongRef(); }

void KRXMainTemplateController::updateWithViewElement(const pf::Ref<LKViewElement>& element) {
    auto background = element->elementForProperty("background");
    std::vector<pf::Ref<GXURLImageProxy>> proxies;
    if (background) {
        for (const auto& entry : background->elementsForProperty("images")) {
            auto image = pf::dynamicCast<LKImageElement>(entry);
            // Entries that are no image or have no URL are left out, so indexes count the usable
            // pictures and not the entries of the element.
            if (!image || image->url().isNull()) continue;
            proxies.push_back(GXURLImageProxy::proxyWithURL(image->url()));
        }
    }
    _imageProxies = std::move(proxies);
    // A late answer to a request of the old pictures is ignored from here on.
    _imageIDOfFetchedImage.reset();
    _indexOfFetchedImage = kNotFound;
    // The display index survives an update while it still fits the new list; a shorter list sends
    // it back to the start.
    if (_displayImageIndex >= _imageProxies.size()) _displayImageIndex = 0;
    _fetchNext();

    const double interval = background ? background->numberForProperty("transitionInterval") : 0;
    // A missing background and an interval of 0 both give ten seconds.
    _displayInterval = interval == 0 ? 10.0 : interval;

    if (KRXAppControlFactory* factory = KRXAppControlFactory::sharedInstance()) {
        // The previous control is handed back to the factory. If the same view comes out, the
        // setter returns early and leaves the view tree alone.
        _menuBarControl = factory->controlForElementUsingControlForceRefresh(element->elementForProperty("menuBar"),
                                                                             _menuBarControl, true);
        _outlineView->setMenuBar(toAppView(_menuBarControl));
        _bannerControl =
            factory->controlForElementUsingControlForceRefresh(element->elementForProperty("banner"), _bannerControl, true);
        _outlineView->setBannerView(toAppView(_bannerControl));
    }
    _audioElement = background ? pf::Ref<pf::Object>(background->elementForProperty("audio")) : nullptr;
}

// The element has to be set first, since an empty picture list completes at once. Completion may
// also run inside this call when a picture is already at hand; otherwise it waits for the fetch
// that the update started.
void KRXMainTemplateController::loadWithCompletion(std::function<void()> completion) {
    if (_imageProxies.empty()) {
        completion();
        return;
    }
    _loadCompletionBlock = std::move(completion);
    showFirstAvailableWhileLoading();
}

void KRXMainTemplateController::finishLoad() {
    if (!_loadCompletionBlock) return;
    // The block is moved out and cleared before the call, so a completion that comes back into
    // this object finds no load pending and cannot run twice.
    auto completion = std::move(_loadCompletionBlock);
    _loadCompletionBlock = nullptr;
    // The completion may release the last outside reference to this screen.
    pf::Ref<KRXMainTemplateController> keep(this);
    completion();
}

// A pending load ends with the first picture on screen. Fetching passes over pictures already
// at hand, so when the one being fetched fails, a cached picture behind it would otherwise never
// be shown and the load would wait for ever.
bool KRXMainTemplateController::showFirstAvailableWhileLoading() {
    if (!_loadCompletionBlock) return false;
    for (size_t i = 0; i < _imageProxies.size(); ++i) {
        if (!isAvailable(*_imageProxies[i])) continue;
        _updateBackgroundImageWithIndex(i);
        return true;
    }
    return false;
}

// Walks forward from the last fetched index to the next picture not at hand and requests it. The
// walk does not wrap: with pictures 0 to 3, 1 fetched last and 2 at hand, it requests 3, and after
// that a further call does nothing.
void KRXMainTemplateController::_fetchNext() {
    // Showing a picture ends the load, whose completion may activate the screen and fetch.
    if (showFirstAvailableWhileLoading() && _imageIDOfFetchedImage) return;
    size_t index = _indexOfFetchedImage == kNotFound ? 0 : _indexOfFetchedImage + 1;
    while (index < _imageProxies.size() && isAvailable(*_imageProxies[index])) ++index;
    if (index >= _imageProxies.size()) return;
    _indexOfFetchedImage = index;
    // Index and ID are stored before the request, so a notification posted during the call would
    // already be recognised.
    _imageIDOfFetchedImage = _imageProxies[index]->imageIDForImageSize(kBackgroundImageSize);
    _imageProxies[index]->imageForImageSize(kBackgroundImageSize);
}

void KRXMainTemplateController::_imageUpdated(pf::Notification* notification) {
    // The check for a fetch under way comes before the comparison, because two empty IDs would
    // compare equal.
    if (!notification || !_imageIDOfFetchedImage || notifiedImageID(*notification) != _imageIDOfFetchedImage) return;
    pf::Ref<KRXMainTemplateController> keep(this);
    // While a timer runs, the picture only becomes available and waits for its turn. Without one,
    // or during a load, it is shown right away.
    if ((_loadCompletionBlock || !_displayIntervalTimer.strongRef()) && _indexOfFetchedImage < _imageProxies.size())
        _updateBackgroundImageWithIndex(_indexOfFetchedImage);
    // Cleared only after showing: the completion may activate the screen, which starts no fetch
    // while an ID is set. A fetch started there would lose its ID on this line.
    _imageIDOfFetchedImage.reset();
    if (shouldFetchOn()) _fetchNext();
}

void KRXMainTemplateController::_imageUnavailable(pf::Notification* notification) {
    if (!notification || !_imageIDOfFetchedImage || notifiedImageID(*notification) != _imageIDOfFetchedImage) return;
    pf::Ref<KRXMainTemplateController> keep(this);
    const size_t removed = _indexOfFetchedImage;
    if (removed < _imageProxies.size()) {
        _imageProxies.erase(_imageProxies.begin() + long(removed));
        // Keeps the index on the same picture after the erase: with 3 displayed and 1 removed, it
        // becomes 2.
        if (_displayImageIndex > removed) --_displayImageIndex;
    }
    _imageIDOfFetchedImage.reset();
    // The next fetch takes the picture that moved into the removed place.
    _indexOfFetchedImage = removed == 0 || removed == kNotFound ? kNotFound : removed - 1;
    // No picture is left to wait for, so the load ends without one.
    if (_loadCompletionBlock && _imageProxies.empty()) {
        finishLoad();
    } else {
        showFirstAvailableWhileLoading();
    }
    if (shouldFetchOn()) _fetchNext();
}

// Only a shown screen fetches the next picture, except during the load: the document shows the
// screen once it has a picture, so a failed first one must not leave it waiting for the screen.
// Ending the load may have started a fetch already.
bool KRXMainTemplateController::shouldFetchOn() const {
    return !_imageIDOfFetchedImage && (_outlineView->active() || _loadCompletionBlock);
}

// Puts a picture on screen and makes sure a rotation is under way. Callers pass a picture that is
// at hand. The load is finished last, so its completion finds the display index and the timer
// already set and an activation does not schedule a second timer.
void KRXMainTemplateController::_updateBackgroundImageWithIndex(size_t index) {
    if (index >= _imageProxies.size()) return;
    auto image = pf::make<GXImageControl>();
    image->setImageAsContents(_imageProxies[index]->imageForImageSize(kBackgroundImageSize));
    _outlineView->setBackgroundImage(image);
    _displayImageIndex = index;
    if (!_displayIntervalTimer.strongRef()) scheduleRotation();
    finishLoad();
}

void KRXMainTemplateController::scheduleRotation() {
    // The weak reference keeps the waiting timer from holding the screen alive. The timer fires
    // once; each picture shown without a running timer schedules the next turn.
    pf::Weak<KRXMainTemplateController> weak(this);
    _displayIntervalTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(_displayInterval, false, [weak](pf::Timer*) {
        if (auto self = weak.strongRef()) self->_displayIntervalTimerFired();
    });
}

void KRXMainTemplateController::_displayIntervalTimerFired() {
    // Cleared first, because showing a picture schedules a new turn only when no timer is set, and
    // an arriving picture is shown outside a load only under the same condition.
    _displayIntervalTimer = nullptr;
    if (_imageProxies.empty()) return;
    size_t next = _displayImageIndex + 1;
    // After the last of three pictures, index 2, comes 3, which wraps to 0. A single picture
    // follows itself.
    if (next >= _imageProxies.size()) next = 0;
    // A picture still on its way is shown when it arrives, which restarts the rotation.
    if (isAvailable(*_imageProxies[next])) _updateBackgroundImageWithIndex(next);
}

void KRXMainTemplateController::viewWasActivated() {
    // Fetching comes first: during a load it may show a picture and start the rotation itself,
    // which the timer check below then sees.
    if (!_imageIDOfFetchedImage) _fetchNext();
    if (!_loadCompletionBlock && !_displayIntervalTimer.strongRef() && !_imageProxies.empty()) scheduleRotation();
}

// Stops the rotation but keeps the display index, so the next activation carries on from the same
// picture after a full interval.
void KRXMainTemplateController::viewWasDeactivated() {
    if (auto timer = _displayIntervalTimer.strongRef()) timer->invalidate();
    _displayIntervalTimer = nullptr;
}
