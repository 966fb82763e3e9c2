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
pf::Ref<pf::HTTPMessage> LMCFHTTPMessageCreateRequest(const pf::Value& method, const pf::URL& url,
                                                      const pf::Value& version);
pf::Ref<pf::HTTPMessage> LMCFHTTPMessageCreateEmpty(bool isRequest);
pf::Value LMCFHTTPMessageCopyVersion(const pf::HTTPMessage* message);
pf::Value LMCFHTTPMessageCopyBody(const pf::HTTPMessage* message);
void LMCFHTTPMessageSetBody(pf::HTTPMessage* message, const pf::Value& body);
pf::Value LMCFHTTPMessageCopyHeaderFieldValue(const pf::HTTPMessage* message, const pf::Value& name);
pf::Value LMCFHTTPMessageCopyAllHeaderFields(const pf::HTTPMessage* message);
// A null value removes the field.
void LMCFHTTPMessageSetHeaderFieldValue(pf::HTTPMessage* message, const pf::Value& name, const pf::Value& value);
bool LMCFHTTPMessageAppendBytes(pf::HTTPMessage* message, const uint8_t* bytes, int64_t length);
bool LMCFHTTPMessageIsHeaderComplete(const pf::HTTPMessage* message);
pf::Value LMCFHTTPMessageCopySerializedMessage(const pf::HTTPMessage* message);
// The request's URL; a null URL when the message is not a request or its target is not absolute.
pf::URL LMCFHTTPMessageCopyRequestURL(const pf::HTTPMessage* message);
pf::Value LMCFHTTPMessageCopyRequestMethod(const pf::HTTPMessage* message);
int64_t LMCFHTTPMessageGetResponseStatusCode(const pf::HTTPMessage* message);

// Authentication made from a 401 or 407 response, and credentials applied to requests.
pf::Ref<pf::HTTPAuthentication> LMCFHTTPAuthenticationCreateFromResponse(const pf::HTTPMessage* response);
bool LMCFHTTPAuthenticationIsValid(const pf::HTTPAuthentication* authentication);
pf::Value LMCFHTTPAuthenticationCopyRealm(const pf::HTTPAuthentication* authentication);
bool LMCFHTTPAuthenticationRequiresUserNameAndPassword(const pf::HTTPAuthentication* authentication);
bool LMCFHTTPMessageApplyCredentials(pf::HTTPMessage* request, pf::HTTPAuthentication* authentication,
                                     const pf::Value& user, const pf::Value& password);
// Answers the failed response's challenge, or without one adds Basic credentials when `scheme`
// is "Basic" (to Proxy-Authorization when `forProxy`).
bool LMCFHTTPMessageAddAuthentication(pf::HTTPMessage* request, const pf::HTTPMessage* failedResponse,
                                      const pf::Value& user, const pf::Value& password, const pf::Value& scheme,
                                      bool forProxy);
