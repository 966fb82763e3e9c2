#include "platform/foundation/URLResponse.h"

namespace pf {

URLResponse::URLResponse(pf::URL url, std::string mimeType, int64_t expectedContentLength,
                         std::string textEncodingName)
    : _url(std::move(url)),
      _mimeType(std::move(mimeType)),
      _expectedContentLength(expectedContentLength),
      _textEncodingName(std::move(textEncodingName)) {}

URLResponse::~URLResponse() = default;

std::string URLResponse::description() const {
    return "<URLResponse " + _url.absoluteString() + " " + _mimeType + ">";
}

}  // namespace pf
