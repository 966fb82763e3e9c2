#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>

namespace pf {
class HTTPMessage;
}

// The media core's null-safe calls on the platform's HTTP messages. Strings, data and
// dictionaries travel as pf::Values; a missing message or argument gives 0, false or a null
// Value, and a missing message's status code is 404.
pf::Ref<pf::HTTPMessage> LMCFHTTPMessageCreateRequest(const pf::Value& method, const pf::Value& url,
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
pf::Value LMCFHTTPMessageCopyRequestURL(const pf::HTTPMessage* message);
pf::Value LMCFHTTPMessageCopyRequestMethod(const pf::HTTPMessage* message);
int64_t LMCFHTTPMessageGetResponseStatusCode(const pf::HTTPMessage* message);
