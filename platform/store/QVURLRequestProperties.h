#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"

#include <string>

// The header naming the client program to the store.
inline constexpr const char* QVHTTPHeaderXZeltoClientIdentifier = "X-Zelto-Client-Identifier";

class QVMutableURLRequestProperties;

// What a store request is made of: a URL, or the key of one in the store URL bag, and how to send
// it. Immutable; mutableCopy() gives a copy to change.
class QVURLRequestProperties : public pf::Object {
public:
    QVURLRequestProperties() = default;
    explicit QVURLRequestProperties(pf::URL url);

    const pf::URL& url() const { return _url; }
    const std::string& urlBagKey() const { return _urlBagKey; }
    const std::string& httpMethod() const { return _httpMethod; }
    const pf::HTTPHeaderFields& httpHeaders() const { return _httpHeaders; }
    const pf::Bytes& httpBody() const { return _httpBody; }
    // Query parameters of a GET, or a form body of a POST without a body of its own.
    const pf::Value& requestParameters() const { return _requestParameters; }
    pf::URLRequestCachePolicy cachePolicy() const { return _cachePolicy; }
    double timeoutInterval() const { return _timeoutInterval; }
    int maximumRetryCount() const { return _maximumRetryCount; }
    // The longest body the request accepts; 0 for no bound.
    size_t maximumBodyLength() const { return _maximumBodyLength; }
    bool isLumoraStoreRequest() const { return _lumoraStoreRequest; }

    pf::Ref<QVMutableURLRequestProperties> mutableCopy() const;
    std::string description() const override;

protected:
    ~QVURLRequestProperties() override = default;

    pf::URL _url;
    std::string _urlBagKey;
    std::string _httpMethod = "GET";
    pf::HTTPHeaderFields _httpHeaders;
    pf::Bytes _httpBody;
    pf::Value _requestParameters = pf::Value::dictionary();
    pf::URLRequestCachePolicy _cachePolicy = pf::URLRequestCachePolicy::UseProtocolCachePolicy;
    double _timeoutInterval = 60;
    int _maximumRetryCount = 0;
    size_t _maximumBodyLength = 0;
    bool _lumoraStoreRequest = false;
};

class QVMutableURLRequestProperties final : public QVURLRequestProperties {
public:
    QVMutableURLRequestProperties() = default;
    explicit QVMutableURLRequestProperties(pf::URL url) : QVURLRequestProperties(std::move(url)) {}
    // URL, method, header fields, body, cache policy and time-out of the request.
    explicit QVMutableURLRequestProperties(const pf::URLRequest& request);

    void setURL(pf::URL url) { _url = std::move(url); }
    void setURLBagKey(std::string key) { _urlBagKey = std::move(key); }
    void setHTTPMethod(std::string method) { _httpMethod = std::move(method); }
    void setHTTPHeaders(pf::HTTPHeaderFields headers) { _httpHeaders = std::move(headers); }
    void setValueForHTTPHeaderField(std::string_view value, std::string_view field) { _httpHeaders.set(field, value); }
    void setHTTPBody(pf::Bytes body) { _httpBody = std::move(body); }
    void setRequestParameters(pf::Value parameters) { _requestParameters = std::move(parameters); }
    void setValueForRequestParameter(pf::Value value, std::string_view name) {
        _requestParameters.setObjectForKey(std::move(value), name);
    }
    void setCachePolicy(pf::URLRequestCachePolicy policy) { _cachePolicy = policy; }
    void setTimeoutInterval(double seconds) { _timeoutInterval = seconds; }
    void setMaximumRetryCount(int count) { _maximumRetryCount = count; }
    void setMaximumBodyLength(size_t bytes) { _maximumBodyLength = bytes; }
    void setLumoraStoreRequest(bool store) { _lumoraStoreRequest = store; }

private:
    ~QVMutableURLRequestProperties() override = default;
};
