/*
 * Loads a photo in two steps: a blocking call for the list of its sizes, then an image request
 * handed to the shared URL image loader. Both steps run inside an operation on this loader's
 * queue, and that operation is also the token returned to the caller. It keeps the second step's
 * token, so a cancel can reach the image request as well.
 */
#include "photos/KRXFlickrAssetLoader.h"

#include "photos/KRXFlickrImageSizeOperaion.h"
#include "photos/KRXFlickrParserDelegate.h"
#include "photos/KRXFlickrURLFactory.h"
#include "platform/base/Error.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXURLImageLoader.h"

namespace {

constexpr const char* kLog = "GXLog";

}  // namespace

KRXFlickrAssetLoader::KRXFlickrAssetLoader() : _queue(pf::make<pf::OperationQueue>()) {
    _queue->setName("KRXFlickrAssetLoader");
    // A sizes call blocks its worker thread until the reply arrives, so this also caps how many of
    // them the queue has open at once.
    _queue->setMaxConcurrentOperationCount(kMaximumConcurrentLoads);
}

KRXFlickrAssetLoader::~KRXFlickrAssetLoader() = default;

pf::Ref<KRXFlickrParserDelegate> KRXFlickrAssetLoader::loadFlickrURL(const pf::URL& url) {
    if (url.isNull()) return nullptr;
    pf::URLRequest request(url, pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, kRequestTimeout);
    std::string anchors = KRXFlickrURLFactory::trustAnchorFile();
    if (!anchors.empty()) request.setExtraTrustAnchorFile(anchors);

    pf::Ref<pf::URLResponse> response;
    pf::Ref<pf::Error> error;
    std::optional<pf::Bytes> data = pf::URLConnection::sendSynchronousRequestReturningResponseError(request, &response, &error);
    // Null when there is no response or it is not HTTP; the status test is then skipped and only
    // the data decides. With HTTP, 200 and 299 pass while 199, 300 and 404 fail.
    auto* http = dynamic_cast<pf::HTTPURLResponse*>(response.get());
    // The request carries the application key: only the URL's scheme, host and path are logged.
    if (!data || (http && (http->statusCode() < 200 || http->statusCode() > 299))) {
        // A rejected status may come without an error object, so the status is logged instead, or
        // 0 when there is no HTTP response.
        std::string reason = error ? pf::format("%@ %ld", error->domain(), long(error->code()))
                                   : pf::format("status %ld", long(http ? http->statusCode() : 0));
        _KRXLog(5, kLog, "_loadFlickrURL Error getting response data: %@ (%@)", reason, KRXFlickrURLFactory::loggableURL(url));
        return nullptr;
    }
    if (data->empty()) {
        _KRXLog(5, kLog, "_loadFlickrURL No XML Data to parse");
        return nullptr;
    }
    pf::Ref<KRXFlickrParserDelegate> delegate = KRXFlickrParserDelegate::parseReply(*data);
    if (!delegate) _KRXLog(5, kLog, "_loadFlickrURL Error parsing XML document");
    return delegate;
}

std::optional<std::string> KRXFlickrAssetLoader::imageKeyForObject(const pf::Value& object) {
    // The key is the photo's id alone, so requests for different sizes or crops of one photo share
    // it.
    const pf::Value& identifier = object["id"];
    if (!identifier.isString()) return std::nullopt;
    return identifier.stringValue();
}

pf::Ref<pf::Object> KRXFlickrAssetLoader::loadImageForObjectSizeCropCompletionHandler(const pf::Value& object,
                                                                                      pf::Size size, bool crop,
                                                                                      KRXImageLoadCompletion completion) {
    std::optional<std::string> identifier = imageKeyForObject(object);
    // Without an id nothing is queued and the completion is not called; the null token is the only
    // sign.
    if (!identifier) return nullptr;
    pf::URL sizesURL = pf::make<KRXFlickrURLFactory>()->URLForInfoAboutSizesOfPhotoWithIdentifier(*identifier);
    auto operation = pf::make<KRXFlickrImageSizeOperaion>(
        [sizesURL, size, crop, completion](KRXFlickrImageSizeOperaion& running) {
            pf::Ref<KRXFlickrParserDelegate> sizes = loadFlickrURL(sizesURL);
            std::optional<std::string> path = sizes ? sizes->imagePathForSizeCrop(size, crop) : std::nullopt;
            // A failed sizes call does not stop here. The null URL goes on into the request, and
            // the completion is still handed to the image loader.
            pf::URL imageURL = path ? pf::URL::URLWithString(*path) : pf::URL();
            auto request = KRXFlickrURLFactory::imageRequestForURL(imageURL);
            // Checked after the blocking call, where a cancel is most likely to have come in.
            // Returning here leaves the completion uncalled.
            if (running.isCancelled()) return;
            pf::Ref<pf::Object> token =
                KRXURLImageLoader::sharedInstance()->loadImageForObjectSizeCropCompletionHandler(request, size, crop, completion);
            // Store the token before testing for cancellation again. cancelLoad works in the
            // opposite order, cancelling first and reading the token second, so either it finds
            // this token or the test below sees the cancel. Swapping either pair could let an
            // image load run on.
            running.setLoadRequestToken(token);
            // A cancel that came while the request was being handed over found no token yet.
            if (running.isCancelled()) KRXURLImageLoader::sharedInstance()->cancelLoad(token);
        });
    _queue->addOperation(operation);
    return operation;
}

void KRXFlickrAssetLoader::cancelLoad(const pf::Ref<pf::Object>& token) {
    auto* operation = dynamic_cast<KRXFlickrImageSizeOperaion*>(token.get());
    // A null token or one of another type is ignored.
    if (!operation) return;
    operation->cancel();
    if (pf::Ref<pf::Object> request = operation->loadRequestToken()) KRXURLImageLoader::sharedInstance()->cancelLoad(request);
}
