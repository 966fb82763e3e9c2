#pragma once

namespace duzuraz {
class PeriodicAuthRenew;
class PeriodicPing;
}  // namespace duzuraz

namespace duzuraz::zado {
class CdnEntity;
class IZadoHandler;
class IZadoInternal;
class LanguageEntity;
class PingRequest;
class TimedTextTrackEntity;
class Zado;
class ZadoAuthorizationManager;
class ZadoDeactivateChecker;
class ZadoLogSink;
class ZadoPlaydataPersistor;
class IPlaydataPersistor;
class ZadoRegistry;
class ZadoResponse;
class ZadoTracker;
}  // namespace duzuraz::zado
