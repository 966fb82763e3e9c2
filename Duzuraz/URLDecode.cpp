#include "Duzuraz/URLDecode.h"

#include "platform/base/Strings.h"

std::optional<std::string> urlDecodeByReplacingPercentEscapesUsingEncoding(std::string_view text) {
    return pf::percentDecode(text);
}
