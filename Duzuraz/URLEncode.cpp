#include "Duzuraz/URLEncode.h"

#include "platform/base/Strings.h"

std::string urlEncodeByReplacingPercentEscapesUsingEncoding(std::string_view text) {
    return pf::percentEncode(text, pf::kURLUnreservedAllowed);
}
