#pragma once

class GXType;
class GXResolution;
template <typename T> class GXSingleton;
class GXKeyValueObservingRegistry;
class GXKeyValueObservationEntry;
class GXMappingDictionary;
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
