#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>

struct LMCompletion;

// Application events: a (class, id) pair of four-character codes with an optional block of
// data, posted from any thread and handled one at a time, in posting order, on the main thread
// by the handler installed for the pair.
inline constexpr OSStatus kLMEventHandlerAlreadyInstalledErr = -1855;
inline constexpr OSStatus kLMEventHandlerNotInstalledErr = -1856;
inline constexpr OSStatus kLMEventNotHandledErr = -9874;

inline constexpr LMFourCharCode kYBAppEventClassUtility = LMFourCC("Util");
inline constexpr LMFourCharCode kYBAppEventRunDeferredCalls = LMFourCC("DlyA");
inline constexpr LMFourCharCode kYBAppEventLetCoopThreadsRun = LMFourCC("fibr");

struct YBAppEventPair {
    LMFourCharCode eventClass;
    LMFourCharCode eventID;
};

using YBAppEventHandlerProc = void (*)(LMFourCharCode eventClass, LMFourCharCode eventID, void* refCon,
                                       size_t length, const void* data);
using YBAppEventFunction =
    std::function<void(LMFourCharCode eventClass, LMFourCharCode eventID, size_t length, const void* data)>;

// Main context only.
OSStatus YBAppEventInitialize();
OSStatus YBAppEventTerminate();
bool YBAppEventIsInitialized();
// When one pair fails, the pairs this call installed are removed again; a pair that already had
// a handler keeps it.
OSStatus YBAppEventInstallHandler(const YBAppEventPair* pairs, size_t count, YBAppEventHandlerProc handler,
                                  void* refCon);
OSStatus YBAppEventInstallHandlerFunction(const YBAppEventPair* pairs, size_t count, YBAppEventFunction function);
OSStatus YBAppEventRemoveHandlers(const YBAppEventPair* pairs, size_t count);

// Any thread. The completion, when given, is signalled after a handler has run.
OSStatus YBAppEventPost(LMFourCharCode eventClass, LMFourCharCode eventID, LMCompletion* completion);
OSStatus YBAppEventPostWithData(LMFourCharCode eventClass, LMFourCharCode eventID, LMCompletion* completion,
                                size_t length, const void* data);
// The value travels as pointer-sized data, so it can carry a pointer; 0 sends no data.
OSStatus YBAppEventPostWithValue(LMFourCharCode eventClass, LMFourCharCode eventID, LMCompletion* completion,
                                 intptr_t value);
OSStatus YBAppEventCopyData(size_t length, const void* data, size_t dataLength, void* buffer);
