#pragma once

#include "mediacore/runtime/LMTextEncoding.h"
#include "platform/base/Value.h"

#include <cstdint>

namespace pf {
class URL;
}

// The media core's null-safe calls on the platform's URLs. A null URL is the missing object:
// calls on it answer 0, false or a null Value, and its port number is -1.
pf::URL LMCFURLCreateWithBytes(const uint8_t* bytes, int64_t length, LMTextEncoding encoding, const pf::URL* base);
pf::URL LMCFURLCreateWithString(const pf::Value& string, const pf::URL* base);
pf::URL LMCFURLCreateAbsoluteURLWithBytes(const uint8_t* bytes, int64_t length, LMTextEncoding encoding,
                                          const pf::URL* base);
pf::URL LMCFURLCreateFromFileSystemRepresentation(const uint8_t* path, int64_t length, bool isDirectory);
bool LMCFURLGetFileSystemRepresentation(const pf::URL& url, uint8_t* buffer, int64_t size);
pf::URL LMCFURLCopyAbsoluteURL(const pf::URL& url);
pf::Value LMCFURLGetString(const pf::URL& url);
bool LMCFURLCanBeDecomposed(const pf::URL& url);
pf::Value LMCFURLCopyScheme(const pf::URL& url);
pf::Value LMCFURLCopyPath(const pf::URL& url);
pf::Value LMCFURLCopyHostName(const pf::URL& url);
pf::Value LMCFURLCopyUserName(const pf::URL& url);
pf::Value LMCFURLCopyPassword(const pf::URL& url);
pf::Value LMCFURLCopyQueryString(const pf::URL& url);
pf::Value LMCFURLCopyLastPathComponent(const pf::URL& url);
pf::Value LMCFURLCopyPathExtension(const pf::URL& url);
int32_t LMCFURLGetPortNumber(const pf::URL& url);
int32_t LMCFURLGetPortNumber(const pf::URL* url);
// Decodes every escape except those of the characters in `leaveEscaped`; null when malformed.
pf::Value LMCFURLCreateStringByReplacingPercentEscapes(const pf::Value& string, const pf::Value& leaveEscaped);
// Escapes what a URL may not hold, plus `legalToEscape`, but not `leaveUnescaped`.
pf::Value LMCFURLCreateStringByAddingPercentEscapes(const pf::Value& string, const pf::Value& leaveUnescaped,
                                                    const pf::Value& legalToEscape, LMTextEncoding encoding);
pf::URL LMCFURLCreateCopyAppendingPathComponent(const pf::URL& url, const pf::Value& component, bool isDirectory);
pf::URL LMCFURLCreateCopyDeletingLastPathComponent(const pf::URL& url);
