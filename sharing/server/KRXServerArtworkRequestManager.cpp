#include "sharing/server/KRXServerArtworkRequestManager.h"

#include "media/images/GXImageNotifications.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/server/KRXServerArtworkRequest.h"

#include <algorithm>

namespace {
// Artwork is always asked for at this size code.
constexpr GXImageSize kArtworkImageSize = GXImageSizeMedium;

// The image id a notification names: in its user info, or as its object.
std::string imageIDOfNotification(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    if (info.isDictionary() && info[GXImageIDKey].isString()) return info[GXImageIDKey].stringValue();
    if (auto* id = dynamic_cast<GXImageIDObject*>(notification->object())) return id->imageID();
    return {};
}
}  // namespace

KRXServerArtworkRequestManager::KRXServerArtworkRequestManager() {
    auto center = pf::NotificationCenter::defaultCenter();
    pf::Weak<KRXServerArtworkRequestManager> weakThis(this);
    _observerTokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
        GXImageUpdated, nullptr, pf::DispatchQueue::main(), [weakThis](pf::Notification* notification) {
            if (auto self = weakThis.strongRef()) self->_imageUpdated(notification);
        }));
    _observerTokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
        GXImageNotAvailable, nullptr, pf::DispatchQueue::main(), [weakThis](pf::Notification* notification) {
            if (auto self = weakThis.strongRef()) self->_imageUnavailable(notification);
        }));
}

KRXServerArtworkRequestManager::~KRXServerArtworkRequestManager() {
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& token : _observerTokens) center->removeObserver(token.get());
    // Whatever still waits is answered rather than left hanging on its connection.
    auto waiting = std::move(_inflightArtworkRequests);
    for (auto& [imageID, entries] : waiting)
        for (auto& entry : entries) {
            if (entry.timer) entry.timer->invalidate();
            entry.request->setResponseCode(204);
            _completeArtworkRequest(entry.request.get());
        }
}

size_t KRXServerArtworkRequestManager::waitingRequestCount() const {
    size_t count = 0;
    for (const auto& [imageID, entries] : _inflightArtworkRequests) count += entries.size();
    return count;
}

void KRXServerArtworkRequestManager::startArtworkRequestForImageProxyWithServerRequest(
    const pf::IRef<GXImageProxy>& proxy, KRXServerRequest* serverRequest) {
    std::optional<std::string> imageID;
    if (proxy && proxy->supportsImageForImageSize(kArtworkImageSize))
        imageID = proxy->imageIDForImageSize(kArtworkImageSize);
    auto request = pf::make<KRXServerArtworkRequest>(serverRequest);
    if (!imageID || imageID->empty()) {
        request->setResponseCode(204);
        _completeArtworkRequest(request.get());
        return;
    }
    request->setArtworkID(*imageID);
    request->setScaledSize(pf::Size{0, 0});
    if (auto image = proxy->imageForImageSize(kArtworkImageSize)) {
        request->setArtworkImage(image);
        if (_startScalingIfNessecary(request.get())) return;
        request->setResponseCode(200);
        _completeArtworkRequest(request.get());
        return;
    }
    // The proxy's own loading brings the image; the image manager announces it under the id.
    request->setArtworkImageProxy(proxy);
    pf::Weak<KRXServerArtworkRequestManager> weakThis(this);
    pf::Weak<KRXServerArtworkRequest> weakRequest(request.get());
    std::string id = *imageID;
    auto timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        _timeout, false, [weakThis, weakRequest, id](pf::Timer*) {
            auto self = weakThis.strongRef();
            auto waiting = weakRequest.strongRef();
            if (self && waiting) self->_timedOut(id, waiting.get());
        });
    _inflightArtworkRequests[id].push_back({request, timer});
}

void KRXServerArtworkRequestManager::_imageUpdated(pf::Notification* notification) {
    std::string imageID = imageIDOfNotification(notification);
    if (imageID.empty()) return;
    pf::Ref<KRXImage> image;
    const pf::Value& info = notification->userInfo();
    if (info.isDictionary()) image = info[GXImageKey].objectValueAs<KRXImage>();
    _completeWaitingRequests(imageID, image, 204);
}

void KRXServerArtworkRequestManager::_imageUnavailable(pf::Notification* notification) {
    std::string imageID = imageIDOfNotification(notification);
    if (!imageID.empty()) _completeWaitingRequests(imageID, nullptr, 204);
}

void KRXServerArtworkRequestManager::_timedOut(const std::string& imageID, KRXServerArtworkRequest* request) {
    auto found = _inflightArtworkRequests.find(imageID);
    if (found == _inflightArtworkRequests.end()) return;
    auto& entries = found->second;
    auto entry = std::find_if(entries.begin(), entries.end(),
                              [request](const Waiting& waiting) { return waiting.request.get() == request; });
    if (entry == entries.end()) return;
    pf::Ref<KRXServerArtworkRequest> timedOut = entry->request;
    entries.erase(entry);
    if (entries.empty()) _inflightArtworkRequests.erase(found);
    timedOut->setResponseCode(204);
    timedOut->setArtworkImageProxy(nullptr);
    _completeArtworkRequest(timedOut.get());
}

void KRXServerArtworkRequestManager::_completeWaitingRequests(const std::string& imageID,
                                                              const pf::Ref<KRXImage>& image, int32_t responseCode) {
    auto found = _inflightArtworkRequests.find(imageID);
    if (found == _inflightArtworkRequests.end()) return;
    // Taken out first: answering may run code that starts new requests for the same id.
    std::vector<Waiting> entries = std::move(found->second);
    _inflightArtworkRequests.erase(found);
    for (auto& entry : entries) {
        if (entry.timer) entry.timer->invalidate();
        entry.request->setArtworkImageProxy(nullptr);
        if (image) {
            entry.request->setArtworkImage(image);
            if (_startScalingIfNessecary(entry.request.get())) continue;
        } else {
            entry.request->setResponseCode(responseCode);
        }
        _completeArtworkRequest(entry.request.get());
    }
}

void KRXServerArtworkRequestManager::_completeArtworkRequest(KRXServerArtworkRequest* request) {
    pf::Ref<KRXServerArtworkRequest> protectedRequest(request);
    const pf::Ref<KRXImage>& toSend = request->artworkScaledImage() ? request->artworkScaledImage()
                                                                    : request->artworkImage();
    int32_t status = request->responseCode() ? request->responseCode() : 204;
    pf::Value body, mimeType;
    if (toSend) {
        std::optional<pf::Bytes> png;
        if (toSend->image()) png = toSend->image()->pngData();
        if (png && !png->empty()) {
            status = 200;
            body = pf::Value(std::move(*png));
            mimeType = pf::Value("image/png");
        } else {
            status = 204;
        }
    }
    // Answering never makes a media core context of its own.
    VQLumoraContext* handle = VQLumoraContext::existingInstance();
    LMServerRequestRespond(handle ? handle->context() : nullptr, request->serverRequest(), status, pf::Value(), body,
                           mimeType, false, false, 0);
    // The record's reference on the request is what keeps it; it goes with the record.
    request->setServerRequest(nullptr);
}
