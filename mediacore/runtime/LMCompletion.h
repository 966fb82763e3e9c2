#pragma once

#include "mediacore/runtime/LMMutex.h"
#include "mediacore/runtime/LMTypes.h"

#include <atomic>
#include <cstdint>

// One-shot completions. Signalling one that nobody waits for is a single compare-and-swap; a
// waiter borrows a mutex and condition from a pool of wait nodes that are recycled, not freed.
struct LMWaitNode {
    std::atomic<LMWaitNode*> next;
    std::atomic<uint32_t> state;  // bit 0: in use
    uint32_t spare;
    LMCond cond;
};

using LMWaitNodeProc = OSStatus (*)(LMFourCharCode message, LMWaitNode* node, void* argument);

struct LMWaitNodePool {
    std::atomic<LMWaitNode*> first;
    uint32_t nodeSize;  // 0: a three-word node without a condition
    LMWaitNodeProc callback;
    void* callbackArgument;
};

// 'init' initialises the node's condition, 'clea' destroys it.
OSStatus LMWaitNodeCallback(LMFourCharCode message, LMWaitNode* node, void* argument);
LMWaitNodePool* LMGlobalWaitNodePool();
OSStatus LMWaitNodePoolAcquire(LMWaitNodePool* pool, LMWaitNode** node);
void LMWaitNodePoolRelease(LMWaitNode* node);
// Frees every node of the global pool, unless a completion still holds one of them.
void LMWaitNodePoolCleanup();

inline constexpr uint32_t kLMCompletionSignalled = 0x1;
inline constexpr uint32_t kLMCompletionWaiting = 0x2;

struct LMCompletion {
    uint32_t tag;  // 'lcmp'
    void* userValue;
    std::atomic<uint32_t> state;
    LMWaitNode* node;
    LMWaitNodePool* pool;  // null: the global pool
};

OSStatus LMCompletionInit(LMCompletion* completion, LMWaitNodePool* pool, void* userValue);
OSStatus LMCompletionSignal(LMCompletion* completion);
OSStatus LMCompletionWait(LMCompletion* completion);
// Microseconds; kLMWaitForever or negative: no limit. 60 when the time is up.
OSStatus LMCompletionWaitTimeout(LMCompletion* completion, int64_t timeoutMicroseconds);
OSStatus LMCompletionDispose(LMCompletion* completion);
bool LMCompletionIsValid(const LMCompletion* completion);

// The same for a cooperative thread of the main context, which blocks instead of sleeping on a
// condition. Waited on only by cooperative threads; signalled from anywhere.
struct LMCoopCompletion {
    uint32_t tag;  // 'ccmp'
    void* userValue;
    std::atomic<uint32_t> state;
    uint32_t threadID;
};

// A thread id above 1 names the waiter; 0 or 1 means the calling cooperative thread (-618 when
// the caller is not one).
OSStatus LMCoopCompletionInit(LMCoopCompletion* completion, uint32_t threadID, void* userValue);
OSStatus LMCoopCompletionSignal(LMCoopCompletion* completion);
OSStatus LMCoopCompletionWait(LMCoopCompletion* completion);
OSStatus LMCoopCompletionWaitTimeout(LMCoopCompletion* completion, int64_t timeoutMicroseconds);
OSStatus LMCoopCompletionDispose(LMCoopCompletion* completion);
bool LMCoopCompletionIsValid(const LMCoopCompletion* completion);
