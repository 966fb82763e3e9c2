#pragma once

#include <JavaScriptCore/JavaScript.h>

// Entries the engine's library exports without declaring them in its public headers. The build
// checks at configuration time that a program calling all three links against the library found.
extern "C" {

// Called from the engine's watchdog once a script has run past the limit; true stops it.
typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void* data);

void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                         JSShouldTerminateCallback callback, void* data);
void JSContextGroupClearExecutionTimeLimit(JSContextGroupRef group);

// Makes the collector run on allocation only, so that no engine timer needs a GLib main loop.
void JSDisableGCTimer(void);
}
