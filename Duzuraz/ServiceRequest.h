#pragma once

#include "platform/base/Value.h"
#include "platform/base/Object.h"

#include <optional>
#include <string>

namespace pf {
class Error;
class URL;
class URLRequest;
}  // namespace pf

// One synchronous request to one of the service's own servers (configuration, accounts), as the
// facade's requests read it: the status, the body and the transport error.
struct ServiceReply {
    // 0 when no HTTP reply came back.
    int status = 0;
    std::optional<pf::Bytes> body;
    pf::Ref<pf::Error> error;
};

// A reply that ended anywhere but on https counts as none: its status and body are dropped.
ServiceReply sendServiceRequest(const pf::URLRequest& request);
// The body as text; none without a body or for one that is not UTF-8.
std::optional<std::string> serviceReplyText(const std::optional<pf::Bytes>& body);
// Where a request went, for logs and errors: never its query, which holds the serial and the user.
std::string serviceURLWithoutQuery(const pf::URL& url);
