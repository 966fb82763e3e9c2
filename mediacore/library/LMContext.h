#pragma once

#include "mediacore/runtime/LMTypes.h"

struct AppContext;
struct LMFileRef;

// The one library context of the process. LMContextAlloc makes it current (a second one replaces
// the first as current); LMContextFree ends it and clears the current pointer.
AppContext* LMContextAlloc();
void LMContextFree(AppContext* context);
AppContext* LMContextGetCurrent();
OSStatus LMContextGetMediaFolderRef(AppContext* context, LMFileRef* out);
// 1 while disabled tracks count as disabled.
int LMContextHonoursDisabledTracks(const AppContext* context);
