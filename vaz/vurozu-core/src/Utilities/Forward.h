#pragma once

namespace duzuraz::util {
class EventDispatcher;
class NetworkType;
class PeriodicAction;
class PeriodicWorker;
class SocketManager;
class StringCompressor;
class StringTokenizer;
}  // namespace duzuraz::util
