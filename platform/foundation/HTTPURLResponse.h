#pragma once

#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/URLResponse.h"

#include <optional>
#include <string>
#include <string_view>

namespace pf {

// The response of an HTTP or HTTPS load: status code and header fields (names compared without
// regard to case). MIME type, encoding and length are taken from the header fields.
class HTTPURLResponse final : public URLResponse {
public:
    HTTPURLResponse(pf::URL url, int statusCode, std::string httpVersion, HTTPHeaderFields headerFields);

    int statusCode() const { return _statusCode; }
    // 301, 302, 303, 307 and 308: the answers that name another place to ask.
    static bool isRedirectStatus(int status) {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }
    // "HTTP/1.1", "HTTP/2".
    const std::string& httpVersion() const { return _httpVersion; }
    const HTTPHeaderFields& allHeaderFields() const { return _headerFields; }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const {
        return _headerFields.value(field);
    }

    // A short lower-case text for the status code ("not found"); "server error" and the like for
    // codes without a text of their own.
    static std::string localizedStringForStatusCode(int statusCode);

private:
    ~HTTPURLResponse() override;

    int _statusCode;
    std::string _httpVersion;
    HTTPHeaderFields _headerFields;
};

}  // namespace pf
