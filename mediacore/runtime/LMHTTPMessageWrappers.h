#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>

namespace pf {
class HTTPAuthentication;
class HTTPMessage;
class URL;
}  // namespace pf

// The media core's null-safe calls on the platform's HTTP messages. Strings, data and
// dictionaries travel as pf::Values; a missing message or argument gives 0, false or a null
// Value, and a missing message's status code is 404.
pf::Ref<pf::HTTPMessage> LMPFHTTPMessageCreateRequest(const pf::Value& method, const pf::URL& url,
                                                      const pf::Value& version);
pf::Ref<pf::HTTPMessage> LMPFHTTPMessageCreateEmpty(bool isRequest);
pf::Value LMPFHTTPMessageCopyVersion(const pf::HTTPMessage* message);
pf::Value LMPFHTTPMessageCopyBody(const pf::HTTPMessage* message);
void LMPFHTTPMessageSetBody(pf::HTTPMessage* message, const pf::Value& body);
pf::Value LMPFHTTPMessageCopyHeaderFieldValue(const pf::HTTPMessage* message, const pf::Value& name);
pf::Value LMPFHTTPMessageCopyAllHeaderFields(const pf::HTTPMessage* message);
// A null value removes the field.
void LMPFHTTPMessageSetHeaderFieldValue(pf::HTTPMessage* message, const pf::Value& name, const pf::Value& value);
bool LMPFHTTPMessageAppendBytes(pf::HTTPMessage* message, const uint8_t* bytes, int64_t length);
bool LMPFHTTPMessageIsHeaderComplete(const pf::HTTPMessage* message);
pf::Value LMPFHTTPMessageCopySerializedMessage(const pf::HTTPMessage* message);
// The request's URL; a null URL when the message is not a request or its target is neither
// absolute nor a path. A path is joined to "http://" and the "Host" field (null without one).
pf::URL LMPFHTTPMessageCopyRequestURL(const pf::HTTPMessage* message);
pf::Value LMPFHTTPMessageCopyRequestMethod(const pf::HTTPMessage* message);
int64_t LMPFHTTPMessageGetResponseStatusCode(const pf::HTTPMessage* message);

// Authentication made from a 401 or 407 response, and credentials applied to requests.
pf::Ref<pf::HTTPAuthentication> LMPFHTTPAuthenticationCreateFromResponse(const pf::HTTPMessage* response);
bool LMPFHTTPAuthenticationIsValid(const pf::HTTPAuthentication* authentication);
pf::Value LMPFHTTPAuthenticationCopyRealm(const pf::HTTPAuthentication* authentication);
bool LMPFHTTPAuthenticationRequiresUserNameAndPassword(const pf::HTTPAuthentication* authentication);
bool LMPFHTTPMessageApplyCredentials(pf::HTTPMessage* request, pf::HTTPAuthentication* authentication,
                                     const pf::Value& user, const pf::Value& password);
// Answers the failed response's challenge, or without one adds Basic credentials when `scheme`
// is "Basic" (to Proxy-Authorization when `forProxy`).
bool LMPFHTTPMessageAddAuthentication(pf::HTTPMessage* request, const pf::HTTPMessage* failedResponse,
                                      const pf::Value& user, const pf::Value& password, const pf::Value& scheme,
                                      bool forProxy);
