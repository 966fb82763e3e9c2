/* A stand-in for the engine's library that lacks the entry clearing the time limit. */
#include <stdbool.h>
#include <stddef.h>

typedef struct OpaqueGroup* JSContextGroupRef;

JSContextGroupRef JSContextGroupCreate(void) { return NULL; }
void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit, void* callback, void* data) {
    (void)group;
    (void)limit;
    (void)callback;
    (void)data;
}
void JSDisableGCTimer(void) {}
