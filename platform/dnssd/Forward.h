/*
 * Forward declarations let headers name these types by pointer or reference without including
 * their definitions.
 */
#pragma once

namespace pf {
class NetService;
class NetServiceDelegate;
class NetServiceBrowser;
class NetServiceBrowserDelegate;
}  // namespace pf

namespace pf::dnssd {
class Engine;
class EngineClient;
class EngineOperation;
struct EngineReply;
class ServiceRefSource;
}  // namespace pf::dnssd
