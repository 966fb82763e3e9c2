#include "platform/store/QVURLRequestProperties.h"

#include "platform/base/Format.h"

QVURLRequestProperties::QVURLRequestProperties(pf::URL url) : _url(std::move(url)) {}

QVMutableURLRequestProperties::QVMutableURLRequestProperties(const pf::URLRequest& request)
    : QVURLRequestProperties(request.url()) {
    _httpMethod = request.httpMethod();
    _httpHeaders = request.allHTTPHeaderFields();
    _httpBody = request.httpBody();
    _cachePolicy = request.cachePolicy();
    _timeoutInterval = request.timeoutInterval();
}

pf::Ref<QVMutableURLRequestProperties> QVURLRequestProperties::mutableCopy() const {
    auto copy = pf::make<QVMutableURLRequestProperties>();
    copy->setURL(_url);
    copy->setURLBagKey(_urlBagKey);
    copy->setHTTPMethod(_httpMethod);
    copy->setHTTPHeaders(_httpHeaders);
    copy->setHTTPBody(_httpBody);
    copy->setRequestParameters(_requestParameters);
    copy->setCachePolicy(_cachePolicy);
    copy->setTimeoutInterval(_timeoutInterval);
    copy->setMaximumRetryCount(_maximumRetryCount);
    copy->setMaximumBodyLength(_maximumBodyLength);
    copy->setLumoraStoreRequest(_lumoraStoreRequest);
    return copy;
}

// Scheme, host and path only: queries and bodies may carry credentials.
std::string QVURLRequestProperties::description() const {
    if (!_url) return pf::format("<QVURLRequestProperties %@ bag key %@>", _httpMethod, _urlBagKey);
    return pf::format("<QVURLRequestProperties %@ %@://%@%@>", _httpMethod, _url.scheme(), _url.host(), _url.path());
}
