#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// The counted start and end of the media core runtime and its table of clean-up callbacks.
// Modules register their end when they start; the last terminate ends them, newest first.
using LMCleanupProc = void (*)(void* argument1, void* argument2, void* argument3);

inline constexpr int kLMCleanupSlotCount = 100;

OSStatus LMRuntimeInitialize();
// With the runtime not started: that count, nothing done. Otherwise the count left, and at the
// last end the result of destroying the table's mutex (0).
int32_t LMRuntimeTerminate();
void LMRuntimeIdle();

// Stores the callback in the first free slot (1 to 100, reported through `slot`); -50 for a
// null callback, -108 when the table is full.
OSStatus LMRegisterCleanup(LMCleanupProc callback, void* argument1, void* argument2, void* argument3,
                           int32_t* slot = nullptr);

// The table's mutex doubles as a process-wide lock for a few start-up paths.
OSStatus LMCleanupTableLock();
OSStatus LMCleanupTableUnlock();
