// Media requests the player cannot load itself: handed to the sender, answered by it.
#include "receiver/HNOlventAgent.h"

#include "media/model/GXMediaPlayer.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/media/PFAssetResourceLoader.h"
#include "platform/receiver/OlventReceiverUIXPCServer.h"
#include "platform/services/KRXLog.h"

namespace {

constexpr const char* kLog = "Olvent";
// The same key carries the ID in the announced request and in the sender's answer, which is how
// the two are matched.
constexpr const char* kRequestIDKey = "FCUP_Response_RequestID";

bool isWebScheme(const pf::URL& url) { return url.scheme() == "http" || url.scheme() == "https"; }

}  // namespace

// True means the agent has taken the request and will finish or cancel it later; false leaves it
// with the caller. A request without a non-empty string ID is turned down, because no answer could
// be matched to it.
bool HNOlventAgent::handleFailedURLRequest(PFAssetResourceLoadingRequest* request) {
    if (!request) return false;
    pf::Value representation = request->serializableRepresentation();
    const pf::Value& requestID = representation[kRequestIDKey];
    if (!requestID.isString() || requestID.stringValue().empty()) return false;
    pf::Ref<PFAssetResourceLoadingRequest> pending(request);
    pf::Weak<HNOlventAgent> weakThis(this);
    // Kept and announced on the main thread, where the sender's answer arrives.
    pf::DispatchQueue::main()->async([weakThis, pending, representation] {
        auto self = weakThis.strongRef();
        // With the agent gone nobody is left to take the sender's answer, so the request is
        // cancelled instead of being left to hang.
        if (!self) return pending->cancel();
        // Stored before the event goes out, so that an answer finds it. A second request with the
        // same ID replaces the first in the map.
        self->_failedURLRequests[pending->requestID()] = pending;
        OlventReceiverUIXPCServer_PostEvent("failedURLRequest", representation);
    });
    return true;
}

// All types are checked before the lookup, so a malformed answer leaves the request waiting and
// the sender can answer again. Success means the answer was used, even when it makes the request
// fail.
int32_t HNOlventAgent::_failedURLResponse(const pf::Value& input) {
    if (!_videoPlayer) return kOlventStatusNoPlayer;
    if (!input.isDictionary()) return kOlventStatusWrongType;
    const pf::Value& requestID = input[kRequestIDKey];
    if (!requestID.isString()) return kOlventStatusMissingRequestID;
    const pf::Value& data = input["FCUP_Response_Data"];
    const pf::Value& statusCode = input["FCUP_Response_StatusCode"];
    const pf::Value& renewal = input["FCUP_Response_ContentRenewalDate"];
    if ((!data.isNull() && !data.isData()) || (!statusCode.isNull() && !statusCode.isNumber()) ||
        (!renewal.isNull() && !renewal.isDate()))
        return kOlventStatusWrongType;
    auto found = _failedURLRequests.find(requestID.stringValue());
    if (found == _failedURLRequests.end()) return kOlventStatusNotFound;
    // The strong reference keeps the request alive past the erase. Since the entry goes first, a
    // repeated answer gets kOlventStatusNotFound and cannot finish the request twice.
    pf::Ref<PFAssetResourceLoadingRequest> request = found->second;
    _failedURLRequests.erase(found);

    // No data and no code gives -1; no data with 404 gives 404. The failure below uses this number
    // as its error code.
    const int status = (data.isData() || statusCode.intValue() != 0) ? int(statusCode.intValue()) : -1;
    pf::HTTPHeaderFields headers;
    for (const auto& [name, value] : input["FCUP_Response_Headers"].dictionaryValue())
        if (value.isString()) headers.set(name, value.stringValue());
    // The answer is the request's own: a sender never renames what the player asked for.
    const pf::URL& url = request->request().url();
    auto response = pf::make<pf::HTTPURLResponse>(url, status, "HTTP/1.1", headers);
    auto failure = [&] {
        request->finishLoadingWithError(pf::Error::errorWithDomainCodeUserInfo(pf::PFURLErrorDomain, status));
    };

    // Handled before the data check, so a body sent along with a redirect is ignored. Location may
    // be relative: seg/2.ts answered for /a/1.ts leads to /a/seg/2.ts. A missing Location or a
    // target other than http or https fails the request.
    if (status == 301 || status == 302 || status == 303 || status == 305) {
        auto location = headers.value("Location");
        pf::URL target = location ? pf::URL::URLWithStringRelativeToURL(*location, url) : pf::URL();
        if (!location || !isWebScheme(target)) {
            _KRXLog(5, kLog, "Olvent resource redirect refused for %@://%@%@", pf::Value(url.scheme()),
                    pf::Value(url.host()), pf::Value(url.path()));
            failure();
            return kOlventStatusSuccess;
        }
        request->finishLoadingWithResponseDataRedirectRequest(response, {}, pf::URLRequest(target));
        return kOlventStatusSuccess;
    }
    // Without data the load fails whatever the status, 200 included. With data, even a 404 is
    // delivered as a normal response carrying that status.
    if (!data.isData()) {
        failure();
        return kOlventStatusSuccess;
    }
    if (renewal.isDate()) request->setContentRenewalDate(renewal.dateValue());
    request->finishLoadingWithResponseDataRedirectRequest(response, data.dataValue());
    return kOlventStatusSuccess;
}
