/*
 * Takes a sharing-server request, sorts it by numeric kind and passes it to the DAAP or DACP
 * handler, or answers it here. Content codes and unknown kinds are answered directly through the
 * respond method, which logs the result and hands the reply to the media core. The shared instance
 * is created once and never destroyed, and fetching it also brings the two handlers into being.
 * Playback kinds cause a notification once the DACP handler has returned.
 */
#include "sharing/server/KRXServerRequestHandler.h"

#include "mediacore/runtime/LMServerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "sharing/library/KRXContentCodesResponse.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/server/KRXServerDAAPRequestHandler.h"
#include "sharing/server/KRXServerDACPRequestHandler.h"

#include <mutex>

namespace {

constexpr const char* kServerLog = "SERVER";
constexpr int32_t kContentCodesKind = 53;

bool isDAAPKind(int32_t kind) { return kind == 50 || (kind >= 151 && kind <= 156) || kind == 250; }

// The ranges have gaps: 431 to 449 and 451 match nothing here, so such a request ends in the 404
// of handleRequest. A newly supported kind must be added here before the DACP handler can see it.
bool isDACPKind(int32_t kind) {
    return kind == 350 || kind == 351 || (kind >= 400 && kind <= 430) || kind == 450 || (kind >= 452 && kind <= 454);
}

// The DACP kinds that start or steer playback.
bool isPlaybackKind(int32_t kind) {
    // Consulted after isDACPKind has accepted the kind, so a kind listed here but missing there
    // would have no effect.
    switch (kind) {
    case 401: case 405: case 406: case 409: case 410: case 411: case 412: case 413: case 414: case 415:
    case 416: case 417: case 419: case 420: case 421: case 422: case 425: case 426: case 452: case 453:
        return true;
    default: return false;
    }
}

// The request's path for the log: its query carries the session and the client's search, which
// stay out of logs.
pf::Value loggedPath(const pf::Value& url) {
    // A value that isn't a string has no query to cut and is logged as it is.
    if (!url.isString()) return url;
    const std::string& text = url.stringValue();
    // "/a/b?x=1" becomes "/a/b". Without a question mark find returns npos, and substr then keeps
    // the whole text.
    return pf::Value(text.substr(0, text.find('?')));
}

}  // namespace

pf::Ref<KRXServerRequestHandler> KRXServerRequestHandler::sharedInstance() {
    static std::once_flag once;
    static KRXServerRequestHandler* instance = nullptr;
    // leakRef gives up the creating reference without releasing it, so the count never falls to
    // zero and the raw pointer stays valid for the life of the process.
    std::call_once(once, [] { instance = pf::make<KRXServerRequestHandler>().leakRef(); });
    // Both handlers register their observers when made: they must exist before the first request.
    (void)KRXServerDAAPRequestHandler::sharedInstance();
    (void)KRXServerDACPRequestHandler::sharedInstance();
    return pf::Ref<KRXServerRequestHandler>(instance);
}

void KRXServerRequestHandler::handleRequest(RequestKey, KRXServerRequest* request) {
    // Handlers and observers run during this call and `this` is used again after them, so a
    // reference is held until the method returns.
    pf::Ref<KRXServerRequestHandler> protectedThis(this);
    int32_t kind = LMServerRequestGetKind(request);
    pf::Value url = LMServerRequestGetURL(request);
    if (KRXLogLevel() >= 5) _KRXLog(5, kServerLog, "Server received request [%@] of type [%d]", loggedPath(url), kind);
    // The DAAP, content-codes and DACP kinds don't overlap, so the order of the tests doesn't
    // change the outcome. Each branch returns, which keeps a request from being answered a second
    // time by the 404 at the end.
    if (isDAAPKind(kind)) {
        KRXServerDAAPRequestHandler::sharedInstance()->handleDAAPRequest(request);
        return;
    }
    if (kind == kContentCodesKind) {
        auto reply = pf::make<KRXContentCodesResponse>();
        respondToRequestHttpCodeBodyMimeTypeForceEncryption(request, uint32_t(reply->httpStatusCode()),
                                                            pf::Value(reply->responseBody()),
                                                            pf::Value(reply->contentType()), false);
        return;
    }
    if (isDACPKind(kind)) {
        KRXServerDACPRequestHandler::sharedInstance()->handleDACPRequest(request);
        // Tested after the handler has returned and without regard to its answer, so observers
        // learn that a playback request came in, not that it succeeded.
        if (isPlaybackKind(kind))
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXServerPlaybackRequestReceived, this);
        return;
    }
    respondToRequestHttpCodeBodyMimeTypeForceEncryption(request, 404, {}, {}, false);
}

void KRXServerRequestHandler::respondToRequestHttpCodeBodyMimeTypeForceEncryption(KRXServerRequest* request,
                                                                                  uint32_t httpCode,
                                                                                  const pf::Value& body,
                                                                                  const pf::Value& mimeType,
                                                                                  bool forceEncryption) {
    if (KRXLogLevel() >= 5)
        _KRXLog(5, kServerLog, "Server finished processing [%@] with HTTP code [%ld].",
                loggedPath(LMServerRequestGetURL(request)), long(httpCode));
    // The media core is asked for no context of its own here: answering never makes one.
    VQLumoraContext* handle = VQLumoraContext::existingInstance();
    LMServerRequestRespond(handle ? handle->context() : nullptr, request, int32_t(httpCode), pf::Value(), body,
                           mimeType, true, forceEncryption, 1);
}
