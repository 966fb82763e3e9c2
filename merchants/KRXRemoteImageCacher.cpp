/*
 * Walks a list of image URLs one entry at a time, driven by image notifications. Each usable URL
 * becomes a proxy and an image identifier, kept at the same index in parallel lists.
 * _loadNextRequiredURL asks the proxy at the load index for its image: one already at hand moves
 * the index on at once, otherwise the walk rests until a notification with a required identifier
 * moves it on. When the index passes the last entry, or cancel() has set its flag, the state is
 * cleared and the completion is handed over.
 */
#include "merchants/KRXRemoteImageCacher.h"

#include "media/images/GXImageNotifications.h"
#include "media/images/GXURLImageProxyFactory.h"
#include "platform/services/KRXImage.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"

#include <algorithm>

namespace {
// The identifiers and the image requests must use the same size, as notifications are matched by
// the identifier taken for this size.
constexpr GXImageSize kRequiredImageSize = GXImageSizeMedium;
}

KRXRemoteImageCacher::~KRXRemoteImageCacher() {
    if (_observing) pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void KRXRemoteImageCacher::cacheImageURLsCompletionHandler(const std::vector<std::string>& urls, Completion completion) {
    if (_completionHandler) {
        // Moved out and cleared before the call, so that a request made from inside the earlier
        // completion does not find it again and run it twice.
        Completion earlier = std::move(_completionHandler);
        _completionHandler = nullptr;
        earlier(!_anyImageFailures);
    }
    // Comes after the earlier completion, whose result is read from the failure flag cleared here.
    _resetState();
    auto* factory = GXURLImageProxyFactory::shared();
    for (const auto& text : urls) {
        pf::URL url = pf::URL::URLWithString(text);
        if (url.isNull() || !factory) continue;
        pf::IRef<GXImageProxy> proxy = factory->proxyWithURL(url);
        std::optional<std::string> identifier = proxy ? proxy->imageIDForImageSize(kRequiredImageSize) : std::nullopt;
        // A URL that gives no proxy or identifier is left out and is no failure: of three URLs
        // with one malformed, two are walked and the completion can still report true.
        if (!proxy || !identifier) continue;
        _requiredURLImageProxies.push_back(std::move(proxy));
        _requiredURLImageIDs.push_back(*identifier);
        _requiredURLs.push_back(text);
    }
    _completionHandler = std::move(completion);
    // With no usable URL the index 0 is already at the end, so this goes straight to the
    // completion with true.
    _loadNextRequiredURL();
}

void KRXRemoteImageCacher::cancel() {
    // An image that never comes would leave the walk waiting: it ends here instead.
    pf::Ref<KRXRemoteImageCacher> protectedThis(this);
    KRXPerformBlockOnMainThread([protectedThis] {
        protectedThis->_cancelled = true;
        protectedThis->_loadNextRequiredURL();
    });
}

void KRXRemoteImageCacher::_loadNextRequiredURL() {
    pf::Ref<KRXRemoteImageCacher> protectedThis(this);
    if (!_cancelled && size_t(_requiredURLLoadIndex) < _requiredURLImageProxies.size()) {
        KRXPerformBlockOnMainThread([protectedThis] {
            KRXRemoteImageCacher& self = *protectedThis;
            // Checked again because cancel() may have run between posting this block and its
            // start; the call below then takes the ending branch.
            if (self._cancelled || size_t(self._requiredURLLoadIndex) >= self._requiredURLImageProxies.size()) {
                self._loadNextRequiredURL();
                return;
            }
            // Observers are in place before the image is asked for, so its notification cannot be
            // missed.
            if (!self._observing) {
                auto center = pf::NotificationCenter::defaultCenter();
                center->addObserverSelectorNameObject(&self, &KRXRemoteImageCacher::_requiredImageLoaded, GXImageUpdated, nullptr);
                center->addObserverSelectorNameObject(&self, &KRXRemoteImageCacher::_requiredImageLoadFailed, GXImageNotAvailable,
                                                      nullptr);
                self._observing = true;
            }
            if (self._requiredURLImageProxies[self._requiredURLLoadIndex]->imageForImageSize(kRequiredImageSize)) {
                ++self._requiredURLLoadIndex;
                self._loadNextRequiredURL();
            }
        });
        return;
    }
    // Read before _resetState clears it.
    const bool failures = _anyImageFailures;
    _resetState();
    if (!_completionHandler) return;
    Completion completion = std::move(_completionHandler);
    _completionHandler = nullptr;
    KRXPerformBlockOnMainThread([completion, failures] { completion(!failures); });
}

bool KRXRemoteImageCacher::isRequired(const pf::Notification& notification) const {
    const pf::Value& identifier = notification.userInfo()[GXImageIDKey];
    return identifier.isString() && std::find(_requiredURLImageIDs.begin(), _requiredURLImageIDs.end(),
                                              identifier.stringValue()) != _requiredURLImageIDs.end();
}

void KRXRemoteImageCacher::_requiredImageLoaded(pf::Notification* notification) {
    if (!notification || !isRequired(*notification)) return;
    ++_requiredURLLoadIndex;
    _loadNextRequiredURL();
}

void KRXRemoteImageCacher::_requiredImageLoadFailed(pf::Notification* notification) {
    if (!notification || !isRequired(*notification)) return;
    if (size_t(_requiredURLLoadIndex) < _requiredURLs.size() && KRXLogIsEnabled(4, "FEED_PARSER")) {
        pf::URL url = pf::URL::URLWithString(_requiredURLs[_requiredURLLoadIndex]);
        _KRXLog(4, "FEED_PARSER", "Failed to load required image %@", url.scheme() + "://" + url.host() + url.path());
    }
    // A failure only colours the final result; the walk goes on with the next image.
    _anyImageFailures = true;
    ++_requiredURLLoadIndex;
    _loadNextRequiredURL();
}

// Leaves _completionHandler alone, since _loadNextRequiredURL still has to take it after the
// reset.
void KRXRemoteImageCacher::_resetState() {
    _requiredURLImageProxies.clear();
    _requiredURLImageIDs.clear();
    _requiredURLs.clear();
    _requiredURLLoadIndex = 0;
    if (_observing) {
        pf::NotificationCenter::defaultCenter()->removeObserver(this);
        _observing = false;
    }
    _cancelled = false;
    _anyImageFailures = false;
}
