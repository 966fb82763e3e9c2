#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMTrackLocation;

// The kind text a location is described by ("MPEG audio file" and the like), chosen by the class
// its play plug-in declares for its file type, refined by kind, codec and store flags; the short
// text leaves out " file" and " stream". Either output may be null; both are cleared first. A
// location of no declared class has an empty text and the short text "Unknown" ('DWNL': both
// empty). Always 0.
OSStatus LMTrackLocationGetKindDescription(LMTrackLocation* location, UniChar* text, UniChar* shortText);

// What makes a stored description stale: the zero-ended list of summary ids, the change-mask pair
// and a second pair (zero).
const uint32_t* LMKindDescriptionDependencies(uint32_t maskPair[2], uint32_t secondPair[2]);
