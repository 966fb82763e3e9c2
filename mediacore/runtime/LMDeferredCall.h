#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Object.h"

#include <cstdint>
#include <functional>
#include <string>

// Calls queued from any thread and run later on the main thread, highest priority first and in
// posting order among equals. A call with an identity key is dropped when an equal key is still
// queued, so repeated requests do not pile up. A call with an owner runs only while the owner
// lives.
struct LMDeferredCallDescriptor {
    std::function<void()> function;
    int32_t priority = 0;
    uint32_t tag = 0;
    double delay = 0;  // seconds; 0: none
    std::string key;   // empty: never merged
    bool hasOwner = false;
    pf::Weak<pf::Object> owner;
};

// The function's address followed by each argument, written as pointer values.
std::string LMDeferredCallMakeKey1(const void* function, const void* argument);
std::string LMDeferredCallMakeKey2(const void* function, const void* argument1, const void* argument2);
std::string LMDeferredCallMakeKey4(const void* function, const void* argument1, const void* argument2,
                                   const void* argument3, const void* argument4);

// 1 when queued; 0 for an empty function, no memory, or a queued call with an equal key.
int LMDeferredCallPost(const LMDeferredCallDescriptor& descriptor);
void LMDeferredCallClearPending();
// Runs the due calls for at most one second of up-time (main thread; a run inside a run does
// nothing).
void LMDeferredCallRunPending(int mode);
// Drops every queued call without running it.
void LMDeferredCallDiscardAll();
