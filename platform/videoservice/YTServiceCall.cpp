#include "platform/videoservice/YTServiceCall.h"

#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXLog.h"
#include "platform/videoservice/YTServiceConfiguration.h"

namespace {

pf::Ref<pf::URLLoader> serviceLoader() {
    // No cookies and no cache: every answer is the account's own and fresh.
    static pf::Ref<pf::URLLoader>& shared = pf::neverDestroyed(pf::make<pf::URLLoader>(nullptr, nullptr));
    return shared;
}

}  // namespace

pf::Ref<pf::Error> YTServiceCall::pageFailure(const pf::Value& answer, const char* key, const pf::Ref<pf::Error>& error) {
    if (error || answer[key].isArray()) return error;
    return pf::Error::withDescription(kYTServiceErrorDomain, kYTServiceErrorBadAnswer,
                                      "The video service's answer could not be read.");
}

std::string YTServiceCall::segment(const std::string& text) { return pf::URL::percentEncode(text); }

pf::Ref<YTServiceCall> YTServiceCall::start(const std::string& method, const std::string& path,
                                            const Parameters& parameters, const pf::Value& body,
                                            Completion completion) {
    auto call = pf::make<YTServiceCall>();
    call->_path = path;
    call->_completion = std::move(completion);
    pf::Weak<YTServiceCall> weak(call.get());

    pf::URL base = YTServiceConfiguration::serviceURL();
    if (!base) {
        // The path names the kind of request only; queries and bodies may hold what the user typed.
        _KRXLog(3, "YOUTUBE", "no video service deployed: %@ %@ not sent", method, path);
        pf::RunLoop::performOnMainThread([weak] {
            if (auto strong = weak.strongRef())
                strong->finish({}, pf::Error::withDescription(kYTServiceErrorDomain, kYTServiceErrorNotConfigured,
                                                              "No video service is configured."));
        });
        return call;
    }
    std::string text = base.absoluteString();
    while (!text.empty() && text.back() == '/') text.pop_back();
    text += path;
    std::string query;
    for (const auto& [name, value] : parameters)
        query += (query.empty() ? "?" : "&") + pf::URL::percentEncode(name) + "=" + pf::URL::percentEncode(value);
    pf::URLRequest request(pf::URL::URLWithString(text + query), pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                           kTimeout * 2);
    request.setHTTPMethod(method);
    request.setHTTPShouldHandleCookies(false);
    request.setValueForHTTPHeaderField("application/json", "Accept");
    request.setExtraTrustAnchorFile(YTServiceConfiguration::extraTrustAnchorFile());
    std::string token = YTServiceConfiguration::accessToken();
    if (!token.empty()) request.setValueForHTTPHeaderField("Bearer " + token, "Authorization");
    if (!body.isNull()) {
        std::string json = pf::JSONStringWithObject(body).value_or("{}");
        request.setHTTPBody(pf::Bytes(json.begin(), json.end()));
        request.setValueForHTTPHeaderField("application/json", "Content-Type");
    }

    call->_timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kTimeout, false, [weak](pf::Timer*) {
        auto strong = weak.strongRef();
        if (!strong) return;
        _KRXLog(3, "YOUTUBE", "no answer to %@ in %@ s", strong->_path, kTimeout);
        if (strong->_task) strong->_task->cancel();
        strong->finish({}, pf::Error::withDescription(kYTServiceErrorDomain, kYTServiceErrorTimedOut,
                                                      "The video service did not answer."));
    });
    call->_task = serviceLoader()->loadRequest(request, [weak](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response,
                                                               pf::Ref<pf::Error> error) {
        auto strong = weak.strongRef();
        if (!strong) return;
        if (error) {
            _KRXLog(3, "YOUTUBE", "%@ failed: %@ %@", strong->_path, error->domain(), error->code());
            return strong->finish({}, error);
        }
        int status = response ? response->statusCode() : 0;
        if (status < 200 || status >= 300) {
            _KRXLog(3, "YOUTUBE", "%@ refused with status %@", strong->_path, status);
            return strong->finish({}, pf::Error::withDescription(kYTServiceErrorDomain, status,
                                                                 pf::HTTPURLResponse::localizedStringForStatusCode(status)));
        }
        if (data.empty()) return strong->finish({}, nullptr);
        auto answer = pf::JSONObjectWithData(data);
        if (!answer) {
            _KRXLog(3, "YOUTUBE", "%@ answered with no JSON", strong->_path);
            return strong->finish({}, pf::Error::withDescription(kYTServiceErrorDomain, kYTServiceErrorBadAnswer,
                                                                 "The video service's answer could not be read."));
        }
        strong->finish(*answer, nullptr);
    });
    return call;
}

void YTServiceCall::finish(const pf::Value& answer, const pf::Ref<pf::Error>& error) {
    if (_timer) _timer->invalidate();
    _timer = nullptr;
    _task = nullptr;
    Completion completion = std::move(_completion);
    _completion = nullptr;
    pf::Ref<YTServiceCall> keep(this);
    if (completion) completion(answer, error);
}

void YTServiceCall::cancel() {
    _completion = nullptr;
    if (_timer) _timer->invalidate();
    _timer = nullptr;
    if (_task) _task->cancel();
    _task = nullptr;
}

YTServiceCall::~YTServiceCall() {
    if (_timer) _timer->invalidate();
    if (_task) _task->cancel();
}
