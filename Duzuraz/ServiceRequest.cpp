#include "Duzuraz/ServiceRequest.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXLog.h"

std::string serviceURLWithoutQuery(const pf::URL& url) {
    return pf::format("%@://%@%@", url.scheme(), url.host(), url.path());
}

ServiceReply sendServiceRequest(const pf::URLRequest& request) {
    ServiceReply reply;
    pf::Ref<pf::URLResponse> response;
    reply.body = pf::URLConnection::sendSynchronousRequestReturningResponseError(request, &response, &reply.error);
    const pf::Ref<pf::HTTPURLResponse> http = pf::dynamicCast<pf::HTTPURLResponse>(response);
    if (!http) return reply;
    if (!http->url().isHTTPSURL()) {
        _KRXLog(2, kKRXSystemLog, "Duzuraz configuration: a reply from %@ ignored",
                serviceURLWithoutQuery(http->url()));
        reply.body.reset();
        return reply;
    }
    reply.status = http->statusCode();
    return reply;
}

std::optional<std::string> serviceReplyText(const std::optional<pf::Bytes>& body) {
    if (!body) return std::nullopt;
    std::string text(body->begin(), body->end());
    if (!pf::isValidUTF8(text)) return std::nullopt;
    return text;
}
