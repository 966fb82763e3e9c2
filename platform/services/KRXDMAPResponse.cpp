/*
 * Holds a reply's status, content type and body, and lets a subclass produce the body on request
 * through responseBody.
 */
#include "platform/services/KRXDMAPResponse.h"

#include "platform/base/Format.h"

KRXDMAPResponse::KRXDMAPResponse(pf::Bytes responseBody, int httpStatusCode,
                                 std::string contentType)
    : _responseBody(std::move(responseBody)),
      _httpStatusCode(httpStatusCode),
      _contentType(std::move(contentType)) {}

// A value that is not data is replaced by empty bytes, so _responseBody holds data in every reply.
KRXDMAPResponse::KRXDMAPResponse(const pf::Value& responseBody, int httpStatusCode, std::string contentType)
    : _responseBody(responseBody.isData() ? responseBody : pf::Value(pf::Bytes())),
      _httpStatusCode(httpStatusCode),
      _contentType(std::move(contentType)) {}

KRXDMAPResponse::KRXDMAPResponse() : KRXDMAPResponse(pf::Bytes(), 200, kKRXDMAPContentType) {}

KRXDMAPResponse::~KRXDMAPResponse() = default;

pf::Value KRXDMAPResponse::responseBodyValue() const {
    // An empty stored body leads to responseBody, which a subclass may override.
    if (!_responseBody.dataValue().empty()) return _responseBody;
    return pf::Value(responseBody());
}

std::string KRXDMAPResponse::description() const {
    // Asks responseBody for the size, so a subclass that writes its body on request writes it here
    // too.
    return pf::format("<KRXDMAPResponse %d %s, %zu bytes>", _httpStatusCode, _contentType.c_str(),
                      responseBody().size());
}
