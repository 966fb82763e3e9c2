#pragma once

#include "mediacore/runtime/LMTextEncoding.h"
#include "platform/base/Value.h"

#include <cstdint>

namespace pf {
class URL;
}

// The media core's null-safe calls on the platform's URLs. A null URL is the missing object:
// calls on it answer 0, false or a null Value, and its port number is -1.
pf::URL LMPFURLCreateWithBytes(const uint8_t* bytes, int64_t length, LMTextEncoding encoding, const pf::URL* base);
pf::URL LMPFURLCreateWithString(const pf::Value& string, const pf::URL* base);
pf::URL LMPFURLCreateAbsoluteURLWithBytes(const uint8_t* bytes, int64_t length, LMTextEncoding encoding,
                                          const pf::URL* base);
pf::URL LMPFURLCreateFromFileSystemRepresentation(const uint8_t* path, int64_t length, bool isDirectory);
bool LMPFURLGetFileSystemRepresentation(const pf::URL& url, uint8_t* buffer, int64_t size);
pf::URL LMPFURLCopyAbsoluteURL(const pf::URL& url);
pf::Value LMPFURLGetString(const pf::URL& url);
bool LMPFURLCanBeDecomposed(const pf::URL& url);
pf::Value LMPFURLCopyScheme(const pf::URL& url);
pf::Value LMPFURLCopyPath(const pf::URL& url);
pf::Value LMPFURLCopyHostName(const pf::URL& url);
pf::Value LMPFURLCopyUserName(const pf::URL& url);
pf::Value LMPFURLCopyPassword(const pf::URL& url);
pf::Value LMPFURLCopyQueryString(const pf::URL& url);
pf::Value LMPFURLCopyLastPathComponent(const pf::URL& url);
pf::Value LMPFURLCopyPathExtension(const pf::URL& url);
int32_t LMPFURLGetPortNumber(const pf::URL& url);
int32_t LMPFURLGetPortNumber(const pf::URL* url);
// Decodes every escape except those of the characters in `leaveEscaped`; null when malformed.
pf::Value LMPFURLCreateStringByReplacingPercentEscapes(const pf::Value& string, const pf::Value& leaveEscaped);
// Escapes what a URL may not hold, plus `legalToEscape`, but not `leaveUnescaped`.
pf::Value LMPFURLCreateStringByAddingPercentEscapes(const pf::Value& string, const pf::Value& leaveUnescaped,
                                                    const pf::Value& legalToEscape, LMTextEncoding encoding);
pf::URL LMPFURLCreateCopyAppendingPathComponent(const pf::URL& url, const pf::Value& component, bool isDirectory);
pf::URL LMPFURLCreateCopyDeletingLastPathComponent(const pf::URL& url);
