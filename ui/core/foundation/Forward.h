/*
 * Names the foundation classes so that headers can hold pointers and references to them without
 * their definitions; code that creates them or calls their methods still has to include the full
 * header.
 */
#pragma once

class GXType;
template <typename D> class GXTypeClass;
class GXResolution;
template <typename T> class GXSingleton;
class GXKeyValueObservingRegistry;
class GXKeyValueObservationEntry;
class GXMappingDictionary;
class GXValueTransformer;
class GXStateMachine;
class GXStateMachineEventTuple;
class GXAsyncTask;
class GXAsyncTaskContext;
class GXTaskManager;
class GXBackgroundTaskManager;
class GXThreadCallback;
class GXThreadNotificationManager;
class GXTimer;
class GXTolvarNotificationTranslator;
class GXUsageReporter;
class GXLocalizedStringManager;
class GXSoundHandler;
class GXReady;
class GXApplicationTestingDelegate;
