#include "platform/foundation/URLRequest.h"

namespace pf {

URLRequest::URLRequest(pf::URL url, URLRequestCachePolicy cachePolicy, double timeoutInterval)
    : _url(std::move(url)), _timeoutInterval(timeoutInterval), _cachePolicy(cachePolicy) {}

void URLRequest::setHTTPMethod(std::string_view method) {
    _method = std::string(method);
    for (char& c : _method)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (_method.empty()) _method = "GET";
}

}  // namespace pf
