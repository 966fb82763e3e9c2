#pragma once

#include <cstdint>

struct LMTrack;

// Derives the sort text of a track's slot (0 name ... 5 show name) from its own text and the
// sort prefixes, and sets the slot resolved. The sort code gives it its work; until then a slot
// is resolved with no sort text of its own, so the effective sort text is the field's text.
void LMTrackDeriveSortText(LMTrack* track, int slot);
