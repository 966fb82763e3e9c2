#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pf {

class HTTPMessage;

// What a 401 or 407 response asks for, and the means to answer it: the Basic and Digest (MD5)
// schemes. The challenge comes from outside, so anything this layer cannot answer (an unknown
// scheme or algorithm, a Digest challenge without a nonce) makes no authentication object.
class HTTPAuthentication final : public Object {
public:
    enum class Scheme { Basic, Digest };

    // From a response's WWW-Authenticate (401) or Proxy-Authenticate (407) field; Digest is
    // preferred when both are offered. Null when there is nothing to answer.
    static Ref<HTTPAuthentication> createFromResponse(const HTTPMessage& response);

    bool isValid() const { return _valid; }
    // A later challenge for the same space that was refused leaves this object stale.
    void invalidate() { _valid = false; }
    Scheme scheme() const { return _scheme; }
    const char* schemeName() const { return _scheme == Scheme::Basic ? "Basic" : "Digest"; }
    const std::string& realm() const { return _realm; }
    bool isForProxy() const { return _forProxy; }
    // Both schemes here need them.
    bool requiresUserNameAndPassword() const { return true; }

    // Adds the Authorization (or Proxy-Authorization) field to a request.
    [[nodiscard]] bool applyCredentials(HTTPMessage& request, std::string_view user, std::string_view password);

    // The Digest "response" value (RFC 2617); with an empty `qop` the older form without nc and cnonce.
    static std::string digestResponse(std::string_view user, std::string_view realm, std::string_view password,
                                      std::string_view method, std::string_view uri, std::string_view nonce,
                                      std::string_view qop, std::string_view nonceCount, std::string_view clientNonce);

private:
    HTTPAuthentication() = default;
    ~HTTPAuthentication() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);

    bool _valid = true;
    bool _forProxy = false;
    Scheme _scheme = Scheme::Basic;
    std::string _realm;
    std::string _nonce;
    std::string _opaque;
    bool _qopAuth = false;
    uint32_t _nonceCount = 0;
};

}  // namespace pf
