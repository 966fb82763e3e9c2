#pragma once

#include "platform/base/Error.h"

#include <string>

namespace pf {

// The error of a media transfer over the network that failed. One that never had a server's
// answer (refused, unreachable, cut off) on a box with no way to the internet is the URL
// loading's missing-connection error, carrying the media error as its underlying error, so a
// player can tell "offline" from a broken server; a server's answer (404, 500) stays a media
// network error, as a server on the home network answers without the internet. Any thread.
Ref<Error> mediaTransferError(bool serverAnswered, const std::string& description);

}  // namespace pf
