/*
 * Runs one settings request from start to finish on the thread that calls main(). The properties
 * are built from the bag and the account, the request is sent and waited for, and the outcome is
 * reduced to an error or a dictionary. Both are stored under the mutex before the completion goes
 * to a global queue, so the completion can read them through the getters.
 */
#include "UniversalQueuemark/QMKSettingsRequestOperation.h"

#include "UniversalQueuemark/QMKDictionaryResponseProcessor.h"
#include "UniversalQueuemark/QMKConnectionAnswer.h"
#include "UniversalQueuemark/QMKLog.h"
#include "UniversalQueuemark/QMKNetworkErrors.h"
#include "UniversalQueuemark/QMKNetworkRequestOperation.h"
#include "UniversalQueuemark/QMKSignInHandler.h"
#include "UniversalQueuemark/QMKURLBag.h"
#include "UniversalQueuemark/QMKUserEnvironment.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLRequestProperties.h"

struct QMKSettingsRequestOperation::Reply {
    QMKConnectionAnswer answer;
    // 0 stands for no HTTP response, which keeps such a reply out of both the 401 and the 2xx
    // branch of main().
    int status() const { return answer.response ? answer.response->statusCode() : 0; }
};

QMKSettingsRequestOperation::~QMKSettingsRequestOperation() = default;

pf::Ref<QVMutableURLRequestProperties> QMKSettingsRequestOperation::requestProperties() const {
    // The key is virtual, so a subclass reaches its own route through the same checks.
    pf::Value value = QMKURLBag()->valueForKeyError(URLBagKey());
    if (!value.isString()) return nullptr;
    pf::URL url = pf::URL::URLWithString(value.stringValue());
    // The account's identity goes only to an https host of the signed bag.
    if (!url || !QMKIsTrustedStoreURL(url)) return nullptr;
    auto properties = pf::make<QVMutableURLRequestProperties>(url);
    properties->setTimeoutInterval(kTimeout);
    properties->setLumoraStoreRequest(true);
    // The settings are the account's: the service knows it by its identifier.
    if (auto dsid = QMKUserEnvironment::currentDSID()) properties->setValueForHTTPHeaderField(*dsid, "X-Dsid");
    return properties;
}

pf::Ref<pf::Error> QMKSettingsRequestOperation::error() const {
    std::lock_guard lock(_mutex);
    return _error;
}

pf::Value QMKSettingsRequestOperation::response() const {
    std::lock_guard lock(_mutex);
    return _response;
}

void QMKSettingsRequestOperation::setRequestCompletionBlock(RequestCompletionBlock block) {
    std::lock_guard lock(_mutex);
    // Set the block before the operation runs: main() takes it once, and one set after that is not
    // called.
    _requestCompletionBlock = std::move(block);
}

QMKSettingsRequestOperation::Reply QMKSettingsRequestOperation::_runNetworkOperation() const {
    Reply reply;
    auto properties = requestProperties();
    // Nothing is sent without properties. The status stays 0, so main() does not try to sign in.
    if (!properties) {
        QMKLog("QMKSettingsRequestOperation - error:%@", "Invalid request params");
        reply.answer.error = pf::Error::withDescription(QMKNetworkErrorDomain, -1, "Invalid request params");
        return reply;
    }
    double start = pf::Clock::currentUptime();
    reply.answer = QMKSendRequestAndWait(properties);
    QMKLog("QMKSettingsRequestOperation - status: %lu elapsed time: %.5f URL: %@", (unsigned long)reply.status(),
           pf::Clock::currentUptime() - start,
           reply.answer.response ? QMKLoggableURLString(reply.answer.response->url().absoluteString()) : std::string());
    if (reply.answer.response)
        QMKNetworkRequestOperation::logNetworkHeaders(reply.answer.response->allHeaderFields(), "QMKSettingsRequestOperation");
    return reply;
}

void QMKSettingsRequestOperation::main() {
    Reply reply = _runNetworkOperation();
    if (reply.status() == 401) {
        QMKSignInHandler* handler = QMKSignInHandler::shared();
        // The second run builds its properties anew and so carries the identifier current after
        // the sign-in. Its answer is final, even if it is another 401.
        if (handler && handler->signInActiveAccount(kTimeout)) reply = _runNetworkOperation();
    }
    pf::Ref<pf::Error> error = reply.answer.error;
    pf::Value response;
    int status = reply.status();
    if (reply.answer.response && status >= 200 && status <= 299) {
        pf::Ref<pf::Error> ignored;  // a body that is no dictionary is a reply without settings
        response = QMKDictionaryResponseProcessor().processResponseData(reply.answer.data, &ignored);
        // A 200 with an array as its body ends with neither a response nor an error, so callers
        // have to test the response as well.
        if (!response.isDictionary()) response = pf::Value();
        QMKDebugLog("QMKSettingsRequestOperation response: %@", response.description());
        error = nullptr;
    } else if (!error && status != 0) {
        // A transport error is kept as it came. Only a reply with a status such as 404 and no
        // error gets one made here, with 404 as its code.
        std::string message = pf::format("%lu: %@", (unsigned long)status, pf::HTTPURLResponse::localizedStringForStatusCode(status));
        QMKLog("QMKSettingsRequestOperation - error:%@", message);
        error = pf::Error::withDescription(QMKNetworkErrorDomain, status, message);
    }
    RequestCompletionBlock completion;
    {
        std::lock_guard lock(_mutex);
        _error = error;
        _response = response;
        // Moved out under the lock but called after it, because the block may use error() and
        // response(), which lock the same non-recursive mutex. A cancelled operation drops its
        // block uncalled.
        if (!isCancelled()) completion = std::move(_requestCompletionBlock);
        _requestCompletionBlock = nullptr;
    }
    if (!completion) return;
    // Keeps the operation alive until the block, which gets a bare pointer, has run.
    pf::Ref<QMKSettingsRequestOperation> protectedThis(this);
    pf::DispatchQueue::global()->async([protectedThis, completion] { completion(protectedThis.get()); });
}
