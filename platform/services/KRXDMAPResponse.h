#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

inline constexpr const char* kKRXDMAPContentType = "application/x-dmap-tagged";

// A finished DAAP or DACP reply: status, body and content type. Replies that write their body
// when asked override responseBody.
class KRXDMAPResponse : public pf::Object {
public:
    KRXDMAPResponse(pf::Bytes responseBody, int httpStatusCode, std::string contentType);
    // A reply sharing the bytes of a data value (an earlier reply's body), without a copy.
    KRXDMAPResponse(const pf::Value& responseBody, int httpStatusCode, std::string contentType);
    // An empty 200 reply of DMAP content, for subclasses that write their own body.
    KRXDMAPResponse();

    virtual pf::Bytes responseBody() const { return _responseBody.dataValue(); }
    // The body as a data value: the reply's own bytes, shared rather than copied, when it was
    // made with them; else what responseBody writes.
    pf::Value responseBodyValue() const;
    int httpStatusCode() const { return _httpStatusCode; }
    const std::string& contentType() const { return _contentType; }

    std::string description() const override;

protected:
    ~KRXDMAPResponse() override;

private:
    const pf::Value _responseBody;  // data
    const int _httpStatusCode;
    const std::string _contentType;
};
