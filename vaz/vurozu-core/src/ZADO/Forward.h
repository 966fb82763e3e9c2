#pragma once

namespace duzuraz {
class PeriodicAuthRenew;
class PeriodicPing;
}  // namespace duzuraz

namespace duzuraz::zado {
class IZadoHandler;
class IZadoInternal;
class PingRequest;
class Zado;
class ZadoAuthorizationManager;
class ZadoDeactivateChecker;
class ZadoLogSink;
class ZadoPlaydataPersistor;
class ZadoRegistry;
class ZadoRequestScript;
class ZadoResponse;
class ZadoTracker;
}  // namespace duzuraz::zado
