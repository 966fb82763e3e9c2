#pragma once

#include "platform/base/Value.h"

namespace pf {
class HTTPMessage;
class URL;
}  // namespace pf

// Which proxy serves a request, from the system proxy settings and, when they name one, the
// proxy auto-configuration script.

// "http://host:port" (or https, socks5) of the first proxy for the request's URL; null for a
// direct connection or a missing argument.
pf::Value LMProxyCopyForURL(const pf::HTTPMessage* request, const pf::Value& settings);
// True when the settings name neither an enabled HTTP proxy nor an enabled auto-configuration URL.
bool LMProxyNoneConfigured(const pf::Value& settings);
// Scheme, "://", host, ":port" when the URL names one, and the path.
std::string LMURLCopyOrigin(const pf::URL& url);
