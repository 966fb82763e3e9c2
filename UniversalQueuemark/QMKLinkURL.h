#pragma once

#include "platform/foundation/URL.h"

#include <optional>
#include <string>
#include <string_view>

// The scheme of the box's own watch-list application, which its "play" and punch-out links open.
inline constexpr const char* kQMKApplicationURLScheme = "com.zelto.Queuemark";

// The URL of a link the service hands out, kept only when it opens a secure web page or the
// box's own application: anything else could start some other handler with data from the wire.
// An invalid URL or another scheme gives an invalid URL, with one line naming `what`.
pf::URL qmk_allowedLinkURL(std::string_view text, std::string_view what);
