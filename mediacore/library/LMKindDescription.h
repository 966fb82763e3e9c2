#pragma once

#include "mediacore/runtime/LMTypes.h"

struct LMTrackLocation;

// The kind text a location is described by ("MPEG audio file" and the like), from its file
// type and store flags. The file-type code gives the texts; until then it is empty.
OSStatus LMTrackLocationGetKindDescription(LMTrackLocation* location, UniChar* ustr);
