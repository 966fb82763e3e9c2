#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>

namespace pf {
class HTTPMessage;
}

// Request bodies made from dictionaries, and the content coding of response bodies undone.

inline constexpr int kLMHTTPBodyMultipart = 2;
inline constexpr int kLMHTTPBodyXMLPlist = 3;
inline constexpr int kLMHTTPBodyPreformattedPlist = 4;
inline constexpr int kLMHTTPBodyForm = 5;
inline constexpr int kLMHTTPBodyJSON = 6;
inline constexpr int kLMHTTPBodyRaw = 7;

inline constexpr uint32_t kLMHTTPBodyGzipWhenSmaller = 1;
inline constexpr uint32_t kLMHTTPBodyAlreadyGzipped = 2;
inline constexpr uint32_t kLMHTTPBodyPlistAsOnePart = 4;

// Sets the body, "Content-Type", "Content-Length" and, where asked, "Content-Encoding".
OSStatus LMHTTPRequestSetBody(pf::HTTPMessage* request, const pf::Value& dictionary, int kind, uint32_t flags);
OSStatus LMHTTPRequestSetBodyData(pf::HTTPMessage* request, const pf::Value& data, uint32_t flags);
// Undoes the response's "Content-Encoding" on `body` (the response's own body when null): gzip
// and x-gzip, "identity" being none; any other coding gives -50. The caller's body changes
// only on success.
OSStatus LMHTTPResponseDecodeBody(pf::HTTPMessage* response, pf::Value* body);
// -1 when absent, unparsable or negative.
int64_t LMHTTPMessageGetContentLength(const pf::HTTPMessage* message);

// The form encoding of one text: every byte but ASCII letters, digits and "-._*" escaped.
std::string LMHTTPFormEscape(const std::string& text);
