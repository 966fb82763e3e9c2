#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// The built-in plug-in that provides the box's two local sources: it has the host make the media
// library ('lib ') and the box's own source ('KRXR'), then gives each its handler and its
// "Library" playlist.
OSStatus LMDatabasePluginMainEntry(LMFourCharCode message, void* block, void* refcon);

// How many plug-in states are alive; for tests.
uint32_t LMDatabasePluginLiveStates();
